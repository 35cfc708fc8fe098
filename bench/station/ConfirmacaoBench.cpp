// The station's confirmation with the demo plant: the station window (offscreen) on the demo
// operator's session, the demo Toledo scale on a pseudo-terminal settling box after box (one
// weighing every 300 ms), and a printer emulator as the terminal's printer "PRINTER". For each
// weighing, once the lamp is lit, F5 is pressed; two times are taken from the key: until the
// window is re-armed for the next weighing, and until the printer has the label's last byte.
// Then the plant's pace: automatic weighing with the plant's confirmation pause (800 ms), the
// time from each box's registration to its label's last byte at the printer, and how many
// labels reached the printer out of the order of their boxes. Prints the median and the 99th
// percentile of each time; asserts no timing (it fails only when a box or a label is missing
// or a label came out of order).
//
//   bench_confirmacao [confirmations]   (default 200; scripts/bench.sh runs it on a server
//                                        with durable commits, the test command briefly)
#include "AguardaJanela.h"
#include "Estacao.h"
#include "GeraEtiquetaTesteira.h"
#include "Medidas.h"
#include "Mensagens.h"
#include "PrinterEmulator.h"
#include "Roteiro.h"
#include "SessaoEstacao.h"
#include "SimuladorBalanca.h"
#include "TF_ImpressaoEtiquetas.h"
#include "TestDatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <libpq-fe.h>
#include <thread>
#include <vector>

using namespace norva;
using namespace norva::bench;

