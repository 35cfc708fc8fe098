#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace norva {

// A rendered label, ready for the printer.
struct TEtiquetaRenderizada
{
    enum class TModo
    {
        Nada,    // nothing to send
        Arquivo, // a label file's bytes: to the port (ImprimePorta) or the spooler
        Direto,  // texts sent one by one as UTF-8 (EnviaImpressora)
    };
    TModo modo = TModo::Nada;
    QByteArray arquivo; // Arquivo: lines in the ANSI code page, each ended by CR LF
    QStringList textos; // Direto
    QString porta;      // the printer designation
    bool spool = false; // Arquivo: through the spooler instead of the port
    QString numeroCaixa;
    // Direto: a failure shows its text to the operator (template layouts).
    bool mensagemNaFalha = false;
};

} // namespace norva
