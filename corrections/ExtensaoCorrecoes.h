#pragma once

#include "DialogosCorrecao.h"
#include "ExtensaoEstacao.h"

#include <QObject>
#include <memory>

class QDialog;
class QWidget;

namespace norva {

class TF_ImpressaoEtiquetas;
class TSegundaVia;
class TSessaoEstacao;

// The corrections of the station window (second copy, last-label reprint), reached through
// its extension; the window owns it. The dialogs they open are shown here.
class TExtensaoCorrecoes : public QObject, public TExtensaoEstacao, public TDialogosCorrecao
{
    Q_OBJECT

public:
    explicit TExtensaoCorrecoes(TSessaoEstacao& sessao);
    ~TExtensaoCorrecoes() override;

    // The window built on this extension: the corrections work on its station from now on.
    void anexa(TF_ImpressaoEtiquetas& janela);
    TSegundaVia* segundaVia() { return m_segundaVia.get(); }

    void B_UltimaEtiquetaClick() override;
    void B_SegundaViaClick() override;

    std::optional<QString> confirmaSenha() override;
    std::optional<TCaixaInformada> informaCaixa(const QVariant& empresaLinha) override;

private:
    TSessaoEstacao& m_sessao;
    TF_ImpressaoEtiquetas* m_janela = nullptr;
    std::unique_ptr<TSegundaVia> m_segundaVia;
};

// The station window with its corrections: the factory the module opens the station through.
QDialog* CriaF_ImpressaoEtiquetasCorrecoes(TSessaoEstacao& sessao, QWidget* dono);

} // namespace norva
