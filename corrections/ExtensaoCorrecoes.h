#pragma once

#include "DialogosCorrecao.h"
#include "ExtensaoEstacao.h"

#include <QObject>
#include <memory>

class QDialog;
class QWidget;

namespace norva {

class TF_ImpressaoEtiquetas;
class TEstorno;
class TSegundaVia;
class TSessaoEstacao;

// The corrections of the station window (second copy, last-label reprint, reversals), reached
// through its extension; the window owns it. The dialogs they open are shown here.
class TExtensaoCorrecoes : public QObject, public TExtensaoEstacao, public TDialogosCorrecao
{
    Q_OBJECT

public:
    explicit TExtensaoCorrecoes(TSessaoEstacao& sessao);
    ~TExtensaoCorrecoes() override;

    // The window built on this extension: the corrections work on its station from now on.
    void anexa(TF_ImpressaoEtiquetas& janela);
    TSegundaVia* segundaVia() { return m_segundaVia.get(); }
    TEstorno* estorno() { return m_estorno.get(); }

    void B_UltimaEtiquetaClick() override;
    void B_SegundaViaClick() override;
    void B_EstornoClick() override;
    void b_EstornaUltimaEtiquetaClick() override;

    // The change-of-lot dialog: the lot after OK, nothing after Cancel.
    std::optional<TTrocaLote> informaLote() override;

    std::optional<QString> confirmaSenha() override;
    std::optional<TCaixaInformada> informaCaixa(const TPedidoCaixa& pedido) override;

private:
    TSessaoEstacao& m_sessao;
    TF_ImpressaoEtiquetas* m_janela = nullptr;
    std::unique_ptr<TSegundaVia> m_segundaVia;
    std::unique_ptr<TEstorno> m_estorno;
};

// The station window with its corrections: the factory the module opens the station through.
QDialog* CriaF_ImpressaoEtiquetasCorrecoes(TSessaoEstacao& sessao, QWidget* dono);

} // namespace norva
