/*
 * Works out, in a single statement, how many heads went into an order item, how many pieces came
 * out and what is left. The inner select yields four figures (cabecas, produzidas, grupo,
 * composicao), and the outer one adds, subtracts and rounds them. The function sends the text,
 * binds the item and the product code, and copies the row as variants. A missing row and a caught
 * exception both return nullopt, so a caller can't tell them apart.
 */
#include "RastreabilidadePecas.h"

#include "Query.h"

namespace norva {

namespace {

// I the order item, P its product, T its order; F = I.FATOR_RASTREABILIDADE_DESOSSA.
const char* const kSql[] = {
    "SELECT /*PRG# 4902*/ round(x.cabecas, 2) quantidade_pc_entrada_conv,",
    "       x.produzidas quantidade_pc_saida_produto,",
    "       x.grupo + coalesce(x.composicao, 0) quantidade_pc_saida_grupo,",
    "       round(x.cabecas - (x.produzidas + x.grupo + x.composicao), 2) quantidade_pc_restante",
    "  FROM (",
    "SELECT",
    // Heads in: deboning weighings of the order whose product is of P's raw-material group.
    "  coalesce((SELECT count(*) FROM norva_pec.pesagem_desossa pd",
    "              JOIN norva_pcp.ordem_producao op ON op.id_ordem_producao = pd.id_ordem_producao",
    "              JOIN norva_pcp.linha_producao lp ON lp.id_linha_producao = op.id_linha_producao",
    "              JOIN norva_ven.produto pp ON pp.sequencial_produto = pd.sequencial_produto",
    "             WHERE op.id_tabela_pcp = t.id_tabela_pcp AND lp.tipo_processo = 'D'",
    "               AND pp.id_grupo IN (SELECT g.id_grupo_materia_prima",
    "                                     FROM norva_pcp.grupo_materia_prima g",
    "                                    WHERE g.id_grupo = p.id_grupo)), 0)",
    // Carcasses slaughtered on the order's day for its company, on a giblets line, whose
    // classification the sale order's destination accepts.
    "+ coalesce((SELECT count(*) FROM norva_pec.carcaca_pesagem cp",
    "              JOIN norva_pec.lote_abate la ON la.id_lote_abate = cp.id_lote_abate",
    "              JOIN norva_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = "
    "la.id_ordem_compra_gado",
    "              JOIN norva_pec.registro_abate ra ON ra.id_registro_abate = cp.id_registro_abate",
    "              JOIN norva_ven.ordem_venda ov ON ov.id_ordem_venda = i.id_ordem_venda",
    "              JOIN norva_pec.destino_abate d ON d.id_destino_abate = ov.id_destino_abate",
    "             WHERE date_trunc('day', la.data_abate) = date_trunc('day', t.data_programacao)",
    "               AND oc.codigo_empresa = t.codigo_empresa AND lt.tipo_processo = 'M'",
    "               AND ((d.modelo_rastreabilidade = 'N'",
    "                     AND ra.resultado_classificacao IN ('EX', 'NR'))",
    "                    OR (d.modelo_rastreabilidade IN ('S', 'B')",
    "                        AND ra.resultado_classificacao = 'EX'))), 0)",
    // Without a sale order: the same carcasses once per domestic destination.
    "+ CASE WHEN i.id_ordem_venda IS NULL THEN",
    "    coalesce((SELECT count(*) FROM norva_pec.carcaca_pesagem cp",
    "                JOIN norva_pec.lote_abate la ON la.id_lote_abate = cp.id_lote_abate",
    "                JOIN norva_pec.ordem_compra_gado oc",
    "                  ON oc.id_ordem_compra_gado = la.id_ordem_compra_gado",
    "                JOIN norva_pec.registro_abate ra ON ra.id_registro_abate = "
    "cp.id_registro_abate",
    "                CROSS JOIN norva_pec.destino_abate d",
    "               WHERE date_trunc('day', la.data_abate) = date_trunc('day', "
    "t.data_programacao)",
    "                 AND oc.codigo_empresa = t.codigo_empresa AND lt.tipo_processo = 'M'",
    "                 AND d.mercado_interno = 1 AND d.tipo_destino = 'D'), 0)",
    "  ELSE 0 END cabecas,",
    // Pieces of P made in the order.
    "  round(coalesce((SELECT sum(le.quantidade) FROM norva_pcp.lote_entrada le",
    "                   WHERE le.id_tabela_pcp = t.id_tabela_pcp",
    "                     AND le.sequencial_produto = p.sequencial_produto",
    "                     AND le.producao = 1), 0)",
    "        / i.fator_rastreabilidade_desossa + 0.49999) produzidas,",
    // Pieces of the other products of P's group, each by its own item's factor.
    "  coalesce(round((SELECT sum(le.quantidade / CASE WHEN "
    "coalesce(ie.fator_rastreabilidade_desossa,"
    " 0) = 0",
    "                                             THEN 1 ELSE ie.fator_rastreabilidade_desossa "
    "END)",
    "                    FROM norva_pcp.lote_entrada le",
    "                    JOIN norva_ven.produto po ON po.sequencial_produto = "
    "le.sequencial_produto",
    "                    LEFT JOIN norva_pcp.item_tabela_pcp ie",
    "                           ON ie.id_item_tabela_pcp = le.id_item_tabela_pcp",
    "                   WHERE le.id_tabela_pcp = t.id_tabela_pcp",
    "                     AND po.id_grupo = p.id_grupo",
    "                     AND po.sequencial_produto <> p.sequencial_produto) + 0.49999), 0) "
    "grupo,",
    // Composition: the largest product of P's composition groups, and the composition
    // products of P's group.
    "  round((coalesce((SELECT max(s.total) FROM (",
    "                     SELECT sum(le.quantidade) total FROM norva_pcp.lote_entrada le",
    "                       JOIN norva_ven.produto pc ON pc.sequencial_produto = "
    "le.sequencial_produto",
    "                      WHERE le.id_tabela_pcp = t.id_tabela_pcp",
    "                        AND pc.id_grupo IN (SELECT f.id_grupo",
    "                                              FROM norva_pcp.familia_composicao_produto f",
    "                                             WHERE f.sequencial_produto = "
    "p.sequencial_produto)",
    "                      GROUP BY le.sequencial_produto) s), 0)",
    "        + coalesce((SELECT sum(le.quantidade) FROM norva_pcp.lote_entrada le",
    "                     WHERE le.id_tabela_pcp = t.id_tabela_pcp",
    "                       AND le.sequencial_produto IN (",
    "                           SELECT f.sequencial_produto",
    "                             FROM norva_pcp.familia_composicao_produto f",
    "                            WHERE f.id_grupo = p.id_grupo)), 0))",
    "        / i.fator_rastreabilidade_desossa + 0.49999) composicao",
    "  FROM norva_pcp.item_tabela_pcp i",
    "  JOIN norva_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp",
    "  LEFT JOIN norva_pcp.linha_producao lt ON lt.id_linha_producao = t.id_linha_producao",
    "  JOIN norva_ven.produto p ON p.sequencial_produto = i.sequencial_produto",
    " WHERE i.id_item_tabela_pcp = :ID_ITEM_TABELA_PCP",
    "   AND p.codigo_produto = :CODIGO_PRODUTO) x",
};

} // namespace

// Adding 0.49999 before round() rounds pieces up to whole heads: 7 pieces at factor 2 give 3.5 +
// 0.49999, so 4, while 8 pieces give 4.49999, so 4. With 10 heads in, those 7 pieces, 3 pieces of
// another product of the group without a factor (taken as 1) and no composition, the row is 10, 4,
// 3 and 10 - (4 + 3 + 0) = 3. The remainder turns negative when more came out than went in.
std::optional<TRastreabilidadePecas> abreRastreabilidadePecas(const QString& codigoProduto,
                                                              double idItemTabelaPcp)
{
    // The item's own factor isn't defaulted as the other items' factors are. When it is Null, the
    // product's pieces and the remainder come back Null, while the group figure still holds the
    // other products, because composicao is coalesced there. The two carcass counts exclude each
    // other: the first needs the item's sale order, the second needs it to be absent. Both are 0
    // unless the order's line is of type 'M', and an order without a line still gets its row
    // through the left join.
    try {
        TQuery q;
        // One array element goes in at a time. Neighbouring literals with no comma between them
        // form a single element, so a lost comma glues two SQL lines together, and a missing space
        // there joins their words.
        for (const char* linha : kSql)
            q.SQL() << QString::fromLatin1(linha);
        // The two binds have to belong together: the code is compared with the product of the item
        // itself, so an item paired with another product's code finds no row.
        q.ParamByName(QStringLiteral("ID_ITEM_TABELA_PCP")).setAsFloat(idItemTabelaPcp);
        q.ParamByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(codigoProduto);
        q.Open();
        if (q.Eof())
            return std::nullopt;
        // The values fill the struct by position, so their order must follow its declaration.
        // Reading them as variants instead of floats is what keeps a Null distinct from a real 0.
        return TRastreabilidadePecas{
            q.FieldByName(QStringLiteral("quantidade_pc_entrada_conv")).asVariant(),
            q.FieldByName(QStringLiteral("quantidade_pc_saida_produto")).asVariant(),
            q.FieldByName(QStringLiteral("quantidade_pc_saida_grupo")).asVariant(),
            q.FieldByName(QStringLiteral("quantidade_pc_restante")).asVariant()};
    } catch (const std::exception&) {
        // Covers building, binding, opening and reading alike. The exception is dropped without a
        // trace, and types not derived from std::exception still reach the caller.
        return std::nullopt;
    }
}

} // namespace norva
