#include "NumeracaoValidacao.h"

#include "FormatSettings.h"
#include "GeraEtiquetaTesteira.h"
#include "Norva.h"
#include "Query.h"

#include <cmath>

namespace norva {

namespace {

const QChar CR = QLatin1Char('\r');

void bindFloat(TParam& p, const QVariant& valor)
{
    valor.isNull() ? p.clear(TFieldType::ftFloat) : p.setAsFloat(valor.toDouble());
}

double diasInteiros(const QDateTime& data)
{
    return std::floor(toDelphiDate(data));
}

} // namespace

QString ComporNumeroCaixa(const QString& formato, double imprimeEmpresa, double n,
                          const QString& codigoFabrica)
{
    QString numero = formatFloat(formato.isEmpty() ? QStringLiteral("00000000") : formato, n);
    if (imprimeEmpresa == 1)
        numero += formatFloat(QStringLiteral("000"), strToFloat(codigoFabrica));
    return numero;
}

QString TGeraEtiquetaTesteira::GeraNumeroCaixa()
{
    try {
        TQuery q(banco());
        q.SQL() << QStringLiteral(" select /*PRG #8214*/         lp.codigo_fabrica    from "
                                  "norva_pcp.linha_producao lp   where lp.id_linha_producao = "
                                  ":id_linha_producao ");
        q.ParamByName(QStringLiteral("id_linha_producao")).setAsFloat(etiqueta.idLinhaProducao);
        q.Open();
        etiqueta.codigoFabricaCodBar = q.FieldByName(QStringLiteral("codigo_fabrica")).asString();
    } catch (const std::exception&) {
    }
    try {
        const QVariant empresa = RetornaCampo(
            QStringLiteral("NORVA_PCP.LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
            QStringLiteral("ID_LINHA_PRODUCAO"), etiqueta.idLinhaProducao);
        TQuery q(banco());
        q.SQL() << QStringLiteral(" select /*PRG #8214*/ p.*,         e.sif,         "
                                  "p.imprime_empresa    from norva_pcp.parametro_numero_etiqueta "
                                  "p,         norva_fis.empresa e   where p.codigo_empresa = "
                                  "e.codigo_empresa      and e.codigo_empresa = :codigo_empresa ");
        bindFloat(q.ParamByName(QStringLiteral("codigo_empresa")), empresa);
        q.Open();
        const QString formato = q.FieldByName(QStringLiteral("formato_numero_caixa")).asString();
        const double imprimeEmpresa = q.FieldByName(QStringLiteral("imprime_empresa")).asFloat();
        const double n = ProximoSequencial(QStringLiteral("NORVA_PCP.SQ_NUMERO_CAIXA"));
        return ComporNumeroCaixa(formato, imprimeEmpresa, n, etiqueta.codigoFabricaCodBar);
    } catch (const std::exception&) {
        return {};
    }
}

void TGeraEtiquetaTesteira::ValidaEtiqueta()
{
    TEtiqueta& e = etiqueta;
    auto falha = [this](const QString& texto, int fonte) {
        validouEtq = false;
        mostraMensagem(texto, fonte);
    };
    const QDateTime agora = DataServidor();

    if (e.validaPcPrdRastreabilidade) {
        try {
            TQuery q(banco());
            q.SQL()
                << QStringLiteral("SELECT /*PRG# 8214*/ ROUND(COALESCE(E.PECAS_ENTRADA,0) - "
                                  "(COALESCE(S.PECAS_PRODUTO,0) + COALESCE(G.PECAS_GRUPO,0) + "
                                  "COALESCE(C.PECAS_COMPOSICAO,0)), 2) QUANTIDADE_PC_RESTANTE")
                << QStringLiteral("  FROM NORVA_VEN.PRODUTO P")
                << QStringLiteral("  JOIN NORVA_PCP.ITEM_TABELA_PCP I ON I.SEQUENCIAL_PRODUTO = "
                                  "P.SEQUENCIAL_PRODUTO")
                << QStringLiteral(
                       "  JOIN NORVA_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = I.ID_TABELA_PCP")
                << QStringLiteral("  CROSS JOIN LATERAL (SELECT (")
                // Deboning weighings of the order: in the product's raw-material group, or in none
                // of it.
                << QStringLiteral("         (SELECT COUNT(1) FROM NORVA_PEC.PESAGEM_DESOSSA PD")
                << QStringLiteral("            JOIN NORVA_PCP.ORDEM_PRODUCAO OP ON "
                                  "OP.ID_ORDEM_PRODUCAO = PD.ID_ORDEM_PRODUCAO")
                << QStringLiteral(
                       "            JOIN NORVA_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = "
                       "OP.ID_LINHA_PRODUCAO AND LP.TIPO_PROCESSO = 'D'")
                << QStringLiteral("            JOIN NORVA_VEN.PRODUTO PP ON PP.SEQUENCIAL_PRODUTO "
                                  "= PD.SEQUENCIAL_PRODUTO")
                << QStringLiteral("           WHERE OP.ID_TABELA_PCP = I.ID_TABELA_PCP")
                << QStringLiteral(
                       "             AND EXISTS (SELECT 1 FROM NORVA_PCP.GRUPO_MATERIA_PRIMA GM")
                << QStringLiteral("                          WHERE GM.ID_GRUPO = P.ID_GRUPO AND "
                                  "GM.ID_GRUPO_MATERIA_PRIMA = PP.ID_GRUPO))")
                << QStringLiteral("       + (SELECT COUNT(1) FROM NORVA_PEC.PESAGEM_DESOSSA PD")
                << QStringLiteral("            JOIN NORVA_PCP.ORDEM_PRODUCAO OP ON "
                                  "OP.ID_ORDEM_PRODUCAO = PD.ID_ORDEM_PRODUCAO")
                << QStringLiteral(
                       "            JOIN NORVA_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = "
                       "OP.ID_LINHA_PRODUCAO AND LP.TIPO_PROCESSO = 'D'")
                << QStringLiteral("            JOIN NORVA_VEN.PRODUTO PP ON PP.SEQUENCIAL_PRODUTO "
                                  "= PD.SEQUENCIAL_PRODUTO")
                << QStringLiteral("           WHERE OP.ID_TABELA_PCP = I.ID_TABELA_PCP")
                << QStringLiteral(
                       "             AND NOT EXISTS (SELECT 1 FROM NORVA_PCP.GRUPO_MATERIA_PRIMA "
                       "GM WHERE GM.ID_GRUPO = P.ID_GRUPO))")
                // Carcasses slaughtered on the programming day for the order's company, on
                // slaughter lines.
                << QStringLiteral("       + (SELECT COUNT(1) FROM NORVA_PEC.CARCACA_PESAGEM CP")
                << QStringLiteral("            JOIN NORVA_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = "
                                  "CP.ID_LOTE_ABATE")
                << QStringLiteral("            JOIN NORVA_PEC.ORDEM_COMPRA_GADO OC ON "
                                  "OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO")
                << QStringLiteral("            JOIN NORVA_PEC.REGISTRO_ABATE RA ON "
                                  "RA.ID_REGISTRO_ABATE = CP.ID_REGISTRO_ABATE")
                << QStringLiteral(
                       "            JOIN NORVA_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = "
                       "T.ID_LINHA_PRODUCAO AND LP.TIPO_PROCESSO = 'M'")
                << QStringLiteral("            JOIN NORVA_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA "
                                  "= I.ID_ORDEM_VENDA")
                << QStringLiteral("            JOIN NORVA_PEC.DESTINO_ABATE DA ON "
                                  "DA.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE")
                << QStringLiteral("           WHERE DATE_TRUNC('day', LA.DATA_ABATE) = "
                                  "DATE_TRUNC('day', T.DATA_PROGRAMACAO)")
                << QStringLiteral("             AND OC.CODIGO_EMPRESA = T.CODIGO_EMPRESA")
                << QStringLiteral("             AND ((DA.MODELO_RASTREABILIDADE = 'N' AND "
                                  "RA.RESULTADO_CLASSIFICACAO IN ('EX','NR'))")
                << QStringLiteral("               OR (DA.MODELO_RASTREABILIDADE IN ('S','B') AND "
                                  "RA.RESULTADO_CLASSIFICACAO = 'EX')))")
                << QStringLiteral("       + (SELECT COUNT(1) FROM NORVA_PEC.CARCACA_PESAGEM CP")
                << QStringLiteral("            JOIN NORVA_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = "
                                  "CP.ID_LOTE_ABATE")
                << QStringLiteral("            JOIN NORVA_PEC.ORDEM_COMPRA_GADO OC ON "
                                  "OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO")
                << QStringLiteral("            JOIN NORVA_PEC.REGISTRO_ABATE RA ON "
                                  "RA.ID_REGISTRO_ABATE = CP.ID_REGISTRO_ABATE")
                << QStringLiteral(
                       "            JOIN NORVA_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = "
                       "T.ID_LINHA_PRODUCAO AND LP.TIPO_PROCESSO = 'M'")
                << QStringLiteral("            CROSS JOIN NORVA_PEC.DESTINO_ABATE DA")
                << QStringLiteral("           WHERE I.ID_ORDEM_VENDA IS NULL")
                << QStringLiteral(
                       "             AND DA.MERCADO_INTERNO = 1 AND DA.TIPO_DESTINO = 'D'")
                << QStringLiteral("             AND DATE_TRUNC('day', LA.DATA_ABATE) = "
                                  "DATE_TRUNC('day', T.DATA_PROGRAMACAO)")
                << QStringLiteral("             AND OC.CODIGO_EMPRESA = T.CODIGO_EMPRESA)")
                << QStringLiteral(
                       "       ) * COALESCE(I.FATOR_RASTREABILIDADE_DESOSSA,0) PECAS_ENTRADA) E")
                // Pieces out: the product, the other products of its group, the compositions.
                << QStringLiteral("  CROSS JOIN LATERAL (SELECT SUM(L.QUANTIDADE) PECAS_PRODUTO "
                                  "FROM NORVA_PCP.LOTE_ENTRADA L")
                << QStringLiteral("                       WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP "
                                  "AND L.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO) S")
                << QStringLiteral(
                       "  CROSS JOIN LATERAL (SELECT ROUND(SUM(CASE WHEN "
                       "COALESCE(IO.FATOR_RASTREABILIDADE_DESOSSA,1) = 0 THEN L.QUANTIDADE")
                << QStringLiteral("                                             ELSE L.QUANTIDADE "
                                  "/ COALESCE(IO.FATOR_RASTREABILIDADE_DESOSSA,1) END)")
                << QStringLiteral("                                * "
                                  "COALESCE(I.FATOR_RASTREABILIDADE_DESOSSA,0), 2) PECAS_GRUPO")
                << QStringLiteral("                        FROM NORVA_PCP.LOTE_ENTRADA L")
                << QStringLiteral("                        JOIN NORVA_VEN.PRODUTO PO ON "
                                  "PO.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO")
                << QStringLiteral("                        LEFT JOIN NORVA_PCP.ITEM_TABELA_PCP IO "
                                  "ON IO.ID_ITEM_TABELA_PCP = L.ID_ITEM_TABELA_PCP")
                << QStringLiteral("                       WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP "
                                  "AND PO.ID_GRUPO = P.ID_GRUPO")
                << QStringLiteral("                         AND PO.SEQUENCIAL_PRODUTO <> "
                                  "P.SEQUENCIAL_PRODUTO) G")
                << QStringLiteral("  CROSS JOIN LATERAL (SELECT COALESCE((SELECT MAX(X.PECAS) FROM "
                                  "(SELECT SUM(L.QUANTIDADE) PECAS")
                << QStringLiteral("                                  FROM NORVA_PCP.LOTE_ENTRADA L")
                << QStringLiteral("                                  JOIN NORVA_VEN.PRODUTO PC ON "
                                  "PC.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO")
                << QStringLiteral(
                       "                                  JOIN "
                       "NORVA_PCP.FAMILIA_COMPOSICAO_PRODUTO FC ON FC.ID_GRUPO = PC.ID_GRUPO")
                << QStringLiteral(
                       "                                 WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP "
                       "AND FC.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO")
                << QStringLiteral(
                       "                                 GROUP BY L.SEQUENCIAL_PRODUTO) X), 0)")
                << QStringLiteral("                     + COALESCE((SELECT SUM(L.QUANTIDADE) FROM "
                                  "NORVA_PCP.LOTE_ENTRADA L")
                << QStringLiteral(
                       "                             JOIN NORVA_PCP.FAMILIA_COMPOSICAO_PRODUTO FC "
                       "ON FC.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO")
                << QStringLiteral(
                       "                            WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP AND "
                       "FC.ID_GRUPO = P.ID_GRUPO), 0) PECAS_COMPOSICAO) C")
                << QStringLiteral(" WHERE I.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP")
                << QStringLiteral("   AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO");
            q.ParamByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(e.codigoProduto);
            bindFloat(q.ParamByName(QStringLiteral("ID_ITEM_TABELA_PCP")), e.idItemTabelaPcp);
            q.Open();
            const double restante =
                q.FieldByName(QStringLiteral("QUANTIDADE_PC_RESTANTE")).asFloat();
            auto mensagem = [restante](int informada) {
                return QStringLiteral("Rastreabilidade Ativada para esta OP!") + CR + CR +
                       QStringLiteral("Quantidade de Peças informada (") +
                       QString::number(informada) +
                       QStringLiteral(") ultrapassou a quantidade restante possível(") +
                       floatToStr(restante) +
                       QStringLiteral(") em Relação a Matéria Prima que Entrou na Produção!");
            };
            if (e.etiquetaRetornoMateriaPrima) {
                if (restante < e.qtdEtiquetas)
                    falha(mensagem(e.qtdEtiquetas), 18);
            } else if (restante < e.qtdPC) {
                falha(mensagem(e.qtdPC), 18);
            }
        } catch (const std::exception&) {
            validouEtq = false;
        }
    }

    if (e.origemProcessoLinha == QLatin1String("T")) {
        if (validouEtq && e.imprimeCodigoFabricaCodBar && e.codigoFabricaCodBar.isEmpty())
            falha(QStringLiteral("É necessário parametrizar o Código de Fábrica no Cadastro de "
                                 "Linhas de Produção! Linha código => ") +
                      floatToStr(e.idLinhaProducao),
                  20);
    } else {
        auto existe = [](const QString& tabela, const QString& coluna, const QVariant& chave) {
            try {
                return !RetornaCampo(tabela, coluna, coluna, chave).isNull();
            } catch (const std::exception&) {
                return false;
            }
        };
        const bool ordem = existe(QStringLiteral("NORVA_PCP.TABELA_PCP"),
                                  QStringLiteral("ID_TABELA_PCP"), e.idTabelaPcp);
        const bool lote = existe(QStringLiteral("NORVA_PCP.PARAMETRO_LOTE"),
                                 QStringLiteral("Numero_Lote"), e.numeroLote);
        if (validouEtq && !ordem)
            falha(QStringLiteral("Ordem de Produção não informada!") + CR +
                      QStringLiteral("É necessário Informar!"),
                  24);
        if (validouEtq && !lote)
            falha(QStringLiteral("Informe o Lote!"), 35);
        if (validouEtq && e.codigoProduto.trimmed().isEmpty())
            falha(QStringLiteral("Informe o Produto!"), 35);
        if (validouEtq && e.qtdPC == 0)
            falha(QStringLiteral("Informe a Quantidade de Peças!"), 35);
        if (validouEtq && e.validaTara && e.tara < 0)
            falha(QStringLiteral("Tara inválida, não pode ser negativa!"), 30);
        if (validouEtq && e.validaPeso && e.pesoLiquido == 0)
            falha(QStringLiteral("Peso inválido!") + CR + QStringLiteral("Peso 0(zerado)!"), 30);
        if (validouEtq && e.validaQtdMinima && e.qtdPC < e.qtdPcMinima)
            falha(QStringLiteral("Quantidade inferior à quantidade mínima exigida para cada "
                                 "caixa!") +
                      CR + QStringLiteral("( Mínimo: ") + QString::number(e.qtdPcMinima) +
                      QStringLiteral(" )"),
                  20);
        if (validouEtq && e.validaQtdMaxima && e.qtdPC > e.qtdPcMaxima)
            falha(QStringLiteral("Quantidade superior à quantidade máxima permitida para cada "
                                 "caixa! ( Máximo: ") +
                      QString::number(e.qtdPcMaxima) + QStringLiteral(" )"),
                  20);
        if (validouEtq) {
            try {
                TQuery q(banco());
                q.SQL() << QStringLiteral(" SELECT /*PRG #8214*/ i.situacao ,                    ")
                        << QStringLiteral("        i.quantidade_produzida                        ")
                        << QStringLiteral("   FROM norva_pcp.item_tabela_pcp i,                  ")
                        << QStringLiteral("        norva_ven.produto p                           ")
                        << QStringLiteral("  WHERE i.sequencial_produto = p.sequencial_produto   ")
                        << QStringLiteral("    AND i.id_item_tabela_pcp = :id_item_tabela_pcp    ")
                        << QStringLiteral("    AND p.codigo_produto     = :codigo_produto        ");
                bindFloat(q.ParamByName(QStringLiteral("id_item_tabela_pcp")), e.idItemTabelaPcp);
                q.ParamByName(QStringLiteral("codigo_produto")).setAsString(e.codigoProduto);
                q.Open();
                const QString situacao = q.FieldByName(QStringLiteral("situacao")).asString();
                if (situacao == QLatin1String("P"))
                    falha(QStringLiteral("Item em Pausa!"), 35);
                else if (situacao == QLatin1String("C"))
                    falha(QStringLiteral("Item já concluído!"), 35);
                else if (q.FieldByName(QStringLiteral("quantidade_produzida")).asFloat() > 0)
                    falha(QStringLiteral("Operação não permitida! Já existe lançamento de "
                                         "produção manual para este produto ") +
                              e.codigoProduto + QStringLiteral(" e OP ") +
                              variantToServerText(e.idTabelaPcp) + QStringLiteral(" !"),
                          18);
            } catch (const std::exception& erro) {
                falha(textoDoErro(erro), 12);
            }
        }
        if (validouEtq && e.OrdemProducaoGenerica) {
            try {
                TQuery q(banco());
                q.SQL() << QStringLiteral(" SELECT /*PRG #8214*/ COUNT(1) quantidade, ")
                        << QStringLiteral("        SUM(l.peso) peso, ")
                        << QStringLiteral("        i.situacao, ")
                        << QStringLiteral("        i.quantidade_produzir + ((i.quantidade_produzir "
                                          "* coalesce(i.tolerancia,0))/100) quantidade_produzir ")
                        << QStringLiteral("   FROM norva_ven.produto p, ")
                        << QStringLiteral("        norva_pcp.lote_entrada l, ")
                        << QStringLiteral("        norva_pcp.item_tabela_pcp i ")
                        << QStringLiteral("  WHERE l.id_tabela_pcp      = i.id_tabela_pcp ")
                        << QStringLiteral("    AND p.sequencial_produto = l.sequencial_produto ")
                        << QStringLiteral("    AND p.sequencial_produto = i.sequencial_produto ")
                        << QStringLiteral("    AND l.id_tabela_pcp      = :id_tabela_pcp ")
                        << QStringLiteral("    AND p.codigo_produto     = :codigo_produto ")
                        << QStringLiteral("    AND l.id_item_tabela_pcp = :id_item_tabela_pcp ")
                        << QStringLiteral("    AND i.id_item_tabela_pcp = :id_item_tabela_pcp ")
                        << QStringLiteral(" GROUP BY i.situacao, ")
                        << QStringLiteral("          i.quantidade_produzir, ")
                        << QStringLiteral("          i.tolerancia ");
                bindFloat(q.ParamByName(QStringLiteral("id_tabela_pcp")), e.idTabelaPcp);
                bindFloat(q.ParamByName(QStringLiteral("id_item_tabela_pcp")), e.idItemTabelaPcp);
                q.ParamByName(QStringLiteral("codigo_produto")).setAsString(e.codigoProduto);
                q.Open();
                if (!q.Eof() &&
                    q.FieldByName(QStringLiteral("situacao")).asString() == QLatin1String("A")) {
                    const double projetado =
                        e.unidadeMedidaProduto != QLatin1String("U")
                            ? q.FieldByName(QStringLiteral("peso")).asFloat() +
                                  (e.etiquetaRetornoMateriaPrima ? e.pesoRetornoMateriaPrima
                                                                 : e.pesoLiquido)
                            : q.FieldByName(QStringLiteral("quantidade")).asFloat() +
                                  (e.etiquetaRetornoMateriaPrima ? e.qtdEtiquetas : 1);
                    if (q.FieldByName(QStringLiteral("quantidade_produzir")).asFloat() <
                        projetado) {
                        TQuery u(banco());
                        u.SQL()
                            << QStringLiteral(" update /*PRG #8214*/ norva_pcp.item_tabela_pcp ")
                            << QStringLiteral("    set situacao = 'C' ")
                            << QStringLiteral("  where id_item_tabela_pcp = :id_item_tabela_pcp ")
                            << QStringLiteral("    and sequencial_produto = :sequencial_produto ");
                        bindFloat(u.ParamByName(QStringLiteral("id_item_tabela_pcp")),
                                  e.idItemTabelaPcp);
                        u.ParamByName(QStringLiteral("sequencial_produto"))
                            .setAsFloat(e.sequencialProduto);
                        u.ExecSQL();
                        if (e.etiquetaRetornoMateriaPrima)
                            falha(QStringLiteral("Peso do retorno Matéria-Prima, ultrapassou o "
                                                 "item programado na OP!"),
                                  35);
                    }
                }
            } catch (const std::exception&) {
            }
        }
        if (validouEtq && e.validaIdiomaProduto) {
            // The language joins the statement as a number or not at all: it is data.
            bool encontrado = false;
            bool numero = false;
            const double idioma = e.idIdioma.toDouble(&numero);
            if (numero && !e.idIdioma.isNull()) {
                try {
                    encontrado =
                        !RetornaCampo(QStringLiteral("NORVA_VEN.PRODUTO_PCP"),
                                      QStringLiteral("DESCRICAO"),
                                      QStringLiteral("SEQUENCIAL_PRODUTO"), e.sequencialProduto,
                                      QStringLiteral("ID_IDIOMA = ") +
                                          QString::fromLatin1(floatToServerText(idioma)))
                             .isNull();
                } catch (const std::exception&) {
                }
            }
            if (!encontrado)
                falha(QStringLiteral("Idioma não cadastrado para o produto selecionado!"), 20);
        }
        if (validouEtq && e.validaPesoMinimoMaximo &&
            (e.pesoLiquido > e.pesoMaximo || e.pesoLiquido < e.pesoMinimo))
            falha(QStringLiteral("Peso inválido!") + CR + QStringLiteral("Deve estar entre ") +
                      formatFloat(QStringLiteral("0.000 Kg"), e.pesoMinimo) +
                      QStringLiteral(" e ") + formatFloat(QStringLiteral("0.000 Kg"), e.pesoMaximo),
                  23);
    }

    if (validouEtq && e.validarDataValidade) {
        try {
            TQuery q(banco());
            q.SQL() << QStringLiteral(
                "SELECT /*PRG #8214*/ COALESCE(dias_futuros_estoque,0) dias_futuros_estoque   FROM "
                "norva_ven.produto pr,        norva_mat.almoxarifado a,        "
                "norva_mat.parametro_materiais p  WHERE p.codigo_empresa      = a.codigo_empresa   "
                " AND a.codigo_almoxarifado = pr.codigo_almoxarifado    AND pr.codigo_produto     "
                "= :codigo_produto");
            q.ParamByName(QStringLiteral("codigo_produto")).setAsString(e.codigoProduto);
            q.Open();
            if (!q.Eof()) {
                const double dias = q.FieldByName(QStringLiteral("dias_futuros_estoque")).asFloat();
                if (diasInteiros(agora) + dias < diasInteiros(e.dataProducao))
                    falha(QStringLiteral("Data de Produção(") + dateToStr(e.dataProducao.date()) +
                              QStringLiteral(") inválida!!") + CR +
                              QStringLiteral("A maior data possível setada nos parâmetros de "
                                             "Materiais (parâmetro \"Dias Futuro Estoque\") é ") +
                              dateToStr(fromDelphiDate(toDelphiDate(agora) + dias).date()) +
                              QLatin1Char('.') + CR +
                              QStringLiteral("Altere o parâmetro ou modifique a data de produção "
                                             "na Ordem de Produção."),
                          20);
            }
        } catch (const std::exception&) {
        }
    }
    if (validouEtq && e.dataValidade < agora)
        falha(QStringLiteral("Data de Validade(") + dateToStr(e.dataValidade.date()) +
                  QStringLiteral(") inválida!!"),
              20);

    auto ordemIniciada = [&] {
        try {
            TQuery q(banco());
            q.SQL() << QStringLiteral("SELECT /*PRG #8214*/ "
                                      "substr(norva_pcp.pkg_historico_horas_tabela_pcp__situacao_"
                                      "tabela_pcp(:id_tabela_pcp),1,30) situacao FROM dual");
            bindFloat(q.ParamByName(QStringLiteral("id_tabela_pcp")), e.idTabelaPcp);
            q.Open();
            if (q.FieldByName(QStringLiteral("situacao")).asString() != QLatin1String("Iniciada"))
                falha(QStringLiteral("Ordem de Produção não Iniciada pelo Controle de Produção!"),
                      25);
        } catch (const std::exception&) {
        }
    };
    const bool rendimento = e.utilizaRendimento && e.origemProcessoLinha == QLatin1String("D");
    if (validouEtq && rendimento)
        ordemIniciada();
    if (validouEtq && rendimento && e.producao == 1) {
        try {
            TQuery q(banco());
            q.SQL() << QStringLiteral(
                "SELECT /*PRG #8214*/ 1   FROM norva_ven.produto p,        norva_pcp.grupo g,      "
                "  norva_pcp.familia f,        norva_pcp.familia_materia_prima mp,        "
                "norva_mat.material m,        norva_ven.produto pmp  WHERE p.sequencial_produto = "
                ":sequencial_produto    AND p.id_grupo           = g.id_grupo    AND g.id_familia  "
                "       = f.id_familia    AND f.id_familia         = mp.id_familia    AND "
                "mp.codigo_material   = m.codigo_material    AND m.codigo_material    = "
                "pmp.codigo_material");
            q.ParamByName(QStringLiteral("sequencial_produto")).setAsFloat(e.sequencialProduto);
            q.Open();
            if (q.Eof())
                falha(QStringLiteral("Rendimento ativado!!!") + CR + QStringLiteral("Produto ") +
                          e.codigoProduto.trimmed() +
                          QStringLiteral(" não possui \"parâmetro de rendimento\" cadastrado.") +
                          CR + QStringLiteral("Processo abortado!"),
                      25);
        } catch (const std::exception&) {
        }
    }
    if (validouEtq && !e.idRastreioOrigem.isNull()) {
        const TRastreioOrigem origem = BuscaRastreioOrigem(e.idRastreioOrigem.toDouble());
        const bool insuficiente = e.etiquetaRetornoMateriaPrima
                                      ? origem.saldoProduzir < e.pesoRetornoMateriaPrima
                                      : e.pesoLiquido > origem.saldoProduzir;
        if (origem.unidadeMedida.toUpper() == QLatin1String("KG") && insuficiente)
            falha(QStringLiteral(
                      "Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: ") +
                      formatFloat(QStringLiteral("#####0.00"), origem.pesoRecepcionado) +
                      QStringLiteral(" Kg, Quantidade Produzida ") +
                      formatFloat(QStringLiteral("#####0.00"), origem.pesoProduzido) +
                      QStringLiteral(" Kg. Ordem de Recebimento ") +
                      floatToStr(origem.idOrdemRecebimento) + QStringLiteral(" de ") +
                      dateTimeToStr(origem.dataRecebimento) + QStringLiteral(" ID. Rastreio: ") +
                      floatToStr(origem.idRastreioOrigem),
                  18);
    }
    if (validouEtq && e.etiquetaRetornoMateriaPrima)
        ordemIniciada();
    if (e.etiquetaRetornoMateriaPrima) {
        try {
            TQuery q(banco());
            q.SQL()
                << QStringLiteral("SELECT /*PRG #8214*/ OP.ID_ORDEM_PRODUCAO,")
                << QStringLiteral("       COALESCE(PE.PESO_ENTRADA,0) PESO_ENTRADA,")
                << QStringLiteral(
                       "       COALESCE(PE.PESO_ENTRADA,0) - COALESCE((SELECT SUM(R.PESO_RETORNO)")
                << QStringLiteral("                                       FROM "
                                  "NORVA_PEC.ENTRADA_DESOSSA_RETORNO R")
                << QStringLiteral("                                      WHERE R.ID_ORDEM_PRODUCAO "
                                  "= OP.ID_ORDEM_PRODUCAO),0) SALDO_RETORNO")
                << QStringLiteral("  FROM NORVA_PCP.ORDEM_PRODUCAO OP")
                << QStringLiteral(
                       "  JOIN NORVA_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = OP.ID_TABELA_PCP")
                << QStringLiteral("  LEFT JOIN LATERAL (SELECT SUM(PD.PESO) PESO_ENTRADA")
                << QStringLiteral("                       FROM NORVA_PEC.PESAGEM_DESOSSA PD")
                << QStringLiteral("                       JOIN NORVA_VEN.PRODUTO PP ON "
                                  "PP.SEQUENCIAL_PRODUTO = PD.SEQUENCIAL_PRODUTO")
                << QStringLiteral(
                       "                       JOIN NORVA_PCP.PARAMETROS_PRODUTO_RETORNO PR ON "
                       "PR.TIPO_PECA_RETORNO = PP.TIPO_PECA")
                << QStringLiteral("                       JOIN NORVA_PCP.PARAMETROS PA ON "
                                  "PA.ID_PARAMETROS = PR.ID_PARAMETROS")
                << QStringLiteral(
                       "                      WHERE PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO")
                << QStringLiteral(
                       "                        AND PA.CODIGO_EMPRESA = T.CODIGO_EMPRESA")
                << QStringLiteral("                        AND PR.SEQUENCIAL_PRODUTO = "
                                  ":SEQUENCIAL_PRODUTO) PE ON TRUE")
                << QStringLiteral(" WHERE OP.ID_TABELA_PCP = :ID_TABELA_PCP")
                << QStringLiteral(" ORDER BY SALDO_RETORNO DESC");
            bindFloat(q.ParamByName(QStringLiteral("ID_TABELA_PCP")), e.idTabelaPcp);
            q.ParamByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setAsFloat(e.sequencialProduto);
            q.Open();
            if (!q.Eof()) {
                const double saldo = q.FieldByName(QStringLiteral("SALDO_RETORNO")).asFloat();
                if (saldo - e.pesoRetornoMateriaPrima < 0)
                    falha(QStringLiteral("Atenção! Não há saldo para realizar o Retorno de "
                                         "Estoque. Para esta operação é necessário que exista ao "
                                         "menos ") +
                              formatFloat(QStringLiteral("#,##0.000"),
                                          e.pesoRetornoMateriaPrima - saldo) +
                              QStringLiteral("Kg lançados na Entrada da Produção !"),
                          25);
            }
        } catch (const std::exception&) {
        }
    }
}

} // namespace norva
