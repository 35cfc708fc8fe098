/*
 * Lets station routines work on a real window through the TJanelaEstacao interface, without
 * handling Qt widgets themselves. Callers name a control by its TControle value, and controle
 * resolves and remembers the widget behind it. The window is only borrowed, so it has to outlive
 * this object.
 */
#pragma once

#include "JanelaEstacao.h"

#include <QPointer>
#include <array>

class QWidget;

namespace norva {

// The station's routines acting on the widgets of a window, found by their object names. A
// control the window does not have is an error.
class TJanelaWidgets : public TJanelaEstacao
{
public:
    // Only the pointer is stored here; controls are searched for on first use, so they may be
    // created after this object.
    explicit TJanelaWidgets(QWidget* janela) : m_janela(janela) {}

    // Never returns null: a control that cannot be found raises an Exception.
    QWidget* controle(TControle c) const;

    void habilita(TControle c, bool sim) override;
    bool habilitado(TControle c) const override;
    void mostra(TControle c, bool sim) override;
    bool visivel(TControle c) const override;
    void defineTexto(TControle c, const QString& texto) override;
    QString texto(TControle c) const override;
    void marca(TControle c, bool sim) override;
    bool marcado(TControle c) const override;
    void defineValor(TControle c, double valor) override;
    double valor(TControle c) const override;
    void defineData(TControle c, const QDate& data) override;
    QDate data(TControle c) const override;
    void defineItens(TControle c, const QStringList& itens) override;
    void defineIndice(TControle c, int indice) override;
    int indice(TControle c) const override;
    void defineCor(TControle c, TCorCampo cor) override;
    void defineAltura(TControle c, int altura) override;
    bool podeFocar(TControle c) const override;
    void foca(TControle c) override;
    void mensagem(const QString& texto, TTipoMensagem tipo) override;
    bool avisoOkCancela(const QString& texto) override;
    void mensagemEstacao(const QString& linha1, const QString& linha2, int fonte,
                         bool vermelho) override;
    bool perguntaEstacao(const QString& texto, int fonte) override;
    bool loginLiberacao() override;
    void somenteLeitura(TControle c, bool sim) override;
    bool eSomenteLeitura(TControle c) const override;
    void defineTamanhoFonte(TControle c, int pontos) override;
    bool confirma(const QString& texto) override;

private:
    QWidget* m_janela;
    // One slot per entry of controlesEstacao, indexed by the numeric value of TControle, so those
    // values must stay below the size of that list. Mutable because const queries fill it too.
    mutable std::array<QPointer<QWidget>, std::size(controlesEstacao)> m_cache;
};

} // namespace norva
