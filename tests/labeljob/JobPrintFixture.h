#pragma once

#include "LabelJobFixture.h"
#include "LabelTestSupport.h"
#include "PrinterEmulator.h"

#include <libpq-fe.h>
#include <map>

namespace norva::test {

// Jobs with their real print step: a record layout "CX " + box number, rendered and sent to
// a network label printer.
class JobPrintTest : public LabelJobTest
{
protected:
    void SetUp() override
    {
        LabelJobTest::SetUp();
        scratch->exec("INSERT INTO norva_ven.layout_exp (id_layout_exp, descricao, sql, ativo)"
                      " VALUES (1, 'CAIXA', 'select numero_caixa, peso from norva_pcp.lote_entrada"
                      " where numero_caixa = :NUMERO_CAIXA', 1);"
                      "INSERT INTO norva_ven.layout_exp_registro (id_layout_exp_registro,"
                      " id_layout_exp, ordem, fixo) VALUES (1, 1, 1, 0);"
                      "INSERT INTO norva_ven.layout_exp_campo (id_layout_exp_campo,"
                      " id_layout_exp_registro, ordem, tipo, conteudo, elimina_espaco_vazio)"
                      " VALUES (1, 1, 1, 'C', 'CX ', 0), (2, 1, 2, 'V', 'NUMERO_CAIXA', 0)");
    }

    TEtiqueta paraImpressora(const QString& designacao) const
    {
        TEtiqueta e = etiquetaValida();
        e.idLayoutImpressao = 1;
        e.idLayoutImpressaoSecundaria = 0;
        e.sqlFixaImpressao.clear();
        e.usaSpoolImpressora = false;
        e.portaImpressora = designacao;
        return e;
    }

    // Ends every session of the test's database but the window's (the job worker's among
    // them) and waits until they are gone, as a dropped network or a server restart would.
    void encerraSessoes() const
    {
        scratch->exec(QStringLiteral("select pg_terminate_backend(pid, 10000) from "
                                     "pg_stat_activity where datname = current_database() and "
                                     "pid <> pg_backend_pid() and pid <> %1")
                          .arg(PQbackendPID(hostConnection)));
    }

    // The box numbers whose labels the printer received, as printed.
    void registraRecebidas(PrinterEmulator& impressora)
    {
        for (const QByteArray& rotulo : impressora.jobsSoFar())
            registraImpressa(QString::fromLatin1(rotulo.mid(3).trimmed()));
    }

    // The database checked box by box against the bytes the printer really read: every box
    // in stock had its whole label read exactly once, or is marked pending; no whole label
    // was read for a box that is not in stock, nor for a box pending as never printed (one
    // the printer may have printed may have it once); every box removed carries its
    // numbered reason.
    void confereContraImpressora(PrinterEmulator& impressora) const
    {
        std::map<QString, int> inteiras;
        for (const QByteArray& lido : impressora.jobsSoFar()) {
            if (lido.startsWith("CX ") && lido.endsWith("\r\n"))
                ++inteiras[QString::fromLatin1(lido.mid(3).trimmed())];
        }
        const QStringList estoque = numeros("select numero_caixa from norva_pcp.lote_entrada");
        const QStringList pendentes =
            numeros("select numero_caixa from norva_pcp.etiqueta_pendente");
        const QStringList naoImpressas = numeros(
            "select numero_caixa from norva_pcp.etiqueta_pendente where impressao_incerta = 0");
        for (const QString& n : estoque)
            EXPECT_TRUE(inteiras.count(n) == 1 || pendentes.contains(n))
                << "box " << n.toStdString() << " in stock with neither its label nor a mark";
        for (const auto& [n, vezes] : inteiras) {
            EXPECT_EQ(vezes, 1) << "label " << n.toStdString() << " printed twice";
            EXPECT_TRUE(estoque.contains(n)) << "label " << n.toStdString() << " for no box";
            EXPECT_FALSE(naoImpressas.contains(n))
                << "box " << n.toStdString() << " printed but pending as never printed";
        }
        EXPECT_EQ(
            scratch->count("select count(*) from norva_pcp.conta_corrente_lote where tipo = 'S'"),
            scratch->count("select count(*) from norva_pcp.lote_entrada_nao_impresso"));
        EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada_nao_impresso "
                                 "where motivo !~ '^0[1-6]-'"),
                  0);
    }

    QStringList numeros(const char* sql) const
    {
        QStringList lista;
        const int total =
            scratch->count(QStringLiteral("select count(*) from (%1) t").arg(QLatin1String(sql)));
        for (int i = 0; i < total; ++i)
            lista << scratch
                         ->scalar(
                             QStringLiteral("select * from (%1) t order by 1 offset %2 limit 1")
                                 .arg(QLatin1String(sql))
                                 .arg(i))
                         .toString();
        return lista;
    }

    // Label files of their own: parallel test programs draw the same box numbers.
    test::PrivateTemp temp;
};

} // namespace norva::test
