#pragma once

#include <QString>
#include <exception>

namespace norva {

struct TEstadoPesagem;

// What the scale reading tells the station window: the weight texts, whether a stable new
// weighing may be confirmed (lamp and confirm button), the hand-offs to the weighing cycle,
// and the connection lamp. The window guards its own handlers: a call that fails inside the
// generic routine is shown through mostraErro, elsewhere it goes to trataExcecao.
class TPainelBalanca
{
public:
    virtual ~TPainelBalanca() = default;

    // Before each reading: the station brings what it decides up to date (a panel that sets
    // the state itself leaves it as it is).
    virtual void atualizaEstado(TEstadoPesagem& /*estado*/) {}

    // Gross and net texts; the net weight is also kept as Peso_Gravar.
    virtual void mostraPeso(const QString& bruto, const QString& liquido) = 0;
    // LedConfirma lit and BitBtn3 enabled, or both off.
    virtual void habilitaConfirmacao(bool pronto) = 0;
    // A stable new weighing with automatic weighing, or a stable weight file reading.
    virtual void confirmaPesagemEstavel() = 0;
    // The polled scale answered the weight request: confirm with the weight shown.
    virtual void confirmaRespostaPrt1() = 0;
    // StatusBalanca.
    virtual void mostraConexao(bool conectada) = 0;
    // A TCP connection or a port detection started or ended: the station is busy with it.
    virtual void mostraConectando(bool /*conectando*/) {}
    // The tare to take off a weight file reading (the window recomputes it first unless its
    // tare check is running).
    virtual double taraExibida() = 0;
    // Error dialog with OK.
    virtual void mostraErro(const QString& texto) = 0;
    // An exception that left a reading outside the generic routine.
    virtual void trataExcecao(const std::exception& e) = 0;
};

} // namespace norva
