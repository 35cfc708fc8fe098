#pragma once

#include <QDateTime>
#include <QString>

namespace norva {

class TGeraEtiquetaTesteira;
struct TEtiqueta;

// The checks a label passes before it is issued, one method per check. kChecagens holds
// their order, which requests ask for each, and which run only while the label is still
// valid; a failed check clears the job's validouEtq and shows its message through the job.
class TValidacaoEtiqueta
{
public:
    explicit TValidacaoEtiqueta(TGeraEtiquetaTesteira& job);
    void executa();

private:
    struct TChecagem
    {
        // Whether the request asks for the check.
        bool (TValidacaoEtiqueta::*aplica)() const;
        // Runs only while the label is still valid.
        bool seValida;
        void (TValidacaoEtiqueta::*checa)();
    };
    static const TChecagem kChecagens[];

    bool sempre() const { return true; }
    bool rastreabilidade() const;
    bool linhaT() const;
    bool grupoA() const;
    bool tara() const;
    bool pesoZerado() const;
    bool quantidadeMinima() const;
    bool quantidadeMaxima() const;
    bool ordemGenerica() const;
    bool idioma() const;
    bool faixaDePeso() const;
    bool dataProducao() const;
    bool rendimento() const;
    bool rendimentoNaProducao() const;
    bool origemRastreada() const;
    bool retorno() const;
    bool retornoSemRendimento() const;

    void checaPecasRastreaveis();
    void checaCodigoFabrica();
    void checaOrdemELote();
    void checaProduto();
    void checaQuantidadePecas();
    void checaTara();
    void checaPesoZerado();
    void checaQuantidadeMinima();
    void checaQuantidadeMaxima();
    void checaSituacaoItem();
    void checaOrdemGenerica();
    void checaIdioma();
    void checaFaixaDePeso();
    void checaDataProducao();
    void checaDataValidade();
    void checaOrdemIniciada();
    void checaParametroRendimento();
    void checaSaldoOrigem();
    void checaSaldoRetorno();

    // The server's clock for every date check of the label and, for lines of group A,
    // whether the order and the lot exist: one statement.
    void leServidor();
    void falha(const QString& texto, int fonte);

    TGeraEtiquetaTesteira& m_job;
    TEtiqueta& e;
    QDateTime m_agora;
    bool m_ordemExiste = false;
    bool m_loteExiste = false;
};

} // namespace norva
