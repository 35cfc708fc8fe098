#pragma once

#include "ParametrizacaoPeriferico.h"

#include <QString>
#include <QVariant>

namespace norva {

// The station window's own fields, read and written by its routines. Weights in kilograms.
struct TEstadoEstacao
{
    // Process type and operation.
    QString Origem;
    QString Operacao;
    double tipo_movimento = 0;
    QString v_especieMovimento;
    QString v_especieReprocessamento;
    QString v_especieReclassificacao;
    bool vHabilitado_UE = false;
    QVariant utiliza_rendimento = 0;
    bool v_permite_data_abate_impres_etq = false;
    QString vEmpresaEtiqueta;
    QString nomeTerminal;

    // Peripherals.
    TParametrizacaoPeriferico parametroPeriferico;
    bool parametrizado = false;

    // The cycle.
    double generica = 1;
    bool reclassifica = false;
    bool producao = false;
    bool pesagemAtiva = false;
    bool AbortaProcesso = false;
    // Qt key code of the last key pressed on the window.
    int teclaPressionada = 0;
    qint32 replicar = 0;
    qint32 contador_botao = 0;
    QString numero_caixa;
    double vPreEtiquetasID = 0;
    bool gerandoCaixaEmLoteEspecificadoPeloUsuario = false;
    bool vAumomatizarLeituraPreEtiquetaSaidaProducao = false;
    bool multiplasEtiquetas = false;
    bool controlePecas = false;
    bool dataAbateComoProducao = false;
    bool conferenciaTara = false;
    bool leituraEtiquetaPorcionado = false;
    double idioma = 0;
    QString codigo_produto_new;
    QString codigo_produto_old;
    QString id_item_tabela_pcp_new;
    QString id_item_tabela_pcp_old;
    // Order item of the located order; Null while none.
    QVariant id_item_tabela_pcp;
    double loteSobra = 0;
    double Peso_Gravar = 0;
    int linhasProdutos = 0;

    // Tares.
    double p_tara = 0;
    double peso_embalagem_externa = 0;
    double tara_embalagem = 0;
    double peso_embalagem_agregado = 0;
    double taraAgregada = 0;
    double vUtilizaEmbalagemPlastica = 0;
    double p_pesoCarretilha = 0;
    double p_pesoGancheira = 0;
    double vtaraVara = 0;
    double vTaraTotalRecipiente = 0;
    double vTaraTotalVara = 0;
    double vPesoPadraoReal = 0;

    // The confirmation of a weighing and the label request.
    // The current confirmation passed the window's checks.
    bool validou = false;
    // Pieces of the confirmed box.
    double p_quantidade = 0;
    // The product's label language, taken on product entry; idioma, when not 0, replaces it.
    double idioma_padrao = 0;
    // The pre-label read (with vPreEtiquetasID).
    QString vPreEtiquetasEtiqueta;
    double vPreEtiquetasQtdePecas = 0;
    // The open pallet; 0 when none.
    double nId_Pallet = 0;
    // The panel's weights while a multiple-label run lasts.
    double peso_bruto_repl = 0;
    double peso_liq_repl = 0;
    double tara_repl = 0;
    // Quoted box numbers issued in a multiple-label run, joined by " , ".
    QString clausula_in;
    // The product requires its internal labels to be read, as the last request found it.
    bool vProdutoExigeLeituraEtiqueta = false;
};

} // namespace norva
