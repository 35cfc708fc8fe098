/*
 * Parses a weight script into steps and plays it back one reading at a time. interpreta splits the
 * text on commas and each step on colons, and checks the numbers, so that proxima can rely on
 * steps with at least one reading. proxima keeps its place in a step index and a reading index
 * within that step, and changes both on each step's last reading.
 */
#include "Roteiro.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace norva::sim {

namespace {

std::vector<std::string> separa(const std::string& texto, char separador)
{
    std::vector<std::string> partes;
    std::string parte;
    std::istringstream in(texto);
    // An empty text gives no parts and a trailing separator adds none, so "zero:10," is one step.
    // An empty part in the middle is kept, and interpreta refuses it as a bad step.
    while (std::getline(in, parte, separador))
        partes.push_back(parte);
    return partes;
}

bool numero(const std::string& s, double* v)
{
    char* fim = nullptr;
    *v = std::strtod(s.c_str(), &fim);
    // The whole text must be used up, so "12kg" fails. strtod also takes "inf" and "nan", which
    // dentroDaFaixa then refuses.
    return !s.empty() && fim && *fim == '\0';
}

// No scale shows more, and the frame's count of smallest units stays far inside a long long.
constexpr double kPesoMaximo = 1e6;

bool dentroDaFaixa(double v)
{
    return std::fabs(v) <= kPesoMaximo; // false for NaN too
}

bool inteiroPositivo(const std::string& s, int* v)
{
    char* fim = nullptr;
    const long n = std::strtol(s.c_str(), &fim, 10);
    // A number too large for a long comes back as the largest long, so the upper limit refuses it
    // too.
    if (s.empty() || !fim || *fim != '\0' || n <= 0 || n > 1000000)
        return false;
    *v = int(n);
    return true;
}

} // namespace

const char* Roteiro::padrao()
{
    return "zero:10,oscillate:12.5:0.3:6,settle:12.5:20,zero:10,oscillate:7.25:0.2:6,"
           "settle:7.25:20";
}

// Builds into a local script and assigns it only at the end, so on failure *roteiro is unchanged.
// erro may be null.
bool Roteiro::interpreta(const std::string& texto, Roteiro* roteiro, std::string* erro)
{
    Roteiro r;
    for (const std::string& item : separa(texto, ',')) {
        const std::vector<std::string> c = separa(item, ':');
        Passo p;
        bool ok = false;
        if (c.size() == 3 && c[0] == "settle") {
            p.tipo = Passo::Assenta;
            ok = numero(c[1], &p.peso) && inteiroPositivo(c[2], &p.leituras);
        } else if (c.size() == 4 && c[0] == "oscillate") {
            p.tipo = Passo::Oscila;
            ok = numero(c[1], &p.peso) && numero(c[2], &p.amplitude) &&
                 inteiroPositivo(c[3], &p.leituras);
        } else if (c.size() == 2 && c[0] == "zero") {
            p.tipo = Passo::Zera;
            ok = inteiroPositivo(c[1], &p.leituras);
        }
        if (!ok) {
            if (erro)
                *erro = "bad script step '" + item + "'";
            return false;
        }
        if (!dentroDaFaixa(p.peso) || !dentroDaFaixa(p.amplitude)) {
            if (erro)
                *erro = "weight out of range in script step '" + item + "' (at most " +
                        std::to_string(int(kPesoMaximo)) + " either way)";
            return false;
        }
        r.m_passos.push_back(p);
    }
    if (r.m_passos.empty()) {
        if (erro)
            *erro = "empty script";
        return false;
    }
    *roteiro = r;
    return true;
}

bool Roteiro::proxima(Leitura* leitura)
{
    // The wrap waits for the call after the last reading; that is where a script that does not
    // repeat reports its end, leaving *leitura untouched.
    if (m_passo >= m_passos.size()) {
        if (!m_repetir || m_passos.empty())
            return false;
        m_passo = 0;
    }
    const Passo& p = m_passos[m_passo];
    // Counted on a settle's first reading only. Other steps carry the last settle's number, 0
    // before the first, and a repeat of the script counts on.
    if (m_leitura == 0 && p.tipo == Passo::Assenta)
        ++m_sequencia;
    leitura->sequencia = m_sequencia;
    switch (p.tipo) {
    case Passo::Assenta:
        leitura->peso = p.peso;
        // settle:12.5:20 gives one reading in motion and 19 stable ones.
        leitura->estavel = m_leitura > 0;
        break;
    case Passo::Oscila:
        // oscillate:12.5:0.3:6 gives 12.8, 12.2, 12.8 and so on.
        leitura->peso = p.peso + (m_leitura % 2 == 0 ? p.amplitude : -p.amplitude);
        leitura->estavel = false;
        break;
    case Passo::Zera:
        leitura->peso = 0;
        leitura->estavel = true;
        break;
    }
    if (++m_leitura >= p.leituras) {
        m_leitura = 0;
        ++m_passo;
    }
    return true;
}

} // namespace norva::sim
