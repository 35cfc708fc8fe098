#pragma once

#include "EtiquetaRenderizada.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace norva {

// Moves finished label text to the printer: a port or device written raw, a network label
// printer ("tcp://host:port"), or a raw job on the print spooler (CUPS). The label text is
// printer language and leaves unchanged apart from its character encoding.
//
// Printer designations: "GENERIC" (any case) is the first spooler destination whose name
// contains it; "PRN" and "TSPRN" (exact case) print the text as lines on the current
// printer; "tcp://host:port" is a network printer; "LPTn" and "COMn" are the devices of
// the settings Devices/LPTn and Devices/COMn (default /dev/lp(n-1), /dev/ttyS(n-1));
// anything else is a file or device path.

// How a delivery ended. Only a certain failure means no label can have come out: the
// output refused or reset, or the printer did not take every byte (what was still queued
// is dropped). Uncertain: every byte reached the printer but its confirmation never came
// (late close, no status answer, a spooler job unfinished or forgotten): it may have
// printed the label.
enum class TEntrega
{
    Entregue,
    Falhou,
    Incerta,
};

// Sends a rendered label. A label file is first kept in PastaEtiquetas() under a name of
// its own (arquivo, when given, receives it) and removed once sent. Entregue when every
// piece was confirmed; failures have been shown to the operator as each output shows them,
// and a piece that was not certainly refused makes the whole Incerta.
TEntrega EnviaEtiqueta(const TEtiquetaRenderizada& etiqueta, QString* arquivo = nullptr);

// The folder of label files: "NORVA-<uid>" in the temporary folder, created with mode 0700.
// An existing folder must be a real folder of this user (its mode is narrowed to 0700);
// otherwise an error.
QString PastaEtiquetas();

// Creates a new label file for the box in PastaEtiquetas(): "etiqueta_" + box number, then
// with the time stamp "DDMMYY_HH_NN_SS", then with "_2" … after it; each name is taken
// only by creating it, so that two jobs never share a file. Throws after 11 renamings or
// when the file cannot be written whole.
QString GravaArquivoEtiqueta(const QString& numeroCaixa, const QByteArray& conteudo);

// Sends the lines of a label file joined, with one CR LF after them. 0 when sent; 1 on a
// failure, which has been shown to the operator, except a missing file, which is silent.
int ImprimePorta(const QString& arquivo, const QString& porta);
// The same for a label file's bytes held in memory.
int ImprimePortaDados(const QByteArray& conteudo, const QString& porta);
// The same, telling a certain failure from an uncertain one.
TEntrega EntregaPortaDados(const QByteArray& conteudo, const QString& porta);

// Queues the label file byte for byte as a raw job. An empty printer name means the
// current printer. 0 when the job was scheduled, otherwise the spooler's status code; each
// failure has been shown to the operator.
int ImprimeSpool(const QString& arquivo, const QString& impressora = {});
// The same for bytes held in memory.
int ImprimeSpoolDados(const QByteArray& dados, const QString& impressora = {});
// The same, telling a certain failure from an uncertain one.
TEntrega EntregaSpoolDados(const QByteArray& dados, const QString& impressora = {});

// Sends a text as UTF-8 (with CR LF, except through "GENERIC"). A text of blanks sends
// nothing. Throws norva::Exception "Problemas ao abrir conexão com a porta ..." on any
// failure.
void EnviaImpressora(const QString& texto, const QString& porta, bool naoUsado = false);

// Raw spooler job of the text as UTF-8 on the first destination whose name contains nome
// (which becomes the current printer). Reports nothing.
void ImprimeGenerico(const QString& nome, const QString& texto);

// The process's current printer: the one "GENERIC" selected last, else the spooler's
// default destination; empty when there is none.
QString ImpressoraAtual();
void setImpressoraAtual(const QString& nome);

// What happened to an output, at the step where it failed.
enum class TFalhaSaida
{
    Nenhuma,
    Nome,        // the designation names no usable output
    Abertura,    // the output could not be opened
    Escrita,     // writing failed
    Fechamento,  // closing failed
    Entrega,     // a network printer did not take every byte, or reset the connection
    Confirmacao, // every byte was taken, but the printer did not confirm in time
    Estado,      // the printer reported a fault in its host status
};

// Entregue for Nenhuma; Incerta when every byte reached the printer (Confirmacao, Estado,
// Fechamento); otherwise Falhou.
TEntrega EntregaDaFalha(TFalhaSaida falha);

// Opens the output a designation names and writes the bytes in one piece after the open
// succeeded, then closes it. "PRN"/"TSPRN" are not handled here.
//
// Delivery counts only when confirmed. A device or file: every write, the drain of a
// serial line or the sync of a file, and the close succeeded. "tcp://": after the bytes,
// a half-close, then the printer closes its side (it read everything) and its kernel
// acknowledged every byte, all within PrazoEntregaMs(); a reset, or the time running out
// before every byte was acknowledged, is Entrega (the connection is then reset, so that
// nothing still queued reaches the printer later); the time running out after that is
// Confirmacao. Setting Print/TcpWaitClose=false waits only for the acknowledgement (for
// printers that never close). Print/HostStatus=true asks "~HS" after the label: paper out,
// head open or pause is Estado, its words in estado.
TFalhaSaida EscreveSaidaBruta(const QString& porta, const QByteArray& dados,
                              QString* estado = nullptr);

// The printer a designation reaches, as one key: two designations of the same printer
// (a name mapped by Devices/ and its device or address) give the same key; every spooler
// label gives one key of its own.
QString ChaveDestino(const QString& porta, bool spool);

// How long a printer may take to confirm a label of that size: the setting
// Print/DeliveryTimeoutMs (default 5000) plus the time the label's bytes take at the
// slowest rate a printer is allowed, Print/MinimumRateBytesPerSecond (default 20000).
int PrazoEntregaMs(qsizetype bytes);

// The faults a "~HS" answer reports, in the operator's words ("sem papel", "cabeça
// aberta", "em pausa"); empty when there is none.
QString ProblemasHostStatus(const QByteArray& resposta);

// Prints text lines on the current printer (the platform's text-printing device). The
// default prints them as a plain-text spooler job; a window library may install QPrinter.
using TDispositivoTexto = std::function<bool(const QStringList& linhas)>;
TDispositivoTexto setDispositivoTexto(TDispositivoTexto dispositivo);
bool ImprimeLinhasTexto(const QStringList& linhas);

} // namespace norva
