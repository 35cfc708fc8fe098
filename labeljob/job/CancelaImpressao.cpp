#include "Database.h"
#include "Exceptions.h"
#include "GeraEtiquetaTesteira.h"
#include "Query.h"

namespace norva {

void TGeraEtiquetaTesteira::CancelaImpressao(const QString& motivo)
{
    if (m_transacao) {
        // Inside the label's transaction: back to the last savepoint (a failed statement
        // leaves the transaction unusable), then the cancellation, committed with it.
        m_transacao->desfaz();
        executaCancelamento(motivo);
        return;
    }
    // A box left registered without its label is the one thing the job must never leave
    // behind: while the job's own connection is what failed, it is opened again (waiting
    // for a restarting server) and the cancellation repeated.
    comReconexao([&] { executaCancelamento(motivo); });
}

void TGeraEtiquetaTesteira::executaCancelamento(const QString& motivo)
{
    const QVariant& id = etiqueta.idLoteEntradaGerado;
    auto bindId = [&id](TQuery& q) {
        q.ParamByName(QStringLiteral("id_lote_entrada")).setAsFloatOrNull(id);
    };
    if (etiqueta.atualizaPrateleira) {
        TQuery q(banco());
        q.SQL() << QStringLiteral(" UPDATE /*PRG #8214*/ norva_pcp.item_prateleira ")
                << QStringLiteral("    SET id_lote_entrada = null ")
                << QStringLiteral("  WHERE id_lote_entrada = :id_lote_entrada ");
        bindId(q);
        q.ExecSQL();
    }
    if (!etiqueta.geraLoteEntrada)
        return;
    // The block as one server call: the flags are raised around the deletion and belong
    // to its transaction only. Outside a label's transaction it commits on its own.
    TQuery q(banco());
    q.SQL() << QStringLiteral(
        " select /*PRG #8214*/ norva_pcp.pkg_lote_entrada__cancela_impressao(:id_lote_entrada, "
        ":motivo) from dual ");
    bindId(q);
    q.ParamByName(QStringLiteral("motivo")).setAsString(motivo);
    q.Open();
    m_caixaPendente = false;
}

void TGeraEtiquetaTesteira::cancelaCaixaPendente(const QString& motivo)
{
    if (m_caixaPendente)
        CancelaImpressao(motivo);
}

} // namespace norva
