#include "TrocaLinha.h"

#include "Estacao.h"
#include "ExtensaoEstacao.h"
#include "JanelaEstacao.h"
#include "Norva.h"
#include "OrdemProducao.h"

namespace norva {

using namespace Qt::StringLiterals;

namespace {

// The entry reset of a line or step change; completo adds the confirm button and the
// standard weight (a line change only).
void reiniciaEntrada(TEstacao& estacao, bool completo)
{
    TJanelaEstacao& j = estacao.janela();
    TEstadoEstacao& e = estacao.estado;
    e.idioma = 0;
    e.replicar = 0;
    e.contador_botao = 0;
    j.defineTexto(u"Edit2"_s, QString());
    j.habilita(u"B_SaldoProducao"_s, false);
    j.defineData(u"AdrockDateTimeEdit1"_s, DataServidor().date());
    j.defineTexto(u"Label5"_s, QString());
    j.defineTexto(u"lblUsuario"_s, RetornaUsuario());
    e.Operacao = u"PR"_s;
    e.numero_caixa.clear();
    e.reclassifica = e.producao = false;
    for (const QString& controle : {u"Edit2"_s, u"AdrockSpinEdit1"_s}) {
        j.habilita(controle, false);
        j.defineCor(controle, TCorCampo::Cinza);
    }
    j.habilita(u"SpeedButton1"_s, false);
    if (estacao.contexto().informarQtdePecas == 0)
        j.defineValor(u"AdrockSpinEdit1"_s, 1);
    e.pesagemAtiva = false;
    e.conferenciaTara = false;
    if (!completo)
        return;
    if (e.replicar == 0 && estacao.origemSemConfirmacaoLivre()) {
        j.habilita(u"BitBtn3"_s, false);
        j.marca(u"LedConfirma"_s, false);
    }
    if (j.marcado(u"CheckBox5"_s)) {
        j.marca(u"b_Liga"_s, false);
        j.marca(u"LedConfirma"_s, false);
        j.habilita(u"BitBtn3"_s, false);
        j.defineValor(u"ndtPesoPadrao"_s, 0);
        estacao.taras.ndtPesoPadraoExit();
        for (const QString& peso : {u"lblPesoBruto"_s, u"lblTara"_s, u"lblPesoLiq"_s})
            j.defineTexto(peso, u"0.000"_s);
        j.marca(u"CheckBox5"_s, false);
    }
}

// Steps common to both changes: the order list and the process type.
void trocaComum(TEstacao& estacao, TOrdemProducao& ordem, const TContextoEstacao& novo, bool sempre)
{
    estacao.setContexto(novo);
    if (sempre)
        ordem.trocaProcesso();
    else
        ordem.trocaLinha(novo.descricaoLinha);
}

// Automatic weighing as the process type's parameter says (never with the polled protocol).
void pesagemAutomatica(TEstacao& estacao)
{
    if (!estacao.protocoloConsulta())
        estacao.janela().marca(u"CheckBox2"_s, estacao.pesagemAutomaticaPadrao(true));
}

} // namespace

void trocaLinha(TEstacao& estacao, TOrdemProducao& ordem, const TContextoEstacao& novo)
{
    TJanelaEstacao& j = estacao.janela();
    TExtensaoEstacao& x = estacao.extensao();
    // The company the scale devices were built for.
    const double empresaBalancas = estacao.qryBalanca.empty()
                                       ? estacao.contexto().codigoEmpresa
                                       : estacao.qryBalanca.front().numero(u"CODIGO_EMPRESA"_s);
    if (j.visivel(u"pnlParar"_s))
        x.iniciaControleParadas(novo.idLinhaProducao);
    estacao.abreParametros(novo.codigoEmpresa);
    trocaComum(estacao, ordem, novo, false);
    reiniciaEntrada(estacao, true);

    estacao.apresentaTipoProcesso();
    pesagemAutomatica(estacao);
    if (novo.v_origem == u"E"_s)
        j.defineTexto(u"B_Producao"_s, u"F1-Embutidos"_s);
    estacao.estado.tipo_movimento = estacao.Q_Parametros.numero(u"PRODUCAO"_s);

    if (empresaBalancas != novo.codigoEmpresa) {
        estacao.balanca.liberaDispositivos();
        x.fechaLeitor();
        estacao.preparaBalancas();
    }
    // F1 only with scales, after a complete start-up.
    j.habilita(u"B_Producao"_s, estacao.podeProduzir());

    j.habilita(u"CheckBox5"_s, false);
    j.mostra(u"ndtPesoPadrao"_s, false);
    estacao.verificaPesoPadraoUsuario();
    estacao.verificaCodigoFabrica();
    estacao.aplicaDireitosEstorno();
    estacao.lotes.configuraPainelLoteAbate();
    j.habilita(u"edtEtiqueta"_s, false);
    j.defineCor(u"edtEtiqueta"_s, TCorCampo::Cinza);
    j.mostra(u"btnCarregarGRF"_s, false);
    x.ajustaControlesPrePesagem();
}

void trocaProcesso(TEstacao& estacao, TOrdemProducao& ordem, const TContextoEstacao& novo)
{
    trocaComum(estacao, ordem, novo, true);
    pesagemAutomatica(estacao);
    reiniciaEntrada(estacao, false);
    estacao.janela().habilita(u"B_Producao"_s, estacao.podeProduzir());
    estacao.Q_DetalhesProduto.fecha();
    estacao.janela().habilita(u"edtEtiqueta"_s, false);
    estacao.janela().defineCor(u"edtEtiqueta"_s, TCorCampo::Cinza);
}

} // namespace norva
