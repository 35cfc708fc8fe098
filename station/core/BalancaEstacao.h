#pragma once

#include "ConexaoBalanca.h"
#include "PainelBalanca.h"

#include <functional>
#include <memory>

class QObject;

namespace norva {

class TEstacao;
class TListaBalancas;
class TRegistro;

// The station's scale: the session's devices, the scale chosen in cmbBalanca connected to them,
// its readings on the window's weight panel and a stable weight handed to the station's
// confirmation. Before each reading the station's inputs (weighing accepted, standard weight,
// automatic weighing, product, its weight limit, tare) are handed to the reading.
class TBalancaEstacao : public TPainelBalanca
{
public:
    explicit TBalancaEstacao(TEstacao& estacao);
    ~TBalancaEstacao() override;

    // The session's device list and the owner of its devices, so that they outlive the
    // station; read after the station's context (the weight file). A station without them
    // (no session) never connects a scale.
    void defineDispositivos(TListaBalancas& lista, QObject* dono);
    TConexaoBalanca* conexao() { return m_conexao.get(); }

    void criaListaBalancas();
    void exibeSeletorBalanca();
    // The packet delimiters of the station's peripheral parameters.
    void defineDelimitadoresBalanca();
    void limpaBufferBalanca();
    // The operator chose a scale in cmbBalanca.
    void cmbBalancaClick();
    // Loads the parameters of the scale chosen in cmbBalanca and, on a workstation with serial
    // ports, connects it.
    void reconectaBalanca();
    // The next stable weight is a new weighing.
    void armaNovaPesagem();
    // A confirmed weighing: the readings start over and wait for a new weighing.
    void zeraLeituras();
    // The polled protocol: one weight request written to the scale.
    void solicitaPesoPrt1();
    // NOME_MODELO_BALANCA of the connected scale.
    QString modeloBalanca() const;
    // With the polled protocol, standard weight off and a product code present the confirm
    // button asks the scale for a weight: it is enabled, the lamp lit, the panel waits.
    // Answers whether that is the case.
    bool aguardaPesagemPrt1();
    // b_Liga switched on and off.
    void Liga();
    void Desliga();
    // The station goes: its port is let go; the devices stay with the session.
    void fecha();
    // A line of another company: the devices are rebuilt for it.
    void liberaDispositivos();
    // Where an exception that left a reading goes; without one, the window's error message.
    // Called inside the handler that caught it.
    void setTratamentoExcecao(std::function<void(const std::exception&)> trata)
    {
        m_trataExcecao = std::move(trata);
    }

    void atualizaEstado(TEstadoPesagem& estado) override;
    void mostraPeso(const QString& bruto, const QString& liquido) override;
    void habilitaConfirmacao(bool pronto) override;
    void confirmaPesagemEstavel() override;
    void confirmaRespostaPrt1() override;
    void mostraConexao(bool conectada) override;
    void mostraConectando(bool conectando) override;
    double taraExibida() override;
    void mostraErro(const QString& texto) override;
    void trataExcecao(const std::exception& e) override;

private:
    const TRegistro* balancaEscolhida() const;

    TEstacao& m_estacao;
    TListaBalancas* m_lista = nullptr;
    QObject* m_dono = nullptr;
    std::unique_ptr<TConexaoBalanca> m_conexao;
    std::function<void(const std::exception&)> m_trataExcecao;
    QString m_rotuloBalanca;
};

} // namespace norva
