#pragma once

#include "Roteiro.h"
#include "SimuladorBalanca.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <memory>

namespace norva::test {

// A Toledo scale at 20 frames/s on a pseudo-terminal mapped as the demo port "SCALE"; the
// mapping goes when the returned guard does. A script that does not repeat ends the frames.
struct BalancaDemo
{
    explicit BalancaDemo(const char* roteiro, bool repete = true)
    {
        sim::SimuladorBalanca::Opcoes o;
        o.formato = sim::Formato::Toledo;
        o.frequencia = 20;
        std::string erro;
        EXPECT_TRUE(sim::Roteiro::interpreta(roteiro, &o.roteiro, &erro)) << erro;
        o.roteiro.setRepetir(repete);
        simulador = std::make_unique<sim::SimuladorBalanca>(std::move(o));
        EXPECT_TRUE(simulador->abrePty(&erro)) << erro;
        qputenv("NORVA_DEVICES_SCALE", QByteArray::fromStdString(simulador->caminhoPty()));
    }
    ~BalancaDemo() { qunsetenv("NORVA_DEVICES_SCALE"); }
    BalancaDemo(const BalancaDemo&) = delete;
    BalancaDemo& operator=(const BalancaDemo&) = delete;

    std::unique_ptr<sim::SimuladorBalanca> simulador;
};

} // namespace norva::test
