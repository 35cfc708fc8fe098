/*
 * Finds the box a correction will act on and decides whether it may be used. A typed number, a
 * product code or a scan clears the previous result, loads a row into m_detalhes and passes it
 * through aceita, the single place that sets m_caixa. A refusal empties m_caixa but may leave the
 * row, so the details can show a box that is not accepted. confirma comes last, on OK: it needs an
 * accepted box and then checks the reason. Once cancelou is set, the lookups return without
 * touching anything.
 */
#include "NumeroCaixa.h"

#include "Correcao.h"

#include "Exceptions.h"
#include "FormatSettings.h"
#include "JanelaEstacao.h"
#include "Norva.h"
#include "PosCopy.h"
#include "Query.h"

using namespace Qt::StringLiterals;

namespace norva {

namespace {

// The columns every box lookup shows, over l (box), p (product) and pl (lot, outer).
const QStringList kColunas = {
    u"SELECT /*PRG# 4903*/ l.numero_caixa, l.data_producao, l.peso, pl.numero_lote,"_s,
    u"       l.data_validade, l.quantidade, l.tara_total,"_s,
    u"       lpad(p.codigo_produto, 8, '0') codigo_produto, p.codigo_produto cod_produto,"_s,
    u"       p.descricao, coalesce(l.peso, 0) + coalesce(l.tara_total, 0) peso_bruto,"_s,
    u"       l.peso peso_liquido,"_s,
    u"       case when l.segunda_via = 1 then '2ª VIA' end segunda_via,"_s,
    u"       l.sequencial_produto, l.id_lote_entrada, l.tipo_movimento, l.especie_movimento,"_s,
    u"       l.id_idioma, l.usuario_criacao, l.cancelado, l.estorno, l.id_linha_producao,"_s,
    u"       l.id_lote_anterior, l.id_tabela_pcp, l.data_etiqueta,"_s,
    u"       extract(epoch from norva.sysdate() - l.data_etiqueta) limite_segundos_etiqueta,"_s,
};

QString texto(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace

TNumeroCaixa::TNumeroCaixa(TJanelaEstacao& janela)
    : empresaLinha(RetornaEmpresa()), m_janela(janela)
{
}

void TNumeroCaixa::limpa()
{
    m_detalhes.fecha();
    m_caixa.reset();
}

// Drops the accepted box but keeps m_detalhes, so confirma fails while the row found can still be
// shown.
void TNumeroCaixa::recusa(const QString& texto)
{
    m_caixa.reset();
    m_janela.mensagemEstacao(texto, QString(), 0, false);
}

QString TNumeroCaixa::descricaoMotivo(bool estorno, const QString& id)
{
    // The norva:: is required: inside the class the plain name finds this two-argument member, not
    // the free function with three.
    return estorno ? norva::descricaoMotivo(u"NORVA_PCP.MOTIVO_ESTORNO_PRODUCAO"_s,
                                            u"ID_MOTIVO_ESTORNO"_s, id)
                   : norva::descricaoMotivo(u"NORVA_PCP.MOTIVO_SEGUNDA_VIA"_s,
                                            u"ID_MOTIVO_SEGUNDA_VIA"_s, id);
}

QString TNumeroCaixa::mensagemEstornada(const QString& numeroCaixa)
{
    return u"A Etiqueta "_s + numeroCaixa + u" já passou pelo Estorno!"_s;
}

bool TNumeroCaixa::abreEtiqueta(const QString& texto, bool preEtiqueta)
{
    // Two binds of their own types: a box number is text, a pre-label id a number (none when
    // the text is not one).
    QVariant idPreEtiqueta;
    bool numero = false;
    const qlonglong id = texto.toLongLong(&numero);
    if (numero)
        idPreEtiqueta = double(id);
    // Both halves of the union list the same columns, and PRE_ETIQUETA lets just one of them yield
    // rows. The first takes a box neither shipped nor tied to an order item. The second starts
    // from producao_automatica with outer joins, so a pre-label without a box still gives a row,
    // with a null ID_LOTE_ENTRADA and the error message that aceita reports. A null pre-label id
    // matches nothing.
    TQuery q;
    q.SQL() << kColunas << u"       NULL::text mensagem_erro, NULL::numeric id_pre_etiqueta"_s
            << u"  FROM norva_pcp.lote_entrada l"_s
            << u"  JOIN norva_ven.produto p ON p.sequencial_produto = l.sequencial_produto"_s
            << u"  LEFT JOIN norva_pcp.parametro_lote pl"_s
            << u"         ON pl.id_parametro_lote = l.id_parametro_lote"_s
            << u" WHERE :PRE_ETIQUETA = 0"_s << u"   AND l.numero_caixa        = :numero_caixa"_s
            << u"   AND l.expedido = 0"_s << u"   AND l.id_item_pedido_lote is null"_s
            << u" UNION ALL"_s << kColunas << u"       a.mensagem_erro, a.id_pre_etiqueta"_s
            << u"  FROM norva_pcp.producao_automatica a"_s
            << u"  LEFT JOIN norva_pcp.lote_entrada l ON l.id_lote_entrada = a.id_lote_entrada"_s
            << u"  LEFT JOIN norva_ven.produto p ON p.sequencial_produto = l.sequencial_produto"_s
            << u"  LEFT JOIN norva_pcp.parametro_lote pl"_s
            << u"         ON pl.id_parametro_lote = l.id_parametro_lote"_s
            << u" WHERE :PRE_ETIQUETA = 1"_s << u"   AND a.id_pre_etiqueta     = :id_pre_etiqueta"_s
            << u"   AND (l.id_lote_entrada is null"_s
            << u"        OR (l.expedido = 0 AND l.id_item_pedido_lote is null))"_s
            << u" ORDER BY id_lote_entrada DESC NULLS LAST"_s;
    q.ParamByName(u"PRE_ETIQUETA"_s).setAsInteger(preEtiqueta ? 1 : 0);
    q.ParamByName(u"numero_caixa"_s).setAsString(texto);
    q.ParamByName(u"id_pre_etiqueta"_s).setAsFloatOrNull(idPreEtiqueta);
    q.Open();
    m_detalhes.le(q);
    return !q.Eof();
}

// The checks a box found by any path must pass before OK is enabled.
bool TNumeroCaixa::aceita(bool preEtiqueta)
{
    const TRegistro& r = m_detalhes;
    // Applies to the last weighing only, in seconds since the label date: with a limit of 5, an
    // age of 5 still passes and 5.2 is refused. The box is dropped before Abort(), so none stays
    // accepted when the lookup is broken off.
    if (v_OrigemEstorno == kUltimaEtiqueta &&
        limiteTempoEstorno < r.numero(u"LIMITE_SEGUNDOS_ETIQUETA"_s)) {
        m_caixa.reset();
        m_janela.mensagem(
            u"ATENÇÃO: Não foi possível estornar a útlima etiqueta produzida.\r"
            u"A mesma ultrapassou o limite de "_s +
                texto(limiteTempoEstorno) +
                u" segundos parametrizados. Data Produção Etiqueta: "_s +
                r.valor(u"DATA_ETIQUETA"_s).toDateTime().toString(u"dd/MM/yyyy hh:mm:ss"_s) +
                u"!"_s,
            TTipoMensagem::Aviso);
        Abort();
    }
    // The outer join's row without a box: the pre-label exists but nothing was produced under it.
    // The stored error, if there is one, is added to the message.
    if (preEtiqueta && r.nulo(u"ID_LOTE_ENTRADA"_s)) {
        QString msg = u"Pré-etiqueta não possui produção relacionada!"_s;
        if (!r.nulo(u"MENSAGEM_ERRO"_s))
            msg += u"\rÚltima ocorrência: "_s + r.texto(u"MENSAGEM_ERRO"_s);
        recusa(msg);
        return false;
    }
    const QString numero = r.texto(u"NUMERO_CAIXA"_s).trimmed();
    if (r.numero(u"ESTORNO"_s) == 1) {
        recusa(mensagemEstornada(numero));
        return false;
    }
    // Only a reversal looks at the production order, which must still have SITUACAO A; a second
    // copy goes through without this check.
    if (origemChamada == kEstornoProducao) {
        TQuery q;
        q.SQL() << u" SELECT /*PRG# 4902*/ "_s << u"        SITUACAO "_s
                << u"   FROM NORVA_PCP.TABELA_PCP O "_s
                << u"  WHERE O.id_tabela_pcp =  :id_tabela_pcp"_s;
        q.ParamByName(u"id_tabela_pcp"_s).setAsFloatOrNull(r.valor(u"ID_TABELA_PCP"_s));
        q.Open();
        if (q.FieldByName(u"SITUACAO"_s).asString() != u"A"_s) {
            recusa(u"A Ordem de Produção "_s + r.texto(u"ID_TABELA_PCP"_s) +
                   u" já foi encerrada."_s);
            return false;
        }
    }
    // Reached only after all the checks above; from here on caixa() has a value and confirma can
    // succeed.
    m_caixa = TCaixaAceita{r.numero(u"ID_LOTE_ENTRADA"_s), numero};
    return true;
}

bool TNumeroCaixa::buscaDigitada(const QString& digitado, TEntradaCaixa entrada)
{
    if (cancelou)
        return false;
    limpa();
    const QString texto = digitado.trimmed();
    if (texto.isEmpty())
        return false;
    // With reader type L the text is tried as a barcode first. Ignorada means no box number could
    // be cut out of it, and the search goes on with the text as typed; Recusada ends here, since
    // its message has already been shown.
    if (tipoLeitor == u"L"_s) {
        const TLeitura lida = leitura(texto, entrada);
        if (lida != TLeitura::Ignorada)
            return lida == TLeitura::Aceita;
    }
    const bool preEtiqueta = entrada == TEntradaCaixa::PreEtiqueta;
    if (!abreEtiqueta(texto, preEtiqueta)) {
        recusa(preEtiqueta ? u"Pré-etiqueta não possui produção relacionada.!"_s
                           : u"Número de Etiqueta inexistente ou já expedida!\r"
                             u"Caso a etiqueta for expedida, utilize a reimpressão."_s);
        return false;
    }
    return aceita(preEtiqueta);
}

bool TNumeroCaixa::buscaProduto(const QString& codigoProduto)
{
    if (cancelou || codigoProduto.trimmed().isEmpty())
        return false;
    limpa();
    double codigo = 0;
    // Product codes are text; the typed code is read as a number, as the station does.
    const bool numero = tryStrToFloat(codigoProduto.trimmed(), &codigo);
    bool achou = false;
    // The code is rebuilt from its whole part: "00123" is searched as "123". Text that is no
    // number skips the query and ends in the same refusal as an unknown product.
    if (numero) {
        TQuery q;
        q.SQL() << kColunas << u"       NULL::text mensagem_erro, NULL::numeric id_pre_etiqueta"_s
                << u"  FROM norva_pcp.lote_entrada l"_s
                << u"  JOIN norva_ven.produto p ON p.sequencial_produto = l.sequencial_produto"_s
                << u"  LEFT JOIN norva_pcp.parametro_lote pl"_s
                << u"         ON pl.id_parametro_lote = l.id_parametro_lote"_s
                << u" WHERE p.codigo_produto = :codigo_produto"_s << u"   AND l.producao = 1"_s
                << u"   AND l.expedido = 0"_s << u" ORDER BY l.id_lote_entrada DESC LIMIT 1"_s;
        q.ParamByName(u"codigo_produto"_s).setAsString(QString::number(qint64(codigo)));
        q.Open();
        m_detalhes.le(q);
        achou = !q.Eof();
    }
    if (!achou) {
        recusa(u"Produto inválido ou com caixas já expedidas!\r"
               u"Caso as caixas forem expedidas, utilize a reimpressão."_s);
        return false;
    }
    return aceita(false);
}

// Cuts the box number out of a reading. The layout is chosen by the length of the reading alone,
// and its items give the position and the digit count. No layout, or a slice that comes out too
// short, returns nothing with invalido false, so the caller may treat the text otherwise; invalido
// true means that the layout has no usable position or count, or that the slice is not a number.
std::optional<QString> TNumeroCaixa::decodifica(const QString& dados, bool& invalido)
{
    invalido = false;
    TQuery q;
    q.SQL() << u"SELECT /*PRG# 4903*/ i.coluna_relacionada, i.posicao, i.qtd_digitos"_s
            << u"  FROM norva_pcp.item_parametro_codigo_barras i"_s
            << u"  JOIN norva_pcp.parametro_codigo_barras c"_s
            << u"    ON c.id_parametro_codigo_barras = i.id_parametro_codigo_barras"_s
            << u" WHERE c.campo_chave = :campo_chave"_s
            << u" ORDER BY i.id_item_parametro_codigo_barras"_s;
    q.ParamByName(u"campo_chave"_s).setAsFloat(dados.length());
    q.Open();
    if (q.Eof())
        return std::nullopt;
    int posicao = 0;
    int digitos = 0;
    int fabrica = 0;
    // If a column occurs in more than one item, the last one in item id order wins.
    for (; !q.Eof(); q.Next()) {
        const QString coluna = q.FieldByName(u"COLUNA_RELACIONADA"_s).asString().toUpper();
        if (coluna == u"NUMERO_CAIXA"_s) {
            posicao = q.FieldByName(u"POSICAO"_s).asInteger();
            digitos = q.FieldByName(u"QTD_DIGITOS"_s).asInteger();
        } else if (coluna == u"CODIGO_FABRICA"_s) {
            fabrica = q.FieldByName(u"QTD_DIGITOS"_s).asInteger();
        }
    }
    TQuery empresa;
    empresa.SQL()
        << u"SELECT /*PRG# 4903*/ imprime_empresa FROM norva_pcp.parametro_numero_etiqueta "_s
        << u" WHERE codigo_empresa = :codigo_empresa "_s;
    empresa.ParamByName(u"codigo_empresa"_s).setAsFloatOrNull(empresaLinha);
    empresa.Open();
    // With IMPRIME_EMPRESA 1 the slice widens by the factory digits: position 3 with 8 digits and
    // 2 factory digits becomes 10 digits, characters 3 to 12.
    if (!empresa.Eof() && empresa.FieldByName(u"IMPRIME_EMPRESA"_s).asFloat() == 1)
        digitos += fabrica;
    const QString numero = Copy(dados, posicao, digitos);
    bool digitosSo = false;
    numero.toLongLong(&digitosSo);
    // digitosSo is also false when the value does not fit 64 bits, so an overlong number is
    // invalid even if it is all digits.
    if (posicao < 1 || digitos < 1 || (numero.length() == digitos && !digitosSo)) {
        invalido = true;
        return std::nullopt;
    }
    // A shorter slice is not a box number of this layout.
    if (numero.length() != digitos)
        return std::nullopt;
    return numero;
}

TNumeroCaixa::TLeitura TNumeroCaixa::leitura(const QString& dados, TEntradaCaixa entrada)
{
    if (cancelou)
        return TLeitura::Ignorada;
    // Clears before decoding, so that a scan of no known layout also discards the box accepted
    // earlier.
    limpa();
    bool invalido = false;
    const std::optional<QString> numero = decodifica(dados.trimmed(), invalido);
    if (invalido) {
        recusa(u"Código de barra inválido !"_s);
        return TLeitura::Recusada;
    }
    if (!numero)
        return TLeitura::Ignorada;
    const bool preEtiqueta = entrada == TEntradaCaixa::PreEtiqueta;
    if (!abreEtiqueta(*numero, preEtiqueta)) {
        recusa(u"Número de Etiqueta inexistente !"_s);
        return TLeitura::Recusada;
    }
    return aceita(preEtiqueta) ? TLeitura::Aceita : TLeitura::Recusada;
}

// These refusals go to the message window without recusa, so the accepted box stays and the
// operator can correct the reason and press OK again.
bool TNumeroCaixa::confirma(const QString& motivoDigitado)
{
    if (!m_caixa)
        return false;
    const bool estorno = origemChamada == kEstornoProducao;
    // A cancelled box stops only a reversal here; a second copy goes on to the reason.
    if (estorno && m_detalhes.numero(u"CANCELADO"_s) == 1) {
        m_janela.mensagemEstacao(u"Etiqueta está Cancelada!"_s, QString(), 0, false);
        return false;
    }
    const QString motivo = motivoDigitado.trimmed();
    if (motivo.isEmpty()) {
        m_janela.mensagemEstacao(estorno ? u"É necessário informar o motivo do Estorno!"_s
                                         : u"É necessário informar o motivo!"_s,
                                 QString(), 0, false);
        return false;
    }
    const QString descricao = descricaoMotivo(estorno, motivo);
    if (descricao.isEmpty()) {
        m_janela.mensagemEstacao(u"O Motivo de Estorno informado("_s + motivo +
                                     u") não foi encontrado!"_s,
                                 QString(), 0, false);
        return false;
    }
    return true;
}

} // namespace norva
