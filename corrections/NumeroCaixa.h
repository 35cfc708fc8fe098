#pragma once

#include "Registro.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace norva {

class TJanelaEstacao;

// The box a correction acts on: the one the lookup that enabled OK found and showed.
struct TCaixaAceita
{
    double idLoteEntrada = 0;
    QString numeroCaixa;
};

// How the operator names the box in manual mode.
enum class TEntradaCaixa
{
    Etiqueta,
    Produto,
    PreEtiqueta,
};

// What the box-number dialog does without its widgets: the lookups by box number, pre-label,
// product and scanned barcode, the checks a box must pass on every path, and the checks of
// the reason on OK. It changes nothing in the database; messages go to the station's
// message window.
class TNumeroCaixa
{
public:
    static inline const QString kNormal = QStringLiteral("NORMAL");
    static inline const QString kEstornoProducao = QStringLiteral("ESTORNO_PRODUCAO");
    static inline const QString kUltimaEtiqueta = QStringLiteral("ULTIMA_ETIQUETA");

    explicit TNumeroCaixa(TJanelaEstacao& janela);

    // "NORMAL" (second copy) or "ESTORNO_PRODUCAO" (reversal).
    QString origemChamada = kNormal;
    // "ESTORNO", or "ULTIMA_ETIQUETA" for the reversal of the last weighing (time limit).
    QString v_OrigemEstorno = QStringLiteral("ESTORNO");
    QVariant empresaLinha;
    // Seconds a last weighing may be reversed after its label (LIMITE_TEMPO_ESTORNO_ETIQUETA).
    double limiteTempoEstorno = 5;
    // The terminal's reader type: "L" treats a typed value as a reading first.
    QString tipoLeitor;
    // The dialog was cancelled: further lookups do nothing.
    bool cancelou = false;

    // The manual lookup of a typed box number or pre-label id; true when the box is accepted.
    bool buscaDigitada(const QString& texto, TEntradaCaixa entrada);
    // The newest production box of a product still in stock.
    bool buscaProduto(const QString& codigoProduto);

    enum class TLeitura
    {
        Ignorada,
        Recusada,
        Aceita,
    };
    // A scanner reading decoded by the barcode layout of its length.
    TLeitura leitura(const QString& dados, TEntradaCaixa entrada = TEntradaCaixa::Etiqueta);

    // The checks of OK on the reason typed (and, for a reversal, the box); true when the
    // dialog may end with OK.
    bool confirma(const QString& motivo);

    // The accepted box, none until a lookup accepted one or after one refused.
    const std::optional<TCaixaAceita>& caixa() const { return m_caixa; }
    // The row shown in the details (empty when none).
    const TRegistro& detalhes() const { return m_detalhes; }
    void limpa();

    // The reason typed, of a reversal or of a second copy.
    static QString descricaoMotivo(bool estorno, const QString& id);
    // "A Etiqueta <n> já passou pelo Estorno!"
    static QString mensagemEstornada(const QString& numeroCaixa);

private:
    bool abreEtiqueta(const QString& texto, bool preEtiqueta);
    bool aceita(bool preEtiqueta);
    void recusa(const QString& texto);
    std::optional<QString> decodifica(const QString& dados, bool& invalido);

    TJanelaEstacao& m_janela;
    TRegistro m_detalhes;
    std::optional<TCaixaAceita> m_caixa;
};

} // namespace norva
