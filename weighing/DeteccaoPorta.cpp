/*
 * Looks for the serial port a scale is on by opening candidates in turn and waiting for data.
 * inicia builds the queue and calls proxima, which opens a port and starts m_escuta; data leads to
 * encontrou, silence back to proxima, until terminou gives the outcome.
 */
#include "DeteccaoPorta.h"

#include "Mensagens.h"

#include <QSerialPort>

namespace norva {

TDeteccaoPorta::TDeteccaoPorta(QObject* parent) : QObject(parent)
{
    m_escuta.setSingleShot(true);
    connect(&m_escuta, &QTimer::timeout, this, &TDeteccaoPorta::proxima);
}

bool TDeteccaoPorta::inicia(const TParametrizacaoPeriferico& p, QSerialPort* porta,
                            const QStringList& candidatas)
{
    cancela();
    if (p.detectar_porta_serial != 1 || !porta)
        return false;
    m_porta = porta;
    m_configurada = nomePortaSistema(p.PortaComunicacao);
    m_fila = QStringList{porta->portName()} + candidatas.mid(0, 20);
    m_inicio = true;
    // When no port opens at all, terminou(false) is emitted during this call, before inicia
    // returns true.
    proxima();
    return true;
}

void TDeteccaoPorta::cancela()
{
    m_escuta.stop();
    disconnect(m_leitura);
    m_porta.clear();
    m_fila.clear();
}

void TDeteccaoPorta::proxima()
{
    disconnect(m_leitura);
    while (m_porta && !m_fila.isEmpty()) {
        m_atual = m_fila.takeFirst();
        // m_inicio holds for the first probe only, the port's own name at the start, which
        // encontrou treats as the configured one.
        m_primeira = std::exchange(m_inicio, false);
        m_porta->close();
        m_porta->setPortName(nomePortaSistema(m_atual));
        if (!m_porta->open(QIODevice::ReadWrite))
            continue;
        m_leitura = connect(m_porta, &QIODevice::readyRead, this, &TDeteccaoPorta::encontrou);
        m_escuta.start(kEscutaMs);
        return;
    }
    if (!m_porta)
        return;
    // Not left open on the last port probed: that is not where the scale is.
    m_porta->close();
    m_porta.clear();
    MensagemPadrao(QStringLiteral("Atenção! Balança não localizada! Verifique se a Balança está "
                                  "ligada e conectada na Estação de Trabalho!!"),
                   15, false);
    emit terminou(false, QString());
}

void TDeteccaoPorta::encontrou()
{
    m_escuta.stop();
    disconnect(m_leitura);
    const QString nome = m_atual;
    const bool configurada = m_primeira || nomePortaSistema(nome) == m_configurada;
    // Not a reading: what arrived while probing only tells where the scale is.
    m_porta->readAll();
    // Comes after readAll because it clears m_porta. An empty name in terminou means the scale is
    // on the configured port.
    cancela();
    emit terminou(true, configurada ? QString() : nome);
}

} // namespace norva
