#pragma once

#include "ComponentesJanela.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace norva {

// A grid the label job refreshes by reading it again; the job reads none of its rows.
class TConsultaReaberta : public TConsultaJanela
{
public:
    TConsultaReaberta(QObject* dono, std::function<void()> reabre)
        : TConsultaJanela(dono), m_reabre(std::move(reabre))
    {
    }

    bool Active() const override { return m_ativa; }
    void Open() override
    {
        m_reabre();
        m_ativa = true;
    }
    void Close() override { m_ativa = false; }
    void First() override {}
    void Next() override {}
    bool Eof() const override { return true; }
    QVariant FieldValue(const QString&) const override { return {}; }
    bool Locate(const QString&, const QVariant&) override { return false; }

private:
    std::function<void()> m_reabre;
    bool m_ativa = true;
};

// A panel of the window the job flashes after a good label.
class TPainelWidget : public TPainelJanela
{
public:
    explicit TPainelWidget(QWidget* painel) : TPainelJanela(painel), m_painel(painel) {}

    void mostra() override
    {
        m_painel->show();
        m_painel->repaint();
    }
    void oculta() override { m_painel->hide(); }

private:
    QWidget* m_painel;
};

// The window's pending-labels list, opened on the job's word.
class TListaPendentesWidget : public TListaPendentesJanela
{
public:
    TListaPendentesWidget(QObject* dono, std::function<void()> abre)
        : TListaPendentesJanela(dono), m_abre(std::move(abre))
    {
    }
    void abre() override { m_abre(); }

private:
    std::function<void()> m_abre;
};

} // namespace norva
