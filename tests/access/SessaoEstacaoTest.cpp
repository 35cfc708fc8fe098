/*
 * Checks what a station session holds once opened on prepared rows of a scratch database. The
 * employee's rights become a stored list of process types, that list limits the production lines,
 * and the current line in turn decides the processes, the active order and the production place.
 * Lines and processes are read by abre, so tests change those rows before calling it. The active
 * order and the production place are looked up at each call and follow later changes without a new
 * abre.
 */
#include "SessaoEstacao.h"
#include "AcessoFixture.h"

#include <QSignalSpy>

using namespace norva;
using norva::test::AcessoTest;

namespace {

// The list of process types the login leaves for the line queries, in the order written.
QString listaZero(const test::ScratchDatabase& db)
{
    // string_agg over no rows gives null, which toString turns into an empty string, so "no types"
    // compares equal to "". Ordering by ctid follows the physical row position, which stands in
    // for the order of writing.
    return db
        .scalar("select string_agg(caracter, ',' order by ctid) from"
                " norva.clausula_in_dados where chave = 0")
        .toString();
}

} // namespace

// One pattern of rights with the type list and line count it must lead to. The two can differ in
// size: all five rights give five types but two lines, as only D and M have a line here.
struct DireitosCaso
{
    const char* nome;
    const char* direitos; // the five rights D, M, T, E, I; empty: no employee row
    const char* lista;
    int linhas; // of line 10 (D) and line 20 (M)
};

class DireitosTest : public AcessoTest, public ::testing::WithParamInterface<DireitosCaso>
{
};

TEST_P(DireitosTest, OnlyARightOfOneListsTheLinesOfItsProcessType)
{
    const DireitosCaso& caso = GetParam();
    // Adds an M line for the user beside the existing D line, so that the second right has
    // something to list.
    scratch->exec(
        QStringLiteral("insert into norva_pcp.linha_producao (id_linha_producao, codigo_empresa,"
                       " descricao, tipo_processo, ativa) values (20, 1, 'MIUDOS 1', 'M', 1);"
                       "insert into norva_pcp.usuario_linha_producao values (20, '%1')")
            .arg(papel->nome()));
    // Skipping empty parts makes "" an empty list and not a list with one empty string; that is
    // what selects the branch without an employee row.
    const QStringList d = QString(caso.direitos).split(',', Qt::SkipEmptyParts);
    if (d.isEmpty())
        scratch->exec("delete from norva_rh.funcionario");
    else
        scratch->exec(
            QStringLiteral("update norva_rh.funcionario set imprimir_etiqueta_desossa = %1,"
                           " imprimir_etiqueta_miudos = %2, imprimir_etiqueta_tendal = %3,"
                           " imprimir_etiqueta_embutidos = %4,"
                           " imprimir_etiq_industrializado = %5")
                .arg(d[0], d[1], d[2], d[3], d[4]));
    // Opened after the rows are in place, because abre writes the type list and runs the line
    // query.
    TSessaoEstacao sessao;
    sessao.abre();
    EXPECT_EQ(listaZero(*scratch), QString(caso.lista));
    EXPECT_EQ(sessao.Q_Linha().rowCount(), caso.linhas);
}

