/*
 * Builds the product search as SQL text plus named parameters taken from the order context, and
 * leaves running it to the caller. The statement lists products of active items, either in the
 * company's default order or in active orders of the current line. It then narrows them by
 * process, by production control and by material block.
 */
#include "PesquisaProduto.h"

#include <QStringList>

namespace norva {

TConsultaPesquisa pesquisaProduto(const TContextoOrdem& contexto)
{
    // The default order needs neither the line nor an active status. A missing parameter row
    // counts as production control off, through coalesce. Only the newest block record decides:
    // with record 10 of type 'B' and 11 of another type the product is listed, and a later 12 of
    // type 'B' removes it. A product without a bar code still appears, and one with two gives two
    // rows. ORDER BY 4 means the priority column, so a column inserted before it changes the sort.
    const QStringList linhas = {
        QStringLiteral("SELECT /*PRG# 4902*/ DISTINCT pr.codigo_produto \"Código\","),
        QStringLiteral("       pr.descricao \"Descrição\", e.codigo_ean \"Código de Barra\","),
        QStringLiteral("       i.prioridade_producao \"Prioridade Produção\""),
        QStringLiteral("  FROM norva_pcp.tabela_pcp t"),
        QStringLiteral("  JOIN norva_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp"),
        QStringLiteral(
            "  JOIN norva_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto"),
        QStringLiteral("  LEFT JOIN norva_ven.produto_ean e"),
        QStringLiteral("         ON e.sequencial_produto = pr.sequencial_produto"),
        QStringLiteral("        AND e.codigo_empresa = :codigo_empresa"),
        QStringLiteral("  LEFT JOIN norva_pcp.parametros p ON p.codigo_empresa = :codigo_empresa"),
        QStringLiteral(" WHERE i.situacao = 'A'"),
        QStringLiteral("   AND (t.id_tabela_pcp = p.id_tabela_pcp_padrao"),
        QStringLiteral(
            "        OR (t.situacao = 'A' AND t.id_linha_producao = :id_linha_producao))"),
        QStringLiteral("   AND (:filtra_processo = 0 OR i.id_processo = :id_processo)"),
        QStringLiteral("   AND (coalesce(p.utiliza_controle_producao, 0) = 0"),
        QStringLiteral(
            "        OR (norva_pcp.pkg_historico_horas_tabela_pcp__situacao_tabela_pcp("),
        QStringLiteral("                t.id_tabela_pcp) = 'Iniciada'"),
        QStringLiteral(
            "            AND norva_pcp.pkg_historico_horas_tabela_pcp__situacao_historico("),
        QStringLiteral("                t.id_tabela_pcp) IN ('S', 'A')))"),
        QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM norva_mat.historico_bloqueio_material hb"),
        QStringLiteral("                    WHERE hb.codigo_material = pr.codigo_material"),
        QStringLiteral("                      AND hb.tipo = 'B'"),
        QStringLiteral("                      AND hb.id_historico_bloqueio_material ="),
        QStringLiteral("                          (SELECT max(h.id_historico_bloqueio_material)"),
        QStringLiteral("                             FROM norva_mat.historico_bloqueio_material h"),
        QStringLiteral(
            "                            WHERE h.codigo_material = pr.codigo_material))"),
        QStringLiteral(" ORDER BY 4"),
    };
    TConsultaPesquisa c;
    c.sql = linhas.join(QLatin1Char('\n'));
    // One entry serves both places where the SQL names this parameter.
    c.parametros.insert(QStringLiteral("codigo_empresa"), contexto.codigoEmpresa);
    c.parametros.insert(QStringLiteral("id_linha_producao"), contexto.idLinhaProducao);
    // At 0 the process condition holds for every item, whatever id_processo contains; at 1 only
    // items of that process remain.
    c.parametros.insert(QStringLiteral("filtra_processo"), contexto.etapasVisiveis ? 1.0 : 0.0);
    c.parametros.insert(QStringLiteral("id_processo"), contexto.idProcesso);
    return c;
}

} // namespace norva
