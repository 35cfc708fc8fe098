#pragma once

#include "ControlesEstacao.h"
#include "LotesAbateModel.h"

#include <QString>
#include <optional>

namespace norva {

class TEstacao;

// The production lot of the boxes (found for the order, the product and the user, or chosen
// by the operator) and the slaughter lots the pieces of the next box come from.
class TLotesEstacao
{
public:
    explicit TLotesEstacao(TEstacao& estacao) : m_estacao(estacao) {}

    // The lot for the operation, the order item and the user, unless the operator chose one.
    void BuscaLote();
    // The definition of the lot number shown in Label22.
    void carregaParametroLote();
    // The lot button (Alt+F9): back to the automatic lot, or a change after the rights check.
    void B_LoteClick();

    // Shows the slaughter-lot area when the product's boxes take slaughter lots.
    void configuraPainelLoteAbate();
    bool destinoExigeLoteAbate() const;

    // Focus entering the slaughter-lot group: weights locked until the lots are confirmed.
    void GroupBox3Enter();
    void carregaUltimosLotesAbate();
    // F3 with the slaughter-lot area shown; focado is the control that has the focus.
    void teclaF3(std::optional<TControle> focado);
    // A key in the grid's edits; true when used.
    bool teclaGrade(int tecla, bool ctrl, std::optional<TControle> focado);
    void b_confirmaLoteClick();
    double somaPecasLoteAbate() const { return m_lotesAbate.somaPecas(); }

    // The list as the grid edits it: the operator typed into the current row's edits.
    void editaLinha();
    void insereLinha();
    // Posts the row being edited; a refused row stays in edit (silent abort).
    void postaLinha();
    void cancelaLinha();
    void excluiLinha();
    void moveLinha(int linha);
    bool emEdicao() const { return m_edicao != Edicao::Nenhuma; }
    int linhaAtual() const { return m_atual; }
    TLotesAbateModel& Q_LoteAbate() { return m_lotesAbate; }
    // The slaughter lots of the boxes labelled since the area was shown; the confirmation of
    // a weighing appends the rows it hands to the label.
    TLotesAbateModel& Q_ResumoLote() { return m_resumoLote; }

    double parametro_lote = 0;
    double valida_qtde_peca = 0;
    bool validaPesoMinimoMaximo = false;
    QString operacao_lote;
    double qtdePecaLoteOld = 0;

private:
    enum class Edicao
    {
        Nenhuma,
        Alteracao,
        Insercao,
    };

    bool podeAlterarLote();
    void aplicaTroca(const struct TTrocaLote& troca);
    void alteraLoteDefinitivo();
    void limpaParametrosLote();
    void pintaLote();
    void ValidaLoteOP(TLinhaLoteAbate& linha);
    void mostraLinhaAtual();
    double ordemProducao() const;

    TEstacao& m_estacao;
    TLotesAbateModel m_lotesAbate;
    TLotesAbateModel m_resumoLote{TLotesAbateModel::Vista::Resumo};
    int m_atual = -1;
    Edicao m_edicao = Edicao::Nenhuma;
};

} // namespace norva
