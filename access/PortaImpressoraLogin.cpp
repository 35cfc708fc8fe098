/*
 * Decides whether a typed port is accepted, going from the fixed items through tcp addresses and
 * device settings to the spooler, which is asked last.
 */
#include "PortaImpressoraLogin.h"

#include "ModuleSettings.h"

#include <QRegularExpression>
#include <QUrl>
#include <cups/cups.h>

namespace norva {

const QStringList& ItensPortaImpressora()
{
    static const QStringList itens{
        QStringLiteral("TSPRN"), QStringLiteral("GENERIC"), QStringLiteral("PRN"),
        QStringLiteral("LPT1"),  QStringLiteral("LPT2"),    QStringLiteral("LPT3"),
        QStringLiteral("COM1"),  QStringLiteral("COM2"),    QStringLiteral("COM3")};
    return itens;
}

bool PortaImpressoraAceita(const QString& porta)
{
    const QString nome = porta.trimmed();
    if (nome.isEmpty())
        return false;
    // Case counts here: "LPT1" matches, while "lpt1" goes on to the later tests.
    if (ItensPortaImpressora().contains(nome))
        return true;
    if (nome.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive)) {
        const QUrl url(nome, QUrl::StrictMode);
        // A host with port 9100 passes. Without a port, port() returns -1 and fails; a trailing
        // slash makes the path "/" and fails too.
        return url.isValid() && !url.host().isEmpty() && url.port() > 0 && url.path().isEmpty();
    }
    // A destination or setting name has no path separators; a path is never looked up.
    static const QRegularExpression simples(QStringLiteral("^[A-Za-z0-9_.@-]+$"));
    if (!simples.match(nome).hasMatch())
        return false;
    if (!ModuleSettings::text(setting::DevicePath, nome.toUpper()).isEmpty())
        return true;
    cups_dest_t* destino = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nome.toUtf8().constData(), nullptr);
    if (!destino)
        return false;
    // Only the existence of the destination matters, so the copy CUPS allocated is released at
    // once.
    cupsFreeDests(1, destino);
    return true;
}

} // namespace norva
