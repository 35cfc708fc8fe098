#pragma once

#include "ControlesEstacao.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace norva {

enum class TCorCampo
{
    Branco,
    Cinza,
    FaceBotao,
    // Colours of a label's or a button's text.
    TextoAzul,
    TextoMarinho,
    TextoVermelho,
    // A read-only field: button face with shadowed text (a white field's text is black).
    FaceBotaoSombra,
};

enum class TTipoMensagem
{
    Aviso,
    Erro,
};

// The station window as its routines see it: controls named in ControlesEstacao.h, and the module's
// message box. The window implements it over its widgets; tests over a table in memory.
class TJanelaEstacao
{
public:
    virtual ~TJanelaEstacao() = default;

    virtual void habilita(TControle controle, bool sim) = 0;
    virtual bool habilitado(TControle controle) const = 0;
    // Shown or hidden (a control inside a hidden panel still counts as shown).
    virtual void mostra(TControle controle, bool sim) = 0;
    virtual bool visivel(TControle controle) const = 0;
    // Captions of labels, buttons and group boxes; text of edits.
    virtual void defineTexto(TControle controle, const QString& texto) = 0;
    virtual QString texto(TControle controle) const = 0;
    // Check boxes, lamps and switches.
    virtual void marca(TControle controle, bool sim) = 0;
    virtual bool marcado(TControle controle) const = 0;
    // Numeric edits and spin edits.
    virtual void defineValor(TControle controle, double valor) = 0;
    virtual double valor(TControle controle) const = 0;
    virtual void defineData(TControle controle, const QDate& data) = 0;
    virtual QDate data(TControle controle) const = 0;
    // Combo boxes.
    virtual void defineItens(TControle controle, const QStringList& itens) = 0;
    virtual void defineIndice(TControle controle, int indice) = 0;
    virtual int indice(TControle controle) const = 0;
    virtual void defineCor(TControle controle, TCorCampo cor) = 0;
    virtual void defineAltura(TControle controle, int altura) = 0;
    virtual bool podeFocar(TControle controle) const = 0;
    virtual void foca(TControle controle) = 0;
    // A message box with OK only.
    virtual void mensagem(const QString& texto, TTipoMensagem tipo) = 0;
    // A warning box with OK and Cancel; true for OK.
    virtual bool avisoOkCancela(const QString& texto) = 0;
    // The station message window with OK only: main line in that font size, second line,
    // main line in red when asked.
    virtual void mensagemEstacao(const QString& linha1, const QString& linha2, int fonte,
                                 bool vermelho) = 0;
    // The station message window asking "&Sim" or "&Não"; true for "&Sim".
    virtual bool perguntaEstacao(const QString& texto, int fonte) = 0;
    // The release login; true when the user connected.
    virtual bool loginLiberacao() = 0;
    // Edits that take the focus but not the operator's typing.
    virtual void somenteLeitura(TControle controle, bool sim) = 0;
    virtual bool eSomenteLeitura(TControle controle) const = 0;
    // Point size of a label's text.
    virtual void defineTamanhoFonte(TControle controle, int pontos) = 0;
    // A message box asking Yes or No; true for Yes.
    virtual bool confirma(const QString& texto) = 0;
};

} // namespace norva
