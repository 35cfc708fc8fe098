#pragma once

#include "LeituraEstavel.h"

#include <QByteArray>
#include <QString>

namespace norva {

// How a box's weight came to be, as its registration stores it: the stable reading of a
// scale with its frames, or a standard or typed weight without any; the tare and its source.
struct TEvidenciaPesagem
{
    QString origem; // "balanca", "peso_padrao" or "digitado"
    QString balanca;
    QString protocolo;
    TLeituraEstavel leitura;
    double tara = 0;
    QString origemTara;

    // The JSON that norva_pcp.registra_evidencia_pesagem reads.
    QByteArray json() const;
};

} // namespace norva
