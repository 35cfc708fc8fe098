/*
 * Fills a Qt list model with the items of one order and how much of each was produced. A refresh
 * remembers the code of the selected row, runs the statement with one sort clause, rebuilds the
 * rows inside a model reset and looks the selection up again by code. The row vector and m_atual
 * are shared state: m_atual is -1 or a valid index into the vector, and changes to it are
 * announced through atualAlterado. Percentages and quantity texts arrive ready from the database,
 * so the role lookup just hands out stored values.
 */
#include "ProdutosProcessoModel.h"

#include "Norva.h"
#include "Query.h"

namespace norva {

namespace {

// Keep these in the order of TOrdemProdutosProcesso: atualiza uses the enum value as an index into
// this list. The texts must also match the names before the (I) and (F) markers in the statement.
const QStringList kBlocos = {QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_PRODUTO"),
                             QStringLiteral("MAIS_PRODUZIDO")};

// Numbers as the plant reads them: "1.234,5".
QString formatoQuantidade(const QString& coluna)
{
    // The first character given to NLS_NUMERIC_CHARACTERS is the decimal mark (D) and the second
    // the group mark (G). The doubled quotes are SQL escapes inside a literal. The mask has room
    // for six integer digits and one decimal, so 0 reads "0,0".
    return QStringLiteral("to_char(%1, 'FM999G990D0', 'NLS_NUMERIC_CHARACTERS='',.''')")
        .arg(coluna);
}

} // namespace

TProdutosProcessoModel::TProdutosProcessoModel(QObject* parent) : QAbstractListModel(parent) {}

// Lists an order only while its situation is 'A' and the two history functions report it started
// and in 'A' or 'S'; otherwise the grid ends up empty. A step of 0 lists the items of every step.
// An item without a step counts as step 0, so it drops out when a real step is asked for.
void TProdutosProcessoModel::atualiza(double idTabelaPcp, double idProcessoProducao,
                                      double filtraMinhaEstacao, const QString& vNomeTerminal,
                                      TOrdemProdutosProcesso ordenacao)
{
    // Must be read before the reset empties the rows. The code is kept instead of the row number
    // because another sort or filter moves the rows.
    const QString lembrado = codigoAtual();
    TQuery q;
    // Type 'P' items are ordered by weight, others are converted with the product's gross weight.
    // At 2.5 per piece, a 'U' item of 200 gives 500 to produce and 200 pieces; a 'P' item of 500
    // gives the same pair. With 125 produced the percentage is 125 / 500 * 100 = 25. A target of 0
    // is divided as 1 to avoid a division error. The lateral sum yields one row per item even
    // without boxes, and leaves reversed boxes out. EXISTS keeps an item from repeating when
    // several terminal assignments match.
    q.SQL()
        << QStringLiteral("SELECT /*PRG# 4902*/ TMP.*,")
        << QStringLiteral("       CASE WHEN TMP.situacao_item = 'C' THEN 100")
        << QStringLiteral("            ELSE round(TMP.peso_produzido / CASE WHEN "
                          "TMP.peso_produzir = 0")
        << QStringLiteral("                 THEN 1 ELSE TMP.peso_produzir END * 100, 2) END "
                          "percentual_produzido,")
        << QStringLiteral("       concat(") +
               formatoQuantidade(QStringLiteral("TMP.peso_produzido")) + QStringLiteral(", ' / ',")
        << QStringLiteral("              ") +
               formatoQuantidade(QStringLiteral("TMP.peso_produzir")) +
               QStringLiteral(", ' KG') descricao_percentual")
        << QStringLiteral("  FROM (SELECT pr.codigo_produto, pr.descricao, "
                          "pr.codigo_unidade_medida,")
        << QStringLiteral("               coalesce(i.quantidade_produzir, 0) quantidade_produzir,")
        << QStringLiteral(
               "               coalesce(c.peso, 0) peso_produzido, coalesce(c.caixas, 0) "
               "caixas,")
        << QStringLiteral("               CASE WHEN i.tipo_unidade_medida = 'P' THEN "
                          "coalesce(i.quantidade_produzir, 0)")
        << QStringLiteral("                    ELSE round(coalesce(i.quantidade_produzir, 0) * "
                          "coalesce(pr.peso_bruto, 0))")
        << QStringLiteral("               END peso_produzir,")
        << QStringLiteral("               CASE WHEN coalesce(pr.peso_bruto, 0) = 0 THEN 0")
        << QStringLiteral("                    WHEN i.tipo_unidade_medida = 'U' THEN "
                          "coalesce(i.quantidade_produzir, 0)")
        << QStringLiteral("                    ELSE round(coalesce(i.quantidade_produzir, 0) / "
                          "pr.peso_bruto)")
        << QStringLiteral("               END pecas_produzir,")
        << QStringLiteral("               t.id_tabela_pcp, i.situacao situacao_item")
        << QStringLiteral("          FROM norva_pcp.tabela_pcp t")
        << QStringLiteral("          JOIN norva_pcp.item_tabela_pcp i ON i.id_tabela_pcp = "
                          "t.id_tabela_pcp")
        << QStringLiteral("          JOIN norva_ven.produto pr ON pr.sequencial_produto = "
                          "i.sequencial_produto")
        << QStringLiteral("          LEFT JOIN LATERAL (SELECT sum(le.peso) peso, count(*) caixas")
        << QStringLiteral("                               FROM norva_pcp.lote_entrada le")
        << QStringLiteral("                              WHERE le.id_item_tabela_pcp = "
                          "i.id_item_tabela_pcp")
        << QStringLiteral(
               "                                AND coalesce(le.estorno, 0) = 0) c ON true")
        << QStringLiteral("         WHERE t.id_tabela_pcp = :id_tabela_pcp")
        << QStringLiteral("           AND t.situacao = 'A'")
        << QStringLiteral("           AND (coalesce(i.id_processo, 0) = :id_processo OR "
                          ":id_processo = 0)")
        << QStringLiteral("           AND norva_pcp.pkg_historico_horas_tabela_pcp__situacao_"
                          "tabela_pcp(t.id_tabela_pcp) = 'Iniciada'")
        << QStringLiteral("           AND norva_pcp.pkg_historico_horas_tabela_pcp__situacao_"
                          "historico(t.id_tabela_pcp) IN ('A', 'S')")
        << QStringLiteral("           AND (:filtro_minha_estacao = 0 OR EXISTS (")
        << QStringLiteral("                SELECT 1 FROM norva_pcp.linha_proc_terminal_produto ltp")
        << QStringLiteral("                  JOIN norva_pcp.linha_producao_proc_terminal lt")
        << QStringLiteral("                    ON lt.id_linha_producao_proc_term = "
                          "ltp.id_linha_producao_proc_term")
        << QStringLiteral("                  JOIN norva_pcp.parametro_balanca pb")
        << QStringLiteral("                    ON pb.id_parametro_balanca = "
                          "lt.id_parametro_balanca")
        << QStringLiteral("                 WHERE lt.tipo = 'S' AND pb.estacao = :nome_computador")
        << QStringLiteral("                   AND ltp.sequencial_produto = "
                          "i.sequencial_produto))) TMP")
        << QStringLiteral("/*DESCRICAO(I)*/ ORDER BY TMP.DESCRICAO /*DESCRICAO(F)*/")
        << QStringLiteral("/*CODIGO_PRODUTO(I)*/ ORDER BY TMP.CODIGO_PRODUTO /*CODIGO_PRODUTO(F)*/")
        << QStringLiteral(
               "/*MAIS_PRODUZIDO(I)*/ ORDER BY TMP.peso_produzido DESC /*MAIS_PRODUZIDO(F)*/");
    // The text above holds three ORDER BY clauses, of which one may remain. All are switched off
    // before the chosen one is switched on.
    AlternaBlocoSQL(q, kBlocos, false);
    AlternaBlocoSQL(q, {kBlocos.at(int(ordenacao))}, true);
    q.ParamByName(QStringLiteral("id_tabela_pcp")).setAsFloat(idTabelaPcp);
    q.ParamByName(QStringLiteral("id_processo")).setAsFloat(idProcessoProducao);
    q.ParamByName(QStringLiteral("filtro_minha_estacao")).setAsFloat(filtraMinhaEstacao);
    q.ParamByName(QStringLiteral("nome_computador")).setAsString(vNomeTerminal);
    q.Open();

    // The query is opened before the reset begins, so an exception up to this point leaves the old
    // rows and selection as they were.
    beginResetModel();
    m_linhas.clear();
    m_atual = -1;
    for (; !q.Eof(); q.Next()) {
        Linha l;
        l.codigoProduto = q.FieldByName(QStringLiteral("codigo_produto")).asString();
        l.descricao = q.FieldByName(QStringLiteral("descricao")).asString();
        l.codigoUnidadeMedida = q.FieldByName(QStringLiteral("codigo_unidade_medida")).asString();
        l.quantidadeProduzir = q.FieldByName(QStringLiteral("quantidade_produzir")).asFloat();
        l.pesoProduzido = q.FieldByName(QStringLiteral("peso_produzido")).asFloat();
        l.caixas = q.FieldByName(QStringLiteral("caixas")).asFloat();
        l.pesoProduzir = q.FieldByName(QStringLiteral("peso_produzir")).asFloat();
        l.pecasProduzir = q.FieldByName(QStringLiteral("pecas_produzir")).asFloat();
        l.situacaoItem = q.FieldByName(QStringLiteral("situacao_item")).asString();
        l.percentualProduzido = q.FieldByName(QStringLiteral("percentual_produzido")).asFloat();
        l.descricaoPercentual = q.FieldByName(QStringLiteral("descricao_percentual")).asString();
        // The size before the insertion is the index this row will get. If the product appears in
        // several items, the last one becomes the selection; if it is gone, m_atual stays -1. The
        // comparison has to precede the move below, which empties the row's strings.
        if (l.codigoProduto == lembrado)
            m_atual = int(m_linhas.size());
        m_linhas.push_back(std::move(l));
    }
    endResetModel();
    // Sent after the reset has ended, so a listener can already read the new rows. It is sent even
    // when the index is unchanged, since the row behind it may differ.
    emit atualAlterado(m_atual);
}

void TProdutosProcessoModel::limpa()
{
    beginResetModel();
    m_linhas.clear();
    m_atual = -1;
    endResetModel();
    emit atualAlterado(m_atual);
}

int TProdutosProcessoModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has no children, so a valid parent reports no rows.
    return parent.isValid() ? 0 : int(m_linhas.size());
}

