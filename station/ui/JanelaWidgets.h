#pragma once

#include "JanelaEstacao.h"

#include <QHash>
#include <QPointer>

class QWidget;

namespace norva {

// The station's routines acting on the widgets of a window, found by their names. A name
// the window does not have is an error, so that a misspelt control cannot go unnoticed.
class TJanelaWidgets : public TJanelaEstacao
{
public:
    explicit TJanelaWidgets(QWidget* janela) : m_janela(janela) {}

    QWidget* controle(const QString& nome) const;

    void habilita(const QString& c, bool sim) override;
    bool habilitado(const QString& c) const override;
    void mostra(const QString& c, bool sim) override;
    bool visivel(const QString& c) const override;
    void defineTexto(const QString& c, const QString& texto) override;
    QString texto(const QString& c) const override;
    void marca(const QString& c, bool sim) override;
    bool marcado(const QString& c) const override;
    void defineValor(const QString& c, double valor) override;
    double valor(const QString& c) const override;
    void defineData(const QString& c, const QDate& data) override;
    QDate data(const QString& c) const override;
    void defineItens(const QString& c, const QStringList& itens) override;
    void defineIndice(const QString& c, int indice) override;
    int indice(const QString& c) const override;
    void defineCor(const QString& c, TCorCampo cor) override;
    void defineAltura(const QString& c, int altura) override;
    bool podeFocar(const QString& c) const override;
    void foca(const QString& c) override;
    void mensagem(const QString& texto, TTipoMensagem tipo) override;
    bool avisoOkCancela(const QString& texto) override;
    void mensagemEstacao(const QString& linha1, const QString& linha2, int fonte,
                         bool vermelho) override;
    bool perguntaEstacao(const QString& texto, int fonte) override;
    bool loginLiberacao() override;
    void somenteLeitura(const QString& c, bool sim) override;
    bool eSomenteLeitura(const QString& c) const override;
    void defineTamanhoFonte(const QString& c, int pontos) override;
    bool confirma(const QString& texto) override;

private:
    QWidget* m_janela;
    mutable QHash<QString, QPointer<QWidget>> m_cache;
};

} // namespace norva
