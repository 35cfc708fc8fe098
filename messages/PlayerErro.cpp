/*
 * Plays the configured sound file, creating the player on first use and keeping it for later
 * errors, and beeps when the file is missing or unplayable.
 */
#include "PlayerErro.h"

#include "Bipe.h"
#include "ModuleSettings.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace norva {

TPlayerErro::TPlayerErro(const TextSetting& arquivo, QObject* parent)
    : QObject(parent), m_arquivo(arquivo)
{
    setObjectName(QStringLiteral("PlayerErro"));
}

QString TPlayerErro::arquivo() const
{
    return ModuleSettings::text(m_arquivo);
}

void TPlayerErro::SomErro()
{
    const QString caminho = arquivo();
    if (!QFileInfo(caminho).isFile()) {
        Bipe();
        return;
    }
    const QUrl fonte = QUrl::fromLocalFile(QFileInfo(caminho).absoluteFilePath());
    if (!m_efeito) {
        m_efeito = new QSoundEffect(this);
        // A file the player cannot load or play gives the beep instead.
        connect(m_efeito, &QSoundEffect::statusChanged, this, [this] {
            if (m_efeito->status() == QSoundEffect::Error)
                Bipe();
        });
    }
    // An unchanged source is not loaded again, so a file that failed earlier would raise no new
    // statusChanged; the branch below beeps for it directly.
    if (m_efeito->source() != fonte)
        m_efeito->setSource(fonte);
    else if (m_efeito->status() == QSoundEffect::Error) {
        Bipe();
        return;
    }
    m_efeito->play();
}

} // namespace norva
