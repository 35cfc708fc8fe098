/*
 * Checks how a label is built from a stored layout and sent: record layouts made of fields,
 * template layouts with placeholders, and the number and date masks the queries rely on. The
 * engine tests store a layout, fill in dados and call imprime, which renders with a new engine and
 * sends the result to a printer emulator. What they compare is the bytes received, the messages
 * shown and the cancellations asked of the job, including which came first. Template tests call
 * imprimeModelo directly, where a failure arrives as an exception instead of a message.
 */
#include "Exceptions.h"
#include "LabelTestSupport.h"
#include "Norva.h"
#include "ParametrosEtiqueta.h"
#include "PrinterEmulator.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpServer>

using namespace norva;
using namespace norva::test;

namespace {

// The job's side, also noting how many messages had been shown at each cancellation.
class OrderedHooks : public FakeHooks
{
public:
    explicit OrderedHooks(const MessageRecorder& m) : m_mensagens(m) {}
    void CancelaImpressao(const QString& motivo) override
    {
        FakeHooks::CancelaImpressao(motivo);
        // The number of messages at this moment gives the order: 0 means the cancellation came
        // before any message, 2 that both had already been shown.
        mensagensAntes << int(m_mensagens.mensagens().size());
    }
    QList<int> mensagensAntes;

private:
    const MessageRecorder& m_mensagens;
};

} // namespace

class LayoutEngineTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        scratch->exec("CREATE TABLE public.caixa (peso numeric, lote varchar(10), "
                      "producao timestamp(0))");
        scratch->exec("INSERT INTO public.caixa VALUES (12.5, 'L7', '2026-12-15 08:05:00')");
        // A new PostgreSQL table can be read only by its owner until others are granted access.
        scratch->exec("GRANT SELECT ON public.caixa TO norva_user");
        dados.idLayoutImpressao = 10;
        dados.numeroCaixa = "000321";
        dados.pesoLiquido = 2.5;
        // Labels go to the emulator unless a test replaces this port.
        dados.portaImpressora = impressora.designation();
    }

    // A record layout of one free record with the given fields (tipo, conteudo).
    void layoutRegistro(const QString& sql, const QList<QPair<QString, QString>>& campos,
                        int ativo = 1, double id = 10)
    {
        // One id serves the layout and its record. The dollar quotes let the query hold single
        // quotes, and a null novo_layout makes this a record layout rather than a template.
        scratch->exec(QStringLiteral("INSERT INTO norva_ven.layout_exp (id_layout_exp, descricao, "
                                     "sql, ativo, novo_layout) VALUES (%1, 'CAIXA', $q$%2$q$, %3, "
                                     "NULL)")
                          .arg(id)
                          .arg(sql)
                          .arg(ativo));
        scratch->exec(
            QStringLiteral("INSERT INTO norva_ven.layout_exp_registro VALUES (%1, %1, 1, 0)")
                .arg(id));
        int ordem = 0;
        for (const auto& [tipo, conteudo] : campos) {
            ++ordem;
            // Field ids are the layout id times 100 plus the order: layout 10 gets 1001, 1002 and
            // so on, layout 11 starts at 1101. The ids stay apart while a layout has fewer than
            // 100 fields.
            scratch->exec(
                QStringLiteral("INSERT INTO norva_ven.layout_exp_campo (id_layout_exp_campo, "
                               "id_layout_exp_registro, ordem, tipo, conteudo, "
                               "elimina_espaco_vazio) VALUES (%1, %2, %3, '%4', $q$%5$q$, 0)")
                    .arg(id * 100 + ordem)
                    .arg(id)
                    .arg(ordem)
                    .arg(tipo, conteudo));
        }
    }

    bool imprime(bool secundaria = false)
    {
        // Each call starts from estado and writes to resultado, so one print does not change the
        // starting point of the next.
        TLayoutEngine engine(dados, TDatabase::byName(TDatabase::moduleName()), job, estado);
        arquivo.clear();
        return imprimeComoJob(engine, job, secundaria, resultado, &arquivo);
    }

    // Declared first, so the temporary folder and number format are set before the other members
    // are built and restored after they are destroyed.
    PrivateTemp temp;
    MessageRecorder mensagens;
    // Must come after mensagens, to which it keeps a reference; members are built in the order of
    // declaration.
    OrderedHooks job{mensagens};
    PrinterEmulator impressora;
    TEtiqueta dados;
    TResultadoLayoutEtiqueta estado;
    TResultadoLayoutEtiqueta resultado;
    QString arquivo;
};

