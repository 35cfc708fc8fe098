/*
 * Lets station code run against plain memory in place of real widgets and real station hooks. The
 * window keeps one record per control in a map: setters write to it, getters read it back, and
 * messages, warnings and questions are appended to public lists. Dialogs don't wait for anybody;
 * apart from the OK/Cancel warning, they answer from fields the test fills beforehand. The hooks
 * class logs the name of a called hook in chamadas, and returns or throws what its public fields
 * say. The records grow until a test clears them, so a test that runs several cases on one window
 * must reset them between cases.
 */
#pragma once

#include "ExtensaoEstacao.h"
#include "JanelaEstacao.h"

#include <QStringList>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace norva::test {

// The station window as a table in memory: every control starts enabled, shown, empty.
class TJanelaMemoria : public TJanelaEstacao
{
public:
    struct Controle
    {
        bool habilitado = true;
        bool visivel = true;
        QString texto;
        bool marcado = false;
        double valor = 0;
        QDate data;
        QStringList itens;
        int indice = -1;
        TCorCampo cor = TCorCampo::Branco;
        int altura = 0;
        bool somenteLeitura = false;
        int fonte = 0;
    };
    struct Mensagem
    {
        QString texto;
        TTipoMensagem tipo;
    };

    // Creates the record with its defaults when the control hasn't been touched, and returns a
    // reference into the map. Tests use it for values that have no getter here, such as cor.
    Controle& operator[](TControle c) { return m_controles[c]; }
    // Returns a copy and inserts nothing, so a control nobody touched reads as enabled, visible,
    // empty and with index -1. The const getters below depend on this; a plain map lookup would
    // not compile in them.
    Controle operator[](TControle c) const
    {
        const auto i = m_controles.find(c);
        return i == m_controles.end() ? Controle() : i->second;
    }

    void habilita(TControle c, bool sim) override { m_controles[c].habilitado = sim; }
    bool habilitado(TControle c) const override { return (*this)[c].habilitado; }
    void mostra(TControle c, bool sim) override { m_controles[c].visivel = sim; }
    bool visivel(TControle c) const override { return (*this)[c].visivel; }
    void defineTexto(TControle c, const QString& t) override { m_controles[c].texto = t; }
    QString texto(TControle c) const override { return (*this)[c].texto; }
    void marca(TControle c, bool sim) override { m_controles[c].marcado = sim; }
    bool marcado(TControle c) const override { return (*this)[c].marcado; }
    void defineValor(TControle c, double v) override { m_controles[c].valor = v; }
    double valor(TControle c) const override { return (*this)[c].valor; }
    void defineData(TControle c, const QDate& d) override { m_controles[c].data = d; }
    QDate data(TControle c) const override { return (*this)[c].data; }
    void defineItens(TControle c, const QStringList& i) override { m_controles[c].itens = i; }
    void defineIndice(TControle c, int i) override { m_controles[c].indice = i; }
    int indice(TControle c) const override { return (*this)[c].indice; }
    void defineCor(TControle c, TCorCampo cor) override { m_controles[c].cor = cor; }
    void defineAltura(TControle c, int a) override { m_controles[c].altura = a; }
    // Looks at the control's own two flags. A control inside a hidden or disabled panel still
    // counts as focusable, since the map knows nothing about parents.
    bool podeFocar(TControle c) const override
    {
        return (*this)[c].habilitado && (*this)[c].visivel;
    }
    // Records the request without asking podeFocar, so focado is the last control the station
    // asked for even if that control is disabled.
    void foca(TControle c) override { focado = c; }
    void mensagem(const QString& texto, TTipoMensagem tipo) override
    {
        mensagens.push_back({texto, tipo});
    }
    // The answer is fixed at OK, so the Cancel path can't be reached through this window.
    bool avisoOkCancela(const QString& texto) override
    {
        avisos << texto;
        return true;
    }

    void mensagemEstacao(const QString& linha1, const QString& linha2, int fonte,
                         bool vermelho) override
    {
        mensagensEstacao.push_back({linha1, linha2, fonte, vermelho});
    }
    // The question goes into the same list as the station messages, with an empty second line and
    // vermelho false. A test that checks the size of mensagensEstacao therefore counts questions
    // too.
    bool perguntaEstacao(const QString& texto, int fonte) override
    {
        mensagensEstacao.push_back({texto, QString(), fonte, false});
        return respostaSim;
    }
    // Counted before the answer, so refused logins show up in loginsLiberacao as well as accepted
    // ones.
    bool loginLiberacao() override
    {
        ++loginsLiberacao;
        return liberacaoConecta;
    }
    void somenteLeitura(TControle c, bool sim) override { m_controles[c].somenteLeitura = sim; }
    bool eSomenteLeitura(TControle c) const override { return (*this)[c].somenteLeitura; }
    void defineTamanhoFonte(TControle c, int pontos) override { m_controles[c].fonte = pontos; }
    bool confirma(const QString& texto) override
    {
        confirmacoes << texto;
        return respostaConfirma;
    }

