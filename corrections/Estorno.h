#pragma once

#include "Registro.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace norva {

class TDialogosCorrecao;
class TEntradaProduto;
class TEstacao;

// The reversal of a box (F11, named in the box-number dialog with a reason) and of the last
// weighing (Alt+F11, the newest box of the summary within the time limit, the company's
// reason). A reversal is one transaction; the database refuses a box already reversed.
class TEstorno
{
public:
    TEstorno(TEstacao& estacao, TEntradaProduto& entrada, TDialogosCorrecao& dialogos);

    void B_EstornoClick();
    void b_EstornaUltimaEtiquetaClick();

    // FORMA_LEITURA of the user's reversal rights; empty: no reversal at all.
    QString formaLeitura;
    // The number of the newest box of the production summary; empty when there is none.
    std::function<QString()> ultimaCaixa;
    // The line has an automated conveyor with pre-labels.
    bool utilizaEsteiraAutomatizada = false;
    // A reversal is running.
    bool Estorno = false;

    // Frees the box's links and takes it out of stock, all or nothing; the pre-label is
    // detached with the reason's description when asked.
    static void estorna(double idLoteEntrada, const QVariant& motivo, bool desvinculaPreEtiqueta);

private:
    // Runs the steps in reversal mode with the scale paused, and restores the station.
    void executa(bool (TEstorno::*passos)());
    // The steps after the pause; false after an abort.
    bool estornoCaixa();
    bool estornoUltimaPesagem();
    bool temPermissao();
    // A box this station may not reverse: the message is shown.
    bool recusa(const TRegistro& caixa, const QString& numeroCaixa);
    void atualiza();
    void restaura(bool preparaData);

    TEstacao& m_estacao;
    TEntradaProduto& m_entrada;
    TDialogosCorrecao& m_dialogos;
};

} // namespace norva
