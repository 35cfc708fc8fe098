/*
 * Loads a station's scale, reader, classifier and printer settings with one query and turns the
 * row into a TParametrizacaoPeriferico. The statement joins the station's parameters to a scale
 * item and its model, and small column readers convert the texts and numbers while the structure
 * is filled. A call names one scale item or passes 0 for the default one. Parametrizado records
 * whether a row was found, and the opening routines choose by it between these settings and the
 * ones saved in PORT.INI.
 */
#include "ParametrizacaoPeriferico.h"

#include "Query.h"

namespace norva {

namespace {

// For the columns in COALESCE pairs the scale item wins and the station's value fills in where the
// item has null. An item with BITS_DADOS 7 on a station with 8 gives 7, and an item with null
// gives 8. An empty text is not null, so it counts as set. Both left joins keep a station that has
// no item or no model, with the routine then falling back to 'G'. The text ends inside the WHERE
// clause so that the loader can append further conditions.
const char* const kConsulta = R"(SELECT /*ROTINASBALANCA*/
       COALESCE(PBI.ARMAZENA_BUFFER, P.ARMAZENA_BUFFER) ARMAZENA_BUFFER,
       COALESCE(PBI.BITS_DADOS, P.BITS_DADOS) BITS_DADOS,
       COALESCE(PBI.BITS_PARADA, P.BITS_PARADA) BITS_PARADA,
       COALESCE(PBI.BITS_SEGUNDOS, P.BITS_SEGUNDOS) BITS_SEGUNDOS,
       COALESCE(PBI.CARACTER_ESTAB, P.CARACTER_ESTAB) CARACTER_ESTAB,
       COALESCE(PBI.CARACTER_ZERADA, P.CARACTER_ZERADA) CARACTER_ZERADA,
       COALESCE(PBI.CASAS_DECIMAIS_ARREDONDA_PESO, P.CASAS_DECIMAIS_ARREDONDA_PESO) CASAS_DECIMAIS_ARREDONDA_PESO,
       COALESCE(PBI.CONTROLE_FLUXO, P.CONTROLE_FLUXO) CONTROLE_FLUXO,
       COALESCE(PBI.FIM_STRING, P.FIM_STRING) FIM_STRING,
       COALESCE(PBI.INICIO_STRING, P.INICIO_STRING) INICIO_STRING,
       COALESCE(PBI.INTERVALO_PESO, P.INTERVALO_PESO) INTERVALO_PESO,
       COALESCE(PBI.MASCARA_STRING_PESO, P.MASCARA_STRING_PESO) MASCARA_STRING_PESO,
       COALESCE(PBI.NUMERO_DECIMAIS, P.NUMERO_DECIMAIS) NUMERO_DECIMAIS,
       COALESCE(PBI.PARIDADE, P.PARIDADE) PARIDADE,
       COALESCE(PBI.PORTA, P.PORTA) PORTA,
       COALESCE(PBI.POSICOES_ESTAB, P.POSICOES_ESTAB) POSICOES_ESTAB,
       COALESCE(PBI.POSICOES_PESO, P.POSICOES_PESO) POSICOES_PESO,
       COALESCE(PBI.QUANTIDADE_VERIFICACAO_PESO, P.QUANTIDADE_VERIFICACAO_PESO) QUANTIDADE_VERIFICACAO_PESO,
       COALESCE(PBI.SLEEP, P.SLEEP) SLEEP,
       COALESCE(PBI.TAMANHO_STRING, P.TAMANHO_STRING) TAMANHO_STRING,
       COALESCE(PBI.UTILIZA_ESTABILIZACAO_BALANCA, P.UTILIZA_ESTABILIZACAO_BALANCA) UTILIZA_ESTABILIZACAO_BALANCA,
       COALESCE(PBI.VARIACAO_VERIFICACAO_PESO, P.VARIACAO_VERIFICACAO_PESO) VARIACAO_VERIFICACAO_PESO,
       COALESCE(B.NOME_MODELO_BALANCA, P.BALANCA) NOME_MODELO_BALANCA,
       COALESCE(B.ROTINA, 'G') ROTINA,
       COALESCE(PBI.FORMA_ENVIO_PESO, B.FORMA_ENVIO_PESO) FORMA_ENVIO_PESO,
       COALESCE(PBI.POSICAO_INICIO_SEQ_PESAGEM, B.POSICAO_INICIO_SEQ_PESAGEM) POSICAO_INICIO_SEQ_PESAGEM,
       COALESCE(PBI.TAMANHO_SEQ_PESAGEM, B.TAMANHO_SEQ_PESAGEM) TAMANHO_SEQ_PESAGEM,
       COALESCE(PBI.TAMANHO_BUFFER, 0) TAMANHO_BUFFER,
       PBI.COMANDO_LEITURA_BALANCA, PBI.PROTOCOLO_CAPTURA_PESO, PBI.COMUNICACAO,
       PBI.ID_PARAMETRO_BALANCA_ITEM, PBI.DETECTAR_PORTA_SERIAL, PBI.IP, PBI.IP_PORTA,
       P.UTILIZA_ESTABILIZACAO_BALANCAO,
       P.PORTA_LEITOR, P.TIPO_LEITOR, P.STRING_INICIO_LEITOR, P.STRING_FIM_LEITOR,
       P.BITS_SEGUNDOS_LEITOR, P.BITS_DADOS_LEITOR, P.BITS_PARADA_LEITOR, P.PARIDADE_LEITOR,
       P.CONTROLE_FLUXO_LEITOR, P.ENVIAR_FEEDBACK_LEITOR_SERIAL,
       P.ATIVA_LEITOR_2, P.PORTA_LEITOR_2, P.TIPO_LEITOR_2, P.STRING_INICIO_LEITOR_2,
       P.STRING_FIM_LEITOR_2, P.BITS_SEGUNDOS_LEITOR_2, P.BITS_DADOS_LEITOR_2,
       P.BITS_PARADA_LEITOR_2, P.PARIDADE_LEITOR_2, P.CONTROLE_FLUXO_LEITOR_2,
       P.ENV_FEEDBACK_LEITOR_SERIAL_2, P.TAMANHO_STRING_LEITOR_2,
       P.PORTA_LEITOR_PH, P.TIPO_LEITOR_PH, P.BITS_SEGUNDOS_LEITOR_PH, P.BITS_DADOS_LEITOR_PH,
       P.BITS_PARADA_LEITOR_PH, P.PARIDADE_LEITOR_PH, P.CONTROLE_FLUXO_LEITOR_PH,
       P.UTILIZA_LEITOR_PH, P.STRING_INICIO_LEITOR_PH, P.STRING_FIM_LEITOR_PH,
       P.TAMANHO_MEDICAO_PH, P.POSICAO_INICIO_MEDICAO_PH, P.NUMERO_DECIMAIS_MEDICAO_PH,
       P.TAMANHO_STRING_LEITOR_PH,
       P.USA_SPOOL_IMPRESSAO_ETIQUETA, P.TERMINAL_SEM_PORTA_SERIAL, P.UTILIZA_RFID,
       P.EQUIP_CLAS_UTILIZA, P.EQUIP_CLAS_CONFIRMACAO_AUTO, P.EQUIP_CLAS_CARC_INI_STR,
       P.EQUIP_CLAS_CARC_FIM_STR, P.EQUIP_CLAS_PORTA, P.EQUIP_CLAS_BITS_SEGUNDOS,
       P.EQUIP_CLAS_BITS_DADOS, P.EQUIP_CLAS_BITS_PARADA, P.EQUIP_CLAS_PARIDADE,
       P.EQUIP_CLAS_CONTROLE_FLUXO, P.EQUIP_CLAS_INICIO_TOUCINHO, P.EQUIP_CLAS_TAMANHO_TOUCINHO,
       P.EQUIP_CLAS_INICIO_LOMBO, P.EQUIP_CLAS_TAMANHO_LOMBO, P.EQUIP_CLAS_INICIO_PCM,
       P.EQUIP_CLAS_TAMANHO_PCM,
       P.TROCAR_PROD_BALANCA_ZERADA, P.PORTA_IMPRESSORA_1, P.PORTA_IMPRESSORA_2, P.TERMINAL_DIF,
       P.ID_PARAMETRO_BALANCA
  FROM NORVA_PCP.PARAMETRO_BALANCA P
  LEFT JOIN NORVA_PCP.PARAMETRO_BALANCA_ITEM PBI ON PBI.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA
  LEFT JOIN NORVA_PCP.BALANCA B ON B.ID_BALANCA = PBI.ID_BALANCA
 WHERE P.ESTACAO = :NOME_ESTACAO
   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA)";

// The readers below all take the column name as plain Latin text and read the query's current row,
// so they may be called only after Open has found one. A name used here must match an output name
// of kConsulta.
QString texto(const TQuery& q, const char* coluna)
{
    return q.FieldByName(QLatin1String(coluna)).asString();
}

// Used for names that are compared or looked up later. A port stored as "ttyUSB0" leaves here as
// "TTYUSB0", and nomePortaSistema finds the real device name again without regard to case.
QString maiusculo(const TQuery& q, const char* coluna)
{
    return texto(q, coluna).toUpper();
}

// Keeps one character even if the column holds more: "ES" gives "E". An empty column gives empty
// text, which Pos never finds in a reading.
QString primeiroCaracter(const TQuery& q, const char* coluna)
{
    return texto(q, coluna).left(1);
}

qint32 inteiro(const TQuery& q, const char* coluna)
{
    return q.FieldByName(QLatin1String(coluna)).asInteger();
}

// The column's value must lie between -32768 and 32767. The cast does not check it, so 70000 would
// come out as 4464.
qint16 inteiro16(const TQuery& q, const char* coluna)
{
    return qint16(inteiro(q, coluna));
}

// Serves columns that can hold a fraction, such as 1.5 stop bits, and the record ids, which are
// kept as floating numbers.
double real(const TQuery& q, const char* coluna)
{
    return q.FieldByName(QLatin1String(coluna)).asFloat();
}

// Exactly 1 means yes. Any other number, 2 or -1 included, reads as no.
bool um(const TQuery& q, const char* coluna)
{
    return inteiro(q, coluna) == 1;
}

TParidadePeriferico paridade(const TQuery& q, const char* coluna)
{
    return paridadeDoTexto(texto(q, coluna));
}

// Passing cfNenhum as the current value makes an empty or unknown text mean no flow control.
TControleFluxo controleFluxo(const TQuery& q, const char* coluna)
{
    return controleFluxoDoTexto(texto(q, coluna), cfNenhum);
}

} // namespace

