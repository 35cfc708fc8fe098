#pragma once

#include <string>

namespace norva::sim {

// The frame formats a simulated scale speaks.
enum class Formato
{
    Generico,          // STX, status S/M, blank, 6 digits, " kg", blanks to 23, CR LF
    GenericoSequencia, // STX, 6-digit weighing number, blank, 6 digits, CR LF
    Colchetes,         // "[12.50]" stable, "[U 12.50]" in motion, CR LF
    Lider,             // STX, weight "%8.<d>f", status (I in motion, S stable), ETX
    Toledo,            // STX, "q", "A", E stable / O in motion, "x", 6 digits, ETX
    LibraTek,          // STX, E/O, 17 blanks, weight "%7.<d>f", ETX
    Digitron,          // STX, E/O, 6 digits, ETX
};

bool formatoDoNome(const std::string& nome, Formato* formato);
const char* nomeDoFormato(Formato formato);
// Decimal places each format carries when none is chosen.
int casasPadrao(Formato formato);

struct Leitura
{
    double peso = 0;
    bool estavel = false;
    unsigned sequencia = 0;
};

std::string montaQuadro(Formato formato, const Leitura& leitura, int casasDecimais);

} // namespace norva::sim
