#pragma once

#include "JanelaMemoria.h"

#include <QStringList>

namespace norva::test {

// The first lines of the station messages a window received, in order.
inline QStringList linhasMensagens(const TJanelaMemoria& janela)
{
    QStringList l;
    for (const auto& m : janela.mensagensEstacao)
        l << m.linha1;
    return l;
}

} // namespace norva::test