// The comparison ignores case by raising the text first, so "par" and "Par" both give ppPar. There
// is no failure result: a text that matches none of the four names, an empty one included, gives
// ppEspaco.
TParidadePeriferico paridadeDoTexto(const QString& texto)
{
    const QString t = texto.toUpper();
    if (t == QLatin1String("NENHUM"))
        return ppNenhum;
    if (t == QLatin1String("PAR"))
        return ppPar;
    // The accented letter needs a UTF-16 literal, since a Latin-1 view would take its UTF-8 bytes
    // as two characters. "ímpar" is raised to this form and matches, so the text must carry the
    // accent.
    if (t == QStringLiteral("ÍMPAR"))
        return ppImpar;
    if (t == QLatin1String("MARCA"))
        return ppMarca;
    return ppEspaco;
}

// Unlike the parity reader, this one lets the caller decide what an unknown text means: it hands
// back atual unchanged, so a caller can keep a setting already in force.
TControleFluxo controleFluxoDoTexto(const QString& texto, TControleFluxo atual)
{
    const QString t = texto.toUpper();
    if (t == QLatin1String("NENHUM"))
        return cfNenhum;
    if (t == QLatin1String("HARDWARE"))
        return cfHardware;
    if (t == QLatin1String("SOFTWARE"))
        return cfSoftware;
    return atual;
}

