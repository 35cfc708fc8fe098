/*
 * Drives the station's product entry through a recorded window, a scripted order search and a
 * scratch database, then checks what the operator would see. Each test sets its rows first where
 * it needs other data, opens the entry, types a code and reads back the window, the station state
 * and the collected messages. The window, station and order objects are shared by a test's steps
 * and keep their contents between loop passes. For that reason loops clear messages and focus
 * before the step they judge.
 */
#include "BalancaDemo.h"
#include "EntradaProduto.h"
#include "EstacaoFixture.h"
#include "Exceptions.h"

using namespace norva;
using norva::test::EntradaEstacaoTest;

namespace {

// Besides the demo product 1001 (item 1000 of order 100): a product without EAN, one that is
// no item of the order and one whose material is blocked (its newest history row).
const char* const kProdutos = R"(
insert into norva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material,
    id_embalagem, quantidade_embalagem, peso_bruto)
values (21, '2001', 'SEM EAN', 1, 1, 1, 10), (31, '3001', 'FORA DA OP', 1, 1, 1, 10),
       (41, '4001', 'BLOQUEADO', 4, 1, 1, 10);
insert into norva_ven.produto_ean (sequencial_produto, codigo_ean)
values (31, '7890000000031'), (41, '7890000000041');
insert into norva_mat.historico_bloqueio_material (id_historico_bloqueio_material,
    codigo_material, tipo)
values (1, 4, 'L'), (2, 4, 'B'), (3, 1, 'B'), (4, 1, 'L');
)";

// Product 1001 has material 1, whose history ends with row 4 (L) after row 3 (B). Product 4001 has
// material 4, whose history ends with row 2 (B). The ids therefore decide which of the two counts
// as blocked, and a new history row must keep that order.
class ProdutoTest : public EntradaEstacaoTest
{
protected:
    // F1 connects the terminal's scale.
    test::BalancaDemo balanca{"zero:1000000"};

    // The extra products go in after the base set-up and before a test opens the station. Tests
    // that change table rows for a whole run do the same before calling inicia().
    void SetUp() override
    {
        EntradaEstacaoTest::SetUp();
        scratch->exec(QString::fromUtf8(kProdutos));
    }

    // Brings the station to the point where a product code can be typed: create, show, release
    // production, then press the production button. ASSERT_TRUE returns from this helper alone and
    // needs it to stay void.
    void inicia()
    {
        cria();
        ASSERT_TRUE(mostra());
        // Tests change ordem after this line and expect the running entry to notice, so the entry
        // has to work on the fixture's own object and not on a copy.
        entrada = std::make_unique<TEntradaProduto>(*estacao, ordem);
        estacao->liberaProducao();
        entrada->B_ProducaoClick();
    }
};

} // namespace

// Once the entry is open its own button is disabled, so it can't be started twice, and the focus
// waits in the product field. The lot number is already there before a product is typed.
TEST_F(ProdutoTest, F1OpensProductEntryWithTheLot)
{
    inicia();
    EXPECT_EQ(estacao->estado.Operacao, "PR");
    EXPECT_TRUE(estacao->estado.pesagemAtiva);
    EXPECT_TRUE(janela.habilitado(TControle::Edit2));
    EXPECT_FALSE(janela.habilitado(TControle::B_Producao));
    EXPECT_EQ(janela.focado, TControle::Edit2);
    EXPECT_EQ(janela.texto(TControle::Label22), "42");
}

// An accepted product fills the labels without a message and sets the weight limits. Both limits
// come from the same base of 13: 13 x 1.7 = 22.1 at the top and 13 x 0.7 = 9.1 at the bottom.
TEST_F(ProdutoTest, ProductEntryArmsTheCycleForTheOrderItem)
{
    inicia();
    digita("1001");
    EXPECT_TRUE(janela.mensagensEstacao.empty());
    EXPECT_EQ(janela.texto(TControle::Label5), estacao->Q_DetalhesProduto.texto("DESCRICAO"));
    // Without this check the comparison above would also pass if the query and the label were both
    // empty.
    EXPECT_FALSE(janela.texto(TControle::Label5).isEmpty());
    EXPECT_EQ(janela.texto(TControle::Label22), "42");
    EXPECT_EQ(janela.texto(TControle::Label16), "LOTE DEMO");
    EXPECT_EQ(janela.texto(TControle::lblTara), "0.600");
    EXPECT_DOUBLE_EQ(entrada->peso_maximo, 13 * 1.7);
    EXPECT_DOUBLE_EQ(entrada->peso_minimo, 13 * 0.7);
    EXPECT_TRUE(estacao->estado.pesagemAtiva);
}

