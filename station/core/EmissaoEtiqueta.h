#pragma once

#include "ComponentesJanela.h"
#include "Etiqueta.h"
#include "EvidenciaPesagem.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace norva {

class TEntradaProduto;
class TEstacao;
class TGeraEtiquetaTesteira;
class TRegistro;

// The window's components a label job refreshes, as the window hands them over; a component
// the window does not have (yet) stays null and the job skips it.
struct TComponentesEmissao
{
    QPointer<TConsultaJanela> Q_Resumo;
    QPointer<TConsultaJanela> Q_Rastreabilidade;
    QPointer<TConsultaJanela> Q_SaldoProducao;
    QPointer<TConsultaJanela> Q_BuscaPallet;
    QPointer<TConsultaJanela> Q_EtiquetaInterna;
    QPointer<TPainelJanela> pnlEtiquetaExpedida;
    QPointer<QObject> TimerEtiquetaLida;
    // The gauge and status bar of a multiple-label run.
    QPointer<TBarraProgressao> BarraProgressao;
    QPointer<TBarraStatus> BarraStatus;
    QPointer<TListaPendentesJanela> ListaPendentes;
};

// Turns the station's state after a confirmed weighing into one label request and starts the
// label job with it; the station does not wait for the job.
class TEmissaoEtiqueta
{
public:
    // Starts the job of a filled request and answers its handle.
    using TInicioJob = std::function<std::shared_ptr<TGeraEtiquetaTesteira>(TEtiqueta)>;

    TEmissaoEtiqueta(TEstacao& estacao, TEntradaProduto& entrada)
        : m_estacao(estacao), m_entrada(entrada)
    {
    }

    void setComponentes(const TComponentesEmissao& componentes) { m_componentes = componentes; }
    // Replaces the start of the job (tests); empty: CriarEtq.
    void setInicioJob(TInicioJob inicio) { m_inicio = std::move(inicio); }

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
    // The definition of the lot shown in Label22 (Q_ParametroLote); empty when none.
    TRegistro parametroLote() const;
    // How the weight being confirmed came to be: the standard weight, the scale's stable
    // reading, or else a typed weight; the tare given comes from the registers.
    TEvidenciaPesagem evidenciaPesagem(double tara) const;
    // The product returns raw material by piece and there is more than one piece.
    bool produtoPorPeca(double pecas) const;
    // The station's own row of the line's process chosen at login (Q_Processo).
    TRegistro processoLinha() const;
    // The product prints a label in production; the line's process (empty: none) prints one.
    static bool produtoImprimeEtiqueta(const QString& codigo_produto);
    static bool processoImprimeEtiqueta(const TRegistro& processo);
    // The process type stores its boxes on shelves (production or giblets parameter).
    bool usaEstocagem() const;
    QString numeroCaixaNovo();
    void preencheMovimento(TEtiqueta& etq) const;
    void preencheDatas(TEtiqueta& etq, const QDate& impressa) const;
    void preencheRecepcao(TEtiqueta& etq) const;
    void preencheLotesAbate(TEtiqueta& etq);
    // What follows the start of the job: the per-label fields are reset and the window
    // refreshed.
    void aposInicio(const QString& numeroCaixa);

    TEstacao& m_estacao;
    TEntradaProduto& m_entrada;
    TComponentesEmissao m_componentes;
    TInicioJob m_inicio;
};

} // namespace norva
