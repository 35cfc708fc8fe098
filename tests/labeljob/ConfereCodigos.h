#pragma once

#include "LeituraCodigos.h"
#include "PreviewZpl.h"

#include <gtest/gtest.h>

namespace norva::test {

// Reads back every barcode of every label of a preview: each must scan to the data the
// layout put in (a GS1-128 element by element; EAN-13 and ITF may end with a check digit
// the printer added). Returns what was read, in the preview's order.
inline std::vector<CodigoLido> confereCodigos(const TPreview& preview)
{
    std::vector<CodigoLido> lidos;
    for (const TRotuloPreview& rotulo : preview.rotulos) {
        for (const TCodigoPreview& codigo : rotulo.codigos) {
            SCOPED_TRACE(codigo.simbologia.toStdString() + " " + codigo.dados.toStdString());
            const CodigoLido lido = leCodigo(rotulo.imagem, codigo.area);
            EXPECT_FALSE(lido.formato.isEmpty()) << "nothing scanned";
            if (codigo.simbologia == QLatin1String("GS1-128")) {
                EXPECT_TRUE(lido.gs1);
                EXPECT_EQ(TGs1::separa(lido.texto), codigo.elementos);
            } else {
                EXPECT_EQ(lido.texto.left(codigo.dados.size()), codigo.dados);
            }
            lidos.push_back(lido);
        }
    }
    return lidos;
}

} // namespace norva::test
