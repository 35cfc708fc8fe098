/*
 * Finds and cuts text by positions counted from 1, with out-of-range arguments giving 0, empty
 * text or a clamped start.
 */
#include "PosCopy.h"

namespace norva {

int Pos(const QString& marca, const QString& texto)
{
    if (marca.isEmpty())
        return 0;
    return int(texto.indexOf(marca)) + 1;
}

QString Copy(const QString& texto, int indice, int quantidade)
{
    if (quantidade <= 0)
        return {};
    if (indice < 1)
        indice = 1;
    if (indice > texto.size())
        return {};
    return texto.mid(indice - 1, quantidade);
}

} // namespace norva
