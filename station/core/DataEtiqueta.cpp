/*
 * Decides how the print-date checkbox and the production date are set for a product. One query
 * reads the operator's permission, and preparaDataEtiqueta works purely from the inputs handed to
 * it.
 */
#include "DataEtiqueta.h"

#include "Query.h"

namespace norva {

bool permiteAlterarDataImpressa()
{
    TQuery q;
    q.SQL() << QStringLiteral("SELECT /*PRG# 4902*/ PERMITE_ALTERAR_DATA_IMPRESSA FROM "
                              "NORVA_RH.FUNCIONARIO")
            << QStringLiteral(" WHERE UPPER(USERNAME) = UPPER(norva.usuario())");
    q.Open();
    return !q.Eof() &&
           q.FieldByName(QStringLiteral("PERMITE_ALTERAR_DATA_IMPRESSA")).asFloat() == 1;
}

TDataEtiqueta preparaDataEtiqueta(const TEntradaDataEtiqueta& e)
{
    TDataEtiqueta r;
    // A tendal process skips the line's permission but still has to pass the four conditions
    // below.
    if (!e.tipoProcessoTendal && !e.linhaPermiteAlterarData) {
        r.checkboxDataHabilitado = false;
    } else {
        r.checkboxDataHabilitado = !e.dataEtiquetaInformadaOp && e.permiteAlterarDataImpressa &&
                                   !e.dataProducaoDataAbate && !e.leituraEtiquetaPorcionado;
    }
    r.checkboxDataMarcado = r.checkboxDataHabilitado;
    // A portioned label wins over the slaughter date; with neither, dataProducao stays empty.
    if (e.leituraEtiquetaPorcionado) {
        r.dataProducao = e.dataProducaoPorcionado;
        r.dataFixada = true;
    } else if (e.dataProducaoDataAbate) {
        r.dataProducao =
            e.dataAbateProduto.isNull() ? e.dataServidor : e.dataAbateProduto.toDateTime();
    }
    return r;
}

} // namespace norva