TEST_F(LayoutEngineTest, NoSecondaryLayoutPrintsNothingAndKeepsTheLastResult)
{
    estado.etiquetaImpressa = false;
    // An id below 1 means that there is no secondary layout. The call counts as a success, and the
    // false set in estado comes back untouched because nothing was printed.
    dados.idLayoutImpressaoSecundaria = 0.99;
    EXPECT_TRUE(imprime(true));
    EXPECT_FALSE(resultado.etiquetaImpressa);
    EXPECT_TRUE(mensagens.mensagens().empty());
}

TEST_F(LayoutEngineTest, SecondaryCallPrintsTheSecondaryLayout)
{
    // The two layouts hold different fixed texts, so the bytes received show which one was used.
    layoutRegistro("select lote from public.caixa", {{"C", "PRIMARIO"}}, 1, 10);
    layoutRegistro("select lote from public.caixa", {{"C", "SECUNDARIO"}}, 1, 11);
    dados.idLayoutImpressaoSecundaria = 11;
    EXPECT_TRUE(imprime(true));
    ASSERT_TRUE(impressora.waitForJobs(1));
    EXPECT_EQ(impressora.jobs()[0], QByteArray("SECUNDARIO\r\n"));
}

TEST_F(LayoutEngineTest, MissingLayoutShowsItsMessageAndEndsTheJob)
{
    dados.idLayoutImpressao = 99;
    // The engine shows its message and throws, but asks for no cancellation itself. In the job's
    // own test of a missing layout, the box is still cancelled, with reason 04.
    EXPECT_THROW(imprime(), EAbort);
    const auto m = mensagens.mensagens();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].texto, "Verifique a existência do Layout Informado(99)!");
    EXPECT_EQ(m[0].fonte, 20);
    EXPECT_TRUE(job.cancelamentos.isEmpty());
}

TEST_F(LayoutEngineTest, InactiveLayoutShowsBothMessagesAndCancelsTheBox)
{
    layoutRegistro("select lote from public.caixa", {{"C", "X"}}, 0);
    EXPECT_FALSE(imprime());
    const auto m = mensagens.mensagens();
    ASSERT_EQ(m.size(), 2u);
    const QString inativo = "O Layout Informado(10) encontra-se inativo! Por favor, verifique!";
    EXPECT_EQ(m[0].texto, inativo);
    EXPECT_EQ(m[0].fonte, 20);
    // The second message wraps the first one, and the cancellation reason is that second text with
    // "03-" in front.
    EXPECT_EQ(m[1].texto,
              "Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r10 - CAIXA!\r\r" +
                  inativo);
    EXPECT_EQ(m[1].fonte, 9);
    EXPECT_EQ(job.cancelamentos, QStringList{"03-" + m[1].texto});
    EXPECT_EQ(job.mensagensAntes, QList<int>{2}) << "the message comes before the cancellation";
    EXPECT_FALSE(resultado.etiquetaImpressa);
    // The closing work still runs: the use mark.
    EXPECT_EQ(scratch->count(
                  "SELECT count(*) FROM norva_ven.layout_exp WHERE data_utilizacao IS NOT NULL"),
              1);
}

TEST_F(LayoutEngineTest, NoDataRowCancelsWithTheParametersAndShowsAfterwards)
{
    // The only row has peso 12.5, and 12.5 < 2.5 is false, so the query returns nothing. Both
    // parameters must then appear in the text with the values that were used.
    layoutRegistro("select lote from public.caixa where peso < :PESO and lote <> :NUMERO_CAIXA",
                   {{"V", "LOTE"}});
    EXPECT_FALSE(imprime());
    const QString texto =
        "Etiqueta não impressa, faça a pesagem novamente.Layout (10) ! Parametros: "
        "PESO = 2.5\rNUMERO_CAIXA = 000321\rTotal parametros: 2";
    EXPECT_EQ(job.cancelamentos, QStringList{"02-" + texto});
    EXPECT_EQ(job.mensagensAntes, QList<int>{0}) << "the cancellation comes before the message";
    const auto m = mensagens.mensagens();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].texto, texto);
    EXPECT_EQ(m[0].fonte, 20);
    EXPECT_TRUE(impressora.jobsSoFar().empty());
}

