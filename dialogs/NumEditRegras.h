#pragma once

#include <QChar>
#include <QString>

namespace norva {

// Text, caret and selection of a numeric edit, as its key rules see them.
struct TEstadoNumEdit
{
    QString texto;
    int cursor = 0;
    int selInicio = 0;
    int selTamanho = 0;

    bool tudoSelecionado() const { return selTamanho == texto.size(); }
    bool nadaSelecionado() const { return selTamanho == 0; }
    // Where typing goes: the start of the selection, or the caret.
    int posicao() const { return selTamanho > 0 ? selInicio : cursor; }
};

// The rules of TNumEdit, apart from the widget.
class TNumEditRegras
{
public:
    static constexpr QChar Backspace = QChar(8);

    // Beyond this a double no longer shows every decimal it is given.
    static constexpr int MaxDecimais = 15;

    // Every digit and the first decimal separator, read as a number; negative when the
    // text begins with "-". Anything else in the text is ignored. Digits beyond the range of
    // a double read as infinity.
    static double valor(const QString& texto, QChar separadorDecimal);
    // Fixed notation with the module's decimal separator, no thousands separators.
    static QString textoFixo(double valor, int decimais);
    // What the control shows while it does not have the focus.
    static QString textoExibido(double valor, int decimais, bool separadorMilhar);
    // Both bounds 0 switch the check off; infinity never passes.
    static bool dentroDaFaixa(double valor, double minimo, double maximo);

    struct Resultado
    {
        bool bipe = false;
        TEstadoNumEdit estado;
    };
    // One typed character (digits, "-", "." or ",", Backspace; anything else is
    // refused with a beep) applied to the state.
    static Resultado tecla(const TEstadoNumEdit& estado, QChar tecla, int decimais,
                           QChar separadorDecimal);

private:
    static TEstadoNumEdit insere(TEstadoNumEdit e, QChar tecla);
};

} // namespace norva