// A refusal must leave nothing half entered: one message, focus back in the product field, the lot
// label blank and no old product code remembered.
TEST_F(ProdutoTest, EachRefusalOfProductEntryShowsItsMessage)
{
    struct Caso
    {
        const char* codigo;
        double ordem;
        const char* texto;
        int fonte;
    } const casos[] = {
        {"2001", 100, "É necessário configurar o código EAN no Cadastro de Produto!", 15},
        {"4001", 100, "O Produto informado está bloqueado. Verifique!", 15},
    };
    // The entry is opened once for all cases, so this also shows that a refused code doesn't stop
    // the next one from being typed and judged.
    inicia();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        janela.mensagensEstacao.clear();
        janela.focado.reset();
        ordem.ordem = c.ordem;
        digita(c.codigo);
        ASSERT_EQ(janela.mensagensEstacao.size(), 1u);
        EXPECT_EQ(janela.mensagensEstacao[0].linha1, c.texto);
        EXPECT_EQ(janela.mensagensEstacao[0].fonte, c.fonte);
        EXPECT_EQ(janela.focado, TControle::Edit2);
        EXPECT_EQ(janela.texto(TControle::Label22), "");
        EXPECT_TRUE(estacao->estado.codigo_produto_old.isEmpty());
    }

    // A material blocked once and released since is no longer blocked.
    janela.mensagensEstacao.clear();
    digita("1001");
    EXPECT_TRUE(janela.mensagensEstacao.empty());

    // 3001 has an EAN and its material is released, so order number 0 is the reason left for
    // refusing it. This refusal arrives in the window's error messages and not in the station
    // messages used by the cases above.
    ordem.ordem = 0;
    digita("3001");
    ASSERT_EQ(janela.mensagens.size(), 1u);
    EXPECT_EQ(janela.mensagens[0].texto, "Não existe OP ativa ou usuário não tem permissão no "
                                         "turno da linha de produção ! Por Favor verifique!");
    EXPECT_EQ(janela.mensagens[0].tipo, TTipoMensagem::Erro);
}

// A null item stands for a product the order doesn't have. Yes makes the search for another order
// run once and No leaves it at zero, but both answers clear the description and the pieces.
TEST_F(ProdutoTest, ProductNotInTheOrderAsksWhetherToLookForAnother)
{
    inicia();
    for (bool sim : {true, false}) {
        SCOPED_TRACE(sim);
        // Each pass first enters a product that is accepted, so the description is filled and the
        // empty label expected later proves that it was cleared.
        ordem.item = 1000.0;
        digita("1001");
        janela.mensagensEstacao.clear();
        janela.focado.reset();
        janela.respostaSim = sim;
        ordem.proximas = 0;
        ordem.item = QVariant();
        digita("3001");
        // Only the first message is pinned down; the test leaves open whether others follow it.
        ASSERT_FALSE(janela.mensagensEstacao.empty());
        EXPECT_EQ(janela.mensagensEstacao[0].linha1,
                  "Produto Inexistente nesta Ordem de Produção! Deseja substituí-la?");
        EXPECT_EQ(janela.mensagensEstacao[0].fonte, 13);
        EXPECT_EQ(ordem.proximas, sim ? 1 : 0);
        EXPECT_EQ(janela.texto(TControle::Label5), "");
        EXPECT_EQ(janela.valor(TControle::AdrockSpinEdit1), 0);
        // The focus is checked for No alone, where the operator has to type another code.
        if (!sim) {
            EXPECT_EQ(janela.focado, TControle::Edit2);
        }
    }
}

