#pragma once

#include "Balanca.h"
#include "LeituraEstavel.h"
#include "ParametrizacaoPeriferico.h"

#include <QElapsedTimer>
#include <QString>
#include <array>

namespace norva {

class TPainelBalanca;

// What the station decides and the scale reading only reads.
struct TEstadoPesagem
{
    bool pesagemAtiva = false;           // readings are accepted
    bool pesoPadrao = false;             // standard weight checked: the scale is ignored
    bool pesagemAutomatica = false;      // a stable new weighing confirms itself
    bool validaPesoMinimoMaximo = false; // the lot's weight check
    bool detalhesProdutoAbertos = false; // the product details are loaded
    double limitePeso = 0;               // the product's limite_peso
    QString nomeProduto;                 // brand routines wait for a product
    QString codigoProduto;               // the weight file waits for a product code
    QString tipoProcesso;                // "T": a Toledo weight file counts tenths
    double p_tara = 0;
    double taraAgregada = 0;
    double vUtilizaEmbalagemPlastica = 0;
};

// The reading routines of the station: one generic routine over the string parser and four
// brand routines, each deciding from repeated equal readings whether a stable new weighing
// is present, plus the weight file. Widget-free; it reports to a panel.
class TRotinasBalanca
{
public:
    explicit TRotinasBalanca(TPainelBalanca& painel);

    TEstadoPesagem& estado() { return FEstado; }
    const TParametrizacaoPeriferico& parametros() const { return FParametros; }
    void setParametros(const TParametrizacaoPeriferico& p) { FParametros = p; }
    // NOME_MODELO_BALANCA of the chosen scale; it picks the brand routine.
    const QString& modeloBalanca() const { return FModelo; }
    // The routine that reads the frames: "GENERICA" or the brand's.
    QString protocolo() const;
    void setModeloBalanca(const QString& modelo) { FModelo = modelo; }
    TBalanca& objBalanca() { return FBalanca; }

    // Copies the scale's parameters into the parser. Refuses, with the operator's message,
    // parameters no reading could be parsed with.
    void configuraParserBalanca();

    // One reading, to the routine of the chosen scale.
    void leitura(const QString& str);
    void LeituraGenerica(const QString& str);
    void LeituraLider(const QString& str);
    void LeituraToledo(const QString& str);
    void LeituraLibraTek(const QString& str);
    void LeituraDigitron(const QString& str);

    // Weight file: Liga arms its rings (the file left by an earlier weighing is the caller's
    // to delete); leituraArquivo takes the first line of the file and answers whether the
    // file is done with (false: no product details yet, the file waits). An unreadable
    // weight is dropped.
    void Liga();
    bool leituraArquivo(const QString& linha);

    // The weighing cycle re-arms after each label: the rings zeroed, no new weighing yet.
    void zeraLeituras();

    // What made the weight stable, kept until the scale is emptied (a weight at zero or
    // under the product's limit): the evidence stored with the box its confirmation issues.
    const TLeituraEstavel& leituraEstavel() const { return FEstavel; }

    bool Nova_Pesagem = false;
    double nPeso1 = 0, nPeso2 = 0, nPeso3 = 0, npeso4 = 0;
    qint32 contador1 = 0, contador2 = 0, contador = 0;
    double nPeso = 0;
    double ligou = 0;
    double Peso_Gravar = 0;
    // The gross weight shown with Peso_Gravar.
    double PesoBruto = 0;

private:
    // A scale repeats its weight many times a second: each text is made once per value.
    class TTextoPeso
    {
    public:
        const QString& formata(const QString& mascara, double valor);

    private:
        double FValor = 0;
        QString FMascara;
        QChar FDecimal, FMilhar;
        QString FTexto;
    };

    void mostraPesos(double w, const QString& mascara);
    // A weight at zero, or under the product's limit while the lot's check is on.
    bool abaixoDoLimite(double w) const;
    void arma(double w);
    void naoPronto();
    void pronto(const QString& regra);
    // The frame being read takes that place of the ring.
    void anota(size_t posicao);
    // The frames now in the ring made the weight stable by that rule.
    void estabilizou(const QString& regra);
    void esvaziaAnel();
    void rearmaAnel(bool lider);
    // After Liga, a weight above the product's limit reads as zero until one at or under it
    // has come.
    double aposLigar(double w);
    double escala(double valor) const;
    void anelDuplo(double w);
    // The steps the Toledo, LibraTek and Digitron routines share: with no product yet the
    // rings are emptied and the reading dropped (true); a moving weight is shown and may arm
    // the next weighing; a stable one re-arms the ring under the limit and, when its field
    // came whole, is shown and enters the ring.
    bool aguardaProduto();
    void oscilacaoMarca(const QString& texto);
    void estabilidadeMarca(double w, bool completa);
    QString inicio() const;
    QString fim() const;

    TPainelBalanca& FPainel;
    TEstadoPesagem FEstado;
    TParametrizacaoPeriferico FParametros;
    QString FModelo;
    TBalanca FBalanca;
    QElapsedTimer FUltimaLeitura;
    TTextoPeso FTextoBruto, FTextoLiquido;
    TQuadroBalanca FQuadro;
    std::array<TQuadroBalanca, 4> FAnel;
    TLeituraEstavel FEstavel;
};

// The frame character with that code; code 0 means none, a mark never found.
QString caracterBalanca(qint32 codigo);

// Decimal separator "." and thousands separator ",", as the station reads weights.
void ajustaSeparadoresDecimais();

// The text between the last complete pair of a start marker and a later end marker; empty
// when there is none.
QString RetornaValor(const QString& inicio, const QString& fim, const QString& texto);

// The weight file to read: the setting Scale/WeightFile when set, else the plant's
// arquivo_balanca.
QString arquivoPeso(const QString& arquivoBalanca);

} // namespace norva
