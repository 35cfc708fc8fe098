// The box-number dialog's lookups and checks against the demo plant, without the dialog.

#include "NumeroCaixa.h"
#include "CaixasFixture.h"
#include "Exceptions.h"
#include "JanelaMemoria.h"
#include "LinhasMensagens.h"
#include "Query.h"

using namespace norva;
using norva::test::AcessoTest;
using norva::test::insereCaixa;

namespace {

// Expected when a number is typed. A scanned number that is not found gives a shorter text, so the
// tests keep the two apart.
const QString kDesconhecidaDigitada = "Número de Etiqueta inexistente ou já expedida!\r"
                                      "Caso a etiqueta for expedida, utilize a reimpressão.";

// Calls the lookups directly, in place of the dialog. A successful lookup leaves the box in
// caixa() and its row in detalhes(); a refused one clears the box and usually puts a message in
// janela. confirma() then judges the reason for the box held, so a lookup has to come before it.
class NumeroCaixaTest : public AcessoTest
{
protected:
    void SetUp() override
    {
        AcessoTest::SetUp();
        insereCaixa(*scratch, 501, "000000501007");
        // Made one second after box 501, at 10:00:01, which makes it the newest production box.
        insereCaixa(*scratch, 502, "000000502007", 1);
        numero = std::make_unique<TNumeroCaixa>(janela);
        // The company of the chosen line, as the station sets it.
        numero->empresaLinha = 1.0;
    }

