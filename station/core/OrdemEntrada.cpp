/*
 * Lets product entry use the station's order search. Each search is passed on to m_ordem, and
 * leItem then reads the item of the order it left in vIdTabelaPcP, so itemLocalizado answers for
 * the latest search.
 */
#include "OrdemEntrada.h"

#include "OrdemProducao.h"
#include "Query.h"

namespace norva {

double TOrdemEntradaProducao::LocalizaOrdemProducao(const QString& codigoProduto)
{
    m_codigo = codigoProduto;
    // Set before the search, which compares it with the previous code to decide whether to rebuild
    // the order list.
    m_ordem.codigo_produto_new = codigoProduto;
    m_ordem.LocalizaOrdemProducao(codigoProduto);
    leItem();
    return m_ordem.vIdTabelaPcP;
}

void TOrdemEntradaProducao::LocalizaProximaOrdem()
{
    m_ordem.LocalizaProximaOrdem();
    leItem();
}

// Acts when the list has rows and none is current; a choice already made is kept.
bool TOrdemEntradaProducao::preencheSeletorVazio(double ordem)
{
    TOrdensModel& ordens = m_ordem.Q_OrdemProducao();
    if (ordens.rowCount() == 0 || ordens.atual() >= 0)
        return false;
    ordens.setAtual(ordens.localiza(ordem));
    return true;
}

void TOrdemEntradaProducao::leItem()
{
    // The product's open item of the located order, the first by production priority.
    m_item = QVariant();
    // The search leaves -1 when it finds no order; the item then stays null.
    if (m_ordem.vIdTabelaPcP <= 0)
        return;
    TQuery q;
    q.SQL() << QStringLiteral("SELECT /*PRG# 4902*/ i.id_item_tabela_pcp")
            << QStringLiteral("  FROM norva_pcp.item_tabela_pcp i")
            << QStringLiteral("  JOIN norva_ven.produto p ON p.sequencial_produto = "
                              "i.sequencial_produto")
            << QStringLiteral(" WHERE i.id_tabela_pcp = :id_tabela_pcp")
            << QStringLiteral("   AND p.codigo_produto = :codigo_produto")
            << QStringLiteral("   AND coalesce(i.situacao, 'A') <> 'C'")
            << QStringLiteral(" ORDER BY i.prioridade_producao, i.id_item_tabela_pcp LIMIT 1");
    q.ParamByName(QStringLiteral("id_tabela_pcp")).setAsFloat(m_ordem.vIdTabelaPcP);
    q.ParamByName(QStringLiteral("codigo_produto")).setAsString(m_codigo);
    q.Open();
    if (!q.Eof())
        m_item = q.FieldByName(QStringLiteral("id_item_tabela_pcp")).asFloat();
}

} // namespace norva
