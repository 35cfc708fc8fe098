/*
 * Buffers port data as it arrives and emits packet for each piece it can cut. setComPort connects
 * a port's readyRead to leDisponivel, which hands everything read to recebe; an unfinished
 * remainder stays in FBuffer for the next call.
 */
#include "ComDataPacket.h"

#include <QIODevice>

namespace norva {

TComDataPacket::TComDataPacket(QObject* parent) : QObject(parent) {}

void TComDataPacket::setComPort(QIODevice* porta)
{
    // Without this the former port would go on filling the buffer of the new one.
    if (FComPort)
        disconnect(FComPort, nullptr, this, nullptr);
    FComPort = porta;
    FBuffer.clear();
    if (porta)
        connect(porta, &QIODevice::readyRead, this, &TComDataPacket::leDisponivel);
}

void TComDataPacket::leDisponivel()
{
    if (FComPort)
        recebe(FComPort->readAll());
}

void TComDataPacket::recebe(const QByteArray& dados)
{
    FBuffer += QString::fromLatin1(dados);
    for (;;) {
        if (!FStartString.isEmpty()) {
            const qsizetype inicio = FBuffer.indexOf(FStartString);
            if (inicio < 0) {
                // Keep a tail that may be the beginning of a split start string.
                FBuffer = FBuffer.right(FStartString.size() - 1);
                return;
            }
            FBuffer.remove(0, inicio);
        }
        if (FStopString.isEmpty()) {
            if (FBuffer.isEmpty() || FBuffer == FStartString)
                return;
            const QString pacote = FBuffer;
            FBuffer.clear();
            emit packet(pacote);
            return;
        }
        // The search starts after the start string, so that equal strings work: with "#" for both,
        // "#12#" ends at index 3, not 0.
        const qsizetype fim = FBuffer.indexOf(FStopString, FStartString.size());
        if (fim < 0) {
            if (FBuffer.size() > TamanhoMaximo)
                FBuffer.remove(0, FBuffer.size() - TamanhoMaximo);
            return;
        }
        const qsizetype tamanho = fim + FStopString.size();
        const QString pacote = FBuffer.left(tamanho);
        FBuffer.remove(0, tamanho);
        emit packet(pacote);
    }
}

} // namespace norva
