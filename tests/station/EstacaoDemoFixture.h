#pragma once

// The demo station from its login, as an operator meets it: the server's clock stopped for
// every session (the label job opens sessions of its own), labels at a printer emulator.

#include "FabricaEstacao.h"
#include "GeraEtiquetaTesteira.h"
#include "JanelaFixture.h"
#include "Modal.h"
#include "PrinterEmulator.h"
#include "TF_ImpressaoEtiquetas.h"
#include "TF_ImpressaoEtiquetasLogin.h"
#include "TelaTeste.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>

namespace norva::test {

class EstacaoDemoTest : public AcessoTest
{
protected:
    // The window the login opens: the plain station unless a test builds it with more.
    explicit EstacaoDemoTest(TFabricaEstacao fabrica = CriaF_ImpressaoEtiquetas)
        : m_fabricaTeste(std::move(fabrica))
    {
    }

    void preparaBanco() override
    {
        // The admin session loads the demo plant: its order is programmed for that day too.
        scratch->exec(QStringLiteral("ALTER DATABASE \"%1\" SET norva.relogio_fixo = "
                                     "'2026-03-10 10:00:00';"
                                     "SET norva.relogio_fixo = '2026-03-10 10:00:00'")
                          .arg(scratch->name()));
    }

    void SetUp() override
    {
        AcessoTest::SetUp();
        qputenv("NORVA_DEVICES_PRINTER", impressora.designation().toUtf8());
        qputenv("NORVA_LABELS_CONFIRMATIONPAUSEMS", "0");
        m_fabrica = setFabricaEstacao(m_fabricaTeste);
    }

    void TearDown() override
    {
        TGeraEtiquetaTesteira::AguardaTodos();
        setFabricaEstacao(m_fabrica);
        qunsetenv("NORVA_LABELS_CONFIRMATIONPAUSEMS");
        AcessoTest::TearDown();
    }

    // Logs in with the typed password (the login lowers it), runs the steps on the station
    // it opens, waits for the label jobs, and closes the station.
    void naEstacao(const std::function<void(TF_ImpressaoEtiquetas&)>& passos)
    {
        TF_ImpressaoEtiquetasLogin login;
        bool abriu = false;
        RespostasModais::enfileira([](QDialog& d) {
            auto& janela = static_cast<TF_ImpressaoEtiquetasLogin&>(d);
            EXPECT_TRUE(mostraAtiva(janela));
            QTest::keyClicks(janela.Edit2, QString::fromLatin1(kSenha));
            QTest::keyClick(janela.Edit2, Qt::Key_Return);
        });
        RespostasModais::enfileira([&](QDialog& d) {
            auto* estacao = qobject_cast<TF_ImpressaoEtiquetas*>(&d);
            ASSERT_NE(estacao, nullptr);
            abriu = true;
            EXPECT_TRUE(mostraAtiva(*estacao));
            passos(*estacao);
            TGeraEtiquetaTesteira::AguardaTodos();
            d.accept();
        });
        ExecutaModal(login);
        EXPECT_TRUE(abriu) << textos().join('|').toStdString();
    }

    static QString texto(QWidget& janela, const char* nome)
    {
        return static_cast<QLabel*>(controle(janela, nome))->text();
    }

    // The box number the station draws next: the sequence formatted "000000000", then the
    // line's factory code 7 as "007".
    QString proximaCaixa(int depois = 0) const
    {
        const qint64 n =
            scratch
                ->scalar("select case when is_called then last_value + 1 else last_value end"
                         " from norva_pcp.sq_numero_caixa")
                .toLongLong();
        return QStringLiteral("%1").arg(n + depois, 9, 10, QLatin1Char('0')) +
               QStringLiteral("007");
    }

    int caixas() const { return scratch->count("select count(*) from norva_pcp.lote_entrada"); }

    PrinterEmulator impressora;

private:
    TFabricaEstacao m_fabricaTeste;
    TFabricaEstacao m_fabrica;
};

} // namespace norva::test
