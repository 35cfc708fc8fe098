/*
 * Turns one scale reading into the bytes that a given scale format puts on the line, and maps
 * formats to their option names and usual decimal places. montaQuadro is the centre: it picks the
 * layout and leaves the weight to digitos, which writes a bare count of smallest units, or to
 * fixo, which keeps the decimal point. Nothing here holds state, so equal arguments give equal
 * frames.
 */
#include "Quadros.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace norva::sim {

namespace {

const std::pair<Formato, const char*> kNomes[] = {
    {Formato::Generico, "generic"},  {Formato::GenericoSequencia, "sequence"},
    {Formato::Colchetes, "bracket"}, {Formato::Lider, "lider"},
    {Formato::Toledo, "toledo"},     {Formato::LibraTek, "libratek"},
    {Formato::Digitron, "digitron"},
};

// The weight as a count of its smallest unit, zero-padded to the width.
std::string digitos(double peso, int largura, int casas)
{
    // 12.5 with 3 places becomes 12500 and, at width 6, "012500"; -0.5 becomes "-00500", the sign
    // using one of the six positions. A count longer than the width is not cut: it lengthens the
    // frame.
    const long long unidades = std::llround(peso * std::pow(10.0, casas));
    char buffer[48];
    if (unidades < 0)
        std::snprintf(buffer, sizeof buffer, "-%0*lld", largura - 1, -unidades);
    else
        std::snprintf(buffer, sizeof buffer, "%0*lld", largura, unidades);
    return buffer;
}

std::string fixo(double peso, int largura, int casas)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%*.*f", largura, casas, peso);
    return buffer;
}

} // namespace

// The match is exact, case included; on false *formato keeps its value.
bool formatoDoNome(const std::string& nome, Formato* formato)
{
    for (const auto& [f, n] : kNomes) {
        if (nome == n) {
            *formato = f;
            return true;
        }
    }
    return false;
}

const char* nomeDoFormato(Formato formato)
{
    for (const auto& [f, n] : kNomes) {
        if (f == formato)
            return n;
    }
    return "";
}

int casasPadrao(Formato formato)
{
    switch (formato) {
    case Formato::Generico:
    case Formato::GenericoSequencia:
    case Formato::Lider:
        return 3;
    default:
        return 2;
    }
}

std::string montaQuadro(Formato formato, const Leitura& l, int casas)
{
    const std::string stx(1, '\x02');
    const std::string etx(1, '\x03');
    switch (formato) {
    case Formato::Generico: {
        std::string corpo =
            std::string(1, l.estavel ? 'S' : 'M') + " " + digitos(l.peso, 6, casas) + " kg";
        // "S 012500 kg" has 11 characters, so 12 blanks follow.
        corpo.resize(23, ' ');
        return stx + corpo + "\r\n";
    }
    case Formato::GenericoSequencia: {
        char seq[16];
        std::snprintf(seq, sizeof seq, "%06u", l.sequencia % 1000000u);
        // The number wraps to stay six digits wide: 1000000 is sent as 000000.
        return stx + seq + " " + digitos(l.peso, 6, casas) + "\r\n";
    }
    case Formato::Colchetes:
        // Width 0 means no padding, hence "[12.50]".
        return std::string("[") + (l.estavel ? "" : "U ") + fixo(l.peso, 0, casas) + "]\r\n";
    case Formato::Lider:
        return stx + fixo(l.peso, 8, casas) + (l.estavel ? "S" : "I") + etx;
    case Formato::Toledo:
        return stx + "qA" + (l.estavel ? "E" : "O") + "x" + digitos(l.peso, 6, casas) + etx;
    case Formato::LibraTek:
        return stx + (l.estavel ? "E" : "O") + std::string(17, ' ') + fixo(l.peso, 7, casas) + etx;
    case Formato::Digitron:
        return stx + (l.estavel ? "E" : "O") + digitos(l.peso, 6, casas) + etx;
    }
    return {};
}

} // namespace norva::sim