// The column is missing from the query's result, not from the layout, so it is noticed only while
// rendering. The reason names the column, and no part of the label is sent.
TEST_F(LayoutEngineTest, UnknownColumnIsARenderingError)
{
    layoutRegistro("select lote from public.caixa", {{"V", "NAO_EXISTE"}});
    EXPECT_FALSE(imprime());
    ASSERT_EQ(job.cancelamentos.size(), 1);
    EXPECT_TRUE(job.cancelamentos[0].startsWith(
        "03-Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r10 - CAIXA!\r\r"));
    EXPECT_TRUE(job.cancelamentos[0].contains("NAO_EXISTE"));
    EXPECT_TRUE(impressora.jobsSoFar().empty());
}

TEST_F(LayoutEngineTest, PrinterFailureCancelsWith04AndDeletesTheFile)
{
    layoutRegistro("select lote from public.caixa", {{"V", "LOTE"}});
    // The helper closes its listener before it returns the port, so the connection is refused.
    dados.portaImpressora = portaRecusada();
    EXPECT_FALSE(imprime());
    EXPECT_EQ(job.cancelamentos, QStringList{"04-Falha na impressão"});
    const auto m = mensagens.mensagens();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].texto,
              "Problemas ao abrir a porta " + dados.portaImpressora + " da impressora !");
    EXPECT_FALSE(resultado.etiquetaImpressa);
    EXPECT_TRUE(resultado.disparaSomErro);
    // The name shows that a file was written before sending; the next check shows that it was
    // removed after the failure.
    EXPECT_FALSE(arquivo.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(arquivo));
}

TEST_F(LayoutEngineTest, UnicodeOutputFailureCancelsTheBoxQuietly)
{
    scratch->exec("ALTER TABLE public.caixa ADD COLUMN nome_hex varchar(40) DEFAULT '4300E700'");
    // A label with a "U" field fails without a message, unlike the plain label on the same refused
    // port in the test above. The cancellation reason is the same for both.
    layoutRegistro("select lote, nome_hex from public.caixa", {{"V", "LOTE"}, {"U", "NOME_HEX"}});
    dados.portaImpressora = portaRecusada();
    EXPECT_FALSE(imprime());
    EXPECT_EQ(job.cancelamentos, QStringList{"04-Falha na impressão"});
    EXPECT_TRUE(mensagens.mensagens().empty());
    EXPECT_FALSE(resultado.Impressaodll);
}

TEST_F(LayoutEngineTest, UnicodeValueThatIsNotHexIsARenderingError)
{
    scratch->exec("ALTER TABLE public.caixa ADD COLUMN nome_hex varchar(40) DEFAULT '43zz6F00'");
    layoutRegistro("select lote, nome_hex from public.caixa", {{"V", "LOTE"}, {"U", "NOME_HEX"}});
    EXPECT_FALSE(imprime());
    ASSERT_EQ(job.cancelamentos.size(), 1);
    EXPECT_TRUE(job.cancelamentos[0].startsWith("03-Erro ao Imprimir Etiqueta."));
    // Positions count from 1: in 43zz6F00 the first character that is not a hex digit is the
    // third.
    EXPECT_TRUE(job.cancelamentos[0].contains("Valor hexadecimal inválido na posição 3"));
    const auto m = mensagens.mensagens();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ("03-" + m[0].texto, job.cancelamentos[0]);

    // The next label is the first and only one the printer gets.
    scratch->exec("UPDATE public.caixa SET nome_hex = '43006F00'");
    EXPECT_TRUE(imprime());
    ASSERT_TRUE(impressora.waitForJobs(1));
    // The list must hold this label alone, so nothing of the failed one was sent. The hex text
    // gives 4300 for C and 6F00 for o, low byte first.
    EXPECT_EQ(impressora.jobs(), std::vector<QByteArray>{"L7Co\r\n"});
}

