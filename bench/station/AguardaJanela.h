#pragma once

#include "Medidas.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

// What the station benches share: waiting on the window and finding its buttons.
namespace norva::bench {

// Runs the window's events until the condition holds, looking every millisecond; false after
// limiteMs.
template <typename F> bool aguarda(F condicao, int limiteMs = 30000)
{
    const auto fim = Clock::now() + std::chrono::milliseconds(limiteMs);
    QEventLoop laco;
    QTimer relogio;
    relogio.setInterval(1);
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        if (condicao() || Clock::now() > fim)
            laco.quit();
    });
    if (condicao())
        return true;
    relogio.start();
    laco.exec();
    return condicao();
}

inline QAbstractButton* botao(QWidget& janela, const char* nome)
{
    return janela.findChild<QAbstractButton*>(QString::fromLatin1(nome));
}

} // namespace norva::bench
