#pragma once

#include "ListaBalancas.h"
#include "RotinasBalanca.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QSerialPort;
class QTcpSocket;

namespace norva {

class TComDataPacket;
class TPainelBalanca;

// The scale of a station: its device (a serial port of the workstation's list, cut into
// packets, or the station's own TCP client), the weight file read every 500 ms, and the
// connection lamp refreshed every 500 ms. Readings go to the routines, results to the panel.
// The list and its devices belong to the session; when the station goes, the data packet lets
// go of its port and the list's serial ports are closed.
class TConexaoBalanca : public QObject
{
    Q_OBJECT
public:
    // A scale that sent nothing for this long is shown as disconnected (a polled scale
    // speaks only when asked, and is not).
    static constexpr int kSilencioMaximoMs = 1000;

    TConexaoBalanca(TPainelBalanca& painel, TListaBalancas& listaBalancas,
                    QObject* parent = nullptr);
    ~TConexaoBalanca() override;

    TRotinasBalanca& rotinas() { return FRotinas; }
    TEstadoPesagem& estado() { return FRotinas.estado(); }
    QSerialPort* ComPortBalanca() const;
    QTcpSocket* ssClientBalanca() const { return FClient; }
    TComDataPacket* ComDataPacketBalanca() const { return FPacote; }

    // The login's arquivo_balanca; the setting Scale/WeightFile, read here, overrides it.
    void setArquivoBalanca(const QString& arquivo) { FArquivoPeso = arquivoPeso(arquivo); }
    // The weight file in use, or empty text when the scale is a device.
    const QString& arquivoPesoEmUso() const { return FArquivoPeso; }
    // Where the weights come from: the weight file, the serial port or tcp://address:port.
    QString origemLeituras() const;

    // Connects the chosen scale with the routines' parameters: the serial port at indice of
    // the list (its item id stored in the parameters), or the TCP client.
    void conectaBalanca(int indice, const QVariant& idParametroBalancaItem);
    // Polled protocol: asks the scale for one weight; its first answer confirms.
    void solicitaPesoPrt1();
    // Drops what the serial port received and not yet read.
    void limpaBuffer();
    // The weight-file switch.
    void Liga();
    void Desliga();
    bool ligado() const { return FTimer2.isActive(); }
    void ComDataPacketBalancaPacket(const QString& str);
    void ssClientBalancaRead();
    void Timer1Timer();
    void Timer2Timer();

private:
    template <typename F> void protegido(F&& fn);
    bool protocoloPrt1() const;

    TPainelBalanca& FPainel;
    TRotinasBalanca FRotinas;
    TListaBalancas& FListaDeBalanca;
    TComDataPacket* FPacote;
    QTcpSocket* FClient;
    QPointer<QSerialPort> FComPortBalanca;
    QTimer FTimer1;
    QTimer FTimer2;
    QString FArquivoPeso;
    QElapsedTimer FUltimaRecepcao;
    bool FPedidoPrt1 = false;
    bool FTcp = false;
};

} // namespace norva
