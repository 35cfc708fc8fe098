/*
 * Opens, configures and closes the serial ports and TCP sockets of scales and readers, and lists
 * the ports present. Opening first closes the device, then takes the line settings from the loaded
 * parameters or from PORT.INI, tries the port and opens it. Closing an open port writes its
 * settings to that file. A socket is only started by abreBalanca; aguardaConexaoBalanca, called
 * afterwards, reports how the attempt ended. Both follow the attempt through named watcher objects
 * that are children of the socket.
 */
#include "Rotinas.h"

#include "Dispositivos.h"

#include "ComDataPacket.h"
#include "Mensagens.h"
#include "ModuleSettings.h"
#include "Query.h"

#include <QAbstractSocket>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QSettings>
#include <QTimer>
#include <algorithm>

namespace norva {

namespace {

const QString kArquivoPorta = QStringLiteral("PORT.INI");

void advertencia(const QString& texto)
{
    MensagemPadrao(texto, 15, false);
}

void advertePortaInexistente(const QString& porta)
{
    advertencia(QStringLiteral("Porta de Comunicação parametrizada \"%1\" não existe ou está "
                               "indisponível.")
                    .arg(porta));
}

void adverteDispositivoDesconhecido()
{
    advertencia(
        QStringLiteral("Dispositivo desconhecido.\nEntre em contato com o suporte técnico!"));
}

// Prefers the address stored as properties by abreBalanca, and asks the socket for its peer only
// where none was stored. The result looks like "scale:4001".
QString enderecoBalanca(QAbstractSocket* cliente)
{
    const QVariant host = cliente->property("Host");
    const QVariant porta = cliente->property("Port");
    return QStringLiteral("%1:%2")
        .arg(host.isValid() ? host.toString() : cliente->peerName())
        .arg(porta.isValid() ? porta.toUInt() : cliente->peerPort());
}

// A watcher of the socket's next connection attempt, named so that a newer attempt replaces
// it: one attempt, one report. Its connections go with it.
QObject* vigiaNova(QAbstractSocket* cliente, const QString& nome)
{
    // Deleting at once, not later, cuts the older watcher's connections and timer before the new
    // attempt can emit anything. The two users pass different names, so neither removes the
    // other's watcher.
    delete cliente->findChild<QObject*>(nome, Qt::FindDirectChildrenOnly);
    auto* vigia = new QObject(cliente);
    vigia->setObjectName(nome);
    return vigia;
}

// Ends the watcher once: a signal emitted before its deletion finds it ended.
bool encerra(QObject* vigia)
{
    // The flag, not the deletion, makes this answer true once: deleteLater waits for the event
    // loop, and further signals can arrive before that. It is also needed because this runs inside
    // slots whose context is the watcher itself.
    if (vigia->property("encerrada").toBool())
        return false;
    vigia->setProperty("encerrada", true);
    vigia->deleteLater();
    return true;
}

// Walks the path one part at a time, taking the entry whose name matches without regard
// to case where the exact one is missing.
QString caminhoNoDisco(const QString& caminho)
{
    // For "/dev/TTYUSB0" the part "dev" exists as written, while "TTYUSB0" does not and is matched
    // to the entry "ttyUSB0", giving "/dev/ttyUSB0". This is what lets port names stored in upper
    // case work on a case-sensitive file system.
    const QStringList partes = caminho.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString atual = QStringLiteral("/");
    for (const QString& parte : partes) {
        QDir dir(atual);
        QString encontrado;
        if (dir.exists(parte)) {
            encontrado = parte;
        } else {
            // QDir::System is required, since device files are not listed without it.
            const QStringList entradas =
                dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
            for (const QString& e : entradas) {
                if (e.compare(parte, Qt::CaseInsensitive) == 0) {
                    encontrado = e;
                    break;
                }
            }
        }
        // One part without a match gives the path back as it came, so that opening fails on the
        // name that was configured.
        if (encontrado.isEmpty())
            return caminho;
        atual = dir.filePath(encontrado);
    }
    return atual;
}

// Comparing floating numbers with == is exact here, because 1 and 1.5 have exact binary forms. Any
// other value, 0 included, gives two stop bits.
QSerialPort::StopBits bitsParada(double valor)
{
    if (valor == 1)
        return QSerialPort::OneStop;
    if (valor == 1.5)
        return QSerialPort::OneAndHalfStop;
    return QSerialPort::TwoStop;
}

QSerialPort::Parity paridadePorta(TParidadePeriferico p)
{
    switch (p) {
    case ppNenhum:
        return QSerialPort::NoParity;
    case ppPar:
        return QSerialPort::EvenParity;
    case ppImpar:
        return QSerialPort::OddParity;
    case ppMarca:
        return QSerialPort::MarkParity;
    case ppEspaco:
        break;
    }
    return QSerialPort::SpaceParity;
}

QSerialPort::FlowControl controleFluxoPorta(TControleFluxo c)
{
    switch (c) {
    case cfHardware:
        return QSerialPort::HardwareControl;
    case cfSoftware:
        return QSerialPort::SoftwareControl;
    case cfNenhum:
        break;
    }
    return QSerialPort::NoFlowControl;
}

// A rate missing from the accepted list, or data bits outside 5 to 8, is skipped without a report,
// and the component keeps the value it had. Stop bits, parity and flow control are always set. The
// name is resolved to a device path first.
void configuraLinha(QSerialPort* porta, const QString& nome, int baud,
                    std::initializer_list<int> baudsAceitos, int bitsDados, double parada,
                    TParidadePeriferico paridade, TControleFluxo fluxo)
{
    porta->setPortName(nomePortaSistema(nome));
    if (std::find(baudsAceitos.begin(), baudsAceitos.end(), baud) != baudsAceitos.end())
        porta->setBaudRate(baud);
    if (bitsDados >= 5 && bitsDados <= 8)
        porta->setDataBits(QSerialPort::DataBits(bitsDados));
    porta->setStopBits(bitsParada(parada));
    porta->setParity(paridadePorta(paridade));
    porta->setFlowControl(controleFluxoPorta(fluxo));
}

bool abrePorta(QSerialPort* porta)
{
    if (!porta->open(QIODevice::ReadWrite))
        return false;
    // Drops bytes already waiting in the buffers, so the first frame read does not start with old
    // data. It must follow the opening, since clearing needs an open port.
    porta->clear(QSerialPort::AllDirections);
    return true;
}

// A blank directory means the module's temporary one, which is created on the way.
QString caminhoArquivo(const QString& diretorio, const QString& arquivo)
{
    const QString dir = diretorio.trimmed().isEmpty() ? diretorioTemporario() : diretorio;
    return QDir(dir).filePath(arquivo);
}

// Translates a port setting to the name used in PORT.INI. A value outside the table gives empty
// text, which valorDe then does not recognise on loading.
template <typename T>
QString nomeDe(T valor, std::initializer_list<std::pair<T, const char*>> nomes)
{
    for (const auto& [v, n] : nomes) {
        if (v == valor)
            return QLatin1String(n);
    }
    return {};
}

// The reverse lookup, ignoring case. When nothing matches, *valor stays unwritten, so callers may
// read it only after a true answer.
template <typename T>
bool valorDe(const QString& nome, std::initializer_list<std::pair<T, const char*>> nomes, T* valor)
{
    for (const auto& [v, n] : nomes) {
        if (nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
            *valor = v;
            return true;
        }
    }
    return false;
}

// These tables serve both saving and loading, so a name changed here also stops matching files
// already written.
const std::initializer_list<std::pair<QSerialPort::StopBits, const char*>> kParadas = {
    {QSerialPort::OneStop, "1"}, {QSerialPort::OneAndHalfStop, "1.5"}, {QSerialPort::TwoStop, "2"}};
const std::initializer_list<std::pair<QSerialPort::Parity, const char*>> kParidades = {
    {QSerialPort::NoParity, "None"},
    {QSerialPort::EvenParity, "Even"},
    {QSerialPort::OddParity, "Odd"},
    {QSerialPort::MarkParity, "Mark"},
    {QSerialPort::SpaceParity, "Space"}};
const std::initializer_list<std::pair<QSerialPort::FlowControl, const char*>> kFluxos = {
    {QSerialPort::NoFlowControl, "None"},
    {QSerialPort::HardwareControl, "Hardware"},
    {QSerialPort::SoftwareControl, "Software"}};

} // namespace

// Returns the path with a trailing slash and creates the folder on each call, so callers can write
// into it directly.
QString diretorioTemporario()
{
    QString dir = QDir::tempPath();
    if (dir.isEmpty())
        dir = QStringLiteral("/tmp");
    dir = QDir(dir).filePath(QStringLiteral("BREVANTO")) + QLatin1Char('/');
    QDir().mkpath(dir);
    return dir;
}

QString nomePortaSistema(const QString& nome)
{
    const QString t = nome.trimmed();
    const QString dispositivo = CaminhoDispositivo(t);
    // A changed name means CaminhoDispositivo resolved it, and that result is used as it is.
    if (dispositivo != t)
        return dispositivo;
    // Without this an empty name would become "/dev/", a directory that exists.
    if (t.isEmpty())
        return t;
    const QString caminho = t.startsWith(QLatin1Char('/')) ? t : QStringLiteral("/dev/") + t;
    return QFileInfo::exists(caminho) ? caminho : caminhoNoDisco(caminho);
}

// Tests by really opening the port through a temporary object. Serial ports open exclusively, so
// one held by another program, or by another component here, also counts as absent. Callers must
// close their own component first.
bool portaExiste(const QString& nome)
{
    const QString sistema = nomePortaSistema(nome);
    if (sistema.isEmpty())
        return false;
    QSerialPort porta;
    porta.setPortName(sistema);
    if (!porta.open(QIODevice::ReadWrite))
        return false;
    porta.close();
    return true;
}

void gravaConfiguracaoPorta(QSerialPort* porta, const QString& diretorio, const QString& arquivo)
{
    if (!porta)
        return;
    QSettings ini(caminhoArquivo(diretorio, arquivo), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("ComPort"));
    ini.setValue(QStringLiteral("Port"), porta->portName());
    ini.setValue(QStringLiteral("BaudRate"), porta->baudRate());
    ini.setValue(QStringLiteral("DataBits"), int(porta->dataBits()));
    ini.setValue(QStringLiteral("StopBits"), nomeDe(porta->stopBits(), kParadas));
    ini.setValue(QStringLiteral("Parity"), nomeDe(porta->parity(), kParidades));
    ini.setValue(QStringLiteral("FlowControl"), nomeDe(porta->flowControl(), kFluxos));
    ini.endGroup();
    // Writes the file now, so that a load right after it sees these values.
    ini.sync();
}

// Applies what the file holds and leaves the rest alone: a missing file, a missing key or an
// unusable value keeps the component's present setting. The rate is checked only for being
// positive, not against a list.
void carregaConfiguracaoPorta(QSerialPort* porta, const QString& diretorio, const QString& arquivo)
{
    if (!porta)
        return;
    const QString caminho = caminhoArquivo(diretorio, arquivo);
    if (!QFileInfo::exists(caminho))
        return;
    QSettings ini(caminho, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("ComPort"));
    const QString nome = ini.value(QStringLiteral("Port")).toString();
    if (!nome.isEmpty())
        porta->setPortName(nome);
    bool ok = false;
    const int baud = ini.value(QStringLiteral("BaudRate")).toInt(&ok);
    if (ok && baud > 0)
        porta->setBaudRate(baud);
    const int dados = ini.value(QStringLiteral("DataBits")).toInt(&ok);
    if (ok && dados >= 5 && dados <= 8)
        porta->setDataBits(QSerialPort::DataBits(dados));
    QSerialPort::StopBits parada;
    if (valorDe(ini.value(QStringLiteral("StopBits")).toString(), kParadas, &parada))
        porta->setStopBits(parada);
    QSerialPort::Parity paridade;
    if (valorDe(ini.value(QStringLiteral("Parity")).toString(), kParidades, &paridade))
        porta->setParity(paridade);
    QSerialPort::FlowControl fluxo;
    if (valorDe(ini.value(QStringLiteral("FlowControl")).toString(), kFluxos, &fluxo))
        porta->setFlowControl(fluxo);
}

// True means a serial port is open and ready. For a socket the answer is false even when all goes
// well, because the connection is still under way, and the caller must follow it with
// aguardaConexaoBalanca. A null device falls through both casts to the warning.
bool abreBalanca(QObject* dispositivo, const TParametrizacaoPeriferico& p)
{
    diretorioTemporario();
    // Has to come first: portaExiste could not open a port this component still holds, and the
    // settings saved on closing are the ones read back below when there are no parameters.
    fechaDispositivo(dispositivo);

    if (auto* porta = qobject_cast<QSerialPort*>(dispositivo)) {
        if (p.Parametrizado)
            configuraLinha(porta, p.PortaComunicacao, p.BitsSegundos,
                           {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000,
                            57600, 115200, 128000, 256000},
                           p.BitsDados, p.BitsParada, p.Paridade, p.ControleFluxo);
        else
            carregaConfiguracaoPorta(porta, QString(), kArquivoPorta);
        if (p.PortaComunicacao.isEmpty())
            return false;
        if (!portaExiste(p.PortaComunicacao)) {
            advertePortaInexistente(p.PortaComunicacao);
            return false;
        }
        return abrePorta(porta);
    }

    if (auto* cliente = qobject_cast<QAbstractSocket*>(dispositivo)) {
        cliente->abort();
        cliente->close();
        // Remembered like a client component's Host and Port: a failed connection forgets
        // the peer, and the warning must still name it.
        cliente->setProperty("Host", p.balancaIP);
        cliente->setProperty("Port", p.balancaIpPorta);
        // The socket looks the name up itself; an unknown host is told as the client
        // component told it on opening, once for this attempt.
        QObject* vigia = vigiaNova(cliente, QStringLiteral("norvaHostBalanca"));
        QObject::connect(cliente, &QAbstractSocket::connected, vigia, [vigia] { encerra(vigia); });
        QObject::connect(cliente, &QAbstractSocket::errorOccurred, vigia,
                         [vigia, cliente](QAbstractSocket::SocketError erro) {
                             // encerra is called before the error is looked at, so any first error
                             // ends this watcher. Errors other than an unknown host are left to
                             // aguardaConexaoBalanca.
                             if (!encerra(vigia) || erro != QAbstractSocket::HostNotFoundError)
                                 return;
                             advertencia(
                                 QStringLiteral("Não foi possível abrir a porta de "
                                                "comunicação \"%1\r%2")
                                     .arg(enderecoBalanca(cliente), cliente->errorString()));
                         });
        // Started after the watcher is connected, so that no outcome of the attempt is missed.
        cliente->connectToHost(p.balancaIP, p.balancaIpPorta);
        return false;
    }

    adverteDispositivoDesconhecido();
    return false;
}

// Readers work on serial ports alone, so a socket gets the unknown device warning. Without loaded
// parameters, the port name and line settings come from PORT.INI and the name is read back from
// the component.
bool abreLeitor(QObject* dispositivo, TComDataPacket* pacote, const TParametrizacaoPeriferico& p)
{
    auto* porta = qobject_cast<QSerialPort*>(dispositivo);
    if (!porta) {
        adverteDispositivoDesconhecido();
        return false;
    }
    fechaDispositivo(porta);
    QString nome = p.PortaComunicacaoLeitor;
    if (!p.Parametrizado) {
        carregaConfiguracaoPorta(porta, QString(), kArquivoPorta);
        nome = porta->portName();
    }
    if (!portaExiste(nome)) {
        advertePortaInexistente(nome);
        return false;
    }
    if (p.Parametrizado)
        configuraLinha(porta, nome, p.BitsSegundosLeitor, {2400, 4800, 9600, 14400, 19200, 38400},
                       p.BitsDadosLeitor, p.BitsParadaLeitor, p.ParidadeLeitor,
                       p.ControleFluxoLeitor);
    // The packet gets its port and its start and stop marks before the opening, so the first bytes
    // are already framed. It may be null.
    if (pacote) {
        pacote->setComPort(porta);
        pacote->setStartString(p.StringInicioLeitor);
        pacote->setStopString(p.StringFimLeitor);
    }
    return abrePorta(porta);
}

void fechaDispositivo(QObject* dispositivo)
{
    if (auto* porta = qobject_cast<QSerialPort*>(dispositivo)) {
        if (porta->isOpen()) {
            // Saving and clearing both precede close: the settings are still those in use, and
            // clearing needs an open port. A port already closed leaves the file untouched.
            gravaConfiguracaoPorta(porta, QString(), kArquivoPorta);
            porta->clear(QSerialPort::AllDirections);
            porta->close();
        }
        return;
    }
    if (auto* cliente = qobject_cast<QAbstractSocket*>(dispositivo)) {
        if (cliente->state() != QAbstractSocket::UnconnectedState || cliente->isOpen()) {
            cliente->abort();
            cliente->close();
        }
    }
}

// Calls fim at most once per wait, and a newer wait on the same socket silently replaces this one.
// fim may run before this function returns, when the socket is already connected.
void aguardaConexaoBalanca(QAbstractSocket* cliente, std::function<void(bool)> fim)
{
    QObject* vigia = vigiaNova(cliente, QStringLiteral("norvaConexaoBalanca"));
    // Copied into each handler below. Whichever of connection, unknown host or deadline comes
    // first ends the watcher, and the others then do nothing.
    auto conclui = [vigia, fim = std::move(fim)](bool conectou) {
        if (encerra(vigia) && fim)
            fim(conectou);
    };
    if (cliente->state() == QAbstractSocket::ConnectedState) {
        conclui(true);
        return;
    }
    QObject::connect(cliente, &QAbstractSocket::connected, vigia, [conclui] { conclui(true); });
    // The unknown host was told already.
    QObject::connect(cliente, &QAbstractSocket::errorOccurred, vigia,
                     [conclui](QAbstractSocket::SocketError erro) {
                         if (erro == QAbstractSocket::HostNotFoundError)
                             conclui(false);
                     });
    // A refused connection is reported here, at the deadline, since only an unknown host ends the
    // wait early. With the watcher as context, the timer dies with it.
    QTimer::singleShot(kPrazoConexaoBalancaMs, vigia, [cliente, conclui] {
        if (cliente->state() == QAbstractSocket::ConnectedState) {
            conclui(true);
            return;
        }
        advertePortaInexistente(enderecoBalanca(cliente));
        conclui(false);
    });
}

QStringList portasSeriais()
{
    QStringList nomes;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        nomes << info.portName();
    QCollator ordem;
    // Numeric order puts ttyS2 before ttyS10. Sorting comes before the cut to 20 names, so the
    // lowest numbers are the ones kept.
    ordem.setNumericMode(true);
    std::sort(nomes.begin(), nomes.end(),
              [&](const QString& a, const QString& b) { return ordem.compare(a, b) < 0; });
    return nomes.mid(0, 20);
}

void gravaPortaBalanca(const TParametrizacaoPeriferico& p, const QString& porta)
{
    // Detection reports an empty name when the configured port answered, and a blank one must not
    // overwrite the stored port.
    if (porta.trimmed().isEmpty())
        return;
    TQuery q(TDatabase::moduleName());
    q.SQL() << QStringLiteral("SELECT norva_pcp.pkg_parametro_balanca_item__setar_porta_serial_"
                              "balanca(:p_id_parametro_balanca_item, :p_porta)");
    q.ParamByName(QStringLiteral("p_id_parametro_balanca_item"))
        .setAsFloat(p.id_parametro_balanca_item.toDouble());
    q.ParamByName(QStringLiteral("p_porta")).setAsString(porta);
    q.ExecSQL();
}

} // namespace norva
