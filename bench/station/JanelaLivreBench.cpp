// How long the window thread stops serving events during the demo cycle: the login window,
// F1, product 1001, confirmations with F5 on the demo Toledo scale (pseudo-terminal), a switch
// to a TCP scale and back, and F8 with its password.
// Two watchdogs run on the window thread: a 5 ms timer measuring its own lateness (a call that
// blocks, at any depth), and the time each key takes to be handled, less the time the
// operator spends in modal windows it opened (a nested event loop keeps timers running, but
// holds the key). Prints the longest stall of each step; asserts no timing (it fails only
// when a step did not happen).
//
//   bench_janela_livre [confirmations]   (default 50)
#include "AguardaJanela.h"
#include "ExtensaoCorrecoes.h"
#include "FabricaEstacao.h"
#include "GeraEtiquetaTesteira.h"
#include "Medidas.h"
#include "Mensagens.h"
#include "Modal.h"
#include "PrinterEmulator.h"
#include "Roteiro.h"
#include "SimuladorBalanca.h"
#include "TF_ImpressaoEtiquetas.h"
#include "TF_ImpressaoEtiquetasLogin.h"
#include "TF_VerificaSenha.h"
#include "TestDatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <array>
#include <cstdio>
#include <libpq-fe.h>
#include <map>
#include <set>

using namespace norva;
using namespace norva::bench;

namespace {

// The watchdogs; the step under way names the stalls.
class TVigia : public QObject
{
public:
    // Needs a live QApplication, because the event filter is installed on it to see the events of
    // every window.
    TVigia()
    {
        // Lateness of a few milliseconds is what gets measured, and a coarse timer may shift its
        // own firing.
        m_relogio.setTimerType(Qt::PreciseTimer);
        m_relogio.setInterval(kPeriodoMs);
        connect(&m_relogio, &QTimer::timeout, this, [this] {
            const auto agora = Clock::now();
            // A tick that comes 47 ms after the previous one counts as a stall of 42 ms. An early
            // tick gives a negative value, which anota discards.
            if (m_ativo)
                anota(m_etapa, ms(agora - m_ultimo) - kPeriodoMs);
            // Measured from the last firing, not from a fixed schedule, so one long stall is not
            // charged again to the ticks that follow.
            m_ultimo = agora;
        });
        qApp->installEventFilter(this);
    }
    ~TVigia() override { qApp->removeEventFilter(this); }

    // Keeps the pointer and not a copy, so the name must outlive the watchdog; the callers pass
    // literals. The order of these calls is the order of the printed report.
    void etapa(const char* nome)
    {
        m_etapa = nome;
        m_ordem.push_back(nome);
    }
    // The bench's own work (setting the scene, counting rows) is no stall of the window.
    void ativa(bool ativo)
    {
        m_ativo = ativo;
        // Restarting the reference time keeps the inactive period from showing up as one huge
        // stall at the first tick.
        m_ultimo = Clock::now();
        if (ativo)
            m_relogio.start();
        else
            m_relogio.stop();
    }

    // A key handled: measured from its dispatch to its return, less modal time.
    template <typename F> void tecla(F&& enviar)
    {
        // The step and the active flag are copied before the key is sent, because handling it can
        // run a whole nested dialog that changes both. The Return that ends the login can lead
        // into the station's steps, yet its time still belongs to "login".
        const std::string etapa = m_etapa;
        const bool ativo = m_ativo;
        const std::size_t base = m_modais.size();
        // base is the number of modal windows already open, so only windows opened on top of them
        // are subtracted. A key that takes 900 ms, 860 of them with a further modal window open,
        // counts as 40 ms.
        const double modalAntes = tempoModal(base);
        const auto inicio = Clock::now();
        enviar();
        const double total = ms(Clock::now() - inicio);
        if (ativo)
            anota(etapa, total - (tempoModal(base) - modalAntes));
    }

