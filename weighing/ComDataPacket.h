#pragma once

#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QString>

namespace norva {

// Cuts the byte stream of a port into packets by a start and a stop string, both kept in
// the packet text: with a start string, what comes before it is dropped; with a stop
// string, a packet ends after it; without one, a packet is whatever has arrived. Bytes
// are read as Latin-1, one character each.
class TComDataPacket : public QObject
{
    Q_OBJECT
public:
    explicit TComDataPacket(QObject* parent = nullptr);

    QIODevice* ComPort() const { return FComPort; }
    // Binds to a port (nullptr detaches); data still pending is dropped.
    void setComPort(QIODevice* porta);
    const QString& StartString() const { return FStartString; }
    void setStartString(const QString& s) { FStartString = s; }
    const QString& StopString() const { return FStopString; }
    void setStopString(const QString& s) { FStopString = s; }

    // Received data, as the port delivers it.
    void recebe(const QByteArray& dados);

    // Longest incomplete packet kept while its stop string has not come.
    static constexpr qsizetype TamanhoMaximo = 4096;

signals:
    void packet(const QString& str);

private:
    void leDisponivel();

    QPointer<QIODevice> FComPort;
    QString FStartString;
    QString FStopString;
    QString FBuffer;
};

} // namespace norva
