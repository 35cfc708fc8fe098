#pragma once

#include "ContextoOrdem.h"
#include "OrdensModel.h"
#include "ResumoProducaoModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <vector>

namespace norva {

// A slaughter lot of the order's raw material.
struct TLoteOrdem
{
    double numeroLote = 0;
    double idLoteAbate = 0;
    double sequencia = 0;
};

// Which production order and item the station works on: the search for a product (the
// day's orders, any active order, the priority search, the EAN table), the order list
// behind the selector (list 9 of CLAUSULA_IN, private to this session), the closing of
// items whose quantity is reached, the production summary and the order's slaughter lots.
//
// The located order (vIdTabelaPcP, generica) is the order of the weighing cycle and of the
// label request, generic orders included; with the selector enabled, the order the
// operator chose there.
class TOrdemProducao : public QObject
{
    Q_OBJECT

public:
    explicit TOrdemProducao(TJanelaOrdem& janela, QObject* parent = nullptr);

    TContextoOrdem contexto;
    // Configuration "permite_data_abate_impres_etq" = 1 (read at start-up).
    bool permiteDataAbateImpresEtq = false;

    // The window's fields of this search (the product entry sets codigo_produto_new).
    QString codigo_produto_new;
    QString codigo_produto_old;
    QString id_item_tabela_pcp_new;
    QString id_item_tabela_pcp_old;
    QString id_tabela_pcp_old;
    double vIdTabelaPcP = -1;
    double generica = 1;
    bool data_etiqueta_informada_op = false;
    bool v_imprime_data_abate_reprocesso = false;

    TOrdensModel& Q_OrdemProducao() { return m_ordens; }
    TResumoProducaoModel& Q_Resumo() { return m_resumo; }
    const std::vector<TLoteOrdem>& lotesOrdem() const { return m_lotes; }
    // The selector is enabled (the line's PERMITE_SELECIONAR_OP).
    bool seletorHabilitado() const { return contexto.permiteSelecionarOp; }

    void LocalizaOrdemProducao(const QString& codigo_produto);
    void LocalizaProximaOrdem();
    // The item and product of the product details; nothing while the product field is blank.
    void VerificaQuantidadeProduzida(double idItemTabelaPcp, double sequencialProduto);
    // The user takes no part: the summary is this terminal's.
    void BuscaResumoProducao(const QString& NomeUser, double vIdOp);
    void preparaLoteOrdem(double idTabelaPcp);

    // Reopens the order list from list 9 for codigo_produto_new (Q_OrdemProducao).
    void abreOrdemProducao();

    // Order selector: entering it, and choosing a row.
    void cmbPrioridadeOPEnter();
    void cmbPrioridadeOPClick(int linha);

    // The order list after a line change: emptied and rebuilt when the line's text differs
    // from the last one (or always, for a step change). True when rebuilt.
    bool trocaLinha(const QString& textoLinha);
    void trocaProcesso();

signals:
    // The selector shows the search's order and is enabled only for lines that let the
    // operator choose; a line change disables it until the next search.
    void seletorHabilitadoAlterado(bool habilitado);
    // A search or the selector set the located order (vIdTabelaPcP, generica).
    void ordemLocalizada();

private:
    struct Candidata
    {
        double ordem = 0;
        double item = 0;
        double generica = 1;
        bool dataEtiqueta = false;
    };
    // The first row gives the located order.
    void assume(const Candidata& c);
    QList<Candidata> ordensDefault(const QString& codigo);
    QList<Candidata> prioridade(const QString& codigo);
    void reconstroiLista(const QList<Candidata>& candidatas, double lembrada);
    void verificaOrdemAtual(const QString& codigo_produto);
    void apoOpen();
    void esvaziaLista();

    TJanelaOrdem& m_janela;
    TOrdensModel m_ordens;
    TResumoProducaoModel m_resumo;
    std::vector<TLoteOrdem> m_lotes;
    QString m_ultimaLinha;
};

} // namespace norva
