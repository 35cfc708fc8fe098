/*
 * Takes a station without a window through creation and start-up against the demo plant and checks
 * what the operator is left with: messages, open and closed controls, loaded state and the hooks
 * called. Changes to the database rows or the context come first, then cria, then mostra, because
 * start-up depends on both. Other tests open and close entry with Habilita_Desabilita_Botoes,
 * confirm a stable weight and number the scales. The parameterized tests keep inputs and expected
 * results together in one row.
 */
#include "EstacaoFixture.h"
#include "FormatSettings.h"

#include <functional>

using namespace norva;
using norva::test::EstacaoTest;

namespace {

// Compared as whole message texts. The missing-scale one also tells StartUpCase to expect an empty
// device list.
const QString kSemBalanca =
    QStringLiteral("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique.");
const QString kSemProducao = QStringLiteral(
    "É necessário configurar a especie de movimentação da produção nos Parâmetros de Produção!");
const QString kSemFabrica =
    QStringLiteral("É necessário preencher o Código de Fábrica no Cadastro de Linhas de Produção!");

// One start-up: sql and ajusta change the plant and the context beforehand, and the rest is
// expected afterwards. conclui stands for both mostra's result and inicioConcluido, producao for
// B_Producao being enabled and bLiga for b_Liga being visible.
struct CasoInicio
{
    const char* nome;
    const char* sql;
    std::function<void(TContextoEstacao&)> ajusta;
    bool conclui;
    QStringList mensagens;
    bool producao;
    bool bLiga;
    bool parametrizado;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct, so it has to stay in the namespace of CasoInicio.
std::ostream& operator<<(std::ostream& os, const CasoInicio& c)
{
    return os << c.nome;
}

class InicioTest : public EstacaoTest, public ::testing::WithParamInterface<CasoInicio>
{
};

} // namespace

TEST_P(InicioTest, StartUpCase)
{
    const CasoInicio& caso = GetParam();
    if (*caso.sql)
        scratch->exec(QString::fromUtf8(caso.sql));
    TContextoEstacao contexto = test::contextoDemo();
    // An empty std::function tests false; calling it would throw std::bad_function_call.
    if (caso.ajusta)
        caso.ajusta(contexto);
    cria(contexto);

    EXPECT_EQ(mostra(), caso.conclui);
    EXPECT_EQ(janela.textosMensagens(), caso.mensagens);
    EXPECT_EQ(estacao->inicioConcluido(), caso.conclui);
    EXPECT_EQ(janela.habilitado(TControle::B_Producao), caso.producao);
    EXPECT_EQ(janela.visivel(TControle::b_Liga), caso.bLiga);
    EXPECT_EQ(estacao->estado.parametrizado, caso.parametrizado);
    // The demo terminal has one scale; the device list is built only on a serial terminal.
    const bool comBalanca = caso.parametrizado && !caso.mensagens.contains(kSemBalanca);
    EXPECT_EQ(listaBalancas.quantidade(), comBalanca ? 1 : 0);
    // The reader is opened whenever the terminal ends up parametrizado, even if start-up stops
    // later. codigo_fabrica_vazio has conclui false, yet one scale in the list and the reader
    // open; producao_nula stops earlier and has neither.
    EXPECT_EQ(extensao.chamadas.contains("abreLeitorSerial"), caso.parametrizado);
    if (!caso.conclui) {
        // Entry is closed and stays closed: the operator can only leave.
        EXPECT_FALSE(janela.habilitado(TControle::Edit2));
        EXPECT_TRUE(estacao->estado.AbortaProcesso);
        EXPECT_FALSE(extensao.chamadas.contains("BuscaResumoProducao"));
    }
    // Closing entry again, or a line change in the same company, never unlocks F1 on its own.
    estacao->Habilita_Desabilita_Botoes(0);
    // In sem_balanca start-up finishes with the button disabled, and neither call may enable it.
    // In demo it is enabled and has to stay so.
    EXPECT_EQ(janela.habilitado(TControle::B_Producao), caso.producao);
    estacao->liberaProducao();
    EXPECT_EQ(janela.habilitado(TControle::B_Producao), caso.producao);
}

// The rows also fix the order of the checks. With both settings missing,
// sem_balanca_e_producao_nula reports only the production message, so that check comes before the
// scales. It also leaves b_Liga visible, while a stop at the factory code comes after the devices
// and has it hidden. A weight file keeps b_Liga visible only on a serial terminal. The factory
// code matters only while imprime_empresa is on: 7A is refused by default and accepted once the
// setting is 0.
INSTANTIATE_TEST_SUITE_P(
    Estacao, InicioTest,
    ::testing::Values(
        CasoInicio{"demo", "", {}, true, {}, true, false, true},
        CasoInicio{"sem_balanca",
                   "delete from norva_pcp.parametro_balanca_item",
                   {},
                   true,
                   {kSemBalanca},
                   false,
                   false,
                   true},
        CasoInicio{"terminal_sem_porta_serial",
                   "update norva_pcp.parametro_balanca set terminal_sem_porta_serial = 1",
                   {},
                   true,
                   {},
                   true,
                   false,
                   false},
        CasoInicio{"arquivo_de_peso",
                   "",
                   [](TContextoEstacao& c) { c.arquivo_balanca = "/var/tmp/peso.txt"; },
                   true,
                   {},
                   true,
                   true,
                   true},
        CasoInicio{"arquivo_de_peso_sem_porta_serial",
                   "update norva_pcp.parametro_balanca set terminal_sem_porta_serial = 1",
                   [](TContextoEstacao& c) { c.arquivo_balanca = "/var/tmp/peso.txt"; },
                   true,
                   {},
                   true,
                   false,
                   false},
        // A start-up that stops before the devices leaves them alone.
        CasoInicio{"producao_nula",
                   "update norva_pcp.parametros set producao = null",
                   {},
                   false,
                   {kSemProducao},
                   false,
                   true,
                   false},
        CasoInicio{"sem_parametros",
                   "delete from norva_pcp.parametros",
                   {},
                   false,
                   {kSemProducao},
                   false,
                   true,
                   false},
        CasoInicio{"sem_balanca_e_producao_nula",
                   "delete from norva_pcp.parametro_balanca_item;"
                   "update norva_pcp.parametros set producao = null",
                   {},
                   false,
                   {kSemProducao},
                   false,
                   true,
                   false},
        CasoInicio{"codigo_fabrica_vazio",
                   "",
                   [](TContextoEstacao& c) { c.codigoFabrica.clear(); },
                   false,
                   {kSemFabrica},
                   false,
                   false,
                   true},
        // A code that is no number would fail every label: refused like a missing one.
        CasoInicio{"codigo_fabrica_nao_numerico",
                   "",
                   [](TContextoEstacao& c) { c.codigoFabrica = "7A"; },
                   false,
                   {kSemFabrica},
                   false,
                   false,
                   true},
        CasoInicio{"codigo_fabrica_nao_numerico_sem_imprime_empresa",
                   "update norva_pcp.parametro_numero_etiqueta set imprime_empresa = 0",
                   [](TContextoEstacao& c) { c.codigoFabrica = "7A"; },
                   true,
                   {},
                   true,
                   false,
                   true},
        CasoInicio{"codigo_fabrica_vazio_sem_imprime_empresa",
                   "update norva_pcp.parametro_numero_etiqueta set imprime_empresa = 0",
                   [](TContextoEstacao& c) { c.codigoFabrica.clear(); },
                   true,
                   {},
                   true,
                   false,
                   true}),
    [](const auto& info) { return std::string(info.param.nome); });

// The context is not taken over unchanged: its v_origem D ends as Origem P with the caption
// Desossa, and vEmpresaEtiqueta is the factory code 7, not codigoEmpresa 1.
TEST_F(EstacaoTest, StartUpLoadsTheDemoLine)
{
    // Stopped before start-up reads the time; one minute before midnight, the date field must
    // still show 10 March.
    fixaRelogio("2026-03-10 23:59:00");
    cria();
    ASSERT_TRUE(mostra());
    const TEstadoEstacao& e = estacao->estado;
    EXPECT_EQ(janela.texto(TControle::Label15), "Desossa");
    EXPECT_EQ(e.Origem, "P");
    EXPECT_EQ(e.Operacao, "PR");
    EXPECT_EQ(e.tipo_movimento, 1);
    EXPECT_EQ(e.v_especieMovimento, "PRD");
    EXPECT_TRUE(e.v_especieReprocessamento.isEmpty());
    EXPECT_EQ(e.vEmpresaEtiqueta, "7");
    EXPECT_EQ(e.nomeTerminal, "ESTACAO01");
    EXPECT_EQ(e.generica, 1);
    EXPECT_FALSE(e.vHabilitado_UE);
    EXPECT_EQ(janela.texto(TControle::B_Producao), "<F1> Pr&odução");
    EXPECT_EQ(janela[TControle::cmbBalanca].itens, QStringList{"Toledo"});
    EXPECT_EQ(janela.indice(TControle::cmbBalanca), 0);
    EXPECT_EQ(e.parametroPeriferico.CaracterInicio, 2);
    EXPECT_EQ(janela.texto(TControle::lblUsuario), papel->nome());
    EXPECT_EQ(janela[TControle::AdrockDateTimeEdit1].data, QDate(2026, 3, 10));
    EXPECT_FALSE(janela.habilitado(TControle::Edit2));
    EXPECT_FALSE(janela.habilitado(TControle::AdrockSpinEdit1));
    EXPECT_FALSE(janela.habilitado(TControle::edtEtiqueta));
    EXPECT_FALSE(janela.habilitado(TControle::CheckBox5));
    EXPECT_FALSE(janela.visivel(TControle::ndtPesoPadrao));
    EXPECT_FALSE(janela.visivel(TControle::pnlParar));
    EXPECT_FALSE(janela.visivel(TControle::pnlProcesso));
    EXPECT_FALSE(janela.visivel(TControle::pnlTaraRecipienteIndustrial));
    EXPECT_FALSE(janela.habilitado(TControle::B_Tara));
    EXPECT_EQ(janela[TControle::GroupBox2].altura, 144);
    EXPECT_EQ(janela.texto(TControle::lblTara), "0.000");
    EXPECT_EQ(janela.texto(TControle::lblConfirmaPesagem), "Pesagem\nRealizada");
    // The whole list is compared, so an extra, missing or reordered hook fails the test.
    EXPECT_EQ(extensao.chamadas, (QStringList{"abreLeitorSerial", "abreOrdensProducao",
                                              "iniciaControleParadas", "BuscaResumoProducao"}));
}

TEST_F(EstacaoTest, AStationWithStopsAndStepsShowsTheirPanels)
{
    // The plain demo line shows neither panel. The parameter switch, the two rows and possuiEtapas
    // are all in place before the station is created, so start-up already finds them.
    scratch->exec("update norva_pcp.parametros set utiliza_controle_paradas = 1;"
                  "insert into norva_pcp.linha_producao_proc_terminal values (1, null, 1, 'S');"
                  "insert into norva_pcp.linha_proc_terminal_produto values (1, 1)");
    TContextoEstacao contexto = test::contextoDemo();
    contexto.possuiEtapas = true;
    cria(contexto);
    ASSERT_TRUE(mostra());
    EXPECT_TRUE(janela.visivel(TControle::pnlParar));
    EXPECT_TRUE(janela.visivel(TControle::pnlProcesso));
    // Indices start at 0, as the single entry of cmbBalanca shows, so 1 is the second entry of the
    // list.
    EXPECT_EQ(janela.indice(TControle::cmbItens), 1);
}

struct CasoDireito
{
    const char* direito;
    bool estorno;
    bool ultima;
};

class DireitosTest : public EstacaoTest, public ::testing::WithParamInterface<CasoDireito>
{
};

TEST_P(DireitosTest, ReversalRightsAtStartUpAndWhenEntryOpens)
{
    TContextoEstacao contexto = test::contextoDemo();
    contexto.tipoPermissaoEstorno = QString::fromLatin1(GetParam().direito);
    cria(contexto);
    ASSERT_TRUE(mostra());
    EXPECT_EQ(janela.habilitado(TControle::B_Estorno), GetParam().estorno);
    EXPECT_EQ(janela.habilitado(TControle::b_EstornaUltimaEtiqueta), GetParam().ultima);
    // Closing entry disables both buttons whatever the right. Opening it again must go back to the
    // right and not just enable them: U gets only the last-label button, A neither.
    estacao->Habilita_Desabilita_Botoes(0);
    EXPECT_FALSE(janela.habilitado(TControle::B_Estorno));
    EXPECT_FALSE(janela.habilitado(TControle::b_EstornaUltimaEtiqueta));
    estacao->Habilita_Desabilita_Botoes(1);
    EXPECT_EQ(janela.habilitado(TControle::B_Estorno), GetParam().estorno);
    EXPECT_EQ(janela.habilitado(TControle::b_EstornaUltimaEtiqueta), GetParam().ultima);
}

INSTANTIATE_TEST_SUITE_P(Estacao, DireitosTest,
                         ::testing::Values(CasoDireito{"T", true, true},
                                           CasoDireito{"U", false, true},
                                           CasoDireito{"A", false, false},
                                           CasoDireito{"", false, false}),
                         [](const auto& info) {
                             // A GoogleTest parameter name must not be empty.
                             return std::string(*info.param.direito ? info.param.direito : "vazio");
                         });

TEST_F(EstacaoTest, OpeningAndClosingEntry)
{
    cria();
    ASSERT_TRUE(mostra());
    // Marked before entry opens; the date field is then expected to open with it.
    janela.marca(TControle::Checkbox_Data, true);
    estacao->Habilita_Desabilita_Botoes(1);
    EXPECT_TRUE(janela.habilitado(TControle::Edit2));
    EXPECT_TRUE(janela.habilitado(TControle::AdrockSpinEdit1));
    EXPECT_EQ(janela[TControle::AdrockSpinEdit1].cor, TCorCampo::Branco);
    EXPECT_TRUE(janela.habilitado(TControle::BitBtn3));
    EXPECT_TRUE(janela.habilitado(TControle::AdrockDateTimeEdit1));
    EXPECT_FALSE(estacao->estado.AbortaProcesso);

    // Stands for a half-finished entry: closing has to clear 1001 and set the 4 pieces back to 0,
    // so nothing carries over to the next opening.
    janela.defineTexto(TControle::Edit2, "1001");
    janela.defineValor(TControle::AdrockSpinEdit1, 4);
    estacao->Habilita_Desabilita_Botoes(0);
    EXPECT_TRUE(janela.texto(TControle::Edit2).isEmpty());
    EXPECT_EQ(janela.valor(TControle::AdrockSpinEdit1), 0);
    EXPECT_FALSE(janela.habilitado(TControle::Edit2));
    EXPECT_EQ(janela[TControle::Edit2].cor, TCorCampo::Cinza);
    // Deboning keeps the confirm button as it was.
    EXPECT_TRUE(janela.habilitado(TControle::BitBtn3));
    EXPECT_TRUE(janela.habilitado(TControle::B_Producao));
    // Disabled after start-up on this line, but enabled once entry has been opened and closed.
    EXPECT_TRUE(janela.habilitado(TControle::edtEtiqueta));
    // The flag is the reverse of entry: false while it is open, true once it is closed.
    EXPECT_TRUE(estacao->estado.AbortaProcesso);
}

TEST_F(EstacaoTest, ALineWithoutPiecesKeepsThePieceFieldClosed)
{
    TContextoEstacao contexto = test::contextoDemo();
    contexto.informarQtdePecas = 0;
    contexto.v_origem = "M";
    cria(contexto);
    ASSERT_TRUE(mostra());
    EXPECT_EQ(janela.texto(TControle::Label15), "Miúdos");
    EXPECT_FALSE(janela.habilitado(TControle::BitBtn3));
    estacao->Habilita_Desabilita_Botoes(1);
    // Entry is open here, yet informarQtdePecas 0 keeps the field closed and grey; with the demo's
    // 1 it is open and white.
    EXPECT_FALSE(janela.habilitado(TControle::AdrockSpinEdit1));
    EXPECT_EQ(janela[TControle::AdrockSpinEdit1].cor, TCorCampo::Cinza);
}

struct CasoPermissaoPeso
{
    const char* nome;
    const char* sql;
    bool visivel;
};

class PermissaoPesoTest : public EstacaoTest,
                          public ::testing::WithParamInterface<CasoPermissaoPeso>
{
};

TEST_P(PermissaoPesoTest, StandardWeightBoxFollowsTheEmployeeRow)
{
    // The updates have no where clause, so they reach the operator's row whatever its key.
    scratch->exec(QString::fromUtf8(GetParam().sql));
    cria();
    // Shown before start-up, so a hidden box can only come from start-up, and the case without a
    // row proves that the box is left alone.
    janela.mostra(TControle::CheckBox5, true);
    ASSERT_TRUE(mostra());
    EXPECT_FALSE(janela.habilitado(TControle::CheckBox5));
    EXPECT_EQ(janela.visivel(TControle::CheckBox5), GetParam().visivel);
}

INSTANTIATE_TEST_SUITE_P(
    Estacao, PermissaoPesoTest,
    ::testing::Values(
        CasoPermissaoPeso{"usa", "update norva_rh.funcionario set utiliza_peso_padrao = 1", true},
        CasoPermissaoPeso{"nao_usa", "update norva_rh.funcionario set utiliza_peso_padrao = 0",
                          false},
        // Without an employee row the box stays as the window defines it.
        CasoPermissaoPeso{"sem_funcionario", "delete from norva_rh.funcionario", true}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(EstacaoTest, SeparatorsAreSetOnCreationAndRestoredOnDestruction)
{
    // FormDestroy sets a fixed pair and does not bring back what creation found. Starting from ';'
    // and a space, creation gives '.' and ',' and destruction gives ',' and '.', the same as in
    // the round that began with '.'.
    for (const QChar antes : {QChar(u'.'), QChar(u';')}) {
        FormatSettings::setDecimalSeparator(antes);
        FormatSettings::setThousandSeparator(u' ');
        // A local station leaves the fixture's pointer empty, so TearDown does not call
        // FormDestroy again.
        TEstacao estacaoLocal(janela, extensao);
        estacaoLocal.FormCreate();
        EXPECT_EQ(FormatSettings::decimalSeparator(), u'.');
        EXPECT_EQ(FormatSettings::thousandSeparator(), u',');
        estacaoLocal.FormDestroy();
        EXPECT_EQ(FormatSettings::decimalSeparator(), u',');
        EXPECT_EQ(FormatSettings::thousandSeparator(), u'.');
    }
}

// The five values after nome are the state before the call; chamadas and ligaDepois are what it
// must leave behind.
struct CasoEstavel
{
    const char* nome;
    bool automatica;
    bool parametrizado;
    int contador;
    double generica;
    const char* origem;
    QStringList chamadas;
    bool ligaDepois;
};

class EstavelTest : public EstacaoTest, public ::testing::WithParamInterface<CasoEstavel>
{
};

TEST_P(EstavelTest, StableWeightConfirmation)
{
    const CasoEstavel& c = GetParam();
    // mostra is not called, so the hook list holds only what the confirmation adds and start-up
    // cannot overwrite the state set below.
    cria();
    janela.marca(TControle::CheckBox2, c.automatica);
    janela.marca(TControle::b_Liga, true);
    estacao->estado.parametrizado = c.parametrizado;
    estacao->estado.contador_botao = c.contador;
    estacao->estado.generica = c.generica;
    estacao->estado.Origem = QString::fromLatin1(c.origem);
    estacao->confirmaPesagemEstavel();
    // BitBtn3Click in the list means confirmaPesagem was called with false; true would have been
    // recorded as confirmaRespostaBalanca.
    EXPECT_EQ(extensao.chamadas, c.chamadas);
    EXPECT_EQ(janela.marcado(TControle::b_Liga), c.ligaDepois);
}

// A confirmation needs the automatic box or a counted click: without the box, contador 0 gives no
// hook and 1 gives BitBtn3Click. With origin P, generica 0 puts the quantity check before it; the
// T row with generica 0 has no such check. b_Liga stays marked unless parametrizado is false.
INSTANTIATE_TEST_SUITE_P(
    Estacao, EstavelTest,
    ::testing::Values(
        CasoEstavel{"automatica", true, true, 0, 1, "P", {"BitBtn3Click"}, true},
        CasoEstavel{"automatica_sem_terminal", true, false, 0, 1, "P", {"BitBtn3Click"}, false},
        CasoEstavel{"ordem_especifica",
                    true,
                    true,
                    0,
                    0,
                    "P",
                    {"VerificaQuantidadeProduzida", "BitBtn3Click"},
                    true},
        CasoEstavel{"tendal_ordem_especifica", false, true, 1, 0, "T", {"BitBtn3Click"}, true},
        CasoEstavel{"manual_sem_clique", false, true, 0, 1, "P", {}, true},
        CasoEstavel{"manual_com_clique", false, true, 1, 1, "P", {"BitBtn3Click"}, true}),
    [](const auto& info) { return std::string(info.param.nome); });

// INDICE counts distinct addresses, not rows. Item 1 takes 0, the TCP item 2 takes the next
// number, 1, and item 3 is back on the port of item 1 and gets 0 again, so the values are 0, 1, 0.
TEST_F(EstacaoTest, ScaleIndicesNumberTheTerminalsAddresses)
{
    // A TCP scale (empty port) between two items on the same serial port.
    scratch->exec("insert into norva_pcp.parametro_balanca_item (id_parametro_balanca_item, "
                  "id_parametro_balanca, id_balanca, padrao, comunicacao, porta, ip, ip_porta) "
                  "values (2, 1, 1, 0, 'T', '', '10.0.0.5', 4001),"
                  "       (3, 1, 1, 0, 'S', 'SCALE', null, null)");
    cria();
    estacao->abreBalancas(1);
    ASSERT_EQ(estacao->qryBalanca.size(), 3u);
    QList<double> indices, itens;
    for (const TRegistro& r : estacao->qryBalanca) {
        itens << r.numero("ID_PARAMETRO_BALANCA_ITEM");
        indices << r.numero("INDICE");
    }
    EXPECT_EQ(itens, (QList<double>{1, 2, 3}));
    EXPECT_EQ(indices, (QList<double>{0, 1, 0}));
}