    // Declared before numero, which is given it by reference and must be destroyed first.
    test::TJanelaMemoria janela;
    std::unique_ptr<TNumeroCaixa> numero;
};

TEST_F(NumeroCaixaTest, ATypedNumberHandsBackTheBoxItFoundAndAnUnknownOneNone)
{
    // The blanks around the number are dropped before the lookup.
    EXPECT_TRUE(numero->buscaDigitada(" 000000502007 ", TEntradaCaixa::Etiqueta));
    ASSERT_TRUE(numero->caixa());
    EXPECT_EQ(numero->caixa()->idLoteEntrada, 502);
    EXPECT_EQ(numero->caixa()->numeroCaixa, "000000502007");
    EXPECT_EQ(numero->detalhes().texto("COD_PRODUTO"), "1001");
    EXPECT_TRUE(linhasMensagens(janela).isEmpty());

    // A failed lookup takes the accepted box back.
    EXPECT_FALSE(numero->buscaDigitada("999", TEntradaCaixa::Etiqueta));
    // If the earlier box stayed, OK would act on a box that no longer matches what was typed.
    EXPECT_FALSE(numero->caixa());
    EXPECT_EQ(linhasMensagens(janela), QStringList{kDesconhecidaDigitada});

    janela.mensagensEstacao.clear();
    // Blanks only count as no input: the lookup fails, but without a message.
    EXPECT_FALSE(numero->buscaDigitada("   ", TEntradaCaixa::Etiqueta));
    EXPECT_TRUE(linhasMensagens(janela).isEmpty()) << "an empty box number asks nothing";
}

// Runs the same box through typing and scanning. Shipped and reserved boxes look unknown to both
// paths, each with its own wording, while a reversed one is named as such by both.
TEST_F(NumeroCaixaTest, ShippedReservedAndReversedBoxesAreRefusedOnBothPaths)
{
    struct Caso
    {
        const char* nome;
        // An assignment pasted into the update statement, so it has to be valid SQL.
        QString extra;
        QString digitada;
        QString lida;
    };
    const QString estornada = TNumeroCaixa::mensagemEstornada("000000501007");
    const Caso casos[] = {
        {"shipped", "expedido = 1", kDesconhecidaDigitada, "Número de Etiqueta inexistente !"},
        {"reserved", "id_item_pedido_lote = 9", kDesconhecidaDigitada,
         "Número de Etiqueta inexistente !"},
        {"reversed", "estorno = 1", estornada, estornada},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // All three columns are reset first, so that only the state of the current case can cause
        // the refusal.
        scratch->exec("update norva_pcp.lote_entrada set expedido = 0, id_item_pedido_lote = null,"
                      " estorno = 0 where id_lote_entrada = 501;"
                      "update norva_pcp.lote_entrada set " +
                      c.extra + " where id_lote_entrada = 501");
        janela.mensagensEstacao.clear();
        EXPECT_FALSE(numero->buscaDigitada("000000501007", TEntradaCaixa::Etiqueta));
        EXPECT_FALSE(numero->caixa());
        EXPECT_EQ(numero->leitura("000000501007"), TNumeroCaixa::TLeitura::Recusada);
        EXPECT_FALSE(numero->caixa());
        // One message per path, the typed one first, in the order of the two calls.
        EXPECT_EQ(linhasMensagens(janela), (QStringList{c.digitada, c.lida}));
    }
}

TEST_F(NumeroCaixaTest, AReversalRefusesABoxOfAClosedOrderTypedOrScanned)
{
    // The order's situation is checked only for this origin. The same box passes both paths while
    // order 100 is open.
    numero->origemChamada = TNumeroCaixa::kEstornoProducao;
    EXPECT_TRUE(numero->buscaDigitada("000000501007", TEntradaCaixa::Etiqueta));
    EXPECT_EQ(numero->leitura("000000501007"), TNumeroCaixa::TLeitura::Aceita);
    EXPECT_EQ(numero->caixa()->idLoteEntrada, 501);

    // Closes the order of box 501. Both paths must now refuse it and give up the box they accepted
    // a moment ago.
    scratch->exec("update norva_pcp.tabela_pcp set situacao = 'C' where id_tabela_pcp = 100");
    EXPECT_FALSE(numero->buscaDigitada("000000501007", TEntradaCaixa::Etiqueta));
    EXPECT_FALSE(numero->caixa());
    EXPECT_EQ(numero->leitura("000000501007"), TNumeroCaixa::TLeitura::Recusada);
    EXPECT_FALSE(numero->caixa());
    const QString encerrada = "A Ordem de Produção 100 já foi encerrada.";
    EXPECT_EQ(linhasMensagens(janela), (QStringList{encerrada, encerrada}));

    // A second copy of the same box is no reversal: the order's situation does not matter.
    numero->origemChamada = TNumeroCaixa::kNormal;
    // The order is still closed here; changing the origin alone makes the box acceptable again.
    EXPECT_TRUE(numero->buscaDigitada("000000501007", TEntradaCaixa::Etiqueta));
}

TEST_F(NumeroCaixaTest, AReadingIsDecodedByTheLayoutOfItsLength)
{
    // Three outcomes: accepted, refused with a message, and ignored without one. Ignored leaves
    // the reader free to treat the input as something other than a box label.
    struct Caso
    {
        QString leitura;
        TNumeroCaixa::TLeitura esperada;
        QString mensagem;
    };
    using L = TNumeroCaixa::TLeitura;
    // In the first case the blanks go, then 000000502 and 007 together form the stored number.
    // Eleven and thirteen characters are ignored. Twelve with a letter fit the length but are
    // refused as an invalid bar code.
    const Caso casos[] = {
        // 9 digits from position 1 and, as the company prints its factory code, 3 more.
        {" 000000502007 ", L::Aceita, {}},
        // A length no layout knows is not a box label.
        {"00000050200", L::Ignorada, {}},
        {"0000005020071", L::Ignorada, {}},
        {"000000999007", L::Recusada, "Número de Etiqueta inexistente !"},
        {"0000005x2007", L::Recusada, "Código de barra inválido !"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.leitura.toStdString());
        janela.mensagensEstacao.clear();
        EXPECT_EQ(numero->leitura(c.leitura), c.esperada);
        // The first case leaves box 502 behind, so this also shows that an ignored reading clears
        // an earlier box.
        EXPECT_EQ(numero->caixa().has_value(), c.esperada == L::Aceita);
        EXPECT_EQ(linhasMensagens(janela),
                  c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
    }
    // A valid reading works again after the refused ones: they leave nothing behind that blocks
    // it.
    EXPECT_TRUE(numero->leitura("000000502007") == L::Aceita);
    EXPECT_EQ(numero->caixa()->idLoteEntrada, 502);

    // Without the factory code the layout's 9 digits are the whole number.
    scratch->exec("update norva_pcp.parametro_numero_etiqueta set imprime_empresa = 0");
    // Stored without the three extra digits, to match the numbering just switched on.
    insereCaixa(*scratch, 503, "000000503");
    // Only the first nine of the twelve digits are used: 000000503007 finds 000000503.
    EXPECT_EQ(numero->leitura("000000503007"), L::Aceita);
    EXPECT_EQ(numero->caixa()->numeroCaixa, "000000503");

    // With reader type "L" a typed value goes through the layout first.
    numero->tipoLeitor = "L";
    // The ending 999 belongs to no box. It is cut off by the layout, which shows that the typed
    // value did not go straight to the lookup.
    EXPECT_TRUE(numero->buscaDigitada("000000503999", TEntradaCaixa::Etiqueta));
    EXPECT_EQ(numero->caixa()->idLoteEntrada, 503);
}

TEST_F(NumeroCaixaTest, APreLabelNamesTheBoxItMadeOrSaysWhyThereIsNone)
{
    // Pre-label 5001 has led to box 502. Pre-label 5002 has no box, only the error recorded for
    // it.
    scratch->exec("insert into norva_pcp.producao_automatica (id_producao_automatica,"
                  " id_pre_etiqueta, id_lote_entrada) values (1, 5001, 502);"
                  "insert into norva_pcp.producao_automatica (id_producao_automatica,"
                  " id_pre_etiqueta, id_lote_entrada, mensagem_erro) values (2, 5002, null,"
                  " 'ERRO NA PESAGEM')");
    // The same typed entry, but the number is taken as a pre-label id and the box is reached
    // through its production row.
    EXPECT_TRUE(numero->buscaDigitada("5001", TEntradaCaixa::PreEtiqueta));
    EXPECT_EQ(numero->caixa()->idLoteEntrada, 502);
    EXPECT_EQ(numero->caixa()->numeroCaixa, "000000502007");
    EXPECT_EQ(numero->detalhes().texto("ID_PRE_ETIQUETA"), "5001");

    EXPECT_FALSE(numero->buscaDigitada("5002", TEntradaCaixa::PreEtiqueta));
    // Not a number: no pre-label, and no error from the server either.
    EXPECT_FALSE(numero->buscaDigitada("50A1", TEntradaCaixa::PreEtiqueta));
    EXPECT_FALSE(numero->caixa());
    // The recorded error is appended when there is one. The value that is not a number has no row,
    // so its text ends without a last occurrence.
    EXPECT_EQ(linhasMensagens(janela),
              (QStringList{"Pré-etiqueta não possui produção relacionada!\r"
                           "Última ocorrência: ERRO NA PESAGEM",
                           "Pré-etiqueta não possui produção relacionada.!"}));
}

TEST_F(NumeroCaixaTest, AProductHandsBackTheNewestBoxItShows)
{
    // One second newer than box 502 but not in production, so picking by time alone would give the
    // wrong box.
    insereCaixa(*scratch, 504, "000000504007", 2, "producao = 0");
    // The leading zeros do not matter: 0001001 finds product 1001.
    EXPECT_TRUE(numero->buscaProduto("0001001"));
    EXPECT_EQ(numero->caixa()->idLoteEntrada, 502) << "the newest production box";
    // The box handed back and the details shown must belong to the same row, or the operator would
    // confirm a different box from the one on display.
    EXPECT_EQ(numero->caixa()->numeroCaixa, numero->detalhes().texto("NUMERO_CAIXA"));

    // No box of this product can be offered, so the lookup fails and box 502 is given up.
    EXPECT_FALSE(numero->buscaProduto("2001"));
    EXPECT_FALSE(numero->caixa());
    EXPECT_EQ(linhasMensagens(janela),
              QStringList{"Produto inválido ou com caixas já expedidas!\r"
                          "Caso as caixas forem expedidas, utilize a reimpressão."});
}

TEST_F(NumeroCaixaTest, TheLastWeighingIsReversedOnlyWithinTheTimeLimit)
{
    // Origin and source together mark the lookup as the reversal of the last weighing, where the
    // time limit applies.
    numero->origemChamada = TNumeroCaixa::kEstornoProducao;
    numero->v_OrigemEstorno = TNumeroCaixa::kUltimaEtiqueta;
    // The clock must be set on the connection the lookup uses; false keeps it for the session.
    const auto relogio = [this](const char* momento) {
        TQuery q;
        q.SQL() << "select set_config('norva.relogio_fixo', :momento, false)";
        q.ParamByName("momento").setAsString(momento);
        q.Open();
    };
    // Box 501 was made at 10:00:00, so this is exactly the limit of 5 seconds and still accepted.
    relogio("2026-03-10 10:00:05");
    EXPECT_TRUE(numero->buscaDigitada("000000501007", TEntradaCaixa::Etiqueta));

    relogio("2026-03-10 10:00:06");
    // One second later the lookup does not return false but throws, which also ends the caller's
    // operation. The box accepted before is cleared all the same.
    EXPECT_THROW(numero->buscaDigitada("000000501007", TEntradaCaixa::Etiqueta), EAbort);
    EXPECT_FALSE(numero->caixa());
    ASSERT_EQ(janela.mensagens.size(), 1u);
    // Arrives as an ordinary message and not as a station message, hence the other list.
    EXPECT_EQ(janela.mensagens[0].texto,
              QString("ATENÇÃO: Não foi possível estornar a útlima etiqueta produzida.\r"
                      "A mesma ultrapassou o limite de 5 segundos parametrizados. Data Produção "
                      "Etiqueta: 10/03/2026 10:00:00!"));
}

TEST_F(NumeroCaixaTest, OkNeedsABoxAndAReasonThatExists)
{
    // Without a box even a valid reason is refused.
    EXPECT_FALSE(numero->confirma("1")) << "no box accepted yet";
    ASSERT_TRUE(numero->buscaDigitada("000000501007", TEntradaCaixa::Etiqueta));
    struct Caso
    {
        QString origem;
        QString motivo;
        bool aceito;
        QString mensagem;
    };
    const QString normal = TNumeroCaixa::kNormal;
    const QString estorno = TNumeroCaixa::kEstornoProducao;
    // A blank reason counts as missing. The two origins look up separate lists of reasons, and
    // their texts for a missing reason differ.
    const Caso casos[] = {
        {normal, " ", false, "É necessário informar o motivo!"},
        {normal, "9", false, "O Motivo de Estorno informado(9) não foi encontrado!"},
        {normal, "1", true, {}},
        {estorno, "", false, "É necessário informar o motivo do Estorno!"},
        {estorno, "2", false, "O Motivo de Estorno informado(2) não foi encontrado!"},
        {estorno, "1", true, {}},
    };
    // The box accepted above serves all cases: confirma keeps it, whether it accepts or refuses.
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.origem + " " + c.motivo).toStdString());
        janela.mensagensEstacao.clear();
        numero->origemChamada = c.origem;
        EXPECT_EQ(numero->confirma(c.motivo), c.aceito);
        EXPECT_EQ(linhasMensagens(janela),
                  c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
    }
    // Reason 1 exists in both lists with different meanings; the flag chooses the reversal list
    // when true.
    EXPECT_EQ(TNumeroCaixa::descricaoMotivo(false, "1"), "ETIQUETA DANIFICADA");
    EXPECT_EQ(TNumeroCaixa::descricaoMotivo(true, "1"), "ERRO DE PESAGEM");

    // A cancelled box still passes the lookup. It is OK that refuses it for a reversal, even with
    // a valid reason.
    scratch->exec("update norva_pcp.lote_entrada set cancelado = 1 where id_lote_entrada = 501");
    ASSERT_TRUE(numero->buscaDigitada("000000501007", TEntradaCaixa::Etiqueta));
    janela.mensagensEstacao.clear();
    numero->origemChamada = estorno;
    EXPECT_FALSE(numero->confirma("1"));
    EXPECT_EQ(linhasMensagens(janela), QStringList{"Etiqueta está Cancelada!"});
}

} // namespace
