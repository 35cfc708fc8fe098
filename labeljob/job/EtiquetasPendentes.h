#pragma once

#include "PrinterOutput.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

namespace norva {

class TDatabase;

// A box whose label the printer has not confirmed.
struct TCaixaPendente
{
    double idLoteEntrada = 0;
    QString numeroCaixa;
    QString produto;
    double pesoLiquido = 0;
    QDateTime data;
    // The label was kept and can be sent again.
    bool podeReimprimir = false;
    // The printer may have printed its label; otherwise none can have come out.
    bool impressaoIncerta = true;
    // Where its label goes (TTrabalhadorEtiquetas::chaveDestino).
    QString destino;

    // Why it is pending, in the operator's words.
    QString motivo() const;
};

// The "label pending" mark of a box: written with the box in the label's transaction,
// cleared once the output confirmed delivery, gone with the box when it is cancelled. What
// is left (a station that died in the middle of a label, a cancellation that failed) is
// listed to the operator of the terminal, who reprints or cancels each box; nothing is
// resolved without him.
class TEtiquetasPendentes
{
public:
    TEtiquetasPendentes(TDatabase& banco, QString terminal);

    // The terminal's pending boxes, oldest first, leaving out those a job of this process
    // is printing right now.
    std::vector<TCaixaPendente> Lista() const;
    // Sends the box's label again, byte for byte as it was rendered, on the printer path
    // (port output under its destination's job lock, waited for). Once delivered the box is
    // marked as a reprint and its mark cleared. An uncertain delivery leaves the mark
    // saying the printer may have printed it. A failure has been shown to the operator.
    TEntrega Reimprime(double idLoteEntrada);
    // Reimprime on the label worker of the box's destination, never on the calling thread;
    // feito then runs on contexto's thread, unless contexto is gone by then.
    void ReimprimeNoTrabalhador(const TCaixaPendente& caixa, QObject* contexto,
                                std::function<void(TEntrega)> feito) const;
    // Cancels the box with "04-Falha na impressão" (its shelf place freed, the mark gone).
    void Cancela(double idLoteEntrada);
    // The label is on the box: the operator read the number printed on it, which must be
    // the box's own. The mark is cleared without printing; false when the number differs.
    bool ConfirmaEtiqueta(double idLoteEntrada, const QString& numeroLido);

    // Tells the operator, once per process and terminal, which boxes are pending.
    static void AvisaSeHouver(TDatabase& banco, const QString& terminal);

    // The job's side, inside the label's transaction: the mark and the label's bytes
    // (none when the label is printed by another step).
    static void Marca(TDatabase& banco, double idLoteEntrada, const QString& terminal,
                      const QString& numeroCaixa, const QString& destino,
                      const std::vector<TEtiquetaRenderizada>& etiquetas);
    // The label was delivered: the mark goes.
    static void Desmarca(TDatabase& banco, double idLoteEntrada);
    // The delivery certainly failed and the box could not be cancelled: no label can be on
    // it.
    static void NaoImpressa(TDatabase& banco, double idLoteEntrada);
    // A box between its commit and the printer's answer: not listed meanwhile.
    static void EmImpressao(double idLoteEntrada, bool sim);

    static QByteArray Guarda(const std::vector<TEtiquetaRenderizada>& etiquetas);
    static std::vector<TEtiquetaRenderizada> Recupera(const QByteArray& dados);

private:
    TDatabase& m_banco;
    QString m_terminal;
};

} // namespace norva
