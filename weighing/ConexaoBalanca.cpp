/*
 * Brings weights from a serial port, a TCP socket or a file to FRotinas and shows the state of the
 * link on FPainel. conectaBalanca picks the device; serial data passes through FPacote to
 * ComDataPacketBalancaPacket, socket data goes to ssClientBalancaRead, and Timer2Timer polls the
 * file. While a weight file is set or pesoPadrao is on, device readings are dropped. Both device
 * handlers restart FUltimaRecepcao, from which Timer1Timer works out the lamp.
 */
#include "ConexaoBalanca.h"

#include "ComDataPacket.h"
#include "Exceptions.h"
#include "PainelBalanca.h"
#include "Rotinas.h"

#include <QDateTime>
#include <QFile>
#include <QSerialPort>
#include <QTcpSocket>

namespace norva {

TConexaoBalanca::TConexaoBalanca(TPainelBalanca& painel, TListaBalancas& listaBalancas,
                                 QObject* parent)
    : QObject(parent), FPainel(painel), FRotinas(painel), FListaDeBalanca(listaBalancas),
      FPacote(new TComDataPacket(this)), FClient(new QTcpSocket(this))
{
    connect(FPacote, &TComDataPacket::packet, this, &TConexaoBalanca::ComDataPacketBalancaPacket);
    // Socket errors are not reported: the connection lamp shows them.
    connect(FClient, &QTcpSocket::readyRead, this, &TConexaoBalanca::ssClientBalancaRead);
    FTimer1.setInterval(500);
    connect(&FTimer1, &QTimer::timeout, this, &TConexaoBalanca::Timer1Timer);
    FTimer1.start();
    // Only prepared here: FTimer1 runs from construction on, FTimer2 from Liga to Desliga.
    FTimer2.setInterval(500);
    connect(&FTimer2, &QTimer::timeout, this, &TConexaoBalanca::Timer2Timer);
}

TConexaoBalanca::~TConexaoBalanca()
{
    FPacote->setComPort(nullptr);
    FListaDeBalanca.fechaPortas();
}

template <typename F> void TConexaoBalanca::protegido(F&& fn)
{
    // The timer and device handlers do their work inside this, because Qt does not support
    // exceptions that leave a slot. EAbort ends the work without a word; other standard exceptions
    // go to the panel.
    try {
        fn();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        FPainel.trataExcecao(e);
    }
}

QSerialPort* TConexaoBalanca::ComPortBalanca() const
{
    return FComPortBalanca;
}

QString TConexaoBalanca::origemLeituras() const
{
    // The file comes first because, while one is set, the device handlers drop their readings.
    if (!FArquivoPeso.isEmpty())
        return FArquivoPeso;
    if (FTcp)
        return QStringLiteral("tcp://%1:%2")
            .arg(FRotinas.parametros().balancaIP)
            .arg(FRotinas.parametros().balancaIpPorta);
    return FComPortBalanca ? FComPortBalanca->portName() : QString();
}

bool TConexaoBalanca::protocoloPrt1() const
{
    return FRotinas.parametros().protocoloBalancaPrix == 1;
}

void TConexaoBalanca::conectaBalanca(int indice, const QVariant& idParametroBalancaItem)
{
    TParametrizacaoPeriferico p = FRotinas.parametros();
    // A request made of the scale before answers to nothing now.
    FPedidoPrt1 = false;
    if (p.balancaComunicacao == QStringLiteral("S")) {
        // The cast gives null for a missing device and for one that is not a serial port; the
        // exception then comes before the present connection is touched.
        auto* porta = qobject_cast<QSerialPort*>(FListaDeBalanca.dispositivoBalanca(indice));
        if (!porta)
            throw Exception(
                QStringLiteral("A balança escolhida (índice %1) não tem porta serial na lista "
                               "de balanças da estação.")
                    .arg(indice));
        // With FTcp off, Timer1Timer does not call the TCP scale again once its socket is closed.
        FTcp = false;
        fechaDispositivo(FClient);
        FComPortBalanca = porta;
        FPacote->setComPort(porta);
        FPacote->setStartString(caracterBalanca(p.CaracterInicio));
        FPacote->setStopString(caracterBalanca(p.CaracterFim));
        if (porta->isOpen())
            porta->close();
        abreBalanca(porta, p);
        // Stored only after abreBalanca returns, so that an exception there leaves the earlier
        // item id in place.
        p.id_parametro_balanca_item = idParametroBalancaItem;
        FRotinas.setParametros(p);
        detectaPortaBalanca(p, porta);
    } else if (p.balancaComunicacao == QStringLiteral("I") &&
               FClient->state() != QAbstractSocket::ConnectedState) {
        FTcp = true;
        fechaDispositivo(FComPortBalanca);
        abreBalanca(FClient, p);
        verificaConexaoBalanca(FClient);
    }
}

void TConexaoBalanca::solicitaPesoPrt1()
{
    FRotinas.Nova_Pesagem = true;
    if (!FComPortBalanca || !FComPortBalanca->isOpen())
        return;
    const char comando = char(FRotinas.parametros().ComandoLeituraPrix);
    // One request, one confirmation: an echo or a repeated answer confirms nothing.
    FPedidoPrt1 = FComPortBalanca->write(&comando, 1) == 1;
}

void TConexaoBalanca::limpaBuffer()
{
    // Input only: a request still waiting to be written is kept.
    if (FComPortBalanca && FComPortBalanca->isOpen())
        FComPortBalanca->clear(QSerialPort::Input);
}

void TConexaoBalanca::Liga()
{
    FTimer2.start();
    FRotinas.Liga();
    // A file left from before the switch would otherwise be read as a new weight at the first
    // tick.
    const QString arquivo = arquivoPesoEmUso();
    if (!arquivo.isEmpty())
        QFile::remove(arquivo);
}

void TConexaoBalanca::Desliga()
{
    FTimer2.stop();
}

void TConexaoBalanca::ComDataPacketBalancaPacket(const QString& str)
{
    // Restarted before any reading is dropped: the lamp tells whether the scale talks, not whether
    // its weights are used.
    FUltimaRecepcao.start();
    protegido([&] {
        FPainel.atualizaEstado(estado());
        ajustaSeparadoresDecimais();
        if (estado().pesoPadrao || !arquivoPesoEmUso().isEmpty())
            return;
        FRotinas.leitura(str);
        if (protocoloPrt1() && FPedidoPrt1) {
            // Cleared before the panel is called, so that an answer arriving meanwhile confirms
            // nothing more.
            FPedidoPrt1 = false;
            FPainel.confirmaRespostaPrt1();
        }
    });
}

void TConexaoBalanca::ssClientBalancaRead()
{
    // Read even when ignored, so that stale weights do not wait in the socket.
    const QString recebido = QString::fromLatin1(FClient->readAll());
    FUltimaRecepcao.start();
    protegido([&] {
        FPainel.atualizaEstado(estado());
        if (estado().pesoPadrao || !arquivoPesoEmUso().isEmpty())
            return;
        ajustaSeparadoresDecimais();
        TBalanca& balanca = FRotinas.objBalanca();
        balanca.setUltimaLeituraBalanca(QDateTime::currentDateTime());
        const bool generica = FRotinas.parametros().TipoRotinaBalanca == QStringLiteral("G");
        // Brand routines look for the start character the stream assembly strips. Every
        // complete frame is read now, so that none waits behind the next piece.
        for (QString quadro = balanca.geraStringLeitura(recebido); !quadro.isEmpty();
             quadro = balanca.geraStringLeitura(QString())) {
            // A frame of blanks is skipped without ending the loop, which stops only at empty
            // text.
            if (!quadro.trimmed().isEmpty())
                FRotinas.leitura(generica ? quadro
                                          : caracterBalanca(FRotinas.parametros().CaracterInicio) +
                                                quadro);
        }
    });
}

void TConexaoBalanca::Timer1Timer()
{
    protegido([&] {
        const bool aberta = (FComPortBalanca && FComPortBalanca->isOpen() &&
                             FPacote->ComPort() == FComPortBalanca) ||
                            FClient->state() == QAbstractSocket::ConnectedState;
        // FUltimaRecepcao is invalid until something arrives, so outside the polled protocol an
        // open port that never spoke shows as disconnected. After the last data the lamp goes off
        // at the first tick past 1000 ms, normally within 1.5 s.
        const bool falando = protocoloPrt1() || (FUltimaRecepcao.isValid() &&
                                                 !FUltimaRecepcao.hasExpired(kSilencioMaximoMs));
        FPainel.mostraConexao(aberta && falando);
        // A TCP scale that went away is called again until it answers.
        if (FTcp && FClient->state() == QAbstractSocket::UnconnectedState)
            FClient->connectToHost(FRotinas.parametros().balancaIP,
                                   FRotinas.parametros().balancaIpPorta);
    });
}

void TConexaoBalanca::Timer2Timer()
{
    protegido([&] {
        FPainel.atualizaEstado(estado());
        const QString arquivo = arquivoPesoEmUso();
        // Without a product the file stays where it is and waits for a later tick.
        if (estado().codigoProduto.isEmpty() || arquivo.isEmpty() || !QFile::exists(arquivo))
            return;
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly)) {
            QFile::remove(arquivo);
            return;
        }
        QString linha = QString::fromLatin1(f.readLine());
        // Closed before it is removed, since Windows does not delete a file still open here.
        f.close();
        linha.remove(QLatin1Char('\r'));
        linha.remove(QLatin1Char('\n'));
        // Read once: the file goes whatever the confirmation does with it.
        try {
            // False keeps the file, and the next tick, 500 ms later, reads it again; true or an
            // exception removes it.
            if (!FRotinas.leituraArquivo(linha))
                return;
        } catch (...) {
            QFile::remove(arquivo);
            throw;
        }
        QFile::remove(arquivo);
    });
}

} // namespace norva
