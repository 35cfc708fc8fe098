#include "ArquivoPorta.h"

#include "CodePage.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace norva {

QString CaminhoPortaIni()
{
    return QDir::current().filePath(QStringLiteral("PORT.INI"));
}

QString LePortaIni(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray linha = f.readLine();
    while (linha.endsWith('\n') || linha.endsWith('\r'))
        linha.chop(1);
    return CodePage::fromSettings().decode(linha).mid(7).trimmed();
}

bool GravaPortaIni(const QString& porta, const QString& caminho)
{
    // Written aside and renamed, so that a failure never leaves the station without a port.
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(CodePage::fromSettings().encode(QStringLiteral("[PORTA] ") + porta));
    return f.commit();
}

} // namespace norva