// Calls pecasPadrao() directly on an opened details query, without typing a code, so that the
// default is tested apart from the rest of the entry.
TEST_F(ProdutoTest, PiecesDefaultFollowsTheLineAndTheProductsLimits)
{
    // Equal limits above zero fix the pieces: 12 to 12 gives 12. A range such as 10 to 14, or
    // limits of 0 to 0, falls back to the package quantity, 5. When the line doesn't ask for
    // pieces the value is 1 and read-only, even with limits of 12 to 12.
    struct Caso
    {
        int informa;
        int minimo, maximo, embalagem;
        double pecas;
        bool editavel;
    } const casos[] = {
        {1, 12, 12, 5, 12, true},
        {1, 10, 14, 5, 5, true},
        {1, 0, 0, 5, 5, true},
        {0, 12, 12, 5, 1, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.informa << " " << c.minimo << "-" << c.maximo);
        // The product is changed before the station and its details query are opened, so each pass
        // reads its own limits.
        scratch->exec(QString("update norva_ven.produto set qtd_minima_pecas = %1, "
                              "qtd_maxima_pecas = %2, quantidade_embalagem = %3 "
                              "where codigo_produto = '1001'")
                          .arg(c.minimo)
                          .arg(c.maximo)
                          .arg(c.embalagem));
        TContextoEstacao contexto = test::contextoDemo();
        contexto.informarQtdePecas = c.informa;
        // From the second pass on a station already exists and is closed before cria() makes the
        // next one. On the first pass the pointer is still null.
        if (estacao)
            estacao->FormDestroy();
        cria(contexto);
        ASSERT_TRUE(mostra());
        // A local entry is used because each pass has a new station; it goes out of scope before
        // the next pass closes that station.
        TEntradaProduto e(*estacao, ordem);
        abreDetalhesProduto(estacao->Q_DetalhesProduto, 100, 1000.0, "1001", "P");
        e.pecasPadrao();
        EXPECT_EQ(janela.valor(TControle::AdrockSpinEdit1), c.pecas);
        EXPECT_EQ(janela.eSomenteLeitura(TControle::AdrockSpinEdit1), !c.editavel);
        EXPECT_EQ(janela[TControle::AdrockSpinEdit1].cor,
                  c.editavel ? TCorCampo::Branco : TCorCampo::FaceBotaoSombra);
    }
}

// The same 3 pieces against limits of 0 to 0 are let through first and refused once
// valida_qtde_peca is 1. Zero limits therefore count as a real range here, although they give no
// default in pecasPadrao().
TEST_F(ProdutoTest, PiecesOutsideTheLimitsAreRefusedOnlyWhenTheLotValidatesThem)
{
    scratch->exec("update norva_ven.produto set qtd_minima_pecas = 0, qtd_maxima_pecas = 0 "
                  "where codigo_produto = '1001'");
    inicia();
    digita("1001");
    janela.defineValor(TControle::AdrockSpinEdit1, 3);
    entrada->AdrockSpinEdit1Exit();
    EXPECT_TRUE(janela.mensagensEstacao.empty());

    estacao->lotes.valida_qtde_peca = 1;
    // Clearing the focus makes sure that the focus found below was set by the refusal and not left
    // from typing the product.
    janela.focado.reset();
    entrada->AdrockSpinEdit1Exit();
    ASSERT_EQ(janela.mensagensEstacao.size(), 1u);
    EXPECT_EQ(
        janela.mensagensEstacao[0].linha2,
        "A quantidade de peças informada está fora do intervalo configurado em Programação "
        "de Produção - Detalhes Programação de Produção - Aba - Produtos a Produzir (0 a 0) !");
    EXPECT_EQ(janela.focado, TControle::AdrockSpinEdit1);

    // Pieces need a product first: entering their field with an empty code sends the operator back
    // to the product field. This message goes to another list, which must hold it alone, so the
    // refusal above may not have written there.
    janela.defineTexto(TControle::Edit2, "");
    entrada->AdrockSpinEdit1Enter();
    ASSERT_EQ(mensagens->size(), 1u);
    EXPECT_EQ(mensagens->at(0).texto,
              "Operação não permitida!\rInforme o produto que será produzido.");
    EXPECT_EQ(janela.focado, TControle::Edit2);
}

