#pragma once

#include <string>
#include <vector>

#include "Quadros.h"

namespace norva::sim {

// A weight script: steps written "settle:W:N" (one reading in motion, then stable at W),
// "oscillate:W:A:N" (W+A and W-A in turn, in motion) and "zero:N" (stable at 0), joined by
// commas. Each settle starts a new weighing number. Weights beyond 1000000 either way are
// refused.
class Roteiro
{
public:
    struct Passo
    {
        enum Tipo
        {
            Assenta,
            Oscila,
            Zera,
        } tipo = Zera;
        double peso = 0;
        double amplitude = 0;
        int leituras = 0;
    };

    static bool interpreta(const std::string& texto, Roteiro* roteiro, std::string* erro);
    static const char* padrao();

    // The next reading; false when the script ended and does not repeat.
    bool proxima(Leitura* leitura);
    void setRepetir(bool v) { m_repetir = v; }

private:
    std::vector<Passo> m_passos;
    size_t m_passo = 0;
    int m_leitura = 0;
    unsigned m_sequencia = 0;
    bool m_repetir = true;
};

} // namespace norva::sim
