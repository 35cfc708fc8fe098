/*
 * Brings the station back to a closed entry, with production not started, after a line or step
 * change. Both paths install the new context, restart the order list, reset the entry fields in
 * the window and in the shared station state, and evaluate the production button again. A line
 * change also reloads the parameters, presents the process type again and, for another company,
 * rebuilds the scale devices. The sequence matters, because later steps read the context and
 * parameters that earlier ones put in place.
 */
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
    j.defineTexto(TControle::Edit2, QString());
    j.habilita(TControle::B_SaldoProducao, false);
    j.defineData(TControle::AdrockDateTimeEdit1, DataServidor().date());
    j.defineTexto(TControle::Label5, QString());
    j.defineTexto(TControle::lblUsuario, RetornaUsuario());
    e.Operacao = u"PR"_s;
    e.numero_caixa.clear();
    e.reclassifica = e.producao = false;
    for (TControle controle : {TControle::Edit2, TControle::AdrockSpinEdit1}) {
        j.habilita(controle, false);
        j.defineCor(controle, TCorCampo::Cinza);
    }
    j.habilita(TControle::SpeedButton1, false);
    // With informarQtdePecas at 0 the locked field shows 1 piece; with another value it keeps the
    // number it had.
    if (estacao.contexto().informarQtdePecas == 0)
        j.defineValor(TControle::AdrockSpinEdit1, 1);
    e.pesagemAtiva = false;
    e.conferenciaTara = false;
    if (!completo)
        return;
    if (e.replicar == 0 && estacao.origemSemConfirmacaoLivre()) {
        j.habilita(TControle::BitBtn3, false);
        j.marca(TControle::LedConfirma, false);
    }
    // The zero weight is handed to ndtPesoPadraoExit while CheckBox5 is still marked; unmarking
    // the box first would run that handler with the mode already off.
    if (j.marcado(TControle::CheckBox5)) {
        j.marca(TControle::b_Liga, false);
        j.marca(TControle::LedConfirma, false);
        j.habilita(TControle::BitBtn3, false);
        j.defineValor(TControle::ndtPesoPadrao, 0);
        estacao.taras.ndtPesoPadraoExit();
        estacao.pesos().zeraTudo();
        j.marca(TControle::CheckBox5, false);
    }
}

// Steps common to both changes: the order list and the process type.
void trocaComum(TEstacao& estacao, TOrdemProducao& ordem, const TContextoEstacao& novo, bool sempre)
{
    // The context goes in before the order list restarts, so station calls made during the restart
    // already find the new line or step.
    estacao.setContexto(novo);
    if (sempre)
        ordem.trocaProcesso();
    else
        ordem.trocaLinha(novo.descricaoLinha);
}

// Automatic weighing as the process type's parameter says (never with the polled protocol).
void pesagemAutomatica(TEstacao& estacao)
{
    // Under the polled protocol the box is left as it stands, not cleared.
    if (!estacao.protocoloConsulta())
        estacao.janela().marca(TControle::CheckBox2, estacao.pesagemAutomaticaPadrao(true));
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
    // Takes the line from novo because the station still holds the previous context at this point.
    if (j.visivel(TControle::pnlParar))
        x.iniciaControleParadas(novo.idLinhaProducao);
    estacao.abreParametros(novo.codigoEmpresa);
    // Replaces the context, so the scales' company had to be read earlier: with an empty scale
    // list and a change from company 1 to 2, reading it now would compare 2 with 2 and skip the
    // rebuild.
    trocaComum(estacao, ordem, novo, false);
    reiniciaEntrada(estacao, true);

    estacao.apresentaTipoProcesso();
    pesagemAutomatica(estacao);
    if (novo.v_origem == u"E"_s)
        j.defineTexto(TControle::B_Producao, u"F1-Embutidos"_s);
    // Depends on abreParametros having run above for the new company.
    estacao.estado.tipo_movimento = estacao.Q_Parametros.numero(u"PRODUCAO"_s);

    if (empresaBalancas != novo.codigoEmpresa) {
        estacao.balanca.liberaDispositivos();
        x.fechaLeitor();
        estacao.preparaBalancas();
    }
    // F1 only with scales, after a complete start-up.
    j.habilita(TControle::B_Producao, estacao.podeProduzir());

    j.habilita(TControle::CheckBox5, false);
    j.mostra(TControle::ndtPesoPadrao, false);
    // Runs after the standard weight controls are locked and hidden, so that whatever it decides
    // for the user is not overwritten here.
    estacao.verificaPesoPadraoUsuario();
    estacao.verificaCodigoFabrica();
    estacao.aplicaDireitosEstorno();
    estacao.lotes.configuraPainelLoteAbate();
    j.habilita(TControle::edtEtiqueta, false);
    j.defineCor(TControle::edtEtiqueta, TCorCampo::Cinza);
    j.mostra(TControle::btnCarregarGRF, false);
    x.ajustaControlesPrePesagem();
}

void trocaProcesso(TEstacao& estacao, TOrdemProducao& ordem, const TContextoEstacao& novo)
{
    trocaComum(estacao, ordem, novo, true);
    pesagemAutomatica(estacao);
    reiniciaEntrada(estacao, false);
    estacao.janela().habilita(TControle::B_Producao, estacao.podeProduzir());
    // Closed details make the quantity check and the traceability reading skip the product of the
    // previous step.
    estacao.Q_DetalhesProduto.fecha();
    estacao.janela().habilita(TControle::edtEtiqueta, false);
    estacao.janela().defineCor(TControle::edtEtiqueta, TCorCampo::Cinza);
}

} // namespace norva