// One combination of flag and badge, with the number of slaughter marks expected. PrintTo makes a
// failing case readable in the test output.
struct AbateCase
{
    bool seta;
    const char* cracha;
    int chamadas;
    friend void PrintTo(const AbateCase& c, std::ostream* os)
    {
        *os << "seta=" << c.seta << " cracha='" << c.cracha << "'";
    }
};

class SlaughterMarkTest : public LayoutEngineTest, public ::testing::WithParamInterface<AbateCase>
{
};

TEST_P(SlaughterMarkTest, MarksTheSlaughterRecordOnlyWithABadge)
{
    layoutRegistro("select lote from public.caixa", {{"V", "LOTE"}});
    dados.setaImpressaoClassificacaoFinalRastreabilidade = GetParam().seta;
    dados.cracha = GetParam().cracha;
    EXPECT_TRUE(imprime());
    EXPECT_EQ(job.registrosAbate, GetParam().chamadas);
}

// Spaces around a badge do not matter, but a badge of spaces alone counts as none. Without the
// flag, even a real badge marks nothing.
INSTANTIATE_TEST_SUITE_P(Cases, SlaughterMarkTest,
                         ::testing::Values(AbateCase{true, " 123 ", 1}, AbateCase{true, "   ", 0},
                                           AbateCase{false, "123", 0}));

TEST_F(LayoutEngineTest, RecordParametersCarryTheirDeclaredTypes)
{
    scratch->exec("INSERT INTO norva_pcp.linha_producao (id_linha_producao, codigo_empresa)"
                  " VALUES (5, 7), (6, NULL)");
    // pg_typeof makes the server report the type in which each value arrived. The nine fields are
    // joined into one printed line, with bars between the values.
    layoutRegistro("select pg_typeof(:PESO)::text || '=' || :PESO as a, "
                   "pg_typeof(:DATA_VALIDADE)::text || '=' || :DATA_VALIDADE as b, "
                   "pg_typeof(:BANDA)::text || '=' || :BANDA as c, "
                   "'N=' || :NUMERO_CAIXA as d, "
                   "'E=' || :CODIGO_EMPRESA as e from public.caixa",
                   {{"V", "A"},
                    {"C", "|"},
                    {"V", "B"},
                    {"C", "|"},
                    {"V", "C"},
                    {"C", "|"},
                    {"V", "D"},
                    {"C", "|"},
                    {"V", "E"}});
    // The parameter is sent as a date, so 17:30 is dropped and 2026-12-20 is printed.
    dados.dataValidade = QDateTime(QDate(2026, 12, 20), QTime(17, 30));
    dados.banda = 2;
    dados.idLinhaProducao = 5;
    dados.codigoEmpresa = 3.0;
    EXPECT_TRUE(imprime());
    dados.idLinhaProducao = 6; // the line names no company: the request's own
    EXPECT_TRUE(imprime());
    ASSERT_TRUE(impressora.waitForJobs(2));
    // The line's company, 7, wins over the 3 in the request. In the second label the line has
    // none, so the 3 is used.
    EXPECT_EQ(impressora.jobs()[0],
              QByteArray("numeric=2.5|date=2026-12-20|integer=2|N=000321|E=7\r\n"));
    EXPECT_EQ(impressora.jobs()[1],
              QByteArray("numeric=2.5|date=2026-12-20|integer=2|N=000321|E=3\r\n"));
}