// Before the day start the production day is still yesterday. With a start at 06:00, 05:59 on
// March 10 gives March 9, and 06:00 exactly gives March 10, so the start itself belongs to the new
// day.
TEST_F(ProdutoTest, ProductionDayBeginsAtTheCompanysDayStartOnTheServerClock)
{
    // Only the time of day matters in this value; its date in 2000 has no part in the expected
    // days.
    scratch->exec("update norva_pcp.parametros set hora_inicio_dia = "
                  "timestamp '2000-01-01 06:00:00'");
    inicia();
    struct Caso
    {
        const char* momento;
        QDate dia;
    } const casos[] = {
        {"2026-03-10 05:59:00", QDate(2026, 3, 9)},
        {"2026-03-10 06:00:00", QDate(2026, 3, 10)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.momento);
        // The clock must be fixed before the update, which takes the day from it. The entry's two
        // date members and the date field must then agree.
        fixaRelogio(c.momento);
        entrada->atualizaDataProducao();
        EXPECT_EQ(entrada->data_producao, c.dia);
        EXPECT_EQ(janela[TControle::AdrockDateTimeEdit1].data, c.dia);
        EXPECT_EQ(entrada->p_data, c.dia);
    }
    // The demo line does not let the print date be changed.
    EXPECT_FALSE(janela.visivel(TControle::Checkbox_Data));
    EXPECT_FALSE(janela.habilitado(TControle::AdrockDateTimeEdit1));

    // The clock still stands at 06:00 on March 10 from the last case, so March 11 is a future
    // date. Leaving the field shows the error, puts March 10 back and aborts with an exception,
    // which callers must expect.
    janela.defineData(TControle::AdrockDateTimeEdit1, QDate(2026, 3, 11));
    EXPECT_THROW(entrada->AdrockDateTimeEdit1Exit(), EAbort);
    ASSERT_EQ(janela.mensagens.size(), 1u);
    EXPECT_EQ(janela.mensagens[0].texto, " Data Não Pode Ser Maior Que A Atual !");
    EXPECT_EQ(janela[TControle::AdrockDateTimeEdit1].data, QDate(2026, 3, 10));
}

// The cases sit on both sides of each step: up to 30 characters keep size 24, 31 to 40 take 21,
// and 41 takes 18.
TEST_F(ProdutoTest, DescriptionFontShrinksWithItsLength)
{
    struct Caso
    {
        int caracteres;
        int fonte;
    } const casos[] = {{30, 24}, {31, 21}, {40, 21}, {41, 18}};
    inicia();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caracteres);
        scratch->exec(QString("update norva_ven.produto set descricao = repeat('D', %1) "
                              "where codigo_produto = '1001'")
                          .arg(c.caracteres));
        // Typing the same code again must read the product anew, or the label would keep the
        // description of the previous case.
        digita("1001");
        EXPECT_EQ(janela.texto(TControle::Label5).size(), c.caracteres);
        EXPECT_EQ(janela[TControle::Label5].fonte, c.fonte);
    }
}

// With slaughter lots on the labels the lots give the pieces: the field stays enabled (F1
// opened it) but read-only at 0, and the lot grid waits for the first lot.
TEST_F(ProdutoTest, SlaughterLotsOnLabelsMakeThePiecesReadOnly)
{
    scratch->exec("update norva_pcp.item_tabela_pcp set lote_abate_etiqueta = 1");
    inicia();
    // The 7 is there to be overwritten: the 0 expected below then comes from the product entry and
    // not from an untouched field.
    janela.defineValor(TControle::AdrockSpinEdit1, 7);
    digita("1001");
    EXPECT_TRUE(janela.visivel(TControle::pnlLoteAbate));
    EXPECT_TRUE(janela.habilitado(TControle::AdrockSpinEdit1));
    EXPECT_TRUE(janela.eSomenteLeitura(TControle::AdrockSpinEdit1));
    EXPECT_EQ(janela.valor(TControle::AdrockSpinEdit1), 0);
    EXPECT_EQ(janela.focado, TControle::dbeNumeroLote);
    // The grid already holds one row in edit state, so the operator can type the first lot number
    // at once.
    EXPECT_EQ(estacao->lotes.Q_LoteAbate().rowCount(), 1);
    EXPECT_TRUE(estacao->lotes.emEdicao());
}

// Internal labels read for the product: changing the product asks first; "No" puts the old
// code back and keeps them, "Yes" discards them. A pending 22-character code asks nothing.
TEST_F(ProdutoTest, ChangingTheProductAfterInternalLabelsAsksFirst)
{
    const QString pergunta = "Essa operação cancela todas as etiqueta lidas, deseja continuar?";
    // campo is the code left in the product field and restantes the number of labels kept. The
    // pending case changes the product and still keeps both labels, since only a Yes discards
    // them.
    struct Caso
    {
        const char* nome;
        bool pendente;
        bool sim;
        bool pergunta;
        const char* campo;
        int restantes;
    } const casos[] = {
        {"no", false, false, true, "1001", 2},
        {"yes", false, true, true, "3001", 0},
        {"pending code", true, false, false, "3001", 2},
    };
    inicia();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Every pass starts from 1001, so that typing 3001 is a real change of product. Calls and
        // questions are cleared after this step, because it may leave some of its own.
        digita("1001");
        extensao.etiquetasInternas = 2;
        extensao.etiquetaPendente = c.pendente;
        extensao.chamadas.clear();
        janela.confirmacoes.clear();
        janela.respostaConfirma = c.sim;
        // A value other than 0 is needed for the Yes case, which must also reset the pieces.
        janela.defineValor(TControle::AdrockSpinEdit1, 5);
        digita("3001");
        EXPECT_EQ(janela.confirmacoes, c.pergunta ? QStringList{pergunta} : QStringList{});
        EXPECT_EQ(janela.texto(TControle::Edit2), c.campo);
        EXPECT_EQ(extensao.etiquetasInternas, c.restantes);
        // Only an entry that goes on reaches its closing steps.
        const bool seguiu = QByteArray(c.campo) == "3001";
        EXPECT_EQ(extensao.chamadas.contains("limpaEtiquetaInternaPendente"), seguiu);
        EXPECT_EQ(extensao.chamadas.contains("abreGraficosImpressora"), seguiu);
        if (c.sim) {
            EXPECT_EQ(janela.valor(TControle::AdrockSpinEdit1), 0);
        }
    }
}

