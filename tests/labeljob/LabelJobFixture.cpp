/*
 * Gives each label job test a database with one company, line, product, order, item and lot, plus
 * a message handler and a print step that record instead of showing or printing. Jobs may report
 * from their own threads, so both record lists are guarded by m_lock and read as copies. SetUp
 * must finish before a job starts, and TearDown waits for running jobs before it takes anything
 * away. confereCaixas compares the labels recorded as printed with the boxes the database holds.
 */
#include "LabelJobFixture.h"

#include "FormatSettings.h"
#include "Mensagens.h"

#include <QRegularExpression>

namespace norva::test {

void LabelJobTest::SetUp()
{
    DbTest::SetUp();
    // No confirmation pause: one test checks it.
    qputenv("NORVA_LABELS_CONFIRMATIONPAUSEMS", "0");
    // The separators the station sets while it is open.
    FormatSettings::setDecimalSeparator(QLatin1Char('.'));
    FormatSettings::setThousandSeparator(QLatin1Char(','));
    // The handler keeps a pointer to this fixture, so it has to be removed before the fixture
    // goes; TearDown does that.
    setMensagemPadraoHandler([this](const QString& texto, int fonte, bool som) {
        std::lock_guard guard(m_lock);
        m_mensagens.push_back({texto, fonte, som});
    });
    scratch->exec(
        "insert into norva_fis.empresa (codigo_empresa, razao_social) values (1, 'FRIGORIFICO');"
        "insert into norva_pcp.linha_producao (id_linha_producao, codigo_fabrica, codigo_empresa,"
        "  tipo_processo) values (10, '7', 1, 'D');"
        "insert into norva_ven.produto (sequencial_produto, codigo_produto, descricao,"
        "  codigo_unidade_medida) values (500, 'P500', 'PICANHA', 'KG');"
        "insert into norva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao,"
        "  situacao) values (100, 1, 10, 'A');"
        "insert into norva_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp,"
        "  sequencial_produto, situacao, quantidade_produzida, quantidade_produzir, tolerancia)"
        "  values (1000, 100, 500, 'A', 0, 1000, 0);"
        "insert into norva_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote)"
        "  values (42, 1, 42);");
}

void LabelJobTest::TearDown()
{
    // Comes first: a job still running could call the handler or the print step, and both reach
    // into this fixture.
    TGeraEtiquetaTesteira::AguardaTodos();
    setMensagemPadraoHandler({});
    // Both values were read when the fixture was built, before SetUp changed the separators.
    FormatSettings::setDecimalSeparator(m_decimal);
    FormatSettings::setThousandSeparator(m_milhar);
    DbTest::TearDown();
}

TEtiqueta LabelJobTest::etiquetaValida() const
{
    TEtiqueta e;
    e.geraLoteEntrada = true;
    e.validaTesteira = true;
    e.imprimeTesteira = true;
    e.qtdEtiquetas = 1;
    e.origemProcessoLinha = "D";
    e.operacaoProcessoTela = "PR";
    e.sequencialProduto = 500;
    e.codigoProduto = "P500";
    e.unidadeMedidaProduto = "KG";
    e.qtdPC = 4;
    e.pesoLiquido = 12.5;
    // Gross weight is net plus tare: 12.5 + 0.6 = 13.1.
    e.pesoBruto = 13.1;
    e.tara = 0.6;
    e.dataProducao = QDateTime(QDate::currentDate(), QTime(0, 0));
    e.dataImpressa = e.dataProducao;
    e.dataValidade = e.dataProducao.addDays(90);
    e.numeroLote = 42;
    e.idParametroLote = 42;
    e.idTabelaPcp = 100.0;
    e.idItemTabelaPcp = 1000.0;
    e.idLinhaProducao = 10;
    e.codigoEmpresa = 1.0;
    e.tipoMovimento = 1;
    e.especieMovimento = "PR";
    e.nomeTerminal = "ESTACAO01";
    e.idLayoutImpressao = 1;
    return e;
}

std::unique_ptr<TGeraEtiquetaTesteira> LabelJobTest::jobDireto(const TEtiqueta& etq) const
{
    auto job = std::make_unique<TGeraEtiquetaTesteira>(etq, false);
    job->validouEtq = true;
    return job;
}

std::shared_ptr<TGeraEtiquetaTesteira>
LabelJobTest::executa(TEtiqueta etq, TGeraEtiquetaTesteira::TImpressaoLayout imprime)
{
    auto job = TGeraEtiquetaTesteira::CriarEtq(std::move(etq), false, std::move(imprime));
    aguarda(*job);
    return job;
}

void LabelJobTest::aguarda(TGeraEtiquetaTesteira& job)
{
    // ASSERT returns from this function only and needs a void one, so executa still hands back its
    // job when the two-minute limit has passed.
    ASSERT_TRUE(job.AguardaTermino(120000)) << "label job did not end";
    EXPECT_TRUE(job.processoTerminado());
}

std::vector<MensagemRegistrada> LabelJobTest::mensagens() const
{
    std::lock_guard guard(m_lock);
    return m_mensagens;
}

QStringList LabelJobTest::textosMensagens() const
{
    QStringList textos;
    for (const MensagemRegistrada& m : mensagens())
        textos << m.texto;
    return textos;
}

TGeraEtiquetaTesteira::TImpressaoLayout LabelJobTest::impressoraOk()
{
    return [this](TGeraEtiquetaTesteira& job, bool secundaria) {
        // The secondary layout belongs to the same box; recording it too would list the number
        // twice.
        if (!secundaria)
            registraImpressa(job.etiqueta.numeroCaixa);
        return true;
    };
}

QStringList LabelJobTest::impressas() const
{
    std::lock_guard guard(m_lock);
    return m_impressas;
}

void LabelJobTest::registraImpressa(const QString& numeroCaixa)
{
    std::lock_guard guard(m_lock);
    m_impressas << numeroCaixa;
}

void LabelJobTest::confereCaixas() const
{
    const QStringList impressasAgora = impressas();
    // Rows are read one at a time by offset, so the jobs must have ended: a box added or removed
    // meanwhile would shift the rows.
    const int registradas = scratch->count("select count(*) from norva_pcp.lote_entrada");
    for (int i = 0; i < registradas; ++i) {
        const QString numero =
            scratch
                ->scalar(QStringLiteral("select numero_caixa from norva_pcp.lote_entrada "
                                        "order by id_lote_entrada offset %1 limit 1")
                             .arg(i))
                .toString();
        EXPECT_TRUE(impressasAgora.contains(numero))
            << "box " << numero.toStdString() << " registered without a printed label";
    }
    // Every box that entered the ledger and left it again was cancelled with its reason.
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.conta_corrente_lote where tipo = 'S'"),
              scratch->count("select count(*) from norva_pcp.lote_entrada_nao_impresso"));
    // Counts reasons that do not start with 01- to 06-; "04-Falha na impressão", for example, is
    // accepted.
    EXPECT_EQ(scratch->count("select count(*) from norva_pcp.lote_entrada_nao_impresso "
                             "where motivo !~ '^0[1-6]-'"),
              0);
}

} // namespace norva::test