namespace {

// A weighing can be confirmed: the lamp is lit and the confirm button enabled.
bool pronta(QWidget& janela)
{
    return botao(janela, "LedConfirma")->isChecked() && botao(janela, "BitBtn3")->isEnabled();
}

// The confirmation is over and the window takes the next weighing: the lamp is off, the
// scale's reading is on and weights are accepted again.
bool rearmada(TF_ImpressaoEtiquetas& janela)
{
    return !botao(janela, "LedConfirma")->isChecked() && botao(janela, "b_Liga")->isChecked() &&
           janela.estacao().estado.pesagemAtiva;
}

double agora()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The plant's pace: every settle of the scale confirms itself, the confirmation panel stays
// for the plant's 800 ms. The server notes when each box is registered; the printer's clock
// when each label's last byte arrived (both on this machine's clock). False when a box
// lacks its label or a label came out of order.
bool noRitmo(TF_ImpressaoEtiquetas& janela, const test::ScratchDatabase& scratch,
             PrinterEmulator& impressora, int caixas)
{
    scratch.exec(QStringLiteral(
        "create table public.registro_caixa (numero_caixa varchar, momento double precision);"
        "create function public.anota_caixa() returns trigger language plpgsql"
        " security definer as $$ begin"
        " insert into public.registro_caixa"
        " values (new.numero_caixa, extract(epoch from clock_timestamp()));"
        " return new; end $$;"
        "create trigger anota_caixa after insert on norva_pcp.lote_entrada"
        " for each row execute function public.anota_caixa()"));
    qputenv("NORVA_LABELS_CONFIRMATIONPAUSEMS", "800");
    const size_t antes = impressora.jobs().size();
    const size_t total = antes + size_t(caixas);
    std::vector<double> chegadas(total);
    std::atomic<bool> parar{false};
    std::thread relogioImpressora([&] {
        for (size_t i = antes; i < total;) {
            if (impressora.waitForJobs(i + 1, 50))
                chegadas[i++] = agora();
            else if (parar)
                return;
        }
    });
    botao(janela, "CheckBox2")->setChecked(true);
    const bool todas =
        aguarda([&] { return impressora.jobs().size() >= total; }, 30000 + caixas * 1000);
    botao(janela, "CheckBox2")->setChecked(false);
    TGeraEtiquetaTesteira::AguardaTodos();
    parar = true;
    relogioImpressora.join();

    // Each label's box, in the order the printer received them, against the boxes in the
    // order they were registered.
    const std::vector<QByteArray> rotulos = impressora.jobs();
    std::vector<double> atraso;
    int foraDeOrdem = 0;
    const int registradas =
        scratch.count(QStringLiteral("select count(*) from public.registro_caixa"));
    for (size_t i = antes; i < std::min(total, rotulos.size()); ++i) {
        const QString numero = QString::fromLatin1(rotulos[i].split(' ').value(1));
        const int posicao = int(i - antes);
        const QVariant n = scratch.scalar(
            QStringLiteral("select numero_caixa from public.registro_caixa order by momento"
                           " offset %1 limit 1")
                .arg(posicao));
        if (n.toString() != numero)
            ++foraDeOrdem;
        const QVariant momento = scratch.scalar(
            QStringLiteral("select momento from public.registro_caixa where numero_caixa = '%1'")
                .arg(numero));
        if (!momento.isNull() && chegadas[i] > 0)
            atraso.push_back((chegadas[i] - momento.toDouble()) * 1000);
    }
    std::printf("weighings every 300 ms, confirmation pause 800 ms: boxes %d, labels %zu\n",
                registradas, rotulos.size() - antes);
    std::printf("box registered -> its label's last byte at the printer:  median %.2f ms, p99 "
                "%.2f ms\n",
                percentil(atraso, 0.5), percentil(atraso, 0.99));
    std::printf("labels out of order at the printer: %d\n", foraDeOrdem);
    return todas && foraDeOrdem == 0 && registradas == int(rotulos.size() - antes);
}

int executa(int confirmacoes)
{
    qputenv("ClientName", "ESTACAO01");
    qputenv("NORVA_LABELS_CONFIRMATIONPAUSEMS", "0");
    PrinterEmulator impressora;
    qputenv("NORVA_DEVICES_PRINTER", impressora.designation().toUtf8());

    // Box after box of product 1001, each after a return to zero.
    sim::SimuladorBalanca::Opcoes opcoes;
    opcoes.formato = sim::Formato::Toledo;
    opcoes.frequencia = 20;
    std::string erro;
    if (!sim::Roteiro::interpreta("zero:1,settle:12.5:5", &opcoes.roteiro, &erro))
        throw std::runtime_error(erro);
    sim::SimuladorBalanca balanca(std::move(opcoes));
    if (!balanca.abrePty(&erro))
        throw std::runtime_error(erro);
    qputenv("NORVA_DEVICES_SCALE", QByteArray::fromStdString(balanca.caminhoPty()));

    test::ScratchDatabase scratch;
    scratch.carregaDemo();
    PGconn* conexao = test::connectAsHost(scratch);
    int falhas = 0;
    {
        TDatabase database(QStringLiteral("Data_Base"));
        database.adoptHandle(conexao);
        std::vector<QString> mensagens;
        setMensagemPadraoHandler(
            [&mensagens](const QString& texto, int, bool) { mensagens.push_back(texto); });

        TSessaoEstacao sessao;
        sessao.abre();
        sessao.abreDireitosEstorno();
        sessao.portaImpressora = QStringLiteral("PRINTER");
        TF_ImpressaoEtiquetas janela(sessao);
        janela.show();
        QApplication::setActiveWindow(&janela);
        if (!QTest::qWaitForWindowActive(&janela))
            throw std::runtime_error("the station window did not become active");

        QWidget* produto = janela.findChild<QWidget*>(QStringLiteral("Edit2"));
        QTest::keyClick(janela.focusWidget() ? janela.focusWidget() : &janela, Qt::Key_F1);
        if (!aguarda([&] { return janela.focusWidget() == produto; }))
            throw std::runtime_error("F1 did not open product entry");
        QTest::keyClicks(produto, QStringLiteral("1001"));
        QTest::keyClick(produto, Qt::Key_Return);
        botao(janela, "CheckBox2")->setChecked(false);

        // The printer's clock: when each label's last byte arrived.
        std::vector<Clock::time_point> chegadas(static_cast<size_t>(confirmacoes));
        std::atomic<bool> parar{false};
        std::thread relogioImpressora([&] {
            for (size_t i = 0; i < chegadas.size();) {
                if (impressora.waitForJobs(i + 1, 50))
                    chegadas[i++] = Clock::now();
                else if (parar)
                    return;
            }
        });

        balanca.inicia();
        std::vector<Clock::time_point> teclas;
        std::vector<double> rearme;
        for (int i = 0; i < confirmacoes; ++i) {
            if (!aguarda([&] { return pronta(janela); })) {
                std::fprintf(stderr, "weighing %d: the lamp did not light\n", i + 1);
                break;
            }
            const auto inicio = Clock::now();
            teclas.push_back(inicio);
            QTest::keyClick(janela.focusWidget() ? janela.focusWidget() : &janela, Qt::Key_F5);
            if (!aguarda([&] { return rearmada(janela); })) {
                std::fprintf(stderr, "weighing %d: the window was not re-armed\n", i + 1);
                break;
            }
            rearme.push_back(ms(Clock::now() - inicio));
        }
        TGeraEtiquetaTesteira::AguardaTodos();
        parar = true;
        relogioImpressora.join();

        std::vector<double> rotulo;
        for (size_t i = 0; i < teclas.size(); ++i) {
            if (chegadas[i] != Clock::time_point())
                rotulo.push_back(ms(chegadas[i] - teclas[i]));
        }
        const int caixas =
            scratch.count(QStringLiteral("select count(*) from norva_pcp.lote_entrada"));
        std::printf("confirmations: %zu of %d, boxes %d, labels %zu\n", teclas.size(), confirmacoes,
                    caixas, impressora.jobs().size());
        std::printf("confirm key -> window re-armed:  median %.2f ms, p99 %.2f ms (target p99 "
                    "< 50 ms)\n",
                    percentil(rearme, 0.5), percentil(rearme, 0.99));
        std::printf("confirm key -> label's last byte at the printer:  median %.2f ms, p99 "
                    "%.2f ms\n",
                    percentil(rotulo, 0.5), percentil(rotulo, 0.99));
        if (int(teclas.size()) != confirmacoes || caixas != confirmacoes ||
            int(rotulo.size()) != confirmacoes)
            falhas = 1;
        if (!noRitmo(janela, scratch, impressora, confirmacoes))
            falhas = 1;
        balanca.para();
        for (const QString& m : mensagens)
            std::fprintf(stderr, "message: %s\n", qPrintable(m));
        setMensagemPadraoHandler({});
    }
    PQfinish(conexao);
    return falhas;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int confirmacoes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    try {
        return executa(confirmacoes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_confirmacao: %s\n", e.what());
        return 1;
    }
}