QVariant TProdutosProcessoModel::data(const QModelIndex& index, int role) const
{
    // The vector access below does no bounds check, so stale or foreign rows are turned away here.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Linha& l = m_linhas[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case DescricaoRole:
        return l.descricao;
    case CodigoRole:
        return l.codigoProduto;
    // This role gives the display text, such as "125,0 / 500,0 KG", not the number in
    // quantidadeProduzir.
    case QuantidadeRole:
        return l.descricaoPercentual;
    case PercentualRole:
        return l.percentualProduzido;
    default:
        return {};
    }
}

QHash<int, QByteArray> TProdutosProcessoModel::roleNames() const
{
    // QML delegates address the roles by these names, so renaming one here breaks its bindings
    // without a build error.
    return {{CodigoRole, "codigo"},
            {DescricaoRole, "descricao"},
            {QuantidadeRole, "quantidade"},
            {PercentualRole, "percentual"}};
}

void TProdutosProcessoModel::setAtual(int linha)
{
    // -1 is accepted and clears the selection. Anything else outside the rows is ignored without a
    // signal, which keeps the range that codigoAtual relies on.
    if (linha < -1 || linha >= rowCount())
        return;
    m_atual = linha;
    emit atualAlterado(m_atual);
}

QString TProdutosProcessoModel::codigoAtual() const
{
    return m_atual >= 0 ? m_linhas[m_atual].codigoProduto : QString();
}

} // namespace norva
