/*
 * Checks how the station picks, loads and changes the production lot, and how slaughter lots and
 * their pieces are entered, against a real database and a window held in memory. The fixture adds
 * lots and an order to the demo data, then creates and shows the station; tests change rows, write
 * into controls, call the lot methods directly and read the result from the window, the station
 * state and the recorded messages. Lot numbers differ from their parameter ids: 42 is id 1, 77 is
 * id 2 and 55 is id 3. Table-driven cases share one station, so what one case leaves behind has to
 * be reset or overwritten by the next.
 */
#include "EstacaoFixture.h"
#include "Exceptions.h"
#include "OrdemProducao.h"
#include "TrocaLinha.h"

using namespace norva;
using norva::test::EstacaoTest;

namespace {

// A second lot on the demo item (77), a reclassification lot (55) and the order's raw
// material: slaughter lots 1234 (sequence 3) and 1240 (sequence 5).
const char* const kLotes = R"(
insert into norva_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote, descricao,
    origem, operacao, valida_peso, valida_qtde_peca, sobra_producao)
values (2, 1, 77, 'LOTE DA OP', 'P', 'RP', 1, 1, 0),
       (3, 1, 55, 'RECLASSIFICA', 'P', 'RC', 0, 0, 0);
insert into norva_pcp.parametro_lote_usuario (id_parametro_lote, usuario)
select 2, usuario from norva_pcp.parametro_lote_usuario where id_parametro_lote = 1
union all
select 3, usuario from norva_pcp.parametro_lote_usuario where id_parametro_lote = 1;
update norva_pcp.item_tabela_pcp set id_parametro_lote = 2 where id_item_tabela_pcp = 1000;
insert into norva_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp) values (500, 100);
insert into norva_pec.lote_abate (id_lote_abate, numero_lote, sequencia)
values (900, 1234, 3), (901, 1240, 5);
insert into norva_pcp.ordem_producao_lote (id_ordem_producao, id_lote_abate)
values (500, 900), (500, 901);
)";

class LotesTest : public EstacaoTest
{
protected:
    // The extra rows go in before cria() and mostra(), so whatever the station reads while
    // starting already finds them. ASSERT_TRUE stops the setup if the window can't be shown.
    void SetUp() override
    {
        EstacaoTest::SetUp();
        scratch->exec(QString::fromUtf8(kLotes));
        cria();
        ASSERT_TRUE(mostra());
    }

    // Puts the station where product entry would leave it, with the details query open and the
    // code set. The 100 matches the id_tabela_pcp that kLotes ties to ordem_producao 500, and
    // through it to slaughter lots 900 and 901.
    void abreProdutoDaOrdem()
    {
        abreDetalhesProduto(estacao->Q_DetalhesProduto, 100, 1000.0, "1001", "P");
        estacao->estado.codigo_produto_new = "1001";
    }

    QString lote() const { return janela.texto(TControle::Label22); }

    // Types one slaughter-lot row and posts it; false when the row was refused.
    bool digita(const QString& sequencia, const QString& pecas)
    {
        TLotesEstacao& l = estacao->lotes;
        // A refused row stays in edit, so a second call without cancelaLinha() would retype that
        // same row and not add another.
        if (!l.emEdicao())
            l.insereLinha();
        janela.defineTexto(TControle::dbeNumeroLote, sequencia);
        janela.defineTexto(TControle::dbeQuantidadePecas, pecas);
        // EAbort alone counts as a refusal. Any other exception, such as a database error, escapes
        // and fails the test.
        try {
            l.postaLinha();
            return true;
        } catch (const EAbort&) {
            return false;
        }
    }
};

} // namespace