    int imprime() const
    {
        double maior = 0;
        for (const char* e : m_ordem) {
            // A step without any recorded stall prints as 0 instead of being left out.
            const auto it = m_maximos.find(e);
            const double v = it == m_maximos.end() ? 0 : it->second;
            std::printf("  %-28s longest stall %8.2f ms\n", e, v);
            maior = std::max(maior, v);
        }
        std::printf("longest stall of the window thread: %.2f ms (target: none above 50 ms)\n",
                    maior);
        return 0;
    }

protected:
    // Modal windows shown and hidden, for the time keys spend waiting on the operator.
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        // The filter only observes: it returns false on every path, so each event still reaches
        // its target.
        if (evento->type() != QEvent::Show && evento->type() != QEvent::Hide)
            return false;
        auto* w = qobject_cast<QWidget*>(objeto);
        if (!w || !w->isWindow() || !w->isModal())
            return false;
        // The time up to now must be booked under the old depth before the set changes; otherwise
        // a window would be charged for time before it opened, or lose its last stretch when it
        // closes.
        atualizaModal();
        if (evento->type() == QEvent::Show)
            m_modais.insert(w);
        else
            m_modais.erase(w);
        return false;
    }

private:
    static constexpr int kPeriodoMs = 5;
    // Deeper nesting is not tracked: tempoModal then returns 0 and nothing is subtracted from the
    // key's time.
    static constexpr std::size_t kProfundidades = 16;

    void anota(const std::string& etapa, double stall)
    {
        // A new step starts at 0, so negative values do not get in.
        double& m = m_maximos[etapa];
        m = std::max(m, stall);
    }
    // Adds the time since the last change to every depth below the current one.
    void atualizaModal()
    {
        const auto agora = Clock::now();
        // The first call has no earlier change to measure from and adds nothing.
        const double passou = m_mudanca == Clock::time_point() ? 0 : ms(agora - m_mudanca);
        // With two modal windows open, 30 ms are added to entries 0 and 1 while entry 2 stays as
        // it is. Entry d thus holds the time spent with more than d windows open.
        for (std::size_t d = 0; d < std::min(m_modais.size(), kProfundidades); ++d)
            m_acumulado[d] += passou;
        m_mudanca = agora;
    }
    // Time spent so far with more modal windows open than base.
    double tempoModal(std::size_t base)
    {
        atualizaModal();
        return base < kProfundidades ? m_acumulado[base] : 0;
    }

    QTimer m_relogio;
    Clock::time_point m_ultimo;
    bool m_ativo = false;
    // Stands until the first call of etapa. It is not in m_ordem, so a stall recorded under it
    // would not be printed.
    const char* m_etapa = "start";
    std::vector<const char*> m_ordem;
    std::map<std::string, double> m_maximos;
    // The pointers serve as identities only and are not dereferenced. As a set, it counts a window
    // once even if it is shown twice in a row.
    std::set<QWidget*> m_modais;
    std::array<double, kProfundidades> m_acumulado{};
    Clock::time_point m_mudanca;
};

QWidget* foco(QWidget& janela)
{
    // Keys go to the focused widget, as an operator's would, or to the window itself when nothing
    // has the focus.
    return janela.focusWidget() ? janela.focusWidget() : &janela;
}

// Turns a step that did not happen into an exception. One thrown in passos is caught by the
// station's answer in executa, one thrown during the setup by main.
void exige(bool condicao, const char* falha)
{
    if (!condicao)
        throw std::runtime_error(falha);
}

struct TCenario
{
    // The references point to locals of executa, so the scenario must not outlive that call.
    TVigia& vigia;
    test::ScratchDatabase& scratch;
    PrinterEmulator& impressora;
    QByteArray senha;
    int confirmacoes;
};

