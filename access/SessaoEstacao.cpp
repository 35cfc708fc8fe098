/*
 * Loads and holds what the station works with: the operator's rights, the permitted lines, the
 * current line's processes and the terminal's peripherals. abre() runs the loads in order of
 * dependency, because the rights fill the list that the line queries filter on. After that the
 * current row indexes lead: moving the line reads its process type, place flag and processes again
 * and then signals the windows. The place, reversal and order queries take their company or line
 * id from the current row, so they need a line to be chosen first.
 */
#include "SessaoEstacao.h"

#include "Norva.h"
#include "Query.h"

namespace norva {

namespace {

// Checks both bounds, so an index of -1, an empty list or an unknown column gives an invalid
// QVariant. Callers rely on that converting to 0 or to an empty string.
QVariant valorAtual(const TQueryModel& modelo, int linha, const QString& campo)
{
    const int coluna = modelo.indiceCampo(campo);
    if (linha < 0 || linha >= modelo.rowCount() || coluna < 0)
        return {};
    return modelo.valor(linha, coluna);
}

// The user's lines of the company whose process type the user's rights allow (list 0 of
// CLAUSULA_IN). USER is the operator (norva.usuario()), not the module's login.
const QString kCondicoesLinha = QStringLiteral(
    "  FROM NORVA_PCP.LINHA_PRODUCAO L, NORVA_FIS.EMPRESA E, NORVA_PCP.USUARIO_LINHA_PRODUCAO U"
    " WHERE L.CODIGO_EMPRESA = E.CODIGO_EMPRESA"
    "   AND NORVA.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1"
    "   AND L.ID_LINHA_PRODUCAO = U.ID_LINHA_PRODUCAO"
    "   AND upper(U.USUARIO) = upper(TRIM(norva.usuario()))"
    "   AND l.codigo_empresa = :codigo_empresa"
    "   AND L.TIPO_PROCESSO IN (SELECT C.CARACTER FROM NORVA.CLAUSULA_IN C WHERE C.CHAVE = 0)");

} // namespace

TSessaoEstacao::TSessaoEstacao(QObject* parent) : QObject(parent) {}

// Choosing the row that is already current is not skipped: it loads the processes again and
// signals, whereas setProcessoAtual ignores such a call.
void TSessaoEstacao::setLinhaAtual(int linha)
{
    if (linha < 0 || linha >= m_linhas.rowCount())
        return;
    m_linhaAtual = linha;
    aplicaLinha();
}

// Brings everything that depends on the line up to date before linhaAlterada goes out, so a
// listener finds processes that match the new line. As reabreProcessos signals by itself,
// processoAlterado arrives before linhaAlterada.
void TSessaoEstacao::aplicaLinha()
{
    v_origem = linha(QStringLiteral("TIPO_PROCESSO")).toString();
    UsandoLocalProducao = producaoPorLocal();
    reabreProcessos();
    emit linhaAlterada();
}

void TSessaoEstacao::setProcessoAtual(int linha)
{
    if (linha < 0 || linha >= m_processos.rowCount() || linha == m_processoAtual)
        return;
    m_processoAtual = linha;
    emit processoAlterado();
}

QVariant TSessaoEstacao::linha(const QString& campo) const
{
    return valorAtual(m_linhas, m_linhaAtual, campo);
}

QVariant TSessaoEstacao::processo(const QString& campo) const
{
    return valorAtual(m_processos, m_processoAtual, campo);
}

// Without a current line the Null converts to 0, so the answer is false and no process list is
// opened.
bool TSessaoEstacao::possuiEtapas() const
{
    return linha(QStringLiteral("POSSUI_ETAPAS_PRODUCAO")).toDouble() == 1;
}

// Gives 0 without a current line, and the queries that use it then filter on company 0.
int TSessaoEstacao::empresaLinha() const
{
    return int(linha(QStringLiteral("CODIGO_EMPRESA")).toDouble());
}

// The order matters. The rights fill list 0, which both line queries read; the lines must be
// loaded before one can be preselected; and the peripherals are looked up by the company of that
// preselected line. The place goes back to -1 until localizaLocalProducao finds one.
void TSessaoEstacao::abre()
{
    ID_Local_Producao = -1;
    carregaDireitos();
    abreLinhas();
    preselecionaLinha();
    parametroPeriferico = carregaParametrosPerifericoPadrao(empresaLinha(), NomeTerminal());
    arquivo_balanca = LeConfiguracao(QStringLiteral("arquivo_balanca")).toString();
}

// Turns the operator's print flags into letters in list 0 of CLAUSULA_IN. With desossa and tendal
// at 1 and the others at 0 or null, the list holds D and T, so only lines whose TIPO_PROCESSO is D
// or T can be selected.
void TSessaoEstacao::carregaDireitos()
{
    TQuery q;
    q.SQL() << QStringLiteral("SELECT /*PRG# 4901*/ f.imprimir_etiqueta_desossa,")
            << QStringLiteral("       f.imprimir_etiqueta_miudos, f.imprimir_etiqueta_tendal,")
            << QStringLiteral(
                   "       f.imprimir_etiqueta_embutidos, f.imprimir_etiq_industrializado")
            << QStringLiteral("  FROM norva_rh.funcionario f")
            << QStringLiteral(" WHERE upper(f.username) = upper(norva.usuario())");
    q.Open();
    // Emptied before the early return: an operator without an employee row must end with an empty
    // list, and so with no lines, instead of keeping letters left from before.
    LimpaClausulaIn(0);
    if (q.Eof())
        return;
    // The order of the letters is the order of the list.
    const std::pair<const char*, const char*> direitos[] = {
        {"D", "imprimir_etiqueta_desossa"},     {"M", "imprimir_etiqueta_miudos"},
        {"T", "imprimir_etiqueta_tendal"},      {"E", "imprimir_etiqueta_embutidos"},
        {"I", "imprimir_etiq_industrializado"},
    };
    for (const auto& [letra, coluna] : direitos) {
        const TField& campo = q.FieldByName(QString::fromLatin1(coluna));
        if (!campo.isNull() && campo.asFloat() == 1)
            InsereClausulaIn(0, QString::fromLatin1(letra));
    }
}

// Fills the line selector with the active lines only, sorted by description. The row order
// therefore differs from the id order that preselecionaLinha uses.
void TSessaoEstacao::abreLinhas()
{
    TQuery q;
    q.SQL()
        << QStringLiteral("SELECT /*PRG# 4901*/ * FROM (")
        << QStringLiteral("SELECT L.ID_LINHA_PRODUCAO, L.CODIGO_EMPRESA, L.DESCRICAO,")
        << QStringLiteral(
               "       L.TIPO_PROCESSO, L.CODIGO_ALMOXARIFADO_PRODUCAO, L.CODIGO_FABRICA,")
        << QStringLiteral("       L.DESATIVAR_CONTROLE_PC_PRODUZ, L.PERMITE_SELECIONAR_OP,")
        << QStringLiteral("       L.LOTE_ABATE_ETIQUETA_OP_DESTINO, L.INFORMAR_QTDE_PECAS,")
        << QStringLiteral("       L.POSSUI_ETAPAS_PRODUCAO, L.LOCALIZA_OP_SAID_PROD_CODBARRA,")
        << QStringLiteral("       L.IDENTIFICA_PRODUTO_PRODUZIR, L.PERMITE_ALT_DT_IMPRES_SD_PRD,")
        << QStringLiteral("       L.ID_LAYOUT_ETQ_ENTRADA_DESOSSA, L.UTILIZA_ESTEIRA_AUTOMATIZADA,")
        << QStringLiteral("       L.OBRIGA_ORDEM_RECEBIMENTO_OP, L.UTILIZA_PRE_ETQ_QUANTIDADE,")
        << QStringLiteral(
               "       coalesce(L.PRE_ETIQUETA_SAIDA_PRODUCAO, 0) PRE_ETIQUETA_SAIDA_PRODUCAO,")
        << QStringLiteral("       L.FORNECEDOR_ESTEIRA_AUTOMAT,")
        << QStringLiteral(
               "       coalesce(L.PRE_ETIQUETA_IDALFANUMERICO, 0) PRE_ETIQUETA_IDALFANUMERICO")
        << kCondicoesLinha << QStringLiteral("   AND L.ATIVA = 1")
        << QStringLiteral(") X ORDER BY DESCRICAO");
    // The company comes from RetornaEmpresa() because empresaLinha() needs a current line, and
    // none has been chosen for this list yet.
    q.ParamByName(QStringLiteral("codigo_empresa")).setAsFloat(RetornaEmpresa().toDouble());
    q.Open();
    m_linhas.carrega(q);
    // An index kept from an earlier list could point to a different line in this one. abre() calls
    // preselecionaLinha next to set it again.
    m_linhaAtual = -1;
}

void TSessaoEstacao::preselecionaLinha()
{
    // Inactive lines count here too; one not in the list leaves the first line current,
    // which is then the line shown and used.
    TQuery q;
    q.SQL() << QStringLiteral("SELECT /*PRG# 4901*/ L.id_linha_producao, L.tipo_processo")
            << kCondicoesLinha << QStringLiteral(" ORDER BY L.ID_LINHA_PRODUCAO");
    q.ParamByName(QStringLiteral("codigo_empresa")).setAsFloat(RetornaEmpresa().toDouble());
    q.Open();
    int escolhida = 0;
    if (!q.Eof()) {
        const QVariant padrao = q.FieldByName(QStringLiteral("id_linha_producao")).asVariant();
        const int coluna = m_linhas.indiceCampo(QStringLiteral("ID_LINHA_PRODUCAO"));
        for (int l = 0; l < m_linhas.rowCount(); ++l) {
            if (m_linhas.valor(l, coluna) == padrao)
                escolhida = l;
        }
    }
    // setLinhaAtual refuses row 0 of an empty list, so aplicaLinha is called directly. It clears
    // the process type and the processes and still signals, which lets the selectors follow.
    if (m_linhas.rowCount() == 0)
        aplicaLinha();
    else
        setLinhaAtual(escolhida);
}

// Loads the processes of the current line, or empties the list when the line has no stages. Both
// ways out emit processoAlterado, so a selector never keeps showing a process of the previous
// line.
void TSessaoEstacao::reabreProcessos()
{
    // Reset first, because the old index belongs to the previous line's list and must not survive
    // when the new list is empty.
    m_processoAtual = -1;
    if (!possuiEtapas()) {
        m_processos.limpa();
        emit processoAlterado();
        return;
    }
    TQuery q;
    // The filter keeps only rows with PESAGEM_SAIDA 'M', so DESCRICAO_SAIDA reads 'Manual' in each
    // row returned, while DESCRICAO_ENTRADA can be either text.
    q.SQL() << QStringLiteral(
                   "SELECT /*PRG# 4901*/ LP.ID_LINHA_PRODUCAO_PROCESSO, LP.ID_LINHA_PRODUCAO,")
            << QStringLiteral(
                   "       LP.ID_PROCESSO, substr(P.DESCRICAO, 1, 30) DESCRICAO_PROCESSO,")
            << QStringLiteral("       LP.SEQUENCIA, LP.PESAGEM_ENTRADA, LP.PESAGEM_SAIDA,")
            << QStringLiteral(
                   "       CASE LP.PESAGEM_ENTRADA WHEN 'A' THEN 'Automática' ELSE 'Manual' END")
            << QStringLiteral("         DESCRICAO_ENTRADA,")
            << QStringLiteral(
                   "       CASE LP.PESAGEM_SAIDA WHEN 'A' THEN 'Automática' ELSE 'Manual' END")
            << QStringLiteral("         DESCRICAO_SAIDA,")
            << QStringLiteral("       LP.AGRUPAR, LP.IMPRIMIR_ETIQUETA, LP.CODIGO_ALMOXARIFADO")
            << QStringLiteral("  FROM NORVA_PCP.PROCESSO P, NORVA_PCP.LINHA_PRODUCAO_PROCESSO LP")
            << QStringLiteral(" WHERE P.ID_PROCESSO = LP.ID_PROCESSO")
            << QStringLiteral("   AND LP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO")
            << QStringLiteral("   AND LP.PESAGEM_SAIDA = 'M'")
            << QStringLiteral(" ORDER BY LP.SEQUENCIA");
    q.ParamByName(QStringLiteral("ID_LINHA_PRODUCAO"))
        .setAsFloat(linha(QStringLiteral("ID_LINHA_PRODUCAO")).toDouble());
    q.Open();
    m_processos.carrega(q);
    // The first row in SEQUENCIA order is set directly, because setProcessoAtual would emit a
    // signal of its own besides the one below.
    if (m_processos.rowCount() > 0)
        m_processoAtual = 0;
    emit processoAlterado();
}

// A company without a parameter row or with a null flag counts as not working by place. The
// exception is caught here because aplicaLinha calls this on each line change, and a failed read
// must not stop the processes from being loaded.
bool TSessaoEstacao::producaoPorLocal() const
{
    try {
        TQuery q;
        q.SQL() << QStringLiteral(
                       "SELECT /*PRG# 4901*/ coalesce(p.producao_por_local,0)producao_por_local")
                << QStringLiteral("  FROM norva_pcp.parametros p")
                << QStringLiteral(" WHERE p.codigo_empresa = :codigo_empresa");
        q.ParamByName(QStringLiteral("codigo_empresa")).setAsFloat(empresaLinha());
        q.Open();
        return !q.Eof() && q.FieldByName(QStringLiteral("producao_por_local")).asFloat() == 1;
    } catch (const std::exception&) {
        return false;
    }
}

// When the user has several places the lowest id wins: with 4 and 9, ID_Local_Producao becomes 4.
// The company is that of the current line.
bool TSessaoEstacao::localizaLocalProducao()
{
    try {
        TQuery q;
        q.SQL()
            << QStringLiteral("SELECT /*PRG# 4901*/ l.id_local_producao,")
            << QStringLiteral("       concat(l.id_local_producao, ' - ', l.descricao) descricao")
            << QStringLiteral("  FROM norva_pcp.parametros p, norva_pcp.local_producao_usuario lu,")
            << QStringLiteral("       norva_pcp.Local_Producao l")
            << QStringLiteral(" WHERE p.Id_Parametros = lu.id_parametros")
            << QStringLiteral("   AND lu.Id_Local_Producao = l.Id_Local_Producao")
            << QStringLiteral("   AND p.codigo_empresa = :codigo_empresa")
            << QStringLiteral("   AND upper(lu.usuario) = upper(norva.usuario())")
            << QStringLiteral(" ORDER BY l.id_local_producao");
        q.ParamByName(QStringLiteral("codigo_empresa")).setAsFloat(empresaLinha());
        q.Open();
        if (q.Eof()) {
            ID_Local_Producao = -1;
            return false;
        }
        ID_Local_Producao = q.FieldByName(QStringLiteral("id_local_producao")).asInteger();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Updates the parameter row that abre() loaded into parametroPeriferico, so abre() must have run
// before. An id that matches no row changes nothing in the database, yet the session still takes
// the port. The member is set after the update, so if that throws, the previous value stays.
void TSessaoEstacao::gravaPortaImpressora(const QString& porta)
{
    TQuery q;
    q.SQL() << QStringLiteral("update norva_pcp.parametro_balanca ")
            << QStringLiteral("   set porta_impressora_1 = :porta_impressora_1 ")
            << QStringLiteral(" where id_parametro_balanca = :id_parametro_balanca ");
    q.ParamByName(QStringLiteral("porta_impressora_1")).setAsString(porta);
    q.ParamByName(QStringLiteral("id_parametro_balanca"))
        .setAsInteger(int(parametroPeriferico.id_parametro_balanca.toDouble()));
    q.ExecSQL();
    portaImpressora = porta;
}

// Filters by the company of the current line. A later line change needs no reload, because the
// listed lines were all selected for one company.
void TSessaoEstacao::abreDireitosEstorno()
{
    TQuery q;
    q.SQL() << QStringLiteral("SELECT /*PRG# 4901*/ p.codigo_empresa, p.tipo_permissao_estorno,")
            << QStringLiteral("       p.forma_leitura, p.usuario")
            << QStringLiteral("  FROM norva_pcp.parametro_usuario_estorno p")
            << QStringLiteral(" WHERE upper(p.usuario) = upper(norva.usuario())")
            << QStringLiteral("   and p.codigo_empresa = :codigo_empresa");
    q.ParamByName(QStringLiteral("codigo_empresa")).setAsFloat(empresaLinha());
    q.Open();
    m_direitosEstorno.carrega(q);
}

// One row is enough for a yes, so the id itself is not read. DISTINCT folds several open time
// records of the same order into one row.
bool TSessaoEstacao::possuiOrdemAtiva() const
{
    TQuery q;
    q.SQL() << QStringLiteral("SELECT /*PRG# 4901*/ DISTINCT H.ID_TABELA_PCP ")
            << QStringLiteral(
                   "  FROM NORVA_PCP.HISTORICO_HORAS_TABELA_PCP H, NORVA_PCP.TABELA_PCP T")
            << QStringLiteral(" WHERE H.ID_TABELA_PCP = T.ID_TABELA_PCP")
            << QStringLiteral("   AND H.SITUACAO IN ('A','S')")
            << QStringLiteral("   AND T.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO")
            << QStringLiteral("   AND T.DATA_ENCERRAMENTO IS NULL")
            << QStringLiteral("   AND H.DATA_FIM IS NULL");
    q.ParamByName(QStringLiteral("ID_LINHA_PRODUCAO"))
        .setAsFloat(linha(QStringLiteral("ID_LINHA_PRODUCAO")).toDouble());
    q.Open();
    return !q.Eof();
}

} // namespace norva
