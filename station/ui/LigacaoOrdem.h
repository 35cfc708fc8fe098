#pragma once

#include "ContextoOrdem.h"
#include "ProdutosProcessoModel.h"

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QListView;
class QTableView;
class QWidget;

namespace norva {

class TOrdemProducao;
class TSessaoEstacao;

// The station's controls of order and product selection, found by their names.
struct TControlesOrdem
{
    QComboBox* cmbPrioridadeOP = nullptr;
    QComboBox* DBLookupComboBox2 = nullptr;
    QComboBox* cmbProcessoDetalhe = nullptr;
    QComboBox* cmbItens = nullptr;
    QComboBox* cmbClassificar = nullptr;
    QListView* ctrlProdutos = nullptr;
    QTableView* DBCtrlGrid3 = nullptr;
    QAbstractButton* SpeedButton1 = nullptr;
    QAbstractButton* btnProduto = nullptr;
    QLineEdit* Edit2 = nullptr;
    QWidget* pnlProcesso = nullptr;

    // Each control of that name under the window (missing ones stay null).
    static TControlesOrdem de(QWidget* janela);
};

// Thin glue between those controls and the order search: the line and step selectors move
// the session's current rows, the order selector shows the order list, the grids show
// their models, and the product search and the grid clicks start the product entry. Every
// handler runs inside the module's guard.
class TLigacaoOrdem : public QObject
{
    Q_OBJECT

public:
    TLigacaoOrdem(TOrdemProducao& ordem, TSessaoEstacao& sessao, TJanelaOrdem& janela,
                  const TControlesOrdem& controles, QObject* parent = nullptr);

    TProdutosProcessoModel& produtos() { return m_produtos; }

    // The search's context from the session's current line and step, the step panel and
    // the terminal.
    void atualizaContexto();
    // With the login's step, the current order, cmbItens and cmbClassificar.
    void atualizarGridProdutosProcessos();
    void SpeedButton1Click();
    void btnProdutoClick();

signals:
    // The session moved to the chosen line or step; the station runs the change.
    void linhaAlterada();
    void processoAlterado();
    // The order selector closed on a row (the pallet switch follows it).
    void ordemEscolhida(int linha);

private:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void DBLookupComboBox2CloseUp(int linha);
    void cmbProcessoDetalheCloseUp(int linha);
    void cmbPrioridadeOPCloseUp(int linha);
    void ctrlProdutosClick(int linha);

    TOrdemProducao& m_ordem;
    TSessaoEstacao& m_sessao;
    TJanelaOrdem& m_janela;
    TControlesOrdem m_c;
    TProdutosProcessoModel m_produtos;
};

} // namespace norva
