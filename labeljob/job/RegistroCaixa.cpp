/*
 * Writes a weighed box and what hangs on it to the database, over the connection banco() gives.
 * RegistraCaixa inserts the box and leaves its new id in etiqueta.idLoteEntradaGerado, which
 * VinculaLotesAbate needs to tie the slaughter lots to it, so it has to run first; both do nothing
 * unless validouEtq is set. ReservaPrateleira reserves a shelf by box number, and
 * MarcaRegistroAbate flags slaughter records as printed. A failure in the first three clears
 * validouEtq, tells the operator and cancels with a numbered reason. The box and lot steps then
 * throw EAbort, the shelf step returns false, and MarcaRegistroAbate leaves its errors to the
 * caller.
 */
#include "RegistroCaixa.h"

#include "Exceptions.h"
#include "FormatSettings.h"
#include "GeraEtiquetaTesteira.h"
#include "Norva.h"
#include "Query.h"

namespace norva {

namespace {

// Null for a zero: those columns keep "not given" apart from a value.
void bindFloatOuNulo(TParam& p, double valor)
{
    valor == 0 ? p.clear(TFieldType::ftFloat) : p.setAsFloat(valor);
}

// Text that is not a number converts to 0 and so becomes null as well, just like "0" or an empty
// variant.
void bindFloatOuNulo(TParam& p, const QVariant& valor)
{
    valor.isNull() || valor.toDouble() == 0 ? p.clear(TFieldType::ftFloat)
                                            : p.setAsFloat(valor.toDouble());
}

// Passes the date with its time of day; the cut to the day is done by date_trunc in the SQL of the
// box insert. A new statement that uses this helper needs its own date_trunc to store a bare day.
void bindDataTrunc(TParam& p, const QDateTime& valor)
{
    p.setAsDateTime(valor);
}

// Binds a day without a time, whichever type the variant holds: text is parsed with the
// application's date format first, and a date and time loses its time, so 10 May 14:30 is bound as
// 10 May. A null stays a null of date type.
void bindData(TParam& p, const QVariant& valor)
{
    if (valor.isNull()) {
        p.clear(TFieldType::ftDate);
    } else if (valor.typeId() == QMetaType::QString) {
        p.setAsDate(strToDateTime(valor.toString()).date());
    } else {
        p.setAsDate(valor.toDate());
    }
}

void bindString(TParam& p, const QVariant& valor)
{
    valor.isNull() ? p.clear(TFieldType::ftString) : p.setAsString(valor.toString());
}

// A variant bound with its own type.
void bindVariante(TParam& p, const QVariant& valor)
{
    // An empty variant and a null one that still has a type share the first case, so neither is
    // bound as 0 or as empty text.
    switch (valor.isNull() ? QMetaType::UnknownType : valor.typeId()) {
    case QMetaType::UnknownType:
        p.clear(TFieldType::ftFloat);
        break;
    case QMetaType::QString:
        p.setAsString(valor.toString());
        break;
    case QMetaType::QDate:
        p.setAsDate(valor.toDate());
        break;
    case QMetaType::QDateTime:
        p.setAsDateTime(valor.toDateTime());
        break;
    case QMetaType::Int:
    case QMetaType::Short:
        p.setAsInteger(valor.toInt());
        break;
    // Other numeric types, 64-bit integers among them, go through a double, which holds whole
    // numbers exactly up to 2^53.
    default:
        p.setAsFloat(valor.toDouble());
        break;
    }
}

} // namespace

// Joins the reading, the piece count in at least two digits and the net weight in grams with
// percent signs: reading "A1", 3 pieces and 12.345 kg give A1%03%12345g.
QString StringPlc(const QString& leitura, double qtdePecas, double pesoLiquido)
{
    // Fifteen significant digits, as the platform writes a plain number: 12.345 kg is
    // 12345 g, not 12344.999999999998.
    QString gramas = QString::number(pesoLiquido * 1000, 'g', 15);
    // QString::number writes a point whatever the locale, so the separator is put in afterwards:
    // with a decimal comma, 12.3456 kg ends as 12345,6g.
    gramas.replace(QLatin1Char('.'), FormatSettings::decimalSeparator());
    return leitura + QLatin1Char('%') + formatFloat(QStringLiteral("00"), qtdePecas) +
           QLatin1Char('%') + gramas + QLatin1Char('g');
}

// Runs in a fixed order: the box, its weighing evidence, the internal labels, then the automatic
// production row. The later steps need the id that the first one returns. An error in any of them
// goes to the same handler at the end, which cancels the box and does not come back.
void TGeraEtiquetaTesteira::RegistraCaixa()
{
    if (!validouEtq)
        return;
    TEtiqueta& e = etiqueta;
    // A failure before the id is drawn must not cancel the box of an earlier label.
    e.idLoteEntradaGerado = QVariant();
    try {
        // The id is drawn inside the insert: one round trip, and no id without its box.
        TQuery q(banco());
        q.SQL() << QStringLiteral(R"( INSERT INTO /*PRG #8214*/ norva_pcp.lote_entrada
(id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, tipo_movimento,
 especie_movimento, id_parametro_lote, data_validade, quantidade, tipo_embalagem, tara_total,
 reimpressao, producao, reprocessamento, tara_embalagem, tara_caixa, id_tabela_pcp, id_idioma,
 id_item_tabela_pcp, data_impressa, data_abate, id_lote_anterior, data_congelamento, sexo,
 codigo_sif, id_local_producao, id_linha_producao, id_ordem_venda, id_pallet, nome_terminal,
 peso_padrao_real, ID_PROCESSO, AGRUPARPROCESSO, UTILIZA_PROCESSO_PRODUCAO, QTDE_VARA,
 ID_RECIPIENTE_INDUSTRIAL, TARA_TOTAL_VARA, PESO_RECIPIENTE, ID_RECEPCAO_ORIGEM,
 ID_RASTREIO_ORIGEM)
VALUES
(nextval('norva_pcp.sq_lote_entrada'), :numero_caixa, date_trunc('day', :data_producao),
 :sequencial_produto, :peso, :tipo_movimento, :especie_movimento, :id_parametro_lote,
 date_trunc('day', :data_validade), :quantidade, :tipo_embalagem, :tara_total, :reimpressao,
 :producao, :reprocessamento, :tara_embalagem, :tara_caixa, :id_tabela_pcp, :id_idioma,
 :id_item_tabela_pcp, date_trunc('day', :data_impressa ), :data_abate, :id_lote_anterior,
 :data_congelamento, :sexo, :codigo_sif, :id_local_producao, :id_linha_producao,
 :id_ordem_venda, :id_pallet, :nome_terminal, :peso_padrao_real, :ID_PROCESSO,
 :AGRUPARPROCESSO, :UTILIZA_PROCESSO_PRODUCAO, :QTDE_VARA, :ID_RECIPIENTE_INDUSTRIAL,
 :TARA_TOTAL_VARA, :PESO_RECIPIENTE, :ID_RECEPCAO_ORIGEM, :ID_RASTREIO_ORIGEM)
RETURNING id_lote_entrada)");
        auto p = [&q](const char* nome) -> TParam& { return q.ParamByName(QLatin1String(nome)); };
        // From here each parameter of the insert is bound by its name, so the order of these lines
        // is free, but a column added to the SQL also needs its line here.
        p("numero_caixa").setAsString(e.numeroCaixa);
        bindDataTrunc(p("data_producao"), e.dataProducao);
        p("sequencial_produto").setAsFloat(e.sequencialProduto);
        p("peso").setAsFloat(e.pesoLiquido);
        p("tipo_movimento").setAsFloat(e.tipoMovimento);
        p("especie_movimento").setAsString(e.especieMovimento);
        p("id_parametro_lote").setAsFloat(e.idParametroLote);
        bindDataTrunc(p("data_validade"), e.dataValidade);
        p("quantidade").setAsInteger(e.qtdPC);
        p("tipo_embalagem").setAsFloatOrNull(e.tipoEmbalagem);
        p("tara_total").setAsFloat(e.tara);
        p("reimpressao").setAsInteger(e.reimpressao);
        p("producao").setAsInteger(e.producao);
        p("reprocessamento").setAsInteger(e.reprocessamento);
        p("tara_embalagem").setAsFloat(e.taraEmbalagem);
        p("tara_caixa").setAsFloat(e.taraCaixa);
        p("id_tabela_pcp").setAsFloatOrNull(e.idTabelaPcp);
        bindVariante(p("id_idioma"), e.idIdioma);
        p("id_item_tabela_pcp").setAsFloatOrNull(e.idItemTabelaPcp);
        bindDataTrunc(p("data_impressa"), e.dataImpressa);
        bindData(p("data_abate"), e.dataAbate);
        p("id_lote_anterior").setAsFloatOrNull(e.idLoteAnteriorRep);
        bindData(p("data_congelamento"), e.dataCongelamento);
        bindString(p("sexo"), e.sexo);
        p("codigo_sif").setAsString(e.codigoSif);
        p("id_local_producao").setAsFloatOrNull(e.idLocalProducao);
        p("id_linha_producao").setAsFloat(e.idLinhaProducao);
        p("id_ordem_venda").setAsFloatOrNull(e.idOrdemVenda);
        p("id_pallet").setAsFloatOrNull(e.idPallet);
        p("nome_terminal").setAsString(e.nomeTerminal);
        // The columns bound with bindFloatOuNulo store a 0 as null. QTDE_VARA, TARA_TOTAL_VARA and
        // PESO_RECIPIENTE are bound directly, because there a 0 is written as a value.
        bindFloatOuNulo(p("peso_padrao_real"), e.pesoPadraoReal);
        bindFloatOuNulo(p("ID_PROCESSO"), e.idProcesso);
        p("AGRUPARPROCESSO").setAsString(e.agruparProcesso);
        p("UTILIZA_PROCESSO_PRODUCAO").setAsFloat(e.utilizaProcessoProducao ? 1 : 0);
        p("QTDE_VARA").setAsFloat(e.qtdeVara);
        bindFloatOuNulo(p("ID_RECIPIENTE_INDUSTRIAL"), e.idRecipienteIndustrial);
        p("TARA_TOTAL_VARA").setAsFloat(e.taraTotalVara);
        p("PESO_RECIPIENTE").setAsFloat(e.pesoRecipiente);
        bindFloatOuNulo(p("ID_RECEPCAO_ORIGEM"), e.idRecepcaoOrigem);
        bindFloatOuNulo(p("ID_RASTREIO_ORIGEM"), e.idRastreioOrigem);
        // Open and not ExecSQL, because RETURNING makes the insert give back a row, and the new id
        // is read from it.
        q.Open();
        e.idLoteEntradaGerado = q.FieldByName(QStringLiteral("id_lote_entrada")).asFloat();
        // Set as soon as the id is known, so that a failure in the steps below finds the box
        // marked as pending. If the insert itself fails, the flag is not touched.
        m_caixaPendente = true;
        // A box without evidence skips this call. Text that is not valid JSON fails in the cast to
        // jsonb and cancels the box like any other error here. The evidence is written before the
        // mark below, so it is kept together with the box.
        if (!e.evidenciaPesagem.isEmpty()) {
            TQuery v(banco());
            v.SQL() << QStringLiteral(" select norva_pcp.registra_evidencia_pesagem("
                                      ":id_lote_entrada, cast(:evidencia as jsonb)) from dual ");
            v.ParamByName(QStringLiteral("id_lote_entrada"))
                .setAsFloat(e.idLoteEntradaGerado.toDouble());
            v.ParamByName(QStringLiteral("evidencia"))
                .setAsString(QString::fromUtf8(e.evidenciaPesagem));
            v.Open();
        }
        // What a cancellation of this box keeps.
        pontoSalvoDaUnidade();

        if (!e.Q_EtiquetaInterna.isNull()) {
            // The window's dataset is read on the window thread; the updates run here.
            QList<QVariant> internas;
            bool aberta = false;
            // The locals can be captured by reference because naJanela returns only after the
            // function has run. The dataset pointer is fetched and tested again inside the call,
            // as the window may have let go of the dataset since the test above. A closed dataset
            // leaves aberta false and the list empty.
            naJanela([this, &internas, &aberta] {
                TConsultaJanela* c = etiqueta.Q_EtiquetaInterna.data();
                if (!c || !c->Active())
                    return;
                aberta = true;
                for (c->First(); !c->Eof(); c->Next())
                    internas << c->FieldValue(QStringLiteral("ID"));
            });
            // One update per internal label, each pointing at the new box. A null ID matches no
            // row, so it changes nothing and raises no error.
            for (const QVariant& interna : internas) {
                TQuery u(banco());
                u.SQL()
                    << QStringLiteral("       UPDATE NORVA_PCP.ETIQUETA_INTERNA                ")
                    << QStringLiteral("          SET ID_LOTE_ENTRADA  = :id_lote_entrada       ")
                    << QStringLiteral("        WHERE ID_ETIQUETA_INTERNA = :ID_ETIQUETA_INTERNA");
                u.ParamByName(QStringLiteral("id_lote_entrada"))
                    .setAsFloat(e.idLoteEntradaGerado.toDouble());
                u.ParamByName(QStringLiteral("ID_ETIQUETA_INTERNA")).setAsFloatOrNull(interna);
                u.ExecSQL();
            }
            // Runs the window's query again after the updates. It depends on the dataset having
            // been open, not on its having rows: an open but empty one is reopened too, and a
            // closed one stays closed.
            if (aberta) {
                naJanela([this] {
                    if (TConsultaJanela* c = etiqueta.Q_EtiquetaInterna.data()) {
                        c->Close();
                        c->Open();
                    }
                });
            }
        }

        // Links the pre-label to the box in the automatic production table. This is still inside
        // the try block, so a failure here cancels a box that was already inserted.
        if (e.geraProducaoAutomatica) {
            TQuery i(banco());
            i.SQL() << QStringLiteral(" insert into norva_pcp.producao_automatica                  "
                                      "                                                ")
                    << QStringLiteral("      (id_producao_automatica, id_linha_producao,  "
                                      "id_pre_etiqueta, id_lote_entrada,                        ")
                    << QStringLiteral(
                           "       data_producao, data_criacao, usuario_criacao, string_plc, "
                           "mensagem_erro, id_tabela_pcp, origem_automatica)")
                    << QStringLiteral(" values                                                     "
                                      "                                                ")
                    << QStringLiteral("      (nextval('norva_pcp.sq_producao_automatica'), "
                                      ":id_linha_producao, :id_pre_etiqueta, :id_lote_entrada, ")
                    << QStringLiteral(
                           "       :data_producao, norva.sysdate(), norva.usuario(), :string_plc, "
                           ":mensagem_erro, :id_tabela_pcp, :origem_automatica)");
            i.ParamByName(QStringLiteral("id_linha_producao")).setAsFloat(e.idLinhaProducao);
            i.ParamByName(QStringLiteral("id_pre_etiqueta")).setAsFloat(e.PreEtiquetaID);
            i.ParamByName(QStringLiteral("id_lote_entrada"))
                .setAsFloat(e.idLoteEntradaGerado.toDouble());
            // Bound with its time of day and without date_trunc in the SQL, unlike the production
            // date of the box row above.
            i.ParamByName(QStringLiteral("data_producao")).setAsDateTime(e.dataProducao);
            i.ParamByName(QStringLiteral("string_plc"))
                .setAsString(
                    StringPlc(e.PreEtiquetasLeitura, e.PreEtiquetaQtdePecas, e.pesoLiquido));
            // Despite the column's name this is not an error: the same fixed text, saying that the
            // entry lot was generated, goes into each row written here.
            i.ParamByName(QStringLiteral("mensagem_erro"))
                .setAsString(QStringLiteral("Gerado Lote Entrada (Saída de Produção)"));
            i.ParamByName(QStringLiteral("id_tabela_pcp")).setAsFloatOrNull(e.idTabelaPcp);
            i.ParamByName(QStringLiteral("origem_automatica")).setAsFloat(0);
            i.ExecSQL();
        }
    } catch (const std::exception& erro) {
        cancelaPorFalha(erro, QStringLiteral("05-"));
    }
}

// The order matters. validouEtq goes down first, so steps that test it do nothing from then on.
// mostraMensagem then fills mensagemSincronizada, which the next line joins to the code, giving
// for example "05-" and the message shown; cancelling first would record an older message. The
// throw leaves the calling step from inside its catch block, so nothing after that block runs.
void TGeraEtiquetaTesteira::cancelaPorFalha(const std::exception& erro, const QString& codigo)
{
    validouEtq = false;
    mostraMensagem(mensagemFalha(erro), 12);
    CancelaImpressao(codigo + mensagemSincronizada);
    throw EAbort();
}

void TGeraEtiquetaTesteira::VinculaLotesAbate()
{
    if (!validouEtq)
        return;
    // The job's own list: emptied whatever happens, so later labels link nothing.
    const TListaLoteAbate lista = std::exchange(etiqueta.listaLoteAbate, {});
    try {
        for (const TLoteAbate& lote : lista) {
            TQuery q(banco());
            // Adds to an existing link or creates it, in one statement: the insert happens only
            // when the update returned no row. If the list holds the same lot twice, with 3 and
            // then 2 pieces, the first pass inserts a row with 3 and the second raises it to 5, so
            // the box keeps one row per lot.
            q.SQL()
                << QStringLiteral(" with atualizado as (                                       ")
                << QStringLiteral("   update/*prg #8214*/ norva_pcp.lote_entrada_lote_abate    ")
                << QStringLiteral("      set quantidade_peca = quantidade_peca + :quantidade_peca ")
                << QStringLiteral("    where id_lote_entrada = :id_lote_entrada                ")
                << QStringLiteral("      and id_lote_abate = :id_lote_abate                    ")
                << QStringLiteral("   returning 1 )                                            ")
                << QStringLiteral("   insert into  norva_pcp.lote_entrada_lote_abate           ")
                << QStringLiteral("    (quantidade_peca ,                                      ")
                << QStringLiteral("     id_lote_entrada_lote_abate ,                           ")
                << QStringLiteral("     id_lote_entrada ,                                      ")
                << QStringLiteral("     id_lote_abate )                                        ")
                << QStringLiteral("   select :quantidade_peca ,                                ")
                << QStringLiteral("     nextval('norva_pcp.sq_lote_entrada_lote_abate') ,      ")
                << QStringLiteral("     :id_lote_entrada ,                                     ")
                << QStringLiteral("     :id_lote_abate                                         ")
                << QStringLiteral("    where not exists (select 1 from atualizado)             ");
            // Each parameter stands twice in the statement but is bound once, and in capitals, so
            // this relies on a lookup by name that ignores case.
            q.ParamByName(QStringLiteral("QUANTIDADE_PECA")).setAsFloatOrNull(lote.quantidadePeca);
            q.ParamByName(QStringLiteral("ID_LOTE_ENTRADA"))
                .setAsFloatOrNull(etiqueta.idLoteEntradaGerado);
            q.ParamByName(QStringLiteral("ID_LOTE_ABATE")).setAsFloatOrNull(lote.idLoteAbate);
            q.ExecSQL();
        }
    } catch (const std::exception& erro) {
        cancelaPorFalha(erro, QStringLiteral("06-"));
    }
}

// Unlike the two steps above, it does not test validouEtq itself and reports a failure through its
// result, so the caller has to check it before going on with the label.
bool TGeraEtiquetaTesteira::ReservaPrateleira()
{
    try {
        TQuery q(banco());
        q.SQL() << QStringLiteral(
            " select /*PRG #8214*/ norva_pcp.reserva_prateleira(:tipo_prateleira, "
            ":sequencial_produto, :numero_caixa) from dual ");
        q.ParamByName(QStringLiteral("tipo_prateleira")).setAsString(etiqueta.tipoPrateleira);
        q.ParamByName(QStringLiteral("sequencial_produto")).setAsFloat(etiqueta.sequencialProduto);
        q.ParamByName(QStringLiteral("numero_caixa")).setAsString(etiqueta.numeroCaixa);
        // The value the function returns is not read: a reservation counts as made when the call
        // raises no error, and as refused when it does.
        q.Open();
        return true;
    } catch (const std::exception& erro) {
        // The box is gone with its reason: a label printed now would sit on a box that is not
        // in stock, so the operator is told and this label goes no further.
        validouEtq = false;
        mostraMensagem(mensagemFalha(erro), 12);
        // The reason recorded is the bare text of the error, while the operator was shown the
        // fuller message built by mensagemFalha.
        CancelaImpressao(QStringLiteral("01-") + textoDoErro(erro));
        return false;
    }
}

// Works on the label passed in, not on the job's own. Records are matched by the first four
// characters of CRACHA together with the slaughter date and the company, so badges 1234001 and
// 1234002 of one day and company are marked together. A null date or company matches nothing.
// Errors are not caught here.
void TGeraEtiquetaTesteira::MarcaRegistroAbate(const TEtiqueta& etq)
{
    auto bind = [&etq](TQuery& q) {
        q.ParamByName(QStringLiteral("CRACHA")).setAsString(etq.cracha);
        bindData(q.ParamByName(QStringLiteral("DATA_ABATE")), etq.dataAbate);
        q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloatOrNull(etq.codigoEmpresa);
    };
    const QStringList marcaImpresso = {
        QStringLiteral("UPDATE NORVA_PEC.REGISTRO_ABATE  "),
        QStringLiteral("   SET IMPRIMIU = 1  "),
        QStringLiteral(" WHERE SUBSTR(CRACHA,1,4) = SUBSTR(:CRACHA,1,4) "),
        QStringLiteral("   AND DATA_ABATE     = :DATA_ABATE  "),
        QStringLiteral("   AND CODIGO_EMPRESA = :CODIGO_EMPRESA ")};
    // Without second-copy tracking the records are simply set to printed, and repeating the call
    // changes nothing further.
    if (!etq.seta2ViaImpressa) {
        TQuery q(banco());
        q.SQL() = marcaImpresso;
        bind(q);
        q.ExecSQL();
        return;
    }
    // One statement, atomic as the block was and usable inside the label's transaction:
    // records already printed become second copies, and only when there were none are the
    // records marked printed.
    TQuery q(banco());
    // With four matching records, the first call finds none printed and sets IMPRIMIU on all four;
    // the next call finds them printed and sets SEGUNDA_VIA instead. If only one of the four was
    // printed before, that one becomes a second copy and the other three stay unmarked. COALESCE
    // makes a null IMPRIMIU count as not printed.
    q.SQL() << QStringLiteral(R"( WITH segunda AS (
   UPDATE NORVA_PEC.REGISTRO_ABATE
      SET SEGUNDA_VIA = 1,
          USUARIO_SEGUNDA_VIA = TRIM(NORVA.USUARIO())
    WHERE SUBSTR(CRACHA,1,4) = SUBSTR(:CRACHA,1,4)
      AND DATA_ABATE     = :DATA_ABATE
      AND CODIGO_EMPRESA = :CODIGO_EMPRESA
      AND COALESCE(IMPRIMIU,0) = 1
   RETURNING 1 )
UPDATE NORVA_PEC.REGISTRO_ABATE
   SET IMPRIMIU = 1
 WHERE SUBSTR(CRACHA,1,4) = SUBSTR(:CRACHA,1,4)
   AND DATA_ABATE     = :DATA_ABATE
   AND CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND NOT EXISTS (SELECT 1 FROM segunda))");
    bind(q);
    q.ExecSQL();
}

} // namespace norva
