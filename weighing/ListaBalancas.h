#pragma once

#include "ParametrizacaoPeriferico.h"

#include <QList>
#include <QPointer>

class QObject;

namespace norva {

// The workstation's scale devices, one per connection address, numbered like the scale list
// of the station: serial ports in ascending name order from 0, scales without a port last.
// The devices belong to the owner given (the session), so that they outlive a station window.
class TListaBalancas
{
public:
    // Built once: later calls return at once while the list holds devices. Loads each row's
    // scale item into parametroPeriferico, which keeps the last one.
    void criaListaBalancas(int codigoEmpresa, const QString& nomeEstacao, QObject* dono,
                           TParametrizacaoPeriferico& parametroPeriferico);
    // The device at that index (a QSerialPort or a QTcpSocket), or nullptr.
    QObject* dispositivoBalanca(int indice) const;
    int quantidade() const { return int(FDispositivos.size()); }
    // Closes every open serial port of the list, keeping the devices.
    void fechaPortas();
    // Frees the devices (another company): the next criaListaBalancas builds the list again.
    void liberaDispositivos();

private:
    QList<QPointer<QObject>> FDispositivos;
};

// How the station's scale selector shows: hidden on a workstation without serial ports,
// disabled when there is only one scale to choose.
struct TSeletorBalanca
{
    bool visivel = false;
    bool habilitado = false;
};
TSeletorBalanca seletorBalanca(qint32 terminalSemPortaSerial, int quantidadeBalancas);

} // namespace norva
