#pragma once

#include <QString>

#include <memory>

namespace norva {

class TEntradaProduto;
class TEstacao;
class TGeraEtiquetaTesteira;

// Turns the station's state after a confirmed weighing into one label request and starts the
// label job with it; the station does not wait for the job.
class TEmissaoEtiqueta
{
public:
    TEmissaoEtiqueta(TEstacao& estacao, TEntradaProduto& entrada)
        : m_estacao(estacao), m_entrada(entrada)
    {
    }

    // Fills the request and starts the job; an empty numeroCaixa draws a new box number.
    // Answers the box number used (empty when the product field is empty).
    QString ImprimeEtiqueta(int qtdEtq, const QString& numeroCaixa, bool somenteImpressao);
    // The product prints a label on this line and process.
    bool ImprimirEtiqueta(const QString& codigo_produto);
    void VerificaPrateleira();
    double escolheLayoutImpressao();
    double buscaLayoutImpressaoSecundario();
    // One label per piece, each with its share of the weight: the product and the current
    // lot both return raw material by piece, and there is more than one piece.
    bool etiquetaPorPeca(double pecas) const;

    bool controla_prateleira = false;
    QString tipo_prateleira;
    // The job started last.
    std::shared_ptr<TGeraEtiquetaTesteira> v_gera_etiqueta;

private:
    TEstacao& m_estacao;
    TEntradaProduto& m_entrada;
};

} // namespace norva
