#pragma once

#include "ParametrizacaoPeriferico.h"
#include "Rotinas.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QSerialPort;

namespace norva {

// Looks for the port on which the scale delivers data without holding the window thread:
// each candidate is opened and listened to for kEscutaMs while events are served, the
// configured port first. The component is left open on the port found.
class TDeteccaoPorta : public QObject
{
    Q_OBJECT
public:
    // As long as 31 reads 4 ms apart took.
    static constexpr int kEscutaMs = 124;

    explicit TDeteccaoPorta(QObject* parent = nullptr);

    // With detection switched on, starts looking and answers true; the answer comes through
    // terminou. Starting again drops the search under way, which then reports nothing.
    bool inicia(const TParametrizacaoPeriferico& parametros, QSerialPort* porta,
                const QStringList& candidatas = portasSeriais());
    void cancela();
    bool ativa() const { return !m_porta.isNull(); }

signals:
    // encontrada: the component is open on the scale's port; portaNova: the port to store for
    // the scale item (empty when it is the configured one). Not found: the port is closed and
    // the operator was warned.
    void terminou(bool encontrada, const QString& portaNova);

private:
    void proxima();
    void encontrou();

    QPointer<QSerialPort> m_porta;
    QString m_configurada;
    QStringList m_fila;
    QString m_atual;
    // The port under probe is the configured one (the first probed).
    bool m_primeira = false;
    bool m_inicio = false;
    QTimer m_escuta;
    QMetaObject::Connection m_leitura;
};

} // namespace norva
