// The second copy (F10) and the last-label reprint (F8) on the demo station without a window:
// the requests they hand to the label job are captured instead of started.

#include "SegundaVia.h"
#include "CaixasFixture.h"
#include "DialogosCorrecao.h"
#include "EntradaProduto.h"
#include "EstacaoFixture.h"
#include "GeraEtiquetaTesteira.h"
#include "LinhasMensagens.h"

#include <algorithm>
#include <vector>

using namespace norva;
using norva::test::DialogosTeste;
using norva::test::EntradaEstacaoTest;
using norva::test::insereCaixa;

namespace {

// Follows a copy request up to the point where a label job would start. The clicks pass through
// the prepared password and box answers, the rights and the limit; what survives lands in pedidos.
// An empty pedidos therefore means that no label would be printed, and the messages in janela say
// why.
class SegundaViaTest : public EntradaEstacaoTest
{
protected:
    void SetUp() override
    {
        EntradaEstacaoTest::SetUp();
        // No time offset for either box, so both are made in the same second and only the id
        // orders them.
        insereCaixa(*scratch, 501, "000000501007");
        insereCaixa(*scratch, 502, "000000502007");
        scratch->exec("update norva_rh.funcionario set permite_impressao_2_via = 1,"
                      " permite_reimpressao_etiquetas = 1");
        TContextoEstacao contexto = test::contextoDemo();
        // The blanks are there to be trimmed: the request must name the port as PRINTER.
        contexto.portaImpressora = " PRINTER ";
        cria(contexto);
        ASSERT_TRUE(mostra());
        estacao->Habilita_Desabilita_Botoes(1);
        // Built from the inside out, as each object is given the ones before it by reference.
        entrada = std::make_unique<TEntradaProduto>(*estacao, ordem);
        emissao = std::make_unique<TEmissaoEtiqueta>(*estacao, *entrada);
        segundaVia = std::make_unique<TSegundaVia>(*estacao, *emissao, dialogos);
        // Stands in for starting the job: the request is kept and an empty pointer returned, so
        // TSegundaVia has to cope with having no job to follow.
        segundaVia->setInicioJob([this](TEtiqueta etq) {
            pedidos.push_back(std::move(etq));
            return std::shared_ptr<TGeraEtiquetaTesteira>();
        });
        // Given in lower case, so the tests that print also show that the employee is found
        // whatever the case of the name.
        dialogos.usuario = papel->nome().toLower();
        dialogos.informada = TCaixaInformada{{501, "000000501007"}, "1"};
    }

    // The value goes into the SQL as it is, which is how "null" can stand for no limit set. The
    // parameters are then opened again so that the station works with the new value.
    void limite(const char* valor)
    {
        scratch->exec(QStringLiteral("update norva_pcp.parametros set quantidade_segunda_via = %1")
                          .arg(QString::fromLatin1(valor)));
        estacao->abreParametros(1);
    }

    // Adds earlier copies without setting the mark on the box itself. The limit test needs the two
    // to differ.
    void copias(int id, int quantas)
    {
        for (int i = 0; i < quantas; ++i)
            scratch->exec(QStringLiteral("insert into norva_pcp.segunda_via (id_lote_entrada,"
                                         " id_motivo_segunda_via) values (%1, 1)")
                              .arg(id));
    }

