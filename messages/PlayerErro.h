#pragma once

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
    TPlayerErro(const QString& chave, const QString& arquivoPadrao, QObject* parent);

    QString arquivo() const;
    void SomErro();

private:
    QString m_chave;
    QString m_padrao;
    QSoundEffect* m_efeito = nullptr;
};

} // namespace norva