TEST_F(LayoutEngineTest, AJobReadsEachLayoutOnce)
{
    layoutRegistro("select lote from public.caixa", {{"C", "ANTES"}});
    // Holds the layouts already read. Engines given the same object share it, as the labels of one
    // job do; a null pointer makes the engine read from the database.
    TLayoutsLidos doJob;
    auto renderiza = [&](TLayoutsLidos* lidos) {
        TLayoutEngine engine(dados, TDatabase::byName(TDatabase::moduleName()), job, {}, lidos);
        TEtiquetaRenderizada saida;
        EXPECT_TRUE(engine.Renderiza(false, saida));
        return saida.arquivo;
    };
    EXPECT_EQ(renderiza(&doJob), QByteArray("ANTES\r\n"));
    // Changes the stored text between two labels. The second still prints the old one, so a job's
    // labels stay alike even when someone edits the layout meanwhile.
    scratch->exec("UPDATE norva_ven.layout_exp_campo SET conteudo = 'DEPOIS'");
    EXPECT_EQ(renderiza(&doJob), QByteArray("ANTES\r\n")) << "the job's later label";
    EXPECT_EQ(renderiza(nullptr), QByteArray("DEPOIS\r\n")) << "another job";
}

TEST_F(LayoutEngineTest, FixedQueryReplacesTheLayoutsOwn)
{
    // The layout's own query can return no row, so a printed label proves that the fixed query was
    // used. The spaces around that query must do no harm.
    layoutRegistro("select lote from public.caixa where false", {{"V", "LOTE"}});
    dados.sqlFixaImpressao = "  select 'FIXA' as lote  ";
    EXPECT_TRUE(imprime());
    ASSERT_TRUE(impressora.waitForJobs(1));
    EXPECT_EQ(impressora.jobs()[0], QByteArray("FIXA\r\n"));
}

TEST_F(LayoutEngineTest, ALabelFileNameAlreadyTakenGetsANewOneAndTheLabelPrints)
{
    layoutRegistro("select lote from public.caixa", {{"V", "LOTE"}});
    dados.numeroCaixa = "000321";
    // An earlier file and one of the same second: a third name is made, never one reused.
    const QString base = GravaArquivoEtiqueta("000321", "ANTERIOR");
    const QString carimbado = GravaArquivoEtiqueta("000321", "MESMO SEGUNDO");
    EXPECT_TRUE(imprime());
    ASSERT_TRUE(impressora.waitForJobs(1));
    EXPECT_TRUE(job.cancelamentos.isEmpty());
    EXPECT_NE(arquivo, base);
    EXPECT_NE(arquivo, carimbado);
    EXPECT_TRUE(QFileInfo(arquivo).fileName().startsWith("etiqueta_000321"));
    // Checks that the earlier file still holds its own text: the new label must not be written
    // over it.
    QFile f(carimbado);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "MESMO SEGUNDO");
}

TEST_F(LayoutEngineTest, BoxNumberCannotLeaveTheLabelFolder)
{
    layoutRegistro("select lote from public.caixa", {{"V", "LOTE"}});
    dados.numeroCaixa = "../../x/y";
    EXPECT_TRUE(imprime());
    // absolutePath leaves out the file name, so this compares folders only: the dots and slashes
    // in the number must not lead to another one.
    EXPECT_EQ(QFileInfo(arquivo).absolutePath(), QFileInfo(PastaEtiquetas()).absolutePath());
}

TEST_F(LayoutEngineTest, TemplateErrorIsShownAndKeepsTheBox)
{
    // novo_layout = 1 makes this a template, and its text is null. The message is shown, but the
    // box is not cancelled and the layout gets no use mark, unlike the inactive record layout
    // above.
    scratch->exec("INSERT INTO norva_ven.layout_exp (id_layout_exp, descricao, sql, novo_layout, "
                  "layout_etiqueta) VALUES (10, 'ZPL', 'select 1 as um', 1, NULL)");
    EXPECT_FALSE(imprime());
    const auto m = mensagens.mensagens();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(
        m[0].texto,
        "O campo Código ZPL 203 dpi do Layout Etiqueta (10) está vazio. Por favor verifique.");
    EXPECT_EQ(m[0].fonte, 20);
    EXPECT_TRUE(job.cancelamentos.isEmpty());
    EXPECT_EQ(scratch->count(
                  "SELECT count(*) FROM norva_ven.layout_exp WHERE data_utilizacao IS NOT NULL"),
              0);
}