    DialogosTeste dialogos;
    std::unique_ptr<TEmissaoEtiqueta> emissao;
    std::unique_ptr<TSegundaVia> segundaVia;
    // The captured requests in order of arrival; tests that click more than once clear it in
    // between.
    std::vector<TEtiqueta> pedidos;
};

TEST_F(SegundaViaTest, ASecondCopyAsksTheJobForTheAcceptedBoxWithoutNumberingOrRegistering)
{
    segundaVia->B_SegundaViaClick();

    ASSERT_EQ(pedidos.size(), 1u) << linhasMensagens(janela).join('|').toStdString();
    const TEtiqueta& e = pedidos[0];
    // The id is a nullable value, so it is read as a number before it is compared.
    EXPECT_EQ(e.idLoteEntrada.toDouble(), 501);
    EXPECT_EQ(e.numeroCaixa, "000000501007");
    EXPECT_EQ(e.idMotivoSegundaVia.toDouble(), 1);
    EXPECT_EQ(e.nomeTerminal, "ESTACAO01");
    EXPECT_EQ(e.portaImpressora, "PRINTER");
    EXPECT_TRUE(e.seta2ViaImpressa);
    EXPECT_TRUE(e.imprimeTesteira);
    EXPECT_EQ(e.qtdEtiquetas, 1);
    // With this set the job would register a new box; a copy must reuse the existing one and its
    // number.
    EXPECT_FALSE(e.geraLoteEntrada);
    EXPECT_FALSE(e.validaTesteira);
    EXPECT_FALSE(e.atualizaPrateleira);
    EXPECT_EQ(e.idLayoutImpressao, 1);
    EXPECT_TRUE(segundaVia->segunda_via);
    // Production mode returns after F10, while the last-label reprint leaves it off.
    EXPECT_TRUE(estacao->estado.producao);
    // Production starts again with F1.
    EXPECT_FALSE(janela[TControle::Edit2].habilitado);
    EXPECT_FALSE(janela[TControle::AdrockSpinEdit1].habilitado);
}

TEST_F(SegundaViaTest, NothingIsAskedOfTheJobWithoutPasswordOrRight)
{
    // No user means that the password was not confirmed, so the box dialog does not open.
    dialogos.usuario.reset();
    segundaVia->B_SegundaViaClick();
    EXPECT_EQ(dialogos.caixas, 0);

    dialogos.usuario = papel->nome();
    scratch->exec("update norva_rh.funcionario set permite_impressao_2_via = 0");
    segundaVia->B_SegundaViaClick();
    EXPECT_EQ(dialogos.caixas, 0);
    EXPECT_EQ(linhasMensagens(janela),
              QStringList{"Usuário sem permissão para emitir segunda via de etiqueta! Verifique as "
                          "permissões no cadastro de funcionário!"});

    // The rights are those of the user confirmed, not of the session's.
    scratch->exec("update norva_rh.funcionario set permite_impressao_2_via = 1");
    // A different user from the one given the right: the confirmed name decides, so the copy is
    // refused.
    dialogos.usuario = "SUPERVISOR";
    segundaVia->B_SegundaViaClick();
    EXPECT_EQ(dialogos.caixas, 0);

    janela[TControle::B_SegundaVia].habilitado = false;
    dialogos.usuario = papel->nome();
    segundaVia->B_SegundaViaClick();
    // The missing confirmation, the missing right and the other user asked once each; the fourth
    // click, on the disabled button, did not.
    EXPECT_EQ(dialogos.senhas, 3) << "a disabled button asks for no password";
    EXPECT_TRUE(pedidos.empty());
}

// Each case combines the limit, the copies already made and the mark on the box. Message and
// printing are checked separately, because they do not exclude each other.
TEST_F(SegundaViaTest, TheLimitCountsTheBoxsEarlierCopies)
{
    struct Caso
    {
        const char* limite;
        int feitas;
        int marcada;
        bool mensagem;
        bool imprime;
    };
    // With limit 2, one earlier copy prints quietly and two reach the limit. An unset limit counts
    // as 0, so it is reached with no copy made, and then the mark alone decides whether the label
    // is printed.
    const Caso casos[] = {
        {"2", 1, 1, false, true},
        {"2", 2, 1, true, false},
        // A box never marked as copied is printed even past the limit.
        {"2", 2, 0, true, true},
        {"null", 0, 0, true, true},
        {"null", 0, 1, true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.limite << " " << c.feitas << " " << c.marcada);
        // Sets the mark on both boxes and empties the table, so that no copies from the previous
        // case are counted.
        scratch->exec(QStringLiteral("delete from norva_pcp.segunda_via;"
                                     "update norva_pcp.lote_entrada set segunda_via = %1")
                          .arg(c.marcada));
        limite(c.limite);
        copias(501, c.feitas);
        // Three copies of the other box exceed the limit on their own. The first case still
        // prints, so only the copies of box 501 are counted.
        copias(502, 3);
        pedidos.clear();
        janela.mensagensEstacao.clear();
        segundaVia->B_SegundaViaClick();
        EXPECT_EQ(pedidos.size(), c.imprime ? 1u : 0u);
        // An unset limit is shown to the operator as 0.
        const QString texto = QStringLiteral("A quantidade permitida de 2° Via para etiqueta "
                                             "\"000000501007\" foi atingida. Limite: %1")
                                  .arg(c.limite == QLatin1String("null") ? "0" : c.limite);
        EXPECT_EQ(linhasMensagens(janela), c.mensagem ? QStringList{texto} : QStringList());
        if (c.mensagem) {
            EXPECT_EQ(janela.mensagensEstacao[0].fonte, 15);
        }
    }
}

// The dialog still hands back box 501 in each case, so the refusal comes from a check made after
// it has been answered.
TEST_F(SegundaViaTest, ReversedPendingAndUnknownBoxesGetNoLabel)
{
    struct Caso
    {
        const char* nome;
        QString preparo;
        QString mensagem;
    };
    const Caso casos[] = {
        {"reversed", "update norva_pcp.lote_entrada set estorno = 1 where id_lote_entrada = 501",
         "A Etiqueta 000000501007 já passou pelo Estorno!"},
        {"pending",
         "insert into norva_pcp.etiqueta_pendente (id_lote_entrada, nome_terminal, numero_caixa)"
         " values (501, 'ESTACAO01', '000000501007')",
         "A primeira etiqueta da caixa 000000501007 ainda não foi confirmada pela impressora: "
         "reimprima-a pela lista de etiquetas pendentes."},
        {"unknown", "delete from norva_pcp.lote_entrada where id_lote_entrada = 501",
         "Número de Etiqueta inexistente!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        scratch->exec(c.preparo);
        janela.mensagensEstacao.clear();
        segundaVia->B_SegundaViaClick();
        EXPECT_EQ(linhasMensagens(janela), QStringList{c.mensagem});
        EXPECT_TRUE(pedidos.empty());
        // A fresh box replaces the one just used, so the reversal of the first case does not carry
        // over to the next.
        scratch->exec("delete from norva_pcp.lote_entrada where id_lote_entrada = 501");
        insereCaixa(*scratch, 501, "000000501007");
    }
}

TEST_F(SegundaViaTest, AnInactiveLayoutStopsTheWholeOperation)
{
    // Layout 1 is the one the copy of box 501 would print with.
    scratch->exec("update norva_ven.layout_exp set ativo = 0 where id_layout_exp = 1");
    segundaVia->B_SegundaViaClick();
    EXPECT_TRUE(pedidos.empty());
    EXPECT_EQ(janela.textosMensagens(),
              QStringList{"Operação não permitida! Tipo Etiqueta não informado no cadastro de "
                          "Materiais, na Aba Geral!"});
    // A copy that goes through ends with this true; here the operation stops before that.
    EXPECT_FALSE(estacao->estado.producao) << "the last step does not run";
    EXPECT_TRUE(janela[TControle::B_UltimaEtiqueta].habilitado) << "the buttons are restored";
}

TEST_F(SegundaViaTest, TheLastLabelIsTheTerminalsNewestBoxOfTheOrderWithItsId)
{
    // Both boxes were labelled in the same second: the later id wins.
    segundaVia->B_UltimaEtiquetaClick();
    ASSERT_EQ(pedidos.size(), 1u) << linhasMensagens(janela).join('|').toStdString();
    EXPECT_EQ(pedidos[0].idLoteEntrada.toDouble(), 502);
    EXPECT_EQ(pedidos[0].numeroCaixa, "000000502007");
    // No dialog asks for a reason on this path, so none is passed on.
    EXPECT_TRUE(pedidos[0].idMotivoSegundaVia.isNull());
    EXPECT_TRUE(pedidos[0].seta2ViaImpressa);
    EXPECT_FALSE(pedidos[0].geraLoteEntrada);
    EXPECT_TRUE(segundaVia->ultima_etiqueta);
    EXPECT_FALSE(estacao->estado.producao);
    EXPECT_FALSE(janela[TControle::BitBtn3].habilitado);

    // Another terminal's box is not this terminal's last.
    insereCaixa(*scratch, 503, "000000503007", 5, "nome_terminal = 'ESTACAO02'");
    pedidos.clear();
    segundaVia->B_UltimaEtiquetaClick();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].idLoteEntrada.toDouble(), 502);
}