// Answers by value and reports a missing row through the structure, not through an error.
// itemBalanca picks one scale item of the station; 0 asks for the default item.
TParametrizacaoPeriferico carregaParametrosPeriferico(int codigoEmpresa, const QString& nomeEstacao,
                                                      int itemBalanca)
{
    TParametrizacaoPeriferico r;

    TQuery q;
    q.SQL() << QString::fromUtf8(kConsulta);
    // With an item given, the condition on PBI also drops stations whose left join found no item.
    // With 0, COALESCE lets an item with a null PADRAO, and a station without items, pass as
    // default. The second line compares the parameter with itself to keep :ITEM_BALANCA in the
    // statement, so that the binding below works for both forms.
    if (itemBalanca != 0)
        q.SQL() << QStringLiteral("   AND PBI.ID_PARAMETRO_BALANCA_ITEM = :ITEM_BALANCA");
    else
        q.SQL() << QStringLiteral("   AND COALESCE(PBI.PADRAO, 1) = 1")
                << QStringLiteral("   AND :ITEM_BALANCA = :ITEM_BALANCA");
    q.ParamByName(QStringLiteral("NOME_ESTACAO")).setAsString(nomeEstacao);
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(codigoEmpresa);
    q.ParamByName(QStringLiteral("ITEM_BALANCA")).setAsInteger(itemBalanca);
    q.Open();
    // No matching station or item: the structure goes back as constructed, before Parametrizado is
    // set, and no column is read.
    if (q.Eof())
        return r;

    // Set only once a row exists. abreBalanca and abreLeitor take the line settings from this
    // structure when it is true and from PORT.INI when it is not.
    r.Parametrizado = true;
    r.ArmazenaBuffer = um(q, "ARMAZENA_BUFFER");
    r.Balanca = maiusculo(q, "NOME_MODELO_BALANCA");
    r.TipoRotinaBalanca = maiusculo(q, "ROTINA");
    r.PortaComunicacao = maiusculo(q, "PORTA");
    r.TempoEspera = inteiro(q, "SLEEP");
    // Stability and motion marks are single characters, so further ones in the column are dropped.
    // The second mark comes from the column CARACTER_ZERADA.
    r.CaracterEstab = primeiroCaracter(q, "CARACTER_ESTAB");
    r.CaracterOsc = primeiroCaracter(q, "CARACTER_ZERADA");
    r.MascaraStringPeso = texto(q, "MASCARA_STRING_PESO");
    r.UtilizaEstabilizacaoBalanca = inteiro(q, "UTILIZA_ESTABILIZACAO_BALANCA");
    r.UtilizaEstabilizacaoBalancao = inteiro(q, "UTILIZA_ESTABILIZACAO_BALANCAO");
    // This size has no station-wide fallback: an item without one gives 0.
    r.TamanhoBuffer = inteiro(q, "TAMANHO_BUFFER");
    r.TamanhoString = inteiro(q, "TAMANHO_STRING");
    r.NumeroDecimais = inteiro(q, "NUMERO_DECIMAIS");
    // The start and end marks of a scale frame are read as numbers, whereas the readers' marks
    // further down are read as texts.
    r.CaracterInicio = inteiro(q, "INICIO_STRING");
    r.CaracterFim = inteiro(q, "FIM_STRING");
    r.PosicoesInicioPeso = inteiro(q, "POSICOES_PESO");
    r.PosicoesInicioEstab = inteiro(q, "POSICOES_ESTAB");
    r.QuantidadeVerificacaoPeso = inteiro(q, "QUANTIDADE_VERIFICACAO_PESO");
    r.VariacaoVerificacaoPeso = inteiro(q, "VARIACAO_VERIFICACAO_PESO");
    r.BitsSegundos = inteiro(q, "BITS_SEGUNDOS");
    r.BitsDados = inteiro(q, "BITS_DADOS");
    // Read as a floating number because 1.5 stop bits is a valid setting that an integer would
    // lose.
    r.BitsParada = real(q, "BITS_PARADA");
    r.Paridade = paridade(q, "PARIDADE");
    r.ControleFluxo = controleFluxo(q, "CONTROLE_FLUXO");
    r.IntervaloPeso = inteiro(q, "INTERVALO_PESO");
    r.PortaComunicacaoLeitor = maiusculo(q, "PORTA_LEITOR");
    r.TipoLeitor = texto(q, "TIPO_LEITOR");
    r.StringInicioLeitor = texto(q, "STRING_INICIO_LEITOR");
    r.StringFimLeitor = texto(q, "STRING_FIM_LEITOR");
    r.BitsSegundosLeitor = inteiro(q, "BITS_SEGUNDOS_LEITOR");
    r.BitsDadosLeitor = inteiro(q, "BITS_DADOS_LEITOR");
    r.BitsParadaLeitor = real(q, "BITS_PARADA_LEITOR");
    r.ParidadeLeitor = paridade(q, "PARIDADE_LEITOR");
    r.ControleFluxoLeitor = controleFluxo(q, "CONTROLE_FLUXO_LEITOR");
    r.EnviarFeedBackLeitorSerial = inteiro(q, "ENVIAR_FEEDBACK_LEITOR_SERIAL");
    // How the weight is sent, and the place and size of the weighing indicator, fall back to the
    // scale model and not to the station.
    r.FormaEnvioPeso = inteiro(q, "FORMA_ENVIO_PESO");
    r.PosicaoInicioIndicadorPesagem = inteiro(q, "POSICAO_INICIO_SEQ_PESAGEM");
    r.TamanhoIndicadorPesagem = inteiro(q, "TAMANHO_SEQ_PESAGEM");
    r.AtivaLeitor2 = inteiro(q, "ATIVA_LEITOR_2");
    r.PortaComunicacaoLeitor2 = maiusculo(q, "PORTA_LEITOR_2");
    r.TipoLeitor2 = texto(q, "TIPO_LEITOR_2");
    r.StringInicioLeitor2 = texto(q, "STRING_INICIO_LEITOR_2");
    r.StringFimLeitor2 = texto(q, "STRING_FIM_LEITOR_2");
    r.BitsSegundosLeitor2 = inteiro(q, "BITS_SEGUNDOS_LEITOR_2");
    r.BitsDadosLeitor2 = inteiro(q, "BITS_DADOS_LEITOR_2");
    r.BitsParadaLeitor2 = real(q, "BITS_PARADA_LEITOR_2");
    r.ParidadeLeitor2 = paridade(q, "PARIDADE_LEITOR_2");
    r.ControleFluxoLeitor2 = controleFluxo(q, "CONTROLE_FLUXO_LEITOR_2");
    r.EnviarFeedBackLeitorSerial2 = inteiro(q, "ENV_FEEDBACK_LEITOR_SERIAL_2");
    r.PortaComunicacaoLeitorPH = maiusculo(q, "PORTA_LEITOR_PH");
    r.TipoLeitorPH = texto(q, "TIPO_LEITOR_PH");
    r.BitsSegundosLeitorPH = inteiro(q, "BITS_SEGUNDOS_LEITOR_PH");
    r.BitsDadosLeitorPH = inteiro(q, "BITS_DADOS_LEITOR_PH");
    r.BitsParadaLeitorPH = real(q, "BITS_PARADA_LEITOR_PH");
    r.ParidadeLeitorPH = paridade(q, "PARIDADE_LEITOR_PH");
    r.ControleFluxoLeitorPH = controleFluxo(q, "CONTROLE_FLUXO_LEITOR_PH");
    r.TerminalPossuiLeitorPH = inteiro(q, "UTILIZA_LEITOR_PH");
    r.StringInicioLeitorPH = texto(q, "STRING_INICIO_LEITOR_PH");
    r.StringFimLeitorPH = texto(q, "STRING_FIM_LEITOR_PH");
    r.TamanhoMedicaoPH = inteiro(q, "TAMANHO_MEDICAO_PH");
    r.PosicaoInicioMedicaoPH = inteiro(q, "POSICAO_INICIO_MEDICAO_PH");
    r.NumeroDecimaisMedicaoPH = inteiro(q, "NUMERO_DECIMAIS_MEDICAO_PH");
    r.UsaSpoolImpressaoEtiqueta = um(q, "USA_SPOOL_IMPRESSAO_ETIQUETA");
    r.TerminalSemPortaSerial = inteiro(q, "TERMINAL_SEM_PORTA_SERIAL");
    r.utilizaRFID = inteiro(q, "UTILIZA_RFID");
    r.EquipClasConfirmacaoAuto = um(q, "EQUIP_CLAS_CONFIRMACAO_AUTO");
    r.EquipClasCarcIniStr = texto(q, "EQUIP_CLAS_CARC_INI_STR");
    r.EquipClasCarcFimStr = texto(q, "EQUIP_CLAS_CARC_FIM_STR");
    r.EquipClasPortaComunicacao = maiusculo(q, "EQUIP_CLAS_PORTA");
    r.EquipClasBitsSegundos = inteiro(q, "EQUIP_CLAS_BITS_SEGUNDOS");
    r.EquipClasBitsDados = inteiro(q, "EQUIP_CLAS_BITS_DADOS");
    r.EquipClasBitsParada = inteiro(q, "EQUIP_CLAS_BITS_PARADA");
    r.EquipClasParidade = paridade(q, "EQUIP_CLAS_PARIDADE");
    r.EquipClasControleFluxo = controleFluxo(q, "EQUIP_CLAS_CONTROLE_FLUXO");
    r.PosicaoInicialToucinho = inteiro16(q, "EQUIP_CLAS_INICIO_TOUCINHO");
    r.TamanhoToucinho = inteiro16(q, "EQUIP_CLAS_TAMANHO_TOUCINHO");
    r.PosicaoInicialLombo = inteiro16(q, "EQUIP_CLAS_INICIO_LOMBO");
    r.TamanhoLombo = inteiro16(q, "EQUIP_CLAS_TAMANHO_LOMBO");
    r.PosicaoCarneMagra = inteiro16(q, "EQUIP_CLAS_INICIO_PCM");
    r.TamanhoCarneMagra = inteiro16(q, "EQUIP_CLAS_TAMANHO_PCM");
    r.ComandoLeituraPrix = inteiro16(q, "COMANDO_LEITURA_BALANCA");
    // This member and protocoloCapturaPeso are filled from the same column, so a change to the
    // column reaches both.
    r.protocoloBalancaPrix = inteiro16(q, "PROTOCOLO_CAPTURA_PESO");
    r.trocarProdBalancaZerada = inteiro16(q, "TROCAR_PROD_BALANCA_ZERADA");
    r.protocoloCapturaPeso = inteiro16(q, "PROTOCOLO_CAPTURA_PESO");
    r.portaImpressora1 = texto(q, "PORTA_IMPRESSORA_1");
    r.portaImpressora2 = texto(q, "PORTA_IMPRESSORA_2");
    // TListaBalancas compares this text exactly, with "S" for a serial port and "I" for a socket,
    // and it is not raised to upper case here. A lower-case "s" would get no device.
    r.balancaComunicacao = texto(q, "COMUNICACAO");
    r.balancaIP = texto(q, "IP");
    // The range is checked before narrowing to 16 bits. 70000 becomes 0 here, where a bare cast
    // would turn it into the valid-looking port 4464.
    const int porta = inteiro(q, "IP_PORTA");
    r.balancaIpPorta = (porta >= 0 && porta <= 65535) ? quint16(porta) : 0;
    r.terminalDIF = inteiro16(q, "TERMINAL_DIF");
    r.detectar_porta_serial = inteiro16(q, "DETECTAR_PORTA_SERIAL");
    // gravaPortaBalanca uses this id later to store a port found by detection, so it must be that
    // of the item loaded.
    r.id_parametro_balanca_item = real(q, "ID_PARAMETRO_BALANCA_ITEM");
    r.id_parametro_balanca = real(q, "ID_PARAMETRO_BALANCA");
    return r;
}

// Item 0 selects the default condition in the loader, which also accepts a station without scale
// items.
TParametrizacaoPeriferico carregaParametrosPerifericoPadrao(int codigoEmpresa,
                                                            const QString& nomeEstacao)
{
    return carregaParametrosPeriferico(codigoEmpresa, nomeEstacao, 0);
}

} // namespace norva
