/*
 * Draws the number a new box carries and keeps a journal of what became of the drawn numbers.
 * GeraNumeroCaixa reads the line's factory code and the company's format once per job into
 * m_formatoNumero, then calls SorteiaNumeroCaixa, which takes a sequence value, has
 * ComporNumeroCaixa turn it into text and journals the result. DescartaNumeroCaixa can later add a
 * reason to that journal row. The free functions let errors through, while GeraNumeroCaixa turns
 * them into an empty number.
 */
#include "NumeracaoValidacao.h"

#include "Database.h"
#include "FormatSettings.h"
#include "GeraEtiquetaTesteira.h"
#include "Norva.h"
#include "Query.h"

namespace norva {

QString ComporNumeroCaixa(const QString& formato, double imprimeEmpresa, double n,
                          const QString& codigoFabrica)
{
    QString numero = formatFloat(formato.isEmpty() ? QStringLiteral("00000000") : formato, n);
    // With no mask, sequence value 1234 and factory code "7", the result is 00001234007 when
    // imprimeEmpresa is 1 and 00001234 otherwise. The factory code is parsed only in the first
    // case, so a bad one does no harm in the second.
    if (imprimeEmpresa == 1)
        numero += formatFloat(QStringLiteral("000"), strToFloat(codigoFabrica));
    return numero;
}

QString SorteiaNumeroCaixa(TDatabase& banco, const QString& formato, double imprimeEmpresa,
                           const QString& codigoFabrica, const QString& terminal)
{
    TQuery q(banco);
    q.SQL() << QStringLiteral("SELECT /*PRG #8214*/ nextval('norva_pcp.sq_numero_caixa') "
                              "SEQUENCIAL FROM DUAL");
    q.Open();
    const QString numero =
        ComporNumeroCaixa(formato, imprimeEmpresa,
                          q.FieldByName(QStringLiteral("SEQUENCIAL")).asFloat(), codigoFabrica);
    // The sequence value is used up even if this write fails, because a sequence does not roll
    // back. The error then goes to the caller and the number is not returned.
    TQuery diario(banco);
    diario.SQL() << QStringLiteral(" select /*PRG #8214*/ norva_pcp.registra_numero_sorteado("
                                   ":numero_caixa, :nome_terminal) from dual ");
    diario.ParamByName(QStringLiteral("numero_caixa")).setAsString(numero);
    diario.ParamByName(QStringLiteral("nome_terminal")).setAsString(terminal);
    diario.Open();
    return numero;
}

void DescartaNumeroCaixa(TDatabase& banco, const QString& numeroCaixa, const QString& motivo)
{
    TQuery q(banco);
    // coalesce keeps the first reason: a second call for the same number leaves it as it is.
    q.SQL() << QStringLiteral(" update /*PRG #8214*/ norva_pcp.numero_caixa_sorteado "
                              "    set motivo = coalesce(motivo, :motivo) "
                              "  where numero_caixa = :numero_caixa ");
    q.ParamByName(QStringLiteral("motivo")).setAsString(motivo.left(4000));
    q.ParamByName(QStringLiteral("numero_caixa")).setAsString(numeroCaixa);
    q.ExecSQL();
}

QString TGeraEtiquetaTesteira::GeraNumeroCaixa()
{
    // The line's factory code and company and the company's format do not change during a
    // job: read at its first number, then only the sequence is drawn.
    TFormatoNumero& f = m_formatoNumero;
    if (!f.lido) {
        // Set before the reads, so a failed read is not tried again at the job's next number.
        f.lido = true;
        try {
            TQuery q(banco());
            q.SQL() << QStringLiteral(" select /*PRG #8214*/         lp.codigo_fabrica    from "
                                      "norva_pcp.linha_producao lp   where lp.id_linha_producao = "
                                      ":id_linha_producao ");
            q.ParamByName(QStringLiteral("id_linha_producao")).setAsFloat(etiqueta.idLinhaProducao);
            q.Open();
            f.codigoFabrica = q.FieldByName(QStringLiteral("codigo_fabrica")).asString();
            f.fabricaLida = true;
        } catch (const std::exception&) {
        }
        try {
            const QVariant empresa = RetornaCampo(
                QStringLiteral("NORVA_PCP.LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
                QStringLiteral("ID_LINHA_PRODUCAO"), etiqueta.idLinhaProducao);
            TQuery q(banco());
            q.SQL() << QStringLiteral(R"( select /*PRG #8214*/ p.*,
        e.sif,
        p.imprime_empresa
   from norva_pcp.parametro_numero_etiqueta p,
        norva_fis.empresa e
  where p.codigo_empresa = e.codigo_empresa
    and e.codigo_empresa = :codigo_empresa)");
            q.ParamByName(QStringLiteral("codigo_empresa")).setAsFloatOrNull(empresa);
            q.Open();
            f.formato = q.FieldByName(QStringLiteral("formato_numero_caixa")).asString();
            f.imprimeEmpresa = q.FieldByName(QStringLiteral("imprime_empresa")).asFloat();
            f.valido = true;
        } catch (const std::exception&) {
        }
    }
    // Without the factory code the request's own codigoFabricaCodBar stays and goes into the
    // number; without the format no number is drawn.
    if (f.fabricaLida)
        etiqueta.codigoFabricaCodBar = f.codigoFabrica;
    if (!f.valido)
        return {};
    try {
        return SorteiaNumeroCaixa(banco(), f.formato, f.imprimeEmpresa,
                                  etiqueta.codigoFabricaCodBar, etiqueta.nomeTerminal);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace norva