TEST_F(SegundaViaTest, TheLastLabelNeedsABoxWithANumberAndTheReprintRight)
{
    scratch->exec("update norva_rh.funcionario set permite_reimpressao_etiquetas = 0");
    // Besides it, the scale's return may warn that the test's terminal has no scale port.
    segundaVia->B_UltimaEtiquetaClick();
    const QString semDireito("Usuário sem permissão para Reimprimir Etiquetas! Verificar "
                             "permissões no cadastro de Funcionários, aba \"Produção\"!");
    // Searched by text instead of by position, since the other warning may come before it.
    const auto mostrada = std::find_if(mensagens->begin(), mensagens->end(),
                                       [&](const auto& m) { return m.texto == semDireito; });
    ASSERT_NE(mostrada, mensagens->end()) << textos().join('|').toStdString();
    EXPECT_EQ(mostrada->icone, 24);
    EXPECT_TRUE(pedidos.empty());

    // The right is given back, so that the missing number is the only cause left. Box 502 is still
    // the newest; the reprint does not fall back to box 501, which has a number.
    scratch->exec("update norva_rh.funcionario set permite_reimpressao_etiquetas = 1;"
                  "update norva_pcp.lote_entrada set numero_caixa = null"
                  " where id_lote_entrada = 502");
    // Enabled by hand, so that the click does not depend on how the refused one left the button.
    janela[TControle::B_UltimaEtiqueta].habilitado = true;
    segundaVia->B_UltimaEtiquetaClick();
    // A box without a number would make the job draw one.
    EXPECT_EQ(linhasMensagens(janela), QStringList{"Etiqueta Inexistente!"});

    // With no box at all the message is the same as for a box without a number.
    scratch->exec("delete from norva_pcp.lote_entrada");
    janela.mensagensEstacao.clear();
    janela[TControle::B_UltimaEtiqueta].habilitado = true;
    segundaVia->B_UltimaEtiquetaClick();
    EXPECT_EQ(linhasMensagens(janela), QStringList{"Etiqueta Inexistente!"});
    // The refusal leaves the operator able to start production.
    EXPECT_TRUE(janela[TControle::B_Producao].habilitado);
    EXPECT_TRUE(pedidos.empty());
}

} // namespace
