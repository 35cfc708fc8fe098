#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

namespace norva {

// A frame of the scale as the station read it, with the time it was read.
struct TQuadroBalanca
{
    QDateTime chegada;
    QByteArray bytes;
};

// The last stable weight the reading routines found: the frames the stability rule accepted,
// oldest first, and the rule. Empty until a weight is stable.
struct TLeituraEstavel
{
    QString regra;
    std::vector<TQuadroBalanca> quadros;

    bool vazia() const { return quadros.empty(); }
};

} // namespace norva
