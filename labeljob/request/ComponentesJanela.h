#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

namespace norva {

// The starting window's components that a label job refreshes. The window implements each
// one (usually as a small adapter parented to the real widget or grid), so that this
// library stays free of widgets. The job calls them only on the window thread, and holds
// them through QPointer: a component the window has already destroyed is skipped.

// Gauge advanced by one per label.
class TBarraProgressao : public QObject
{
public:
    using QObject::QObject;
    virtual void defineMaximo(int maximo) = 0;
    virtual void definePosicao(int posicao) = 0;
    virtual int posicao() const = 0;
};

// Status bar of the job.
class TBarraStatus : public QObject
{
public:
    using QObject::QObject;
    // Clears the panels and switches the bar to one text.
    virtual void iniciaTextoUnico(const QString& texto) = 0;
    virtual void defineTexto(const QString& texto) = 0;
};

// A grid's dataset, reopened after each label.
class TConsultaJanela : public QObject
{
public:
    using QObject::QObject;
    virtual bool Active() const = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    // Value of a column of the current row; Null when absent.
    virtual QVariant FieldValue(const QString& campo) const = 0;
    // Moves to the first row whose column holds the value; false when none does.
    virtual bool Locate(const QString& campo, const QVariant& valor) = 0;
};

// The window's list of boxes waiting for their label: opened (without waiting for the
// operator) when a label ends pending.
class TListaPendentesJanela : public QObject
{
public:
    using QObject::QObject;
    virtual void abre() = 0;
};

// The confirmation panel flashed after a good label.
class TPainelJanela : public QObject
{
public:
    using QObject::QObject;
    // Shows the panel and repaints it at once.
    virtual void mostra() = 0;
    virtual void oculta() = 0;

    // Shows the panel for ms and hides it on the window's own timer, so that no label waits
    // for the pause; another showing starts the time again.
    void mostraPor(int ms)
    {
        mostra();
        if (!m_pausa) {
            m_pausa = new QTimer(this);
            m_pausa->setSingleShot(true);
            // A coarse timer may end the pause up to 5% early.
            m_pausa->setTimerType(Qt::PreciseTimer);
            connect(m_pausa, &QTimer::timeout, this, [this] { oculta(); });
        }
        m_pausa->start(ms);
    }

private:
    QTimer* m_pausa = nullptr;
};

} // namespace norva
