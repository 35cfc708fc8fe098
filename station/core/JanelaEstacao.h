#pragma once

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

// The station window as its routines see it: controls by their names, and the module's
// message box. The window implements it over its widgets; tests over a table in memory.
class TJanelaEstacao
{
public:
    virtual ~TJanelaEstacao() = default;

    virtual void habilita(const QString& controle, bool sim) = 0;
    virtual bool habilitado(const QString& controle) const = 0;
    // Shown or hidden (a control inside a hidden panel still counts as shown).
    virtual void mostra(const QString& controle, bool sim) = 0;
    virtual bool visivel(const QString& controle) const = 0;
    // Captions of labels, buttons and group boxes; text of edits.
    virtual void defineTexto(const QString& controle, const QString& texto) = 0;
    virtual QString texto(const QString& controle) const = 0;
    // Check boxes, lamps and switches.
    virtual void marca(const QString& controle, bool sim) = 0;
    virtual bool marcado(const QString& controle) const = 0;
    // Numeric edits and spin edits.
    virtual void defineValor(const QString& controle, double valor) = 0;
    virtual double valor(const QString& controle) const = 0;
    virtual void defineData(const QString& controle, const QDate& data) = 0;
    virtual QDate data(const QString& controle) const = 0;
    // Combo boxes.
    virtual void defineItens(const QString& controle, const QStringList& itens) = 0;
    virtual void defineIndice(const QString& controle, int indice) = 0;
    virtual int indice(const QString& controle) const = 0;
    virtual void defineCor(const QString& controle, TCorCampo cor) = 0;
    virtual void defineAltura(const QString& controle, int altura) = 0;
    virtual bool podeFocar(const QString& controle) const = 0;
    virtual void foca(const QString& controle) = 0;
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
    virtual void somenteLeitura(const QString& controle, bool sim) = 0;
    virtual bool eSomenteLeitura(const QString& controle) const = 0;
    // Point size of a label's text.
    virtual void defineTamanhoFonte(const QString& controle, int pontos) = 0;
    // A message box asking Yes or No; true for Yes.
    virtual bool confirma(const QString& texto) = 0;
};

} // namespace norva