// A click on a print-date label works its box only when the box is enabled and shown; the
// print date's box also opens or closes the date with it.
TEST_F(ProdutoTest, PrintDateLabelsToggleTheirBoxOnlyWhenItCanBeUsed)
{
    struct Caso
    {
        bool habilitado;
        bool visivel;
        bool alterna;
    } const casos[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    inicia();
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.habilitado << c.visivel);
        for (TControle caixa : {TControle::Checkbox_Data, TControle::cbDataFixa}) {
            janela.habilita(caixa, c.habilitado);
            janela.mostra(caixa, c.visivel);
            janela.marca(caixa, false);
        }
        // The date starts disabled, so finding it enabled afterwards shows that the click on the
        // label opened it.
        janela.habilita(TControle::AdrockDateTimeEdit1, false);
        entrada->lblDataImpressaoClick();
        entrada->lblFixarClick();
        EXPECT_EQ(janela.marcado(TControle::Checkbox_Data), c.alterna);
        EXPECT_EQ(janela.habilitado(TControle::AdrockDateTimeEdit1), c.alterna);
        EXPECT_EQ(janela.marcado(TControle::cbDataFixa), c.alterna);
    }
}

// An EAN code typed as the product: the order search translates it, puts the product code
// into the field and asks for product entry; the running entry starts over with that code
// instead of going on with the EAN code (which has no EAN row of its own).
TEST_F(ProdutoTest, ProductEntryStartsOverWithTheCodeTheSearchTranslated)
{
    inicia();
    // The callback runs inside the search of the outer entry, so entradaProduto() is called again
    // before the first call has returned. The outer call must notice this and stop.
    ordem.durante = [this] {
        janela.defineTexto(TControle::Edit2, "1001");
        entrada->entradaProduto();
    };
    digita("7890000000017");
    // Exactly two searches: the typed EAN and then the translated code. A third would mean that
    // the outer entry had gone on or that the restart had repeated itself.
    EXPECT_EQ(ordem.procurados, (QStringList{"7890000000017", "1001"}));
    EXPECT_TRUE(janela.mensagensEstacao.empty());
    EXPECT_EQ(estacao->estado.codigo_produto_new, "1001");
    EXPECT_EQ(janela.texto(TControle::Label5), estacao->Q_DetalhesProduto.texto("DESCRICAO"));
    EXPECT_EQ(janela.texto(TControle::Label22), "42");
}

// A polled scale weighs on request: leaving the field with a product arms the request
// (the typing had turned confirmation off); without a product nothing is armed.
TEST_F(ProdutoTest, PolledScaleIsArmedWhenEntryCloses)
{
    inicia();
    estacao->estado.parametroPeriferico.protocoloBalancaPrix = 1;
    // The empty code comes second on purpose: the request armed by 1001 must be gone again after
    // it.
    for (const char* codigo : {"1001", ""}) {
        SCOPED_TRACE(codigo);
        // A known text is put back on each pass, so the unchanged 0.000 shows that the empty code
        // didn't write the waiting text.
        janela.defineTexto(TControle::lblPesoBruto, "0.000");
        digita(codigo);
        const bool armada = *codigo != '\0';
        EXPECT_EQ(janela.habilitado(TControle::BitBtn3), armada);
        EXPECT_EQ(janela.marcado(TControle::LedConfirma), armada);
        EXPECT_EQ(janela.texto(TControle::lblPesoBruto),
                  armada ? "Aguardando pesagem..." : "0.000");
    }
}
