/*
 * Checks a typed lot number against the lots the session's user may use on the station's line, and
 * supplies the search that lists them. Both queries filter by company, origin, operation and user,
 * so a lot the search offers also passes the check as long as the station's state has not changed
 * in between. The check returns the lot's fields or shows one refusal message.
 */
#include "AlteraLote.h"

#include "Estacao.h"
#include "JanelaEstacao.h"
#include "Norva.h"
#include "Query.h"

using namespace Qt::StringLiterals;

namespace norva {

const QString TAlteraLote::kSqlPesquisa =
    u"select /*PRG# 4902*/ t.Numero_Lote \"Número do Lote\", T.DESCRICAO \"Descrição\""
    u"  from norva_pcp.parametro_lote t, norva_pcp.parametro_lote_usuario u"
    u" WHERE T.CODIGO_EMPRESA = :codigo_empresa AND t.Origem = :origem"
    u"   AND t.operacao = :operacao AND t.id_parametro_lote = u.id_parametro_lote"
    u"   AND upper(u.usuario) = upper(:usuario)"_s;

TAlteraLote::TAlteraLote(TEstacao& estacao) : m_estacao(estacao) {}

// The keys are the bind names of kSqlPesquisa without the colon, so a bind renamed there must be
// renamed here too.
QVariantMap TAlteraLote::parametrosPesquisa() const
{
    return {{u"codigo_empresa"_s, m_estacao.contexto().codigoEmpresa},
            {u"origem"_s, m_estacao.estado.Origem},
            {u"operacao"_s, m_estacao.estado.Operacao},
            {u"usuario"_s, RetornaUsuario()}};
}

std::optional<TTrocaLote> TAlteraLote::valida(const QString& numero)
{
    // Blank text becomes 0 and is looked up like any other number. Text such as 12A, or a number
    // too large for 64 bits, leaves ok false and the query is skipped.
    const QString texto = numero.trimmed().isEmpty() ? u"0"_s : numero.trimmed();
    bool ok = false;
    const qlonglong lote = texto.toLongLong(&ok);
    if (ok) {
        TQuery q;
        q.SQL() << u"select /*PRG# 4902*/ t.id_parametro_lote, t.descricao,"_s
                << u"       t.valida_qtde_peca, t.numero_lote, t.valida_peso"_s
                << u"  from norva_pcp.parametro_lote t"_s
                << u"  join norva_pcp.parametro_lote_usuario u"_s
                << u"    on u.id_parametro_lote = t.id_parametro_lote"_s
                << u" where t.codigo_empresa = :codigo_empresa"_s
                << u"   and t.numero_lote = :numero_lote"_s << u"   and t.origem = :origem"_s
                << u"   and t.operacao = :operacao"_s
                << u"   and upper(u.usuario) = upper(:usuario)"_s;
        // The line's company: a lot of the session's own company is not this line's.
        q.ParamByName(u"codigo_empresa"_s).setAsFloat(m_estacao.contexto().codigoEmpresa);
        q.ParamByName(u"numero_lote"_s).setAsFloat(double(lote));
        q.ParamByName(u"origem"_s).setAsString(m_estacao.estado.Origem);
        q.ParamByName(u"operacao"_s).setAsString(m_estacao.estado.Operacao);
        q.ParamByName(u"usuario"_s).setAsString(RetornaUsuario());
        q.Open();
        if (!q.Eof()) {
            TTrocaLote t;
            t.loteValido = true;
            t.numeroDigitado = q.FieldByName(u"NUMERO_LOTE"_s).asString();
            t.parametroLote = q.FieldByName(u"ID_PARAMETRO_LOTE"_s).asFloat();
            t.validaQtdePeca = q.FieldByName(u"VALIDA_QTDE_PECA"_s).asFloat();
            // A stored 1 sets the flag; 0 or 2 leaves it false.
            t.validaPesoMinimoMaximo = q.FieldByName(u"VALIDA_PESO"_s).asFloat() == 1;
            t.descricao = q.FieldByName(u"DESCRICAO"_s).asString();
            return t;
        }
    }
    // Reached both by text that is no whole number and by a lot with no matching row, so the
    // operator sees the same message for either.
    m_estacao.janela().mensagemEstacao(u"Lote inválido ou não permitido para o usuário!"_s,
                                       QString(), 0, true);
    return std::nullopt;
}

} // namespace norva