TEST_F(LayoutEngineTest, TemplateParametersAreTheOnesTheStoredQueryUses)
{
    TParametrosEtiquetaList lista;
    dados.dataProducao = QDateTime(QDate(2026, 12, 15), QTime(6, 0));
    TLayoutEngine comData(dados, TDatabase::byName(TDatabase::moduleName()), job);
    comData.PreencheParametrosModelo("select :peso, :DATA, :Numero_Caixa, :OUTRO, :BANDA from dual",
                                     lista);
    // Four of the five names are known to the engine; OUTRO is left out rather than added without
    // a value. NUMERO_CAIXA comes first although the query names it third, so the list does not
    // follow the query's order.
    ASSERT_EQ(lista.Count(), 4);
    EXPECT_EQ(lista.Items(0).nome, "NUMERO_CAIXA");
    EXPECT_EQ(lista.Items(0).tipoDados, tdTexto);
    EXPECT_EQ(lista.Params("data")->valor.toDateTime(), dados.dataProducao);
    EXPECT_EQ(lista.Params("DATA")->tipoDados, tdDataHora);
    EXPECT_EQ(lista.Params("Peso")->valor.toDouble(), 2.5);
    EXPECT_EQ(lista.Params("BANDA")->tipoDados, tdInteiro);
    EXPECT_EQ(lista.GetParam("OUTRO"), nullptr);
}

class ImprimeLayoutTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Layout 30 lacks only its 600 dpi text, 31 has a blank query, 32 has text for 600 dpi
        // alone, and 33 is complete but is not a template. Other than 30 at the lower resolutions,
        // they exist to fail a check.
        scratch->exec(
            "INSERT INTO norva_ven.layout_exp (id_layout_exp, descricao, sql, novo_layout, "
            "layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi) VALUES "
            "(30, 'ZPL', 'select :PESO as peso', 1, 'A<<PESO>>', 'B<<PESO>>', NULL), "
            "(31, 'ZPL', '   ', 1, 'A', 'B', 'C'), "
            "(32, 'ZPL', 'select 1', 1, ' ', NULL, 'C'), "
            "(33, 'ZPL', 'select 1', 0, 'A', 'B', 'C')");
    }
    PrivateTemp temp;
    MessageRecorder mensagens;
    PrinterEmulator impressora;
};

struct ChecagemCase
{
    // The resolution codes 1, 2 and 3 select the 203, 300 and 600 dpi texts.
    double id;
    const char* resolucao;
    const char* mensagem;
    friend void PrintTo(const ChecagemCase& c, std::ostream* os)
    {
        *os << "layout " << c.id << " resolution " << c.resolucao;
    }
};

class LayoutCheckTest : public ImprimeLayoutTest, public ::testing::WithParamInterface<ChecagemCase>
{
};

TEST_P(LayoutCheckTest, RaisesItsMessage)
{
    TParametrosEtiquetaList lista;
    lista.Add({"PESO", 1.5, tdReal});
    try {
        // Expected to throw; reaching the next line fails the test.
        imprimeModelo(lista, impressora.designation(), {}, GetParam().resolucao, GetParam().id);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(GetParam().mensagem));
    }
}

// Layout 33 exists, yet it is reported as not found because its novo_layout is 0. In layout 32 a
// text of one space and a null one are both treated as empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutCheckTest,
    ::testing::Values(
        ChecagemCase{99, "1", "Layout Etiqueta (99) não localizado. Por favor verifique."},
        ChecagemCase{33, "1", "Layout Etiqueta (33) não localizado. Por favor verifique."},
        ChecagemCase{
            31, "1",
            "O campo Comando SQL do Layout Etiqueta (31) está vazio. Por favor verifique."},
        ChecagemCase{
            32, "1",
            "O campo Código ZPL 203 dpi do Layout Etiqueta (32) está vazio. Por favor verifique."},
        ChecagemCase{
            32, "2",
            "O campo Código ZPL 300 dpi do Layout Etiqueta (32) está vazio. Por favor verifique."},
        ChecagemCase{30, "3",
                     "O campo Código ZPL 600 dpi do Layout Etiqueta (30) está vazio. Por favor "
                     "verifique."}));

