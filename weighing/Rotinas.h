#pragma once

#include "Digitos.h"
#include "ParametrizacaoPeriferico.h"

#include <QString>
#include <QStringList>

class QObject;
class QAbstractSocket;
class QSerialPort;

namespace norva {

class TComDataPacket;

// Opening, closing and probing the peripherals of a workstation from its parameters. A
// missing or busy port is never an exception: the routines warn the operator through the
// standard message and answer false.

// The module's scratch folder ("BREVANTO" in the system's temporary folder), created
// when missing, with a trailing "/".
QString diretorioTemporario();

// The device a port name stands for: the setting "Devices/<NAME>" when there is one,
// "COMn" as /dev/ttyS(n-1), a bare name under /dev; letter case is found on the disk, since
// the parameters keep port names in capitals.
QString nomePortaSistema(const QString& nome);

// The port can be opened for reading and writing, by us alone, now.
bool portaExiste(const QString& nome);

// Stores (and reads back) the port's name and line settings in an INI file; a blank folder
// is the scratch folder. Errors are ignored: the settings are a convenience.
void gravaConfiguracaoPorta(QSerialPort* porta, const QString& diretorio, const QString& arquivo);
void carregaConfiguracaoPorta(QSerialPort* porta, const QString& diretorio, const QString& arquivo);

// Configures and opens the scale device: a QSerialPort (true when opened) or a TCP socket
// (connection started; always false, see verificaConexaoBalanca).
bool abreBalanca(QObject* dispositivo, const TParametrizacaoPeriferico& parametros);
// Configures reader 1's serial port, binds the data packet to it and opens it.
bool abreLeitor(QObject* dispositivo, TComDataPacket* pacote,
                const TParametrizacaoPeriferico& parametros);
// Closes a serial port (storing its settings in "PORT.INI" first) or a socket.
void fechaDispositivo(QObject* dispositivo);

// Waits about 600 ms for the socket to connect, serving events; warns when it did not.
bool verificaConexaoBalanca(QAbstractSocket* cliente);

// Opens the named port on the component and listens for up to 31 reads 4 ms apart;
// what arrived (Latin-1), or empty text.
QString lePorta(QSerialPort* porta, const QString& nome);

// The machine's serial ports in name order, at most 20: where detection looks.
QStringList portasSeriais();

// With detection switched on: finds the port on which the scale delivers data, leaves the
// component open on it and stores it for the scale item when it is not the configured one.
void detectaPortaBalanca(const TParametrizacaoPeriferico& parametros, QSerialPort* porta,
                         const QStringList& candidatas = portasSeriais());

// Makes the port the scale item's port in the database (nothing for a blank name).
void gravaPortaBalanca(const TParametrizacaoPeriferico& parametros, const QString& porta);

} // namespace norva