// Follows BuscaLote through its two sources. With a date on the order, item 1000 points to
// parameter 2 and gives lot 77; with the date null, the operation gives lot 42.
TEST_F(LotesTest, ScheduledOrderTakesTheItemsLotAGenericOrderTheOperationsLot)
{
    struct Caso
    {
        const char* nome;
        // Stays true in the "no order" case, so the result 42 there comes from the order not being
        // located and not from a null date.
        bool programada;
        bool ordemLocalizada;
        const char* lote;
        const char* descricao;
    } const casos[] = {
        {"scheduled", true, true, "77", "LOTE DA OP"},
        {"generic", false, true, "42", "LOTE DEMO"},
        // No order yet: its id goes as NULL and the operation decides.
        {"no order", true, false, "42", "LOTE DEMO"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        scratch->exec(c.programada ? "update norva_pcp.tabela_pcp set data_programacao = "
                                     "date_trunc('day', now())"
                                   : "update norva_pcp.tabela_pcp set data_programacao = null");
        // Closes what the previous case opened. Otherwise "no order" would still see the product
        // of the "generic" case.
        estacao->Q_DetalhesProduto.fecha();
        if (c.ordemLocalizada)
            abreProdutoDaOrdem();
        estacao->lotes.BuscaLote();
        EXPECT_EQ(lote(), c.lote);
        EXPECT_EQ(janela.texto(TControle::Label16), c.descricao);
        EXPECT_TRUE(janela.mensagensEstacao.empty());
    }
    // The loop ends on "no order", so these are the values of lot 42: parameter id 1 and the
    // operation of that lot.
    EXPECT_EQ(estacao->lotes.parametro_lote, 1);
    EXPECT_EQ(estacao->lotes.operacao_lote, "PR");
}

// carregaParametroLote takes the number from Label22, so each step writes the label first and then
// loads.
TEST_F(LotesTest, ReclassificationLotMarksOnlyItsOwnBoxes)
{
    TLotesEstacao& l = estacao->lotes;
    janela.defineTexto(TControle::Label22, "55");
    l.carregaParametroLote();
    EXPECT_TRUE(estacao->estado.reclassifica);
    EXPECT_EQ(l.parametro_lote, 3);

    // Loading 77 after 55 shows that reclassifica is turned off again, and doesn't stick once an
    // RC lot has set it. Row 2 has valida_peso and valida_qtde_peca at 1, hence the two checks on
    // validation.
    janela.defineTexto(TControle::Label22, "77");
    l.carregaParametroLote();
    EXPECT_FALSE(estacao->estado.reclassifica);
    EXPECT_EQ(l.parametro_lote, 2);
    EXPECT_EQ(l.valida_qtde_peca, 1);
    EXPECT_TRUE(l.validaPesoMinimoMaximo);

    // No parameter has this number. The id must fall to 0 and not stay at the 2 left by lot 77.
    janela.defineTexto(TControle::Label22, "999");
    l.carregaParametroLote();
    ASSERT_EQ(janela.mensagensEstacao.size(), 1u);
    EXPECT_EQ(janela.mensagensEstacao[0].linha1, "Lote inválido!");
    EXPECT_TRUE(janela.mensagensEstacao[0].vermelho);
    EXPECT_EQ(l.parametro_lote, 0);
}

// In a LIKE pattern "_" matches any one character, so a user a_b would also be given the lots of
// aXb. The test needs an underscore in the role name, which is why it asserts one before going on.
TEST_F(LotesTest, LotUserIsMatchedByNameNotAsAPattern)
{
    // A row for another user whose name the session user's name would match as a pattern.
    const QString nome = papel->nome();
    ASSERT_TRUE(nome.contains('_'));
    QString outro = nome;
    outro.replace('_', 'X');
    // Without a WHERE this renames the user on all the rows, leaving the session user with no lot
    // at all.
    scratch->exec(QString("update norva_pcp.parametro_lote_usuario set usuario = '%1'").arg(outro));
    // Loads lot 42 by number, which works even after the rename. It gives parametro_lote a value
    // other than 0, so the last check proves that BuscaLote cleared it.
    janela.defineTexto(TControle::Label22, "42");
    estacao->lotes.carregaParametroLote();
    ASSERT_EQ(estacao->lotes.parametro_lote, 1);

    estacao->lotes.BuscaLote();
    EXPECT_EQ(lote(), "");
    ASSERT_EQ(janela.mensagensEstacao.size(), 1u);
    EXPECT_EQ(janela.mensagensEstacao[0].linha2,
              "Lote não cadastrado nos lotes de produção para este tipo de operação ou usuário "
              "sem permissão para o mesmo!");
    // Nothing of the previous lot travels with the next box.
    EXPECT_EQ(estacao->lotes.parametro_lote, 0);
}

// Follows the piece total as rows come and go: 12 + 8 = 20, then 21 with the third row, and 12
// once the rows of 1 and 8 pieces are deleted.
TEST_F(LotesTest, SlaughterLotRowsSumTheirPiecesAndFindTheOrdersLot)
{
    abreProdutoDaOrdem();
    TLotesEstacao& l = estacao->lotes;
    ASSERT_TRUE(digita("3", "12"));
    ASSERT_TRUE(digita("5", "8"));
    EXPECT_EQ(janela.valor(TControle::AdrockSpinEdit1), 20);
    // The operator types the sequence and the posted row carries the lot id: sequence 3 finds lot
    // 900 and sequence 5 finds lot 901, both listed in kLotes for order 500.
    EXPECT_EQ(l.Q_LoteAbate().linhas()[0].idLoteAbate, 900);
    EXPECT_EQ(l.Q_LoteAbate().linhas()[1].idLoteAbate, 901);

    // Sequence 0: any lot of the order, the newest number first.
    ASSERT_TRUE(digita("0", "1"));
    // Both 1234 and 1240 belong to the order; the higher number wins.
    EXPECT_EQ(l.Q_LoteAbate().linhas()[2].numeroLote, 1240);
    EXPECT_EQ(janela.valor(TControle::AdrockSpinEdit1), 21);
    // The row just posted is the current one, so this removes its single piece. moveLinha(1) then
    // makes the row of 8 pieces current for the second delete.
    l.excluiLinha();
    l.moveLinha(1);
    l.excluiLinha();
    EXPECT_EQ(janela.valor(TControle::AdrockSpinEdit1), 12);
    EXPECT_TRUE(mensagens->empty());

    // One refusal for a sequence that isn't in the order and one for a known lot with zero pieces.
    // The focus differs, because it goes to the field that has to be corrected.
    struct Recusa
    {
        const char* sequencia;
        const char* pecas;
        const char* mensagem;
        TControle foco;
    } const recusas[] = {
        {"9", "4", "Lote de Abate 9 não informado na Matéria-Prima da OP!",
         TControle::dbeNumeroLote},
        {"3", "0", "É necessário Informar a Quantidade de Peças!", TControle::dbeQuantidadePecas},
    };
    for (const Recusa& r : recusas) {
        SCOPED_TRACE(r.sequencia);
        // Cleared in each pass so that size 1 means this refusal gave exactly one message.
        mensagens->clear();
        EXPECT_FALSE(digita(r.sequencia, r.pecas));
        ASSERT_EQ(mensagens->size(), 1u);
        EXPECT_EQ(mensagens->at(0).texto, r.mensagem);
        EXPECT_EQ(mensagens->at(0).icone, 15);
        EXPECT_FALSE(mensagens->at(0).som);
        EXPECT_EQ(janela.focado, r.foco);
        // The refused row stays in edit for the operator to correct.
        EXPECT_TRUE(l.emEdicao());
        // Drops the refused row, so the next digita() starts a new one. It also keeps the refused
        // 4 pieces out of the total, which must still be 12 after the loop.
        l.cancelaLinha();
    }
    EXPECT_EQ(janela.valor(TControle::AdrockSpinEdit1), 12);
}

// Entering the group locks the weighing panel, and confirming at least one valid row opens it
// again. Confirming an empty list just gives the message.
TEST_F(LotesTest, ConfirmingTheSlaughterLotsUnlocksTheWeights)
{
    abreProdutoDaOrdem();
    TLotesEstacao& l = estacao->lotes;
    l.b_confirmaLoteClick();
    ASSERT_EQ(mensagens->size(), 1u);
    EXPECT_EQ(mensagens->at(0).texto, "É necessário Informar Lote Abate e a Quantidade de Peças!");

    l.GroupBox3Enter();
    EXPECT_FALSE(janela.habilitado(TControle::PnlPesos));
    EXPECT_FALSE(janela.habilitado(TControle::BitBtn3));
    EXPECT_FALSE(estacao->estado.pesagemAtiva);
    // The row is typed but deliberately not posted. b_confirmaLoteClick has to post the pending
    // edit itself, which the row count of 1 and the total of 12 confirm.
    l.insereLinha();
    janela.defineTexto(TControle::dbeNumeroLote, "3");
    janela.defineTexto(TControle::dbeQuantidadePecas, "12");
    l.b_confirmaLoteClick();
    EXPECT_EQ(l.Q_LoteAbate().rowCount(), 1);
    EXPECT_EQ(janela.valor(TControle::AdrockSpinEdit1), 12);
    EXPECT_TRUE(janela.habilitado(TControle::PnlPesos));
    EXPECT_TRUE(estacao->estado.pesagemAtiva);
    // The confirm button goes off as the weights come on, and the focus moves to BitBtn3, which
    // GroupBox3Enter had disabled.
    EXPECT_FALSE(janela.habilitado(TControle::b_confirmaLote));
    EXPECT_EQ(janela.focado, TControle::BitBtn3);
}

// Box 7001 carries 6 pieces of lot 900 and 4 of lot 901. Entering the group with an empty grid
// copies both rows, so the total becomes 10 without anything being typed.
TEST_F(LotesTest, GridOfAnEmptyListIsPrefilledFromTheNewestBoxOfTheProductAndOrder)
{
    abreProdutoDaOrdem();
    // The box must carry the same order and product as the open details query. The product's
    // sequential number is looked up by its code, so the test doesn't depend on the demo data's
    // numbering.
    scratch->exec(R"(
insert into norva_pcp.lote_entrada (id_lote_entrada, numero_caixa, id_tabela_pcp,
                                    sequencial_produto, peso)
select 7001, '000000001', 100, sequencial_produto, 10 from norva_ven.produto
 where codigo_produto = '1001';
insert into norva_pcp.lote_entrada_lote_abate (id_lote_entrada_lote_abate, id_lote_entrada,
                                               id_lote_abate, quantidade_peca)
values (1, 7001, 900, 6), (2, 7001, 901, 4);
)");
    estacao->lotes.GroupBox3Enter();
    ASSERT_EQ(estacao->lotes.Q_LoteAbate().rowCount(), 2);
    EXPECT_EQ(estacao->lotes.Q_LoteAbate().linhas()[1].sequencia, "5");
    EXPECT_EQ(janela.valor(TControle::AdrockSpinEdit1), 10);
}

// The right is checked first, then the password. Without the right there is a message and no
// login; with both flags on, the dialog opens if the release login connects; a refused login ends
// without a station message.
TEST_F(LotesTest, LotButtonFollowsTheUsersRightsAndTheReleaseLogin)
{
    struct Caso
    {
        const char* nome;
        int permite;
        int solicitaSenha;
        bool conecta;
        // Whether informaLote was called. Here extensao.troca stays unset, so the opened dialog
        // returns nothing and the lot isn't part of what is checked.
        bool dialogo;
        int logins;
        bool mensagem;
    } const casos[] = {
        {"no right", 0, 0, false, false, 0, true},
        {"right", 1, 0, false, true, 0, false},
        {"login refused", 1, 1, false, false, 1, false},
        {"login accepted", 1, 1, true, true, 1, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        scratch->exec(QString("update norva_rh.funcionario set permite_alterar_lote_imp_eqta = %1,"
                              " solicita_senha_altera_lote = %2")
                          .arg(c.permite)
                          .arg(c.solicitaSenha));
        // The window and the hooks add to their records, so without these resets a later case
        // would see the messages, logins and calls of earlier ones.
        janela.mensagensEstacao.clear();
        janela.loginsLiberacao = 0;
        janela.liberacaoConecta = c.conecta;
        extensao.chamadas.clear();
        janela.habilita(TControle::B_Lote, true);
        estacao->lotes.B_LoteClick();
        EXPECT_EQ(extensao.chamadas.contains("informaLote"), c.dialogo);
        EXPECT_EQ(janela.loginsLiberacao, c.logins);
        ASSERT_EQ(janela.mensagensEstacao.size(), c.mensagem ? 1u : 0u);
        if (c.mensagem) {
            EXPECT_EQ(janela.mensagensEstacao[0].linha1,
                      "O usuário \"" + papel->nome() +
                          "\" não possui permissão para alterar o lote!");
            EXPECT_EQ(janela.mensagensEstacao[0].fonte, 13);
        }
    }
}

// Walks the button through three presses: a temporary choice of 55, the return to the automatic
// lot 42, and a choice marked definitive while no order is located.
TEST_F(LotesTest, OperatorChosenLotStaysUntilTheButtonIsPressedAgain)
{
    TTrocaLote troca;
    // Both flags are needed for a choice to count: the dialog was confirmed and the typed lot
    // exists. parametroLote 3 is the id that goes with lot 55.
    troca.confirmado = troca.loteValido = true;
    troca.numeroDigitado = "55";
    troca.parametroLote = 3;
    troca.descricao = "RECLASSIFICA";
    extensao.troca = troca;
    janela.habilita(TControle::B_Lote, true);
    estacao->lotes.B_LoteClick();
    EXPECT_TRUE(estacao->estado.gerandoCaixaEmLoteEspecificadoPeloUsuario);
    EXPECT_EQ(janela.texto(TControle::B_Lote), "<Alt+F9>&Voltar Lote");
    EXPECT_EQ(janela[TControle::Label22].cor, TCorCampo::TextoVermelho);
    // The automatic lookup leaves the chosen lot alone.
    estacao->lotes.BuscaLote();
    EXPECT_EQ(lote(), "55");

    // While the flag is on, the button works as the way back. It clears the flag and looks the lot
    // up again, which gives the operation's lot 42 because no product was opened.
    estacao->lotes.B_LoteClick();
    EXPECT_FALSE(estacao->estado.gerandoCaixaEmLoteEspecificadoPeloUsuario);
    EXPECT_EQ(janela.texto(TControle::B_Lote), "<Alt+F9>&Lote");
    EXPECT_EQ(lote(), "42");
    EXPECT_EQ(janela[TControle::Label22].cor, TCorCampo::TextoAzul);

    // For good, but no order located: kept in the window only.
    troca.definitivo = true;
    // The hooks object holds its own copy, so changing troca does nothing until it is assigned
    // again.
    extensao.troca = troca;
    estacao->lotes.B_LoteClick();
    ASSERT_EQ(janela.mensagensEstacao.size(), 1u);
    EXPECT_EQ(janela.mensagensEstacao[0].linha1, "O Lote não pode ser definitivo porque ainda não "
                                                 "foi localizada a Ordem de Produção!");
    EXPECT_EQ(lote(), "55");
    // Unlike the first press, the flag stays off here even though the window shows 55.
    EXPECT_FALSE(estacao->estado.gerandoCaixaEmLoteEspecificadoPeloUsuario);
}

TEST_F(LotesTest, ACancelledLotDialogChangesNothing)
{
    // All that the dialog would return for lot 55 is filled in except confirmado, which keeps its
    // default. Code that looked at loteValido alone would wrongly apply the lot.
    TTrocaLote troca;
    troca.loteValido = true;
    troca.numeroDigitado = "55";
    troca.parametroLote = 3;
    troca.validaPesoMinimoMaximo = true;
    troca.descricao = "RECLASSIFICA";
    extensao.troca = troca;
    // Taken before the click, so the test compares with whatever start-up left and doesn't rely on
    // a given lot.
    const double antes = estacao->lotes.parametro_lote;
    const QString loteAntes = lote();
    const QString botaoAntes = janela.texto(TControle::B_Lote);
    const QString descricaoAntes = janela.texto(TControle::Label16);
    janela.habilita(TControle::B_Lote, true);
    estacao->lotes.B_LoteClick();
    EXPECT_EQ(lote(), loteAntes);
    EXPECT_EQ(janela.texto(TControle::Label16), descricaoAntes);
    EXPECT_EQ(estacao->lotes.parametro_lote, antes);
    // troca offered true, so false here shows that the validation flag wasn't copied either.
    EXPECT_FALSE(estacao->lotes.validaPesoMinimoMaximo);
    EXPECT_FALSE(estacao->estado.gerandoCaixaEmLoteEspecificadoPeloUsuario);
    EXPECT_EQ(janela.texto(TControle::B_Lote), botaoAntes);
}

// The area makes the pieces read-only; it never opens the field that closed entry disabled,
// whether start-up, a line change or product entry configures it.
TEST_F(LotesTest, SlaughterLotAreaMakesThePiecesReadOnlyWithoutEnablingThem)
{
    // State before any product is opened. Disabled and read-only are separate flags, and the cases
    // below change the second while the first must stay as it is.
    EXPECT_FALSE(janela.visivel(TControle::pnlLoteAbate));
    EXPECT_FALSE(janela.habilitado(TControle::AdrockSpinEdit1)) << "closed after start-up";
    EXPECT_FALSE(janela.eSomenteLeitura(TControle::AdrockSpinEdit1))
        << "the demo line asks for pieces";

    // The pieces become read-only for either of two reasons: the slaughter-lot area supplies them,
    // as in {1, 1}, or the line doesn't ask for them, as in {0, 0}. Just {0, 1} leaves them
    // writable.
    struct Caso
    {
        int loteAbate;
        int informaPecas;
        bool area;
        bool somenteLeitura;
    } const casos[] = {
        {1, 1, true, true},
        {0, 1, false, false},
        {0, 0, false, true},
    };
    TJanelaOrdem semJanela;
    TOrdemProducao ordem(semJanela);
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.loteAbate << " " << c.informaPecas);
        // Must run before the product is opened, since the details query picks up the item's row
        // at that moment.
        scratch->exec(QString("update norva_pcp.item_tabela_pcp set lote_abate_etiqueta = %1")
                          .arg(c.loteAbate));
        abreProdutoDaOrdem();
        // Leaves exactly one row, so the count afterwards tells a cleared summary (0) from one
        // that was left alone (1).
        estacao->lotes.Q_ResumoLote().limpa();
        estacao->lotes.Q_ResumoLote().acrescenta({"3", 1234, 900, 12});
        TContextoEstacao linha = test::contextoDemo();
        linha.informarQtdePecas = c.informaPecas;
        // Applies the line change with the case's own informarQtdePecas; the checks below read
        // what it did to the window.
        trocaLinha(*estacao, ordem, linha);
        EXPECT_EQ(janela.visivel(TControle::pnlLoteAbate), c.area);
        EXPECT_EQ(janela.visivel(TControle::pnlResumoLote), c.area);
        EXPECT_EQ(janela.eSomenteLeitura(TControle::AdrockSpinEdit1), c.somenteLeitura);
        EXPECT_EQ(janela[TControle::AdrockSpinEdit1].cor,
                  c.somenteLeitura ? TCorCampo::FaceBotaoSombra : TCorCampo::Branco);
        EXPECT_FALSE(janela.habilitado(TControle::AdrockSpinEdit1));
        // Shown anew, the summary starts empty.
        EXPECT_EQ(estacao->lotes.Q_ResumoLote().rowCount(), c.area ? 0 : 1);
    }
    const TLotesAbateModel& resumo = estacao->lotes.Q_ResumoLote();
    EXPECT_EQ(resumo.headerData(0, Qt::Horizontal).toString(), "Lote Abate");
    // The row holds sequence "3", number 1234, id 900 and 12 pieces. Column 0 must show the
    // number, not the sequence or the id.
    estacao->lotes.Q_ResumoLote().acrescenta({"3", 1234, 900, 12});
    EXPECT_EQ(resumo.data(resumo.index(0, 0)).toDouble(), 1234);
}