    // Covers what came through mensagem() and leaves out avisos, confirmacoes and
    // mensagensEstacao.
    QStringList textosMensagens() const
    {
        QStringList l;
        for (const Mensagem& m : mensagens)
            l << m.texto;
        return l;
    }

    struct MensagemEstacao
    {
        QString linha1;
        QString linha2;
        int fonte;
        bool vermelho;
    };

    // Empty until the first foca(), which lets a test tell "no focus requested" from any real
    // control.
    std::optional<TControle> focado;
    std::vector<Mensagem> mensagens;
    // Warnings with OK and Cancel (answered OK).
    QStringList avisos;
    std::vector<MensagemEstacao> mensagensEstacao;
    // This answer, respostaSim and respostaConfirma start as refusals, so a test has to opt in to
    // the path that goes ahead.
    bool liberacaoConecta = false;
    bool respostaSim = false;
    QStringList confirmacoes;
    bool respostaConfirma = false;
    int loginsLiberacao = 0;

private:
    std::map<TControle, Controle> m_controles;
};

// Records which hooks the station called.
class TExtensaoRegistro : public TExtensaoEstacao
{
public:
    void abreLeitorSerial() override { chamadas << QStringLiteral("abreLeitorSerial"); }
    void abreOrdensProducao() override { chamadas << QStringLiteral("abreOrdensProducao"); }
    // The argument is dropped; the log shows that the hook ran, not the value it was given.
    void iniciaControleParadas(double) override
    {
        chamadas << QStringLiteral("iniciaControleParadas");
    }
    // Logged before the throw, so chamadas contains the call even when falhaResumo makes it fail.
    // etiquetasPorQuantidade keeps the same order.
    void BuscaResumoProducao() override
    {
        chamadas << QStringLiteral("BuscaResumoProducao");
        if (falhaResumo)
            throw std::runtime_error("summary unreadable");
    }
    void VerificaQuantidadeProduzida() override
    {
        chamadas << QStringLiteral("VerificaQuantidadeProduzida");
    }
    void B_ProducaoClick() override { chamadas << QStringLiteral("B_ProducaoClick"); }
    void btnProdutoClick() override { chamadas << QStringLiteral("btnProdutoClick"); }
    void etiquetasPorQuantidade() override
    {
        chamadas << QStringLiteral("etiquetasPorQuantidade");
        if (falhaPorQuantidade)
            throw std::runtime_error("etiquetas por quantidade");
    }
    void registraAtividade() override { chamadas << QStringLiteral("registraAtividade"); }
    void btnLerPreEtiquetaClick() override { chamadas << QStringLiteral("btnLerPreEtiquetaClick"); }
    void b_palletClick() override { chamadas << QStringLiteral("b_palletClick"); }
    void b_reabrirpalletClick() override { chamadas << QStringLiteral("b_reabrirpalletClick"); }
    void B_UltimaEtiquetaClick() override { chamadas << QStringLiteral("B_UltimaEtiquetaClick"); }
    void B_SegundaViaClick() override { chamadas << QStringLiteral("B_SegundaViaClick"); }
    void B_EstornoClick() override { chamadas << QStringLiteral("B_EstornoClick"); }
    void b_EstornaUltimaEtiquetaClick() override
    {
        chamadas << QStringLiteral("b_EstornaUltimaEtiquetaClick");
    }
    void b_pararClick() override { chamadas << QStringLiteral("b_pararClick"); }
    // Being const, this query can't append to chamadas, so asking for the label leaves no trace.
    // The same holds for etiquetasInternasLidas and etiquetaInternaPendente.
    std::optional<TEtiquetaPorcionadoLida> etiquetaPorcionado() const override
    {
        return porcionado;
    }

    // With troca unset the dialog is still logged but returns an empty optional, which is enough
    // for tests that just check whether it was opened.
    std::optional<TTrocaLote> informaLote() override
    {
        chamadas << QStringLiteral("informaLote");
        return troca;
    }
    int etiquetasInternasLidas() const override { return etiquetasInternas; }
    // Besides logging, it zeroes the count, so the station reads 0 from etiquetasInternasLidas
    // afterwards, as it would after a real discard.
    void descartaEtiquetasInternas() override
    {
        chamadas << QStringLiteral("descartaEtiquetasInternas");
        etiquetasInternas = 0;
    }
    bool etiquetaInternaPendente() const override { return etiquetaPendente; }
    void limpaEtiquetaInternaPendente() override
    {
        chamadas << QStringLiteral("limpaEtiquetaInternaPendente");
        etiquetaPendente = false;
    }
    void abreGraficosImpressora() override { chamadas << QStringLiteral("abreGraficosImpressora"); }

    // Names in call order, with repeated calls kept as repeated entries.
    QStringList chamadas;
    bool falhaPorQuantidade = false;
    std::optional<TEtiquetaPorcionadoLida> porcionado;
    std::optional<TTrocaLote> troca;
    bool falhaResumo = false;
    int etiquetasInternas = 0;
    bool etiquetaPendente = false;
};

} // namespace norva::test