TEST_F(ImprimeLayoutTest, ParameterThatCannotTakeItsValueRaisesItsMessage)
{
    TParametrosEtiquetaList lista;
    // The value is text, but the declared type is a real number. The message names the parameter,
    // the value and the type, the last as a number.
    lista.Add({"PESO", QString("doze"), tdReal});
    try {
        imprimeModelo(lista, impressora.designation(), {}, "1", 30);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(),
                  "Atenção Problemas no parâmetro PESO com valor doze e tipo de dados 6");
    }
}

TEST_F(ImprimeLayoutTest, UnicodePlaceholderThatIsNotHexStopsTheLabel)
{
    scratch->exec("INSERT INTO norva_ven.layout_exp (id_layout_exp, descricao, sql, novo_layout, "
                  "layout_etiqueta) VALUES (34, 'ZPL', 'select 1', 1, "
                  "'U<<UNICODE NOME>>|<<DESCRIÇÃO>>')");
    TParametrosEtiquetaList lista;
    try {
        imprimeModelo(lista, impressora.designation(), "select '0x41' as nome, 'x' as DESCRIÇÃO",
                      "1", 34);
        // Does not leave the test, unlike FAIL, so the second half still runs.
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        // Position 2, counted from 1, is the x in 0x41; a 0x prefix is not accepted.
        EXPECT_EQ(e.message(), "Valor hexadecimal inválido na posição 2: \"0x41\"");
    }
    // An unquoted accented column fills its placeholder written in capitals.
    EXPECT_TRUE(imprimeModelo(lista, impressora.designation(),
                              "select '43006F00' as nome, 'x' as DESCRIÇÃO", "1", 34));
    ASSERT_TRUE(impressora.waitForJobs(1));
    // The first attempt must have sent nothing, so this is the only label received.
    EXPECT_EQ(impressora.jobs(), std::vector<QByteArray>{"UCo|x\r\n"});
}

TEST_F(ImprimeLayoutTest, OneLabelPerRowAndAUseMarkEach)
{
    TParametrosEtiquetaList lista;
    lista.Add({"PESO", 1.5, tdReal});
    // Resolution 2 picks the text B<<PESO>>, and the query passed here replaces the stored one.
    // Its three rows give 1.5 times 1, 2 and 3, so the first label reads B1.5 and the third B4.5.
    EXPECT_TRUE(imprimeModelo(lista, impressora.designation(),
                              "select :PESO * n as peso from generate_series(1, 3) n", "2", 30));
    ASSERT_TRUE(impressora.waitForJobs(3));
    const auto jobs = impressora.jobs();
    EXPECT_EQ(jobs[0], QByteArray("B1.5\r\n"));
    EXPECT_EQ(jobs[2], QByteArray("B4.5\r\n"));
    // This counts marked layouts, not labels: three labels from layout 30 leave one row marked.
    EXPECT_EQ(scratch->count(
                  "SELECT count(*) FROM norva_ven.layout_exp WHERE data_utilizacao IS NOT NULL"),
              1);
}

TEST(ParametrosEtiquetaListTest, FindsEntriesByNameInAnyCase)
{
    TParametrosEtiquetaList lista;
    EXPECT_EQ(lista.Add({"Peso", 1.0, tdReal}), 0);
    // Add returns the new entry's index and accepts a name that is already there in another case.
    // A search by name then finds the first of the two, while Get reaches the second by index.
    EXPECT_EQ(lista.Add({"PESO", 2.0, tdReal}), 1);
    EXPECT_EQ(lista.GetParam("peso")->valor.toDouble(), 1.0);
    EXPECT_EQ(lista.Get(1).valor.toDouble(), 2.0);
    // The whole name has to match; the start of one is not enough. GetParam answers null for an
    // unknown name, whereas Get throws for an index past the end.
    EXPECT_EQ(lista.GetParam("PES"), nullptr);
    EXPECT_THROW(lista.Get(2), Exception);
}