// Expects the watchdog to be running already, since the login answer starts it. Each key goes
// through tecla, while the waits between keys are left to the timer, which keeps ticking inside
// aguarda.
void passos(TF_ImpressaoEtiquetas& janela, TCenario& c)
{
    TVigia& v = c.vigia;
    exige(QTest::qWaitForWindowActive(&janela), "the station window did not become active");

    v.etapa("F1 and product");
    QWidget* produto = janela.findChild<QWidget*>(QStringLiteral("Edit2"));
    v.tecla([&] { QTest::keyClick(foco(janela), Qt::Key_F1); });
    exige(aguarda([&] { return janela.focusWidget() == produto; }), "F1 did not open the entry");
    // One measurement per character, so the report shows the slowest key and not the sum of four.
    for (QChar ch : QStringLiteral("1001"))
        v.tecla([&] { QTest::keyClick(produto, ch.toLatin1()); });
    v.tecla([&] { QTest::keyClick(produto, Qt::Key_Return); });
    // The entry giving up the focus is taken as the sign that the product was accepted.
    exige(aguarda([&] { return !produto->hasFocus(); }), "the product was not accepted");
    // With automatic weighing off, each box waits for the F5 sent below.
    botao(janela, "CheckBox2")->setChecked(false);

    v.etapa("confirmations with F5");
    for (int i = 0; i < c.confirmacoes; ++i) {
        exige(aguarda([&] {
                  return botao(janela, "LedConfirma")->isChecked() &&
                         botao(janela, "BitBtn3")->isEnabled();
              }),
              "the lamp did not light");
        v.tecla([&] { QTest::keyClick(foco(janela), Qt::Key_F5); });
        // Without this wait the next round could find the lamp still lit for the box just
        // confirmed and press F5 twice for one weighing.
        exige(aguarda([&] {
                  return !botao(janela, "LedConfirma")->isChecked() &&
                         janela.estacao().estado.pesagemAtiva;
              }),
              "the window was not re-armed");
    }

    v.etapa("scale switch");
    auto* balancas = janela.findChild<QComboBox*>(QStringLiteral("cmbBalanca"));
    auto* lampada = botao(janela, "StatusBalanca");
    balancas->setFocus();
    // Down moves to the next entry, expected to be the TCP scale that executa added, and Up goes
    // back to the first one.
    v.tecla([&] { QTest::keyClick(balancas, Qt::Key_Down); });
    exige(aguarda([&] { return lampada->isChecked(); }), "the TCP scale did not connect");
    v.tecla([&] { QTest::keyClick(balancas, Qt::Key_Up); });
    exige(aguarda([&] { return lampada->isChecked(); }), "the serial scale did not connect");

    v.etapa("reprint (F8)");
    // The confirmations have already printed labels, so the reprint is recognised by the count
    // growing past this value.
    const std::size_t antes = c.impressora.jobs().size();
    // The answer must be queued before F8 is sent, because that key may not return until the
    // password dialog closes. Keys typed inside the dialog are measured on their own, against the
    // depth with the dialog open. The cast relies on the next modal window being the password
    // dialog.
    RespostasModais::enfileira([&c](QDialog& d) {
        auto& dialogo = static_cast<TF_VerificaSenha&>(d);
        c.vigia.tecla([&] { QTest::keyClicks(dialogo.Senha, QString::fromLatin1(c.senha)); });
        c.vigia.tecla([&] { QTest::keyClick(dialogo.Senha, Qt::Key_Return); });
        aguarda([&] { return !dialogo.isVisible(); });
    });
    v.tecla([&] { QTest::keyClick(foco(janela), Qt::Key_F8); });
    exige(aguarda([&] { return c.impressora.jobs().size() > antes; }), "no label was reprinted");
    exige(aguarda([&] { return lampada->isChecked(); }), "the scale did not come back");
    // Stops the watch here so that closing the windows is not charged to the last step.
    v.ativa(false);
}

