/*
 * Turns a port name into a device path, with the settings taking precedence over the built-in LPT
 * and COM pattern.
 */
#include "Dispositivos.h"

#include "ModuleSettings.h"

#include <QRegularExpression>

namespace norva {

QString CaminhoDispositivo(const QString& porta)
{
    const QString nome = porta.trimmed();
    if (nome.isEmpty())
        return nome;
    // Looked up in upper case, so "com3" and "COM3" share one entry, and before the pattern, so
    // other names can be redirected too.
    const QString mapeado = ModuleSettings::text(setting::DevicePath, nome.toUpper());
    if (!mapeado.isEmpty())
        return mapeado;
    static const QRegularExpression dispositivo(QStringLiteral("^(LPT|COM)([1-9][0-9]*)$"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = dispositivo.match(nome);
    if (!m.hasMatch())
        return nome;
    const int n = m.captured(2).toInt() - 1;
    return m.captured(1).compare(QLatin1String("LPT"), Qt::CaseInsensitive) == 0
               ? QStringLiteral("/dev/lp%1").arg(n)
               : QStringLiteral("/dev/ttyS%1").arg(n);
}

} // namespace norva
