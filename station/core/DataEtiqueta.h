#pragma once

#include <QDateTime>
#include <QVariant>
#include <optional>

namespace norva {

// What the print-date switches depend on for the product just entered.
struct TEntradaDataEtiqueta
{
    bool tipoProcessoTendal = false;      // login process type "T"
    bool linhaPermiteAlterarData = false; // line's PERMITE_ALT_DT_IMPRES_SD_PRD = 1
    bool dataEtiquetaInformadaOp = false; // the order item fixes the label date
    bool permiteAlterarDataImpressa = false;
    bool dataProducaoDataAbate = false; // production date taken from the slaughter date
    bool leituraEtiquetaPorcionado = false;
    QDateTime dataProducaoPorcionado; // the portioned label's production date
    QVariant dataAbateProduto;        // DATA_ABATE of the product details
    QDateTime dataServidor;
};

// How the window sets them.
struct TDataEtiqueta
{
    bool checkboxDataHabilitado = false;
    bool checkboxDataMarcado = false;
    // A portioned label fixes the date: the date edit disabled and cbDataFixa checked.
    bool dataFixada = false;
    // The production date to show, when it changes.
    std::optional<QDateTime> dataProducao;
};

// The operator's PERMITE_ALTERAR_DATA_IMPRESSA = 1; false without an employee row.
bool permiteAlterarDataImpressa();

TDataEtiqueta preparaDataEtiqueta(const TEntradaDataEtiqueta& e);

} // namespace norva