// "2,1,2,0,0" must give just "M" and one line; a test for non-zero instead of exactly 1 would give
// "D,M,T" and two. No right at all and no employee row end the same way, with an empty list and no
// lines.
INSTANTIATE_TEST_SUITE_P(Login, DireitosTest,
                         ::testing::Values(DireitosCaso{"DeboningOnly", "1,0,0,0,0", "D", 1},
                                           DireitosCaso{"TwoDoesNotGrant", "2,1,2,0,0", "M", 1},
                                           DireitosCaso{"AllFiveInOrder", "1,1,1,1,1", "D,M,T,E,I",
                                                        2},
                                           DireitosCaso{"AllZero", "0,0,0,0,0", "", 0},
                                           DireitosCaso{"NoEmployeeRow", "", "", 0}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(AcessoTest, TheDemoOperatorGetsLineDesossa1AndTheTerminalsParameters)
{
    TSessaoEstacao sessao;
    // Attached before abre, since the signal is emitted while the session opens.
    QSignalSpy linha(&sessao, &TSessaoEstacao::linhaAlterada);
    sessao.abre();
    EXPECT_EQ(sessao.linha("DESCRICAO").toString(), "DESOSSA 1");
    EXPECT_EQ(sessao.v_origem, "D");
    // -1 means that no production place is set.
    EXPECT_EQ(sessao.ID_Local_Producao, -1);
    EXPECT_FALSE(sessao.UsandoLocalProducao);
    EXPECT_FALSE(sessao.possuiEtapas());
    EXPECT_EQ(sessao.Q_Processo().rowCount(), 0);
    EXPECT_EQ(sessao.parametroPeriferico.portaImpressora1, "PRINTER");
    EXPECT_EQ(sessao.parametroPeriferico.id_parametro_balanca.toDouble(), 1.0);
    // A lower bound only: opening may announce the line more than once.
    EXPECT_GE(linha.count(), 1);
    // The columns the station reads, nulls of the pre-label flags read as 0.
    EXPECT_EQ(sessao.linha("PRE_ETIQUETA_SAIDA_PRODUCAO").toDouble(), 0.0);
    scratch->exec("update norva_pcp.linha_producao set pre_etiqueta_idalfanumerico = null");
    sessao.abre();
    // The null stored above must come back as a value, so the query replaces it and callers need
    // no null check.
    EXPECT_FALSE(sessao.linha("PRE_ETIQUETA_IDALFANUMERICO").isNull());
    // A column added to or taken from the line query has to be counted here too.
    EXPECT_EQ(sessao.Q_Linha().nomesCampos().size(), 21);
}

TEST_F(AcessoTest, AnInactivePreselectedLineLeavesTheFirstActiveLineCurrent)
{
    // Line 5 comes first for the preselection but is inactive; of the active lines "A LINHA"
    // sorts before "DESOSSA 1".
    scratch->exec(
        QStringLiteral("insert into norva_pcp.linha_producao (id_linha_producao, codigo_empresa,"
                       " descricao, tipo_processo, ativa) values (5, 1, 'INATIVA', 'D', 0),"
                       " (30, 1, 'A LINHA', 'D', 1);"
                       "insert into norva_pcp.usuario_linha_producao values (5, '%1'), (30, '%1')")
            .arg(papel->nome()));
    TSessaoEstacao sessao;
    sessao.abre();
    ASSERT_EQ(sessao.Q_Linha().rowCount(), 2);
    EXPECT_EQ(sessao.linhaAtual(), 0);
    // The preselected line is not in the list, so the session falls back to row 0, which is "A
    // LINHA".
    EXPECT_EQ(sessao.linha("ID_LINHA_PRODUCAO").toDouble(), 30.0);
    // An active preselected line is found in the list.
    scratch->exec("update norva_pcp.linha_producao set ativa = 1 where id_linha_producao = 5");
    sessao.abre();
    // "INATIVA" sorts after "A LINHA" and "DESOSSA 1", so being current here comes from the
    // preselection and not from its place in the list.
    EXPECT_EQ(sessao.linha("DESCRICAO").toString(), "INATIVA");
}

TEST_F(AcessoTest, ALineWithStagesListsItsManualExitProcessesFirstBySequence)
{
    scratch->exec(
        "update norva_pcp.linha_producao set possui_etapas_producao = 1;"
        "insert into norva_pcp.processo values (1, 'CORTE'), (2, 'EMBALAGEM'),"
        " (3, 'PESAGEM AUTOMATICA'), (4, 'UM NOME DE PROCESSO COM MAIS DE TRINTA LETRAS');"
        "insert into norva_pcp.linha_producao_processo (id_linha_producao_processo,"
        " id_linha_producao, id_processo, sequencia, pesagem_entrada, pesagem_saida)"
        " values (1, 10, 1, 20, 'A', 'M'), (2, 10, 2, 10, null, 'M'),"
        " (3, 10, 3, 5, 'M', 'A'), (4, 10, 4, 30, 'M', 'M'), (5, 99, 1, 1, 'M', 'M')");
    TSessaoEstacao sessao;
    sessao.abre();
    ASSERT_TRUE(sessao.possuiEtapas());
    ASSERT_EQ(sessao.Q_Processo().rowCount(), 3);
    EXPECT_EQ(sessao.processoAtual(), 0);
    EXPECT_EQ(sessao.processo("DESCRICAO_PROCESSO").toString(), "EMBALAGEM");
    // This link has a null entry weighing, which reads as manual just like 'M'.
    EXPECT_EQ(sessao.processo("DESCRICAO_ENTRADA").toString(), "Manual");
    sessao.setProcessoAtual(1);
    // Row 1 is CORTE, with entry 'A' and exit 'M', so the two descriptions are shown to come from
    // their own columns.
    EXPECT_EQ(sessao.processo("DESCRICAO_ENTRADA").toString(), "Automática");
    EXPECT_EQ(sessao.processo("DESCRICAO_SAIDA").toString(), "Manual");
    sessao.setProcessoAtual(2);
    // The stored name is longer; the query cuts it to 30 characters.
    EXPECT_EQ(sessao.processo("DESCRICAO_PROCESSO").toString().size(), 30);
}

TEST_F(AcessoTest, TheActiveOrderNeedsAnOpenRecordInAOrSOnAnOrderNotClosed)
{
    TSessaoEstacao sessao;
    sessao.abre();
    EXPECT_TRUE(sessao.possuiOrdemAtiva());
    // Each step from here breaks or restores one condition at a time, so a false result has a
    // single cause. No abre is needed between them, because possuiOrdemAtiva asks the database at
    // each call.
    scratch->exec("update norva_pcp.historico_horas_tabela_pcp set situacao = 'S'");
    EXPECT_TRUE(sessao.possuiOrdemAtiva());
    scratch->exec("update norva_pcp.historico_horas_tabela_pcp set situacao = 'P'");
    EXPECT_FALSE(sessao.possuiOrdemAtiva());
    // Back to the accepted 'A', so the refusal comes from the closed record alone.
    scratch->exec("update norva_pcp.historico_horas_tabela_pcp set situacao = 'A',"
                  " data_fim = data_inicio");
    EXPECT_FALSE(sessao.possuiOrdemAtiva());
    // The record is open again; now the closing date of the order itself is what refuses.
    scratch->exec("update norva_pcp.historico_horas_tabela_pcp set data_fim = null;"
                  "update norva_pcp.tabela_pcp set data_encerramento = data_programacao");
    EXPECT_FALSE(sessao.possuiOrdemAtiva());
}

TEST_F(AcessoTest, TheProductionPlaceIsTheUsersFirstPlaceOfTheLinesCompany)
{
    TSessaoEstacao sessao;
    sessao.abre();
    // Finding no place returns false and leaves the id at -1.
    EXPECT_FALSE(sessao.localizaLocalProducao());
    EXPECT_EQ(sessao.ID_Local_Producao, -1);
    // Place 7 is inserted first and place 3 second, with the user name in lower case. Expecting 3
    // shows that insertion order does not decide and that the name is matched without regard to
    // case.
    scratch->exec(
        QStringLiteral("update norva_pcp.parametros set producao_por_local = 1;"
                       "insert into norva_pcp.local_producao values (7, 'SALA 7'), (3, 'SALA 3');"
                       "insert into norva_pcp.local_producao_usuario values (1, 7, '%1'),"
                       " (1, 3, lower('%1'))")
            .arg(papel->nome()));
    // The setting was changed after abre and is still seen, so it is read at the call.
    EXPECT_TRUE(sessao.producaoPorLocal());
    EXPECT_TRUE(sessao.localizaLocalProducao());
    EXPECT_EQ(sessao.ID_Local_Producao, 3);
}