int executa(int confirmacoes)
{
    qputenv("ClientName", "ESTACAO01");
    qputenv("NORVA_LABELS_CONFIRMATIONPAUSEMS", "0");
    PrinterEmulator impressora;
    qputenv("NORVA_DEVICES_PRINTER", impressora.designation().toUtf8());

    std::string erro;
    sim::SimuladorBalanca::Opcoes opcoes;
    opcoes.formato = sim::Formato::Toledo;
    opcoes.frequencia = 20;
    exige(sim::Roteiro::interpreta("zero:1,settle:12.5:5", &opcoes.roteiro, &erro), erro.c_str());
    sim::SimuladorBalanca serial(opcoes);
    exige(serial.abrePty(&erro), erro.c_str());
    qputenv("NORVA_DEVICES_SCALE", QByteArray::fromStdString(serial.caminhoPty()));
    sim::SimuladorBalanca tcp(opcoes);
    // Port 0 lets the system pick a free port; portaTcp() then supplies the real one for the
    // scale's row in the database.
    exige(tcp.abreTcp("127.0.0.1", 0, &erro), erro.c_str());

    test::ScratchDatabase scratch;
    scratch.carregaDemo();
    // A second scale on the terminal, over TCP.
    scratch.exec(
        QStringLiteral("insert into norva_pcp.parametro_balanca_item (id_parametro_balanca_item,"
                       " id_parametro_balanca, id_balanca, padrao, comunicacao, ip, ip_porta,"
                       " bits_segundos, bits_dados, bits_parada, paridade, controle_fluxo,"
                       " inicio_string, fim_string, caracter_estab, caracter_zerada,"
                       " numero_decimais, protocolo_captura_peso, detectar_porta_serial)"
                       " values (2, 1, 1, 0, 'I', '127.0.0.1', %1, 9600, 8, 1, 'NENHUM', 'NENHUM',"
                       " 2, 3, 'E', 'O', 2, 0, 0);"
                       "update norva_rh.funcionario set permite_reimpressao_etiquetas = 1;"
                       "update norva_pcp.parametros set quantidade_segunda_via = 5")
            .arg(tcp.portaTcp()));
    // Closed at the end of this function, after the inner block has destroyed the windows and the
    // TDatabase that use it.
    PGconn* conexao = test::connectAsHost(scratch);
    TVigia vigia;
    TCenario cenario{vigia, scratch, impressora, test::ScratchDatabase::operatorPassword().toUtf8(),
                     confirmacoes};
    // Set only when passos ran to its end, and it alone decides the exit code.
    bool completo = false;
    {
        TDatabase database(QStringLiteral("Data_Base"));
        database.adoptHandle(conexao);
        std::vector<QString> mensagens;
        // Messages are collected and printed at the end, so no message window waits for an
        // operator. The handler refers to a local vector and is therefore removed before the block
        // ends.
        setMensagemPadraoHandler(
            [&mensagens](const QString& texto, int, bool) { mensagens.push_back(texto); });
        // The previous factory is kept so that it can be put back after the run.
        const TFabricaEstacao fabrica = setFabricaEstacao(CriaF_ImpressaoEtiquetasCorrecoes);
        serial.inicia();
        tcp.inicia();

        TF_ImpressaoEtiquetasLogin login;
        // Both answers are queued before ExecutaModal, which blocks until the login closes. The
        // first one types the password, and its Return should open the station, whose window takes
        // the second.
        RespostasModais::enfileira([&](QDialog& d) {
            auto& janela = static_cast<TF_ImpressaoEtiquetasLogin&>(d);
            QApplication::setActiveWindow(&janela);
            vigia.etapa("login");
            // Started only now, so the setup and the building of the login window do not count.
            vigia.ativa(true);
            QTest::keyClicks(janela.Edit2, QString::fromUtf8(cenario.senha));
            vigia.tecla([&] { QTest::keyClick(janela.Edit2, Qt::Key_Return); });
        });
        RespostasModais::enfileira([&](QDialog& d) {
            auto* estacao = qobject_cast<TF_ImpressaoEtiquetas*>(&d);
            // The exception is caught here, inside the modal call, so that it does not unwind
            // through Qt's event loop and the steps below still close the window.
            try {
                exige(estacao != nullptr, "the login did not open the station");
                QApplication::setActiveWindow(estacao);
                passos(*estacao, cenario);
                completo = true;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "bench_janela_livre: %s\n", e.what());
            }
            // Repeated because passos may have thrown before reaching its own call.
            vigia.ativa(false);
            // Waits for labels still being produced before the window is closed.
            TGeraEtiquetaTesteira::AguardaTodos();
            d.accept();
        });
        ExecutaModal(login);
        serial.para();
        tcp.para();
        setFabricaEstacao(fabrica);
        for (const QString& m : mensagens)
            std::fprintf(stderr, "message: %s\n", qPrintable(m));
        setMensagemPadraoHandler({});
        // If the login did not open the station, the second answer is still queued and refers to
        // locals of this function.
        RespostasModais::limpa();
    }
    PQfinish(conexao);
    std::printf("demo cycle, %d confirmations:\n", confirmacoes);
    vigia.imprime();
    return completo ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform when it is built. A platform set by
    // the caller is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is not a number becomes 0 and is raised to 1; the 50 applies only when there is no
    // argument.
    const int confirmacoes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    try {
        return executa(confirmacoes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_janela_livre: %s\n", e.what());
        return 1;
    }
}
