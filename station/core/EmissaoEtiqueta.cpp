#include "EmissaoEtiqueta.h"

namespace norva {

QString TEmissaoEtiqueta::ImprimeEtiqueta(int /*qtdEtq*/, const QString& /*numeroCaixa*/,
                                          bool /*somenteImpressao*/)
{
    return {};
}

bool TEmissaoEtiqueta::ImprimirEtiqueta(const QString& /*codigo_produto*/)
{
    return false;
}

void TEmissaoEtiqueta::VerificaPrateleira()
{
    controla_prateleira = false;
}

double TEmissaoEtiqueta::escolheLayoutImpressao()
{
    return 0;
}

double TEmissaoEtiqueta::buscaLayoutImpressaoSecundario()
{
    return 0;
}

bool TEmissaoEtiqueta::etiquetaPorPeca(double /*pecas*/) const
{
    return false;
}

} // namespace norva