TEST(PreencheModeloTest, ReplacesOnlyPlaceholdersFoundWithExactCase)
{
    const QStringList nomes{"PESO", "NOME"};
    const QStringList valores{"12.5", "43006F00"};
    // The placeholder must occur once exactly as the name is written. After that every spelling of
    // it is replaced, so all three become 12.5 here, while the next line, with only the lower-case
    // form, stays unchanged.
    EXPECT_EQ(PreencheModelo("<<PESO>><<Peso>><<peso>>", nomes, valores), "12.512.512.5");
    EXPECT_EQ(PreencheModelo("<<peso>>", nomes, valores), "<<peso>>");
    // The UNICODE prefix has the hex value decoded before it is inserted: 43006F00 becomes Co.
    EXPECT_EQ(PreencheModelo("<<UNICODE NOME>>|<<unicode nome>>", nomes, valores), "Co|Co");
    // An unknown placeholder stays in the text as it is and raises no error.
    EXPECT_EQ(PreencheModelo("<<OUTRO>>", nomes, valores), "<<OUTRO>>");
}

struct MascaraCase
{
    const char* expressao;
    const char* esperado;
    friend void PrintTo(const MascaraCase& c, std::ostream* os) { *os << c.expressao; }
};

class ServerMaskTest : public DbTest, public ::testing::WithParamInterface<MascaraCase>
{
};

// The shapes the combined statement sends, with the masks' Oracle meaning.
TEST_P(ServerMaskTest, FormatsAsOracle)
{
    TQuery q;
    // The expression is evaluated by the server itself, so the test covers the functions installed
    // there and not a formatter in the program.
    q.SQL() << QStringLiteral("SELECT ") + QString::fromUtf8(GetParam().expressao) + " AS v";
    q.Open();
    EXPECT_EQ(q.Fields(0).asString(), QString::fromUtf8(GetParam().esperado));
}

// Inside the SQL string the doubled quotes stand for single ones, so the setting reads ',.': a
// comma for decimals, then a point between thousands. Adjacent string literals join, which places
// it inside each expression.
#define NLS "'NLS_NUMERIC_CHARACTERS='',.'''"
// Without FM the result keeps the mask's width plus one place for the sign: 42 in 999990 takes
// seven characters. A number too large for its mask becomes that many # signs, so 1234 in 999
// gives four. D and G follow the setting, but a plain point stays a point, as in 1.50. The float8
// 2.675 must round up to 2,68 although its binary value lies slightly below 2.675. A null gives an
// empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerMaskTest,
    ::testing::Values(
        MascaraCase{"TO_CHAR(1234.5, 'FM9G990D00', " NLS ")", "1.234,50"},
        MascaraCase{"TO_CHAR(0.5, '990D000', " NLS ")", "   0,500"},
        MascaraCase{"TRIM(TO_CHAR(0.5, '990D000', " NLS "))", "0,500"},
        MascaraCase{"TO_CHAR(-3.456, 'FM990D00', " NLS ")", "-3,46"},
        MascaraCase{"TO_CHAR(2.675::float8, 'FM990D00', " NLS ")", "2,68"},
        MascaraCase{"TO_CHAR(7::bigint, 'FM0000', " NLS ")", "0007"},
        MascaraCase{"TO_CHAR(42, '999990', " NLS ")", "     42"},
        MascaraCase{"TO_CHAR(1234567, '9G999G990', " NLS ")", " 1.234.567"},
        MascaraCase{"TO_CHAR(1.5, 'FM990.00', " NLS ")", "1.50"},
        MascaraCase{"TO_CHAR(1234, '999', " NLS ")", "####"},
        MascaraCase{"TO_CHAR(1234.5, 'FM990D0', " NLS ")", "######"},
        MascaraCase{"TO_CHAR(NULL::numeric, 'FM990D00', " NLS ")", ""},
        MascaraCase{"TO_CHAR(TIMESTAMP '2026-12-05 08:05:09' , 'DD/MM/YYYY')", "05/12/2026"},
        MascaraCase{"TO_CHAR(TIMESTAMP '2026-12-05 18:05:09' , 'HH24:MI')", "18:05"},
        MascaraCase{"RPAD(TRIM(TO_CHAR(12.5, 'FM990D00', " NLS ")), 8) || '|'", "12,50   |"},
        MascaraCase{"RPAD('ABCDEF', 3)", "ABC"}, MascaraCase{"TRIM('  a b  ')", "a b"}));
#undef NLS
