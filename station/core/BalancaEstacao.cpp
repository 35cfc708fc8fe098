/*
 * Links the station with its scale in both directions. Choosing a scale reloads its parameters and
 * connects it; the connection then calls back through the panel methods to collect the station's
 * inputs, show weights, switch the confirm button and pass on stable weights. defineDispositivos
 * comes first: before it, and again after fecha, there is no connection, and the methods that need
 * one do nothing or return an empty value. The device list belongs to the caller and is only
 * pointed to.
 */
#include "BalancaEstacao.h"

#include "ComDataPacket.h"
#include "Estacao.h"
#include "Exceptions.h"
#include "ExtensaoEstacao.h"
#include "FormatSettings.h"
#include "JanelaEstacao.h"
#include "ListaBalancas.h"
#include "Norva.h"

namespace norva {

using namespace Qt::StringLiterals;

TBalancaEstacao::TBalancaEstacao(TEstacao& estacao) : m_estacao(estacao) {}

TBalancaEstacao::~TBalancaEstacao() = default;

void TBalancaEstacao::defineDispositivos(TListaBalancas& lista, QObject* dono)
{
    m_lista = &lista;
    m_dono = dono;
    m_conexao = std::make_unique<TConexaoBalanca>(*this, lista);
    // The file name is read from the context at this moment, so a context filled later would not
    // reach the connection.
    m_conexao->setArquivoBalanca(m_estacao.contexto().arquivo_balanca);
}

void TBalancaEstacao::fecha()
{
    m_conexao.reset();
}

void TBalancaEstacao::liberaDispositivos()
{
    if (!m_lista)
        return;
    // The connection holds the old devices: it goes first and starts over on the new list.
    m_conexao.reset();
    m_lista->liberaDispositivos();
    // This puts a fresh connection on the same list. It gets its parameters and scale model from
    // the next reconectaBalanca.
    defineDispositivos(*m_lista, m_dono);
}

void TBalancaEstacao::criaListaBalancas()
{
    if (m_lista)
        m_lista->criaListaBalancas(int(m_estacao.contexto().codigoEmpresa), NomeTerminal(), m_dono,
                                   m_estacao.estado.parametroPeriferico);
}

void TBalancaEstacao::exibeSeletorBalanca()
{
    TJanelaEstacao& j = m_estacao.janela();
    const TSeletorBalanca seletor =
        seletorBalanca(m_estacao.estado.parametroPeriferico.TerminalSemPortaSerial,
                       int(m_estacao.qryBalanca.size()));
    j.mostra(TControle::cmbBalanca, seletor.visivel);
    j.mostra(TControle::lblBalanca, seletor.visivel);
    // A hidden selector keeps its previous enabled state and colour; both are set again once it is
    // shown.
    if (!seletor.visivel)
        return;
    j.habilita(TControle::cmbBalanca, seletor.habilitado);
    j.defineCor(TControle::cmbBalanca,
                seletor.habilitado ? TCorCampo::Branco : TCorCampo::FaceBotao);
}

void TBalancaEstacao::defineDelimitadoresBalanca()
{
    if (!m_conexao)
        return;
    const TParametrizacaoPeriferico& p = m_estacao.estado.parametroPeriferico;
    m_conexao->ComDataPacketBalanca()->setStartString(caracterBalanca(p.CaracterInicio));
    m_conexao->ComDataPacketBalanca()->setStopString(caracterBalanca(p.CaracterFim));
}

void TBalancaEstacao::limpaBufferBalanca()
{
    if (m_conexao)
        m_conexao->limpaBuffer();
}

const TRegistro* TBalancaEstacao::balancaEscolhida() const
{
    // The combo box index serves directly as the row number in qryBalanca, so both must keep the
    // same order. No selection, or an index past the last row, gives null. The pointer refers into
    // qryBalanca and must not be kept across a reload.
    const int linha = m_estacao.janela().indice(TControle::cmbBalanca);
    if (linha < 0 || linha >= int(m_estacao.qryBalanca.size()))
        return nullptr;
    return &m_estacao.qryBalanca[std::size_t(linha)];
}

void TBalancaEstacao::armaNovaPesagem()
{
    if (m_conexao)
        m_conexao->rotinas().Nova_Pesagem = true;
}

void TBalancaEstacao::solicitaPesoPrt1()
{
    if (m_conexao)
        m_conexao->solicitaPesoPrt1();
}

void TBalancaEstacao::zeraLeituras()
{
    if (m_conexao)
        m_conexao->rotinas().zeraLeituras();
}

QString TBalancaEstacao::modeloBalanca() const
{
    return m_conexao ? m_conexao->rotinas().modeloBalanca() : QString();
}

void TBalancaEstacao::reconectaBalanca()
{
    // Nothing read until the chosen scale is connected again.
    if (m_conexao)
        m_conexao->ComDataPacketBalanca()->setComPort(nullptr);
    const TRegistro* escolhida = balancaEscolhida();
    if (!escolhida)
        return;
    // A reference into the station's state: the assignment below replaces the parameters for the
    // whole station, even when there is no connection to use them.
    TParametrizacaoPeriferico& p = m_estacao.estado.parametroPeriferico;
    p = carregaParametrosPeriferico(int(m_estacao.contexto().codigoEmpresa), NomeTerminal(),
                                    int(escolhida->numero(u"ID_PARAMETRO_BALANCA_ITEM"_s)));
    if (!m_conexao)
        return;
    TRotinasBalanca& rotinas = m_conexao->rotinas();
    rotinas.setParametros(p);
    rotinas.setModeloBalanca(escolhida->texto(u"NOME_MODELO_BALANCA"_s));
    // Such a workstation still gets the parameters and the model, but no connection is opened.
    if (p.TerminalSemPortaSerial != 0)
        return;
    // A TCP scale is cut into frames by the parser, brand scales too.
    if (p.TipoRotinaBalanca == u"G"_s || p.balancaComunicacao == u"I"_s)
        rotinas.configuraParserBalanca();
    m_conexao->conectaBalanca(int(escolhida->numero(u"INDICE"_s)),
                              escolhida->valor(u"ID_PARAMETRO_BALANCA_ITEM"_s));
    // The station takes back the parameters as the routines hold them after connecting, so both
    // work with the same values.
    p = rotinas.parametros();
}

bool TBalancaEstacao::aguardaPesagemPrt1()
{
    TJanelaEstacao& j = m_estacao.janela();
    // All three conditions must hold: protocol 1, standard weight off and a product code that is
    // not blank. Otherwise nothing on the window changes.
    if (m_estacao.estado.parametroPeriferico.protocoloBalancaPrix != 1 ||
        j.marcado(TControle::CheckBox5) || j.texto(TControle::Edit2).trimmed().isEmpty())
        return false;
    j.habilita(TControle::BitBtn3, true);
    j.marca(TControle::LedConfirma, true);
    m_estacao.pesos().mostraLeitura(0, 0, u"Aguardando pesagem..."_s, u"0.000"_s);
    return true;
}

void TBalancaEstacao::cmbBalancaClick()
{
    // Comes first because the checks below read the parameters it loads for the newly chosen
    // scale.
    reconectaBalanca();
    if (m_estacao.estado.parametroPeriferico.TerminalSemPortaSerial != 0)
        return;
    // Outside the polled protocol the old scale's weight is wiped and confirmation is switched
    // off, so a reading from the previous scale cannot be confirmed.
    if (!aguardaPesagemPrt1()) {
        m_estacao.pesos().semPeso(u"0.00"_s);
        habilitaConfirmacao(false);
    }
    m_estacao.taras.configuraPesoPadrao(false);
}

void TBalancaEstacao::Liga()
{
    if (m_conexao)
        m_conexao->Liga();
}

void TBalancaEstacao::Desliga()
{
    if (m_conexao)
        m_conexao->Desliga();
}

// Copies the inputs from three places: the station's state, the window's controls and the product
// details. The reading gets them as one set, so a new input has to be added here to reach it.
void TBalancaEstacao::atualizaEstado(TEstadoPesagem& e)
{
    const TEstadoEstacao& s = m_estacao.estado;
    const TJanelaEstacao& j = m_estacao.janela();
    const TRegistro& detalhes = m_estacao.Q_DetalhesProduto;
    e.pesagemAtiva = s.pesagemAtiva;
    e.pesoPadrao = j.marcado(TControle::CheckBox5);
    e.pesagemAutomatica = j.marcado(TControle::CheckBox2);
    e.detalhesProdutoAbertos = detalhes.aberto();
    e.limitePeso = detalhes.numero(u"LIMITE_PESO"_s);
    e.nomeProduto = j.texto(TControle::Label5);
    e.codigoProduto = j.texto(TControle::Edit2);
    e.tipoProcesso = m_estacao.contexto().v_origem;
    e.p_tara = s.p_tara;
    e.taraAgregada = s.taraAgregada;
    e.vUtilizaEmbalagemPlastica = s.vUtilizaEmbalagemPlastica;
}

void TBalancaEstacao::mostraPeso(const QString& bruto, const QString& liquido)
{
    if (!m_conexao)
        return;
    // The parameters are only the display texts; the numeric weights come from the routines.
    // Peso_Gravar is also copied to the station's state, which keeps it in step with the reading
    // shown.
    const TRotinasBalanca& r = m_conexao->rotinas();
    m_estacao.pesos().mostraLeitura(r.PesoBruto, r.Peso_Gravar, bruto, liquido);
    m_estacao.estado.Peso_Gravar = r.Peso_Gravar;
}

void TBalancaEstacao::habilitaConfirmacao(bool pronto)
{
    TJanelaEstacao& j = m_estacao.janela();
    // The lamp and the button get the same value, so the lamp is lit exactly when this method
    // enables confirmation.
    j.marca(TControle::LedConfirma, pronto);
    j.habilita(TControle::BitBtn3, pronto);
}

void TBalancaEstacao::confirmaPesagemEstavel()
{
    m_estacao.confirmaPesagemEstavel();
}

void TBalancaEstacao::confirmaRespostaPrt1()
{
    // The callback may be unset; the scale's answer then confirms nothing.
    if (m_estacao.confirmaPesagem)
        m_estacao.confirmaPesagem(true);
}

void TBalancaEstacao::mostraConexao(bool conectada)
{
    m_estacao.janela().marca(TControle::StatusBalanca, conectada);
}

void TBalancaEstacao::mostraConectando(bool conectando)
{
    TJanelaEstacao& j = m_estacao.janela();
    // No other scale is chosen while this one connects: one connection at a time.
    if (conectando) {
        // The caption is saved for the later call with false. Calls have to alternate: a second
        // true would save "Conectando..." as the caption, and a false with no true before it would
        // put back an empty one.
        m_rotuloBalanca = j.texto(TControle::lblBalanca);
        j.defineTexto(TControle::lblBalanca, u"Conectando..."_s);
        j.habilita(TControle::cmbBalanca, false);
        return;
    }
    j.defineTexto(TControle::lblBalanca, m_rotuloBalanca);
    // The selector's own rule decides whether it is enabled again, since with these parameters it
    // may have to stay disabled or hidden.
    exibeSeletorBalanca();
}

double TBalancaEstacao::taraExibida()
{
    // The tare is recalculated before it is read, except while conferenciaTara is set, when the
    // value already on the panel is returned.
    if (!m_estacao.estado.conferenciaTara)
        m_estacao.taras.Atualiza_Tara();
    return quilos(m_estacao.pesos().tara());
}

void TBalancaEstacao::mostraErro(const QString& texto)
{
    m_estacao.janela().mensagem(texto, TTipoMensagem::Erro);
}

void TBalancaEstacao::trataExcecao(const std::exception& e)
{
    // An installed handler takes over completely, and the window then shows no message from here.
    if (m_trataExcecao) {
        m_trataExcecao(e);
        return;
    }
    // Exception carries its text as a QString. Other exceptions offer only the bytes of what(),
    // which are decoded with the local 8-bit encoding.
    const auto* excecao = dynamic_cast<const Exception*>(&e);
    mostraErro(excecao ? excecao->message() : QString::fromLocal8Bit(e.what()));
}

} // namespace norva
