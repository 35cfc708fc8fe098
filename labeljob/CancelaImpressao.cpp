#include "Database.h"
#include "Exceptions.h"
#include "GeraEtiquetaTesteira.h"
#include "Query.h"

namespace norva {

void TGeraEtiquetaTesteira::CancelaImpressao(const QString& motivo)
{
    try {
        executaCancelamento(motivo);
    } catch (const EDatabaseError&) {
        // A box left registered without its label is the one thing the job must never leave
        // behind: when the job's own connection was lost, open it again and repeat.
        if (!reabreConexaoPerdida())
            throw;
        executaCancelamento(motivo);
    }
}

void TGeraEtiquetaTesteira::executaCancelamento(const QString& motivo)
{
    const QVariant& id = etiqueta.idLoteEntradaGerado;
    auto bindId = [&id](TQuery& q) {
        TParam& p = q.ParamByName(QStringLiteral("id_lote_entrada"));
        id.isNull() ? p.clear(TFieldType::ftFloat) : p.setAsFloat(id.toDouble());
    };
    if (etiqueta.atualizaPrateleira) {
        TQuery q(dataBaseNameThread);
        q.SQL() << QStringLiteral(" UPDATE /*PRG #8214*/ norva_pcp.item_prateleira ")
                << QStringLiteral("    SET id_lote_entrada = null ")
                << QStringLiteral("  WHERE id_lote_entrada = :id_lote_entrada ");
        bindId(q);
        q.ExecSQL();
    }
    if (!etiqueta.geraLoteEntrada)
        return;
    // The flags and the deletion are one unit, and its commit is the commit that follows
    // the block. A failed unit is rolled back and the flag then lowered explicitly, so the
    // session never keeps it raised.
    auto flag = [this](const char* valor) {
        TQuery q(dataBaseNameThread);
        q.SQL() << QStringLiteral(" select set_config('pkg_lote_entrada.v_cancelando_impressao', "
                                  ":valor, false) from dual ");
        q.ParamByName(QStringLiteral("valor")).setAsString(QLatin1String(valor));
        q.Open();
    };
    try {
        TTransacao transacao(dataBaseNameThread);
        flag("1");
        {
            TQuery q(dataBaseNameThread);
            q.SQL() << QStringLiteral(
                " select set_config('pkg_lote_entrada.v_motivo_nao_impressao', "
                ":motivo, false) from dual ");
            q.ParamByName(QStringLiteral("motivo")).setAsString(motivo);
            q.Open();
        }
        {
            TQuery q(dataBaseNameThread);
            q.SQL() << QStringLiteral("     delete from norva_pcp.lote_entrada ")
                    << QStringLiteral("      where id_lote_entrada = :id_lote_entrada ");
            bindId(q);
            q.ExecSQL();
        }
        flag("0");
        transacao.commit();
    } catch (...) {
        try {
            flag("0");
        } catch (const std::exception&) {
            // A session that is gone keeps no flag either.
        }
        throw;
    }
    m_caixaPendente = false;
}

void TGeraEtiquetaTesteira::cancelaCaixaPendente(const QString& motivo)
{
    if (m_caixaPendente)
        CancelaImpressao(motivo);
}

} // namespace norva
