#pragma once

#include "Digitos.h"
#include "ParametrizacaoPeriferico.h"

#include <QString>
#include <QStringList>
#include <functional>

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
// (connection started, the host's name looked up by the socket, an unknown one told when the
// lookup fails; always false, see aguardaConexaoBalanca).
bool abreBalanca(QObject* dispositivo, const TParametrizacaoPeriferico& parametros);
// Configures reader 1's serial port, binds the data packet to it and opens it.
bool abreLeitor(QObject* dispositivo, TComDataPacket* pacote,
                const TParametrizacaoPeriferico& parametros);
// Closes a serial port (storing its settings in "PORT.INI" first) or a socket.
void fechaDispositivo(QObject* dispositivo);

// How long a TCP scale may take to connect before the operator is warned.
constexpr int kPrazoConexaoBalancaMs = 600;

// Without waiting: fim learns once whether the socket connected within
// kPrazoConexaoBalancaMs (at once when it connects sooner, false at once for an unknown host);
// a socket still unconnected by then is told to the operator. A newer call replaces the one
// under way, which then reports nothing.
void aguardaConexaoBalanca(QAbstractSocket* cliente, std::function<void(bool)> fim = {});

// The machine's serial ports in name order, at most 20: where detection looks.
QStringList portasSeriais();

// Makes the port the scale item's port in the database (nothing for a blank name).
void gravaPortaBalanca(const TParametrizacaoPeriferico& parametros, const QString& porta);

} // namespace norva
