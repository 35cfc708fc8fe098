#pragma once

#include "SettingsTable.h"

#include <QObject>
#include <QString>

class QSoundEffect;

namespace norva {

// The error sound of the message windows: the ".wav" file named by a setting, or the
// system's default beep when the file is missing or the player fails.
class TPlayerErro : public QObject
{
    Q_OBJECT

public:
    TPlayerErro(const TextSetting& arquivo, QObject* parent);

    QString arquivo() const;
    void SomErro();

private:
    TextSetting m_arquivo;
    QSoundEffect* m_efeito = nullptr;
};

} // namespace norva
