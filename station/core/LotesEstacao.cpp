/*
 * Chooses the production lot that marks the boxes and keeps the list of slaughter lots that gives
 * their piece count. BuscaLote finds a lot by query and shows its number in Label22, from which
 * carregaParametroLote loads the limits and flags; B_LoteClick puts the operator's lot in its
 * place, and a flag in the station state stops BuscaLote from replacing it. In the slaughter list,
 * m_atual is the current row and m_edicao its edit state, while typed text stays in the two window
 * edits until postaLinha checks and stores it. Entering the group suspends weighing and
 * b_confirmaLoteClick resumes it. A refused row ends in Abort, which also stops the caller.
 */
#include "LotesEstacao.h"

#include "Estacao.h"
#include "Exceptions.h"
#include "ExtensaoEstacao.h"
#include "FormatSettings.h"
#include "JanelaEstacao.h"
#include "Mensagens.h"
#include "Norva.h"
#include "Query.h"

namespace norva {

using namespace Qt::StringLiterals;

namespace {

// The caption tells what the next click of B_Lote does: the first opens the lot change, the second
// goes back to the automatic lot.
const QString kCaptionLote = u"<Alt+F9>&Lote"_s;
const QString kCaptionVoltarLote = u"<Alt+F9>&Voltar Lote"_s;

// Up to 15 significant digits without trailing zeros, so 12.0 gives "12" and 2.5 gives "2.5". The
// decimal sign is a point whatever the system locale.
QString numero(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace

// Read from the product details at each call, so the result follows the order open there.
// alteraLoteDefinitivo takes 0 as "no order located".
double TLotesEstacao::ordemProducao() const
{
    return m_estacao.Q_DetalhesProduto.numero(u"ID_TABELA_PCP"_s);
}

// The colours depend on the flag alone, so this must run after the flag changes. Red marks a lot
// chosen by the operator; otherwise the labels go back to blue and the button to navy.
void TLotesEstacao::pintaLote()
{
    TJanelaEstacao& j = m_estacao.janela();
    const bool escolhido = m_estacao.estado.gerandoCaixaEmLoteEspecificadoPeloUsuario;
    j.defineCor(TControle::Label22, escolhido ? TCorCampo::TextoVermelho : TCorCampo::TextoAzul);
    j.defineCor(TControle::Label16, escolhido ? TCorCampo::TextoVermelho : TCorCampo::TextoAzul);
    j.defineCor(TControle::B_Lote, escolhido ? TCorCampo::TextoVermelho : TCorCampo::TextoMarinho);
}

// Used when a lot lookup finds nothing. The labels and operacao_lote are not touched here, so
// BuscaLote clears Label22 and operacao_lote by itself.
void TLotesEstacao::limpaParametrosLote()
{
    // No lot: nothing of the previous one may travel with the next box.
    parametro_lote = 0;
    valida_qtde_peca = 0;
    validaPesoMinimoMaximo = false;
    m_estacao.estado.loteSobra = 0;
    m_estacao.estado.reclassifica = false;
}

// Looks for the lot in one of two ways: by the order item when the order has a programming date,
// or by operation when it has none or the product is not open. Both ways require the lot to be
// granted to the user, and the first row found is used.
void TLotesEstacao::BuscaLote()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    pintaLote();
    // The operator's lot stays until B_LoteClick drops it. The colours were painted just before,
    // so they are right on this path too.
    if (s.estado.gerandoCaixaEmLoteEspecificadoPeloUsuario)
        return;
    const TRegistro& d = s.Q_DetalhesProduto;
    // An order not located yet has no id: the key goes as NULL and finds nothing.
    const QVariant programacao =
        RetornaCampo(u"NORVA_PCP.TABELA_PCP"_s, u"DATA_PROGRAMACAO"_s, u"ID_TABELA_PCP"_s,
                     d.aberto() ? d.valor(u"ID_TABELA_PCP"_s) : QVariant());
    TQuery q;
    // An order without DATA_PROGRAMACAO takes the lot by operation even when its item is known.
    // With a date, the lot is the one written on the item, which is where alteraLoteDefinitivo
    // writes.
    const bool porItem =
        !programacao.isNull() && d.aberto() && !d.texto(u"CODIGO_PRODUTO"_s).isEmpty();
    // The user is compared by name: a LIKE pattern would let "_" and "%" match other users.
    if (porItem) {
        // The operation is not part of this filter: the item already names its lot, and the join
        // with parametro_lote_usuario only tests that the user may use it.
        q.SQL() << u"select /*PRG# 4902*/ t.numero_lote \"Número do Lote\","_s
                << u"       t.descricao \"Descrição\", t.operacao \"Operação\""_s
                << u"  from norva_ven.produto p, norva_pcp.item_tabela_pcp i,"_s
                << u"       norva_pcp.parametro_lote t, norva_pcp.parametro_lote_usuario u"_s
                << u" where p.sequencial_produto = i.sequencial_produto"_s
                << u"   and i.id_parametro_lote = t.id_parametro_lote"_s
                << u"   and t.id_parametro_lote = u.id_parametro_lote"_s
                << u"   and t.codigo_empresa = :codigo_empresa"_s << u"   and t.origem = :origem"_s
                << u"   and i.id_tabela_pcp = :id_tabela_pcp"_s
                << u"   and i.id_item_tabela_pcp = :id_item_tabela_pcp"_s
                << u"   and upper(u.usuario) = upper(:username)"_s;
        q.ParamByName(u"id_tabela_pcp"_s).setAsFloat(d.numero(u"ID_TABELA_PCP"_s));
        q.ParamByName(u"id_item_tabela_pcp"_s).setAsFloat(d.numero(u"ID_ITEM_TABELA_PCP"_s));
    } else {
        // Several lots may serve one operation. Since one row is read, the order by decides: with
        // lots 12 and 30 granted to the user, 12 is taken.
        q.SQL() << u"select /*PRG# 4902*/ t.numero_lote \"Número do Lote\","_s
                << u"       t.descricao \"Descrição\", t.operacao \"Operação\","_s
                << u"       t.id_parametro_lote"_s
                << u"  from norva_pcp.parametro_lote t, norva_pcp.parametro_lote_usuario u"_s
                << u" where t.id_parametro_lote = u.id_parametro_lote"_s
                << u"   and t.codigo_empresa = :codigo_empresa"_s << u"   and t.origem = :origem"_s
                << u"   and t.operacao = :operacao"_s
                << u"   and upper(u.usuario) = upper(:username)"_s << u" order by t.numero_lote"_s;
        q.ParamByName(u"operacao"_s).setAsString(s.estado.Operacao);
    }
    // These three parameters are in both texts, so they are bound after the branch. The others are
    // bound inside it, because each belongs to one text.
    q.ParamByName(u"codigo_empresa"_s).setAsFloat(s.contexto().codigoEmpresa);
    q.ParamByName(u"origem"_s).setAsString(s.estado.Origem);
    q.ParamByName(u"username"_s).setAsString(RetornaUsuario());
    q.Open();
    // With Label22 emptied, a later carregaParametroLote returns at once instead of loading the
    // previous lot again.
    if (q.Eof()) {
        operacao_lote.clear();
        j.defineTexto(TControle::Label22, QString());
        limpaParametrosLote();
        j.mensagemEstacao(QString(),
                          u"Lote não cadastrado nos lotes de produção para este tipo de "
                          u"operação ou usuário sem permissão para o mesmo!"_s,
                          0, false);
        return;
    }
    // The quoted aliases of the queries are the names read here, accents included; a change in one
    // text must be made in the other and in these lines.
    operacao_lote = q.FieldByName(u"Operação"_s).asString().toUpper();
    j.defineTexto(TControle::Label22, q.FieldByName(u"Número do Lote"_s).asString());
    j.defineTexto(TControle::Label16, q.FieldByName(u"Descrição"_s).asString());
    // Must come after Label22 is filled, because the lot number is taken from there and not from
    // an argument.
    carregaParametroLote();
}

// Loads the limits and flags of the lot by company and number. It does not test the user's right
// to the lot: BuscaLote and aplicaTroca do that in their own queries before calling it. An empty
// label or "0" leaves the current parameters as they are.
void TLotesEstacao::carregaParametroLote()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    const QString lote = j.texto(TControle::Label22);
    if (lote.isEmpty() || lote == u"0"_s)
        return;
    double numeroLote = 0;
    TQuery q;
    q.SQL() << u"select /*PRG# 4902*/ id_parametro_lote, descricao, valida_peso,"_s
            << u"       operacao operacao_lote, amostra, valida_qtde_peca, sobra_producao,"_s
            << u"       retorno_materia_prima"_s << u"  from norva_pcp.parametro_lote"_s
            << u" where codigo_empresa = :codigo_empresa"_s
            << u"   and numero_lote = :numero_lote"_s;
    q.ParamByName(u"codigo_empresa"_s).setAsFloat(s.contexto().codigoEmpresa);
    // A label that is not a number is bound as a typed NULL. It equals no numero_lote, so the text
    // ends in the invalid-lot message below and not in a conversion error.
    if (tryStrToFloat(lote, &numeroLote))
        q.ParamByName(u"numero_lote"_s).setAsFloat(numeroLote);
    else
        q.ParamByName(u"numero_lote"_s).clear(TFieldType::ftFloat);
    q.Open();
    if (q.Eof()) {
        limpaParametrosLote();
        j.mensagemEstacao(u"Lote inválido!"_s, QString(), 0, true);
        return;
    }
    parametro_lote = q.FieldByName(u"ID_PARAMETRO_LOTE"_s).asFloat();
    valida_qtde_peca = q.FieldByName(u"VALIDA_QTDE_PECA"_s).asFloat();
    // The weight check is on for the value 1 alone.
    validaPesoMinimoMaximo = q.FieldByName(u"VALIDA_PESO"_s).asFloat() == 1;
    j.defineTexto(TControle::Label16, q.FieldByName(u"DESCRICAO"_s).asString());
    s.estado.loteSobra = q.FieldByName(u"SOBRA_PRODUCAO"_s).asFloat();
    // Set and cleared with every lot: a reclassification lot marks only its own boxes.
    s.estado.reclassifica = q.FieldByName(u"OPERACAO_LOTE"_s).asString().toUpper() == u"RC"_s;
    s.taras.configuraPesoPadrao(false);
}

// Two gates. The employee row of the database user must allow the change; then, if that row asks
// for a password, a login must succeed and the right is tested again. A user with no employee row
// is refused without a message.
bool TLotesEstacao::podeAlterarLote()
{
    TJanelaEstacao& j = m_estacao.janela();
    TQuery q;
    q.SQL() << u"SELECT /*PRG# 4902*/ PERMITE_REIMPRESSAO_ETIQUETAS,"_s
            << u"       PERMITE_ALTERAR_LOTE_IMP_EQTA,"_s << u"       SOLICITA_SENHA_ALTERA_LOTE"_s
            << u"  FROM NORVA_RH.FUNCIONARIO "_s
            << u" WHERE UPPER(USERNAME) = UPPER(norva.usuario())"_s;
    q.Open();
    if (q.Eof())
        return false;
    const QString semPermissao =
        u"O usuário \""_s + RetornaUsuario() + u"\" não possui permissão para alterar o lote!"_s;
    if (q.FieldByName(u"PERMITE_ALTERAR_LOTE_IMP_EQTA"_s).asFloat() == 0) {
        j.mensagemEstacao(semPermissao, QString(), 13, false);
        return false;
    }
    // When no password is asked for, the right tested above is enough and the login is skipped.
    if (q.FieldByName(u"SOLICITA_SENHA_ALTERA_LOTE"_s).asFloat() != 1)
        return true;
    // A login that is not completed refuses the change without a further message.
    if (!j.loginLiberacao())
        return false;
    // RetornaUsuario() is read after the login, so the user it returns at this point must hold the
    // right, whatever the first test said.
    TQuery liberado;
    liberado.SQL() << u"SELECT /*PRG# 4902*/ 1 FROM NORVA_RH.FUNCIONARIO"_s
                   << u"WHERE UPPER(USERNAME) = UPPER(:USERNAME)"_s
                   << u"  AND PERMITE_ALTERAR_LOTE_IMP_EQTA = 1"_s;
    liberado.ParamByName(u"USERNAME"_s).setAsString(RetornaUsuario());
    liberado.Open();
    if (liberado.Eof()) {
        j.mensagemEstacao(semPermissao, QString(), 13, false);
        return false;
    }
    return true;
}

// Works as a switch. With the operator's lot in force it goes back to the automatic one, which
// needs no rights check; otherwise it checks the rights, asks for a lot and applies the answer.
void TLotesEstacao::B_LoteClick()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    TEstadoEstacao& e = s.estado;
    if (!j.habilitado(TControle::B_Lote))
        return;
    if (e.gerandoCaixaEmLoteEspecificadoPeloUsuario) {
        j.defineTexto(TControle::B_Lote, kCaptionLote);
        // Must be cleared before BuscaLote, which returns without searching while the flag is set.
        e.gerandoCaixaEmLoteEspecificadoPeloUsuario = false;
        BuscaLote();
        return;
    }
    if (!podeAlterarLote())
        return;
    // Weighing is off while the dialog is open, so no box is weighed halfway through a change of
    // lot.
    e.pesagemAtiva = false;
    s.balanca.limpaBufferBalanca();
    // An empty result applies nothing, but the method goes on, because weighing still has to be
    // switched back on.
    const std::optional<TTrocaLote> troca = s.extensao().informaLote();
    if (troca)
        aplicaTroca(*troca);
    // On a station that takes its weights from a scale file, the flag is left off here.
    if (!s.usaArquivoBalanca())
        e.pesagemAtiva = true;
    // True after a temporary change. A permanent, cancelled or refused one leaves the flag off and
    // the caption as it was. BuscaLote just repaints here, since the flag makes it return before
    // the search.
    if (e.gerandoCaixaEmLoteEspecificadoPeloUsuario) {
        j.defineTexto(TControle::B_Lote, kCaptionVoltarLote);
        BuscaLote();
    }
}

// Applies the dialog's answer in steps: copy the lot, test that the user may use it, load its
// definition by the typed number, then either write it to the order or mark it as the operator's
// temporary lot. A refusal by the test returns before the last two steps.
void TLotesEstacao::aplicaTroca(const TTrocaLote& troca)
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    // A lot typed in a cancelled dialog must not label the next boxes.
    if (!troca.confirmado)
        return;
    if (troca.loteValido) {
        parametro_lote = troca.parametroLote;
        valida_qtde_peca = troca.validaQtdePeca;
        validaPesoMinimoMaximo = troca.validaPesoMinimoMaximo;
        j.defineTexto(TControle::Label22, troca.numeroDigitado);
        j.defineTexto(TControle::Label16, troca.descricao);
    }
    TQuery q;
    // A yes-or-no test: what counts is whether a row exists, and its column is not read.
    q.SQL() << u"select /*PRG# 4902*/ p.id_parametro_lote"_s
            << u"  from norva_pcp.parametro_lote p, norva_pcp.parametro_lote_usuario u"_s
            << u" where p.id_parametro_lote = u.id_parametro_lote"_s
            << u"   and upper(u.usuario) = upper(:usuario)"_s
            << u"   and p.id_parametro_lote = :id_parametro_lote"_s;
    q.ParamByName(u"usuario"_s).setAsString(RetornaUsuario());
    q.ParamByName(u"id_parametro_lote"_s).setAsFloat(parametro_lote);
    q.Open();
    if (q.Eof()) {
        j.mensagemEstacao(QString(),
                          u"Lote inexistente ou não permitido para o usuário! Verifique se está "
                          u"cadastrado nos lotes de produção ou se o usuário possui permissão "
                          u"para o mesmo!"_s,
                          0, false);
        return;
    }
    // The reload brings what the answer did not set above, such as loteSobra and reclassifica.
    // Label22 is written first because carregaParametroLote reads the number from it.
    if (!troca.numeroDigitado.isEmpty()) {
        j.defineTexto(TControle::Label22, troca.numeroDigitado);
        carregaParametroLote();
        if (j.podeFocar(TControle::Edit2))
            j.foca(TControle::Edit2);
    }
    // A permanent lot needs no flag: it is stored on the order item, where BuscaLote finds it for
    // an order with a programming date. A temporary one exists only on this station and needs the
    // flag to survive the next BuscaLote.
    if (troca.definitivo)
        alteraLoteDefinitivo();
    else
        s.estado.gerandoCaixaEmLoteEspecificadoPeloUsuario = true;
}

// Writes parametro_lote to the order by product, not by item id: if the product appears in two
// items of the order, both get the lot. parametro_lote must already hold the new lot.
void TLotesEstacao::alteraLoteDefinitivo()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    const double ordem = ordemProducao();
    if (ordem == 0) {
        j.mensagemEstacao(u"O Lote não pode ser definitivo porque ainda não foi localizada a "
                          u"Ordem de Produção!"_s,
                          QString(), 15, false);
        return;
    }
    TQuery q;
    q.SQL() << u" update /*PRG# 4902*/ norva_pcp.item_tabela_pcp "_s
            << u"    set id_parametro_lote = :id_parametro_lote "_s
            << u"  where id_tabela_pcp     = :id_tabela_pcp "_s
            << u"    and sequencial_produto = :sequencial_produto "_s;
    q.ParamByName(u"id_parametro_lote"_s).setAsFloat(parametro_lote);
    q.ParamByName(u"id_tabela_pcp"_s).setAsFloat(ordem);
    q.ParamByName(u"sequencial_produto"_s)
        .setAsFloat(s.Q_DetalhesProduto.numero(u"SEQUENCIAL_PRODUTO"_s));
    q.ExecSQL();
    // An update that changed nothing would bring the old lot back at the next lookup.
    if (q.RowsAffected() == 0)
        j.mensagemEstacao(u"O Lote não foi alterado na Ordem de Produção: o produto não é "
                          u"item da Ordem!"_s,
                          QString(), 15, false);
}

// Follows the item's sales order to its destination and reads the flag there. When that gives no
// row, the domestic destination of type 'D' answers instead, and if that is missing too the result
// is false.
bool TLotesEstacao::destinoExigeLoteAbate() const
{
    TQuery q;
    q.SQL() << u" select d.lote_abate_testeira "_s << u"   from norva_ven.ordem_venda o  "_s
            << u"       ,norva_pec.destino_abate d  "_s
            << u"  where o.id_destino_abate = d.id_destino_abate  "_s
            << u"    and o.id_ordem_venda = :id_ordem_venda  "_s;
    // An item without a sales order is bound as NULL, which matches no row and so leads to the
    // domestic destination below.
    q.ParamByName(u"id_ordem_venda"_s)
        .setAsFloatOrNull(m_estacao.Q_DetalhesProduto.valor(u"ID_ORDEM_VENDA"_s));
    q.Open();
    if (q.Eof()) {
        TQuery interno;
        interno.SQL() << u" select d.lote_abate_testeira "_s
                      << u"   from norva_pec.destino_abate d  "_s
                      << u"  where d.mercado_interno = 1  "_s << u"    and d.tipo_destino = 'D' "_s;
        interno.Open();
        return !interno.Eof() && interno.FieldByName(u"lote_abate_testeira"_s).asFloat() == 1;
    }
    return q.FieldByName(u"lote_abate_testeira"_s).asFloat() == 1;
}

// The product decides first, and the destination can only turn the area off, never on. With
// LOTE_ABATE_ETIQUETA at 0 the destination is not even queried.
void TLotesEstacao::configuraPainelLoteAbate()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    const TRegistro& d = s.Q_DetalhesProduto;
    bool mostra = d.aberto() && d.numero(u"LOTE_ABATE_ETIQUETA"_s) == 1;
    if (mostra && s.contexto().loteAbateEtiquetaOpDestino)
        mostra = destinoExigeLoteAbate();
    j.mostra(TControle::pnlLoteAbate, mostra);
    j.mostra(TControle::pnlResumoLote, mostra);
    // Read-only, not disabled: whether the field takes the focus is product entry's
    // business (closed entry keeps it disabled).
    if (mostra) {
        // The slaughter lots give the pieces.
        s.pecasSomenteLeitura(true);
        // Each time the area is shown the summary starts again, so it does not mix in lots from
        // boxes labelled before.
        m_resumoLote.limpa();
        return;
    }
    // Without the area, the pieces can be typed when the station is set to 1 for it and the
    // product does not require a label reading; either condition failing locks the field.
    s.pecasSomenteLeitura(s.contexto().informarQtdePecas != 1 ||
                          s.extensao().produtoExigeLeituraEtiqueta());
}

// Locks weighing while the lots are being edited. b_confirmaLoteClick is the way back: it enables
// the weights, sets pesagemAtiva and disables its own button again.
void TLotesEstacao::GroupBox3Enter()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    carregaUltimosLotesAbate();
    j.habilita(TControle::PnlPesos, false);
    s.estado.pesagemAtiva = false;
    j.habilita(TControle::b_confirmaLote, true);
    j.habilita(TControle::BitBtn3, false);
}

// Offers the slaughter lots of the product's last entry in this order, so the operator need not
// type them again. It acts on an empty list, which lets F3 and the focus event both call it
// without doubling rows.
void TLotesEstacao::carregaUltimosLotesAbate()
{
    TEstacao& s = m_estacao;
    // A failure ends the prefill without failing the key or click that started it. Rows already
    // posted stay in the list; cancelaLinha drops the one being inserted.
    try {
        // A current row without a lot number would make the list look filled and stop the prefill,
        // so it is removed first.
        if (m_atual >= 0 && m_lotesAbate.linhas()[size_t(m_atual)].sequencia.isEmpty()) {
            m_edicao = Edicao::Nenhuma;
            excluiLinha();
        }
        if (!m_lotesAbate.vazio())
            return;
        TQuery q;
        // The subquery picks the entry with the highest id: if the product has entries 7 and 9 in
        // the order, only the lots of 9 are read. They come back in the order in which they were
        // recorded.
        q.SQL() << u"select /*PRG# 4902*/ l.numero_lote, l.id_lote_abate, l.sequencia,"_s
                << u"       ll.quantidade_peca"_s
                << u"  from norva_pcp.lote_entrada_lote_abate ll, norva_pec.lote_abate l"_s
                << u" where ll.id_lote_abate = l.id_lote_abate"_s
                << u"   and ll.id_lote_entrada = (select le.id_lote_entrada"_s
                << u"          from norva_pcp.lote_entrada le, norva_ven.produto pr"_s
                << u"         where pr.sequencial_produto = le.sequencial_produto"_s
                << u"           and pr.codigo_produto = :codigo_produto"_s
                << u"           and le.id_tabela_pcp = :id_tabela_pcp"_s
                << u"         order by le.id_lote_entrada desc limit 1)"_s
                << u" order by ll.id_lote_entrada_lote_abate"_s;
        q.ParamByName(u"codigo_produto"_s).setAsString(s.estado.codigo_produto_new);
        q.ParamByName(u"id_tabela_pcp"_s).setAsFloat(ordemProducao());
        q.Open();
        for (; !q.Eof(); q.Next()) {
            // Each row takes the same path as a typed one: insert, fill the edits, post.
            // postaLinha reads the edits, so they must be filled between the two calls, and a lot
            // that is not in this order is refused here as well.
            insereLinha();
            s.janela().defineTexto(TControle::dbeNumeroLote,
                                   q.FieldByName(u"sequencia"_s).asString());
            s.janela().defineTexto(TControle::dbeQuantidadePecas,
                                   q.FieldByName(u"QUANTIDADE_PECA"_s).asString());
            postaLinha();
        }
    } catch (const std::exception&) {
        // A list that cannot be prefilled is typed by the operator.
        cancelaLinha();
    }
}

// Copies the current row to the edits, the opposite of postaLinha. Text not yet posted is
// overwritten, so callers settle the edit first.
void TLotesEstacao::mostraLinhaAtual()
{
    TJanelaEstacao& j = m_estacao.janela();
    if (m_atual < 0) {
        j.defineTexto(TControle::dbeNumeroLote, QString());
        j.defineTexto(TControle::dbeQuantidadePecas, QString());
        return;
    }
    const TLinhaLoteAbate& l = m_lotesAbate.linhas()[size_t(m_atual)];
    j.defineTexto(TControle::dbeNumeroLote, l.sequencia);
    // A new row shows an empty count and not "0", because the Enter and arrow keys test for empty
    // text to tell an unfinished row. A row with a lot and no pieces does show "0".
    j.defineTexto(TControle::dbeQuantidadePecas, l.sequencia.isEmpty() && l.quantidadePeca == 0
                                                     ? QString()
                                                     : numero(l.quantidadePeca));
}

// Leaves a running edit alone: turning Insercao into Alteracao would make cancelaLinha keep a row
// that it should remove.
void TLotesEstacao::editaLinha()
{
    if (m_edicao != Edicao::Nenhuma)
        return;
    if (m_atual < 0) {
        insereLinha();
        return;
    }
    m_edicao = Edicao::Alteracao;
}

// Posts the row being edited before adding another. If that row is refused, Abort leaves from
// postaLinha and nothing is added. The new row becomes the current one, at the end of the list.
void TLotesEstacao::insereLinha()
{
    TJanelaEstacao& j = m_estacao.janela();
    postaLinha();
    m_lotesAbate.acrescenta({});
    m_atual = m_lotesAbate.rowCount() - 1;
    m_edicao = Edicao::Insercao;
    qtdePecaLoteOld = 0;
    mostraLinhaAtual();
    j.foca(TControle::dbeNumeroLote);
}

// Checks the row against the slaughter lots of the order and fills idLoteAbate and numeroLote in
// the caller's copy. The count comes from the window, because postaLinha sets quantidadePeca after
// this call. A refusal shows a message, moves the focus to the wrong field and aborts.
void TLotesEstacao::ValidaLoteOP(TLinhaLoteAbate& linha)
{
    TJanelaEstacao& j = m_estacao.janela();
    const QString pecas = j.texto(TControle::dbeQuantidadePecas).trimmed();
    double quantidade = 0;
    const bool pecasLidas = tryStrToFloat(pecas, &quantidade);
    // With a count of "0" the lot is not looked up, and the operator gets the message about the
    // pieces instead.
    if (!pecas.isEmpty() && pecas != u"0"_s) {
        double sequencia = 0;
        bool achou = false;
        // Text that is not a number leaves achou false and is refused like a lot that is not in
        // the order.
        if (tryStrToFloat(linha.sequencia, &sequencia)) {
            // Sequence 0 stands for any lot of the order: the newest is taken.
            TQuery q;
            // With lots 101 and 104 in the order, sequence 0 switches the filter off and takes
            // 104, the first in descending order; sequence 2 accepts just a lot whose sequence is
            // 2.
            q.SQL() << u"select /*PRG# 4902*/ lo.numero_lote, opl.id_lote_abate"_s
                    << u"  from norva_pcp.ordem_producao op, norva_pec.lote_abate lo,"_s
                    << u"       norva_pcp.ordem_producao_lote opl"_s
                    << u" where opl.id_ordem_producao = op.id_ordem_producao"_s
                    << u"   and opl.id_lote_abate = lo.id_lote_abate"_s
                    << u"   and op.id_tabela_pcp = :id_tabela_pcp"_s
                    << u"   and (:sequencia = 0 or lo.sequencia = :sequencia)"_s
                    << u" group by lo.numero_lote, opl.id_lote_abate"_s
                    << u" order by lo.numero_lote desc, opl.id_lote_abate desc"_s;
            q.ParamByName(u"id_tabela_pcp"_s).setAsFloat(ordemProducao());
            q.ParamByName(u"sequencia"_s).setAsFloat(sequencia);
            q.Open();
            if (!q.Eof()) {
                achou = true;
                linha.idLoteAbate = q.FieldByName(u"id_lote_abate"_s).asFloat();
                linha.numeroLote = q.FieldByName(u"numero_lote"_s).asFloat();
            }
        }
        if (!achou) {
            MensagemPadrao(u"Lote de Abate "_s + linha.sequencia +
                               u" não informado na Matéria-Prima da OP!"_s,
                           15, false);
            j.foca(TControle::dbeNumeroLote);
            Abort();
        }
    }
    // Catches what the test above lets through: "0" is a number but not positive, and "abc" is not
    // a number at all.
    if (!pecasLidas || quantidade <= 0) {
        MensagemPadrao(u"É necessário Informar a Quantidade de Peças!"_s, 15, false);
        j.foca(TControle::dbeQuantidadePecas);
        Abort();
    }
}

// Works on a copy of the row, so a refusal by ValidaLoteOP leaves the model unchanged and the row
// still in edit. With no edit running it does nothing, so callers need not test first.
void TLotesEstacao::postaLinha()
{
    if (m_edicao == Edicao::Nenhuma || m_atual < 0)
        return;
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    TLinhaLoteAbate linha = m_lotesAbate.linhas()[size_t(m_atual)];
    linha.sequencia = j.texto(TControle::dbeNumeroLote).trimmed();
    const QString pecas = j.texto(TControle::dbeQuantidadePecas).trimmed();
    // The check needs both fields. A row that lacks one is stored as it is, with an empty or
    // unreadable count kept as 0.
    if (!linha.sequencia.isEmpty() && !pecas.isEmpty())
        ValidaLoteOP(linha);
    double quantidade = 0;
    linha.quantidadePeca = tryStrToFloat(pecas, &quantidade) ? quantidade : 0;
    m_lotesAbate.altera(m_atual, linha);
    m_edicao = Edicao::Nenhuma;
    qtdePecaLoteOld = linha.quantidadePeca;
    // The pieces of the box are the sum of its lots; the tare follows them.
    j.defineValor(TControle::AdrockSpinEdit1, m_lotesAbate.somaPecas());
    s.taras.Atualiza_Tara();
}

// A row being inserted is removed and the last remaining one becomes current, or -1 when the list
// is empty. A row being altered stays, and its edits go back to the stored values.
void TLotesEstacao::cancelaLinha()
{
    if (m_edicao == Edicao::Insercao && m_atual >= 0) {
        m_lotesAbate.remove(m_atual);
        m_atual = m_lotesAbate.rowCount() - 1;
    }
    m_edicao = Edicao::Nenhuma;
    mostraLinhaAtual();
}

// Text typed in the removed row is discarded, and the piece total of the box is set again from the
// rows left.
void TLotesEstacao::excluiLinha()
{
    if (m_atual < 0)
        return;
    m_lotesAbate.remove(m_atual);
    m_edicao = Edicao::Nenhuma;
    // The row after the removed one takes its index. Of three rows, removing index 0 keeps 0,
    // removing index 2 gives 1; removing a single row gives -1.
    m_atual = qMin(m_atual, m_lotesAbate.rowCount() - 1);
    m_estacao.janela().defineValor(TControle::AdrockSpinEdit1, m_lotesAbate.somaPecas());
    mostraLinhaAtual();
}

// Does not post: the edits are overwritten with the new row, so an open edit must be posted or
// cancelled first, as teclaGrade does. An index out of range is ignored.
void TLotesEstacao::moveLinha(int linha)
{
    if (linha < 0 || linha >= m_lotesAbate.rowCount())
        return;
    m_atual = linha;
    qtdePecaLoteOld = m_lotesAbate.linhas()[size_t(linha)].quantidadePeca;
    mostraLinhaAtual();
}

// Moves the focus between the two edits, or into the group from elsewhere. In that last case it
// also locks the weights through GroupBox3Enter.
void TLotesEstacao::teclaF3(std::optional<TControle> focado)
{
    TJanelaEstacao& j = m_estacao.janela();
    carregaUltimosLotesAbate();
    if (focado == TControle::dbeQuantidadePecas) {
        j.foca(TControle::dbeNumeroLote);
    } else if (focado == TControle::dbeNumeroLote) {
        j.foca(TControle::dbeQuantidadePecas);
    } else {
        j.foca(TControle::dbeNumeroLote);
        GroupBox3Enter();
    }
}

// Handles keys while one of the two edits has the focus. False means the key was not used and is
// left to the caller, for instance Left inside the lot number.
bool TLotesEstacao::teclaGrade(int tecla, bool ctrl, std::optional<TControle> focado)
{
    TJanelaEstacao& j = m_estacao.janela();
    const bool numeroLote = focado == TControle::dbeNumeroLote;
    const bool pecas = focado == TControle::dbeQuantidadePecas;
    if (!numeroLote && !pecas)
        return false;
    switch (tecla) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (numeroLote) {
            j.foca(TControle::dbeQuantidadePecas);
        } else {
            // Enter on the count goes back to the lot number, and opens a new row if both fields
            // are filled; insereLinha posts the finished row on the way.
            j.foca(TControle::dbeNumeroLote);
            if (!j.texto(TControle::dbeNumeroLote).trimmed().isEmpty() &&
                !j.texto(TControle::dbeQuantidadePecas).trimmed().isEmpty())
                insereLinha();
        }
        return true;
    case Qt::Key_Delete:
        // Delete alone belongs to the text being edited; Ctrl+Delete removes the row.
        if (!ctrl)
            return false;
        if (!m_lotesAbate.vazio())
            excluiLinha();
        return true;
    case Qt::Key_Left:
        if (!pecas)
            return false;
        j.foca(TControle::dbeNumeroLote);
        return true;
    case Qt::Key_Right:
        if (!numeroLote)
            return false;
        j.foca(TControle::dbeQuantidadePecas);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // The edit is settled before the move: without a count it is cancelled, otherwise posted.
        // If the post is refused, Abort leaves here and the current row does not change.
        if (emEdicao()) {
            if (j.texto(TControle::dbeQuantidadePecas).trimmed().isEmpty())
                cancelaLinha();
            else
                postaLinha();
        }
        if (tecla == Qt::Key_Up) {
            if (m_atual > 0)
                moveLinha(m_atual - 1);
        } else if (m_atual < m_lotesAbate.rowCount() - 1) {
            // Down on the last row opens a new one instead. An empty list does the same, since
            // m_atual is then -1 and rowCount() - 1 is also -1.
            moveLinha(m_atual + 1);
        } else {
            insereLinha();
        }
        return true;
    }
    default:
        return false;
    }
}

// Ends the editing of lots and gives the weights back. If postaLinha refuses the open row, Abort
// leaves with the weights still locked.
void TLotesEstacao::b_confirmaLoteClick()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    if (m_lotesAbate.vazio()) {
        MensagemPadrao(u"É necessário Informar Lote Abate e a Quantidade de Peças!"_s, 15, false);
        return;
    }
    // The row being typed is posted; no empty row is left behind it.
    postaLinha();
    // Set here as well, because postaLinha updates the total just when a row was in edit.
    j.defineValor(TControle::AdrockSpinEdit1, m_lotesAbate.somaPecas());
    j.habilita(TControle::PnlPesos, true);
    s.estado.pesagemAtiva = true;
    j.foca(TControle::BitBtn3);
    j.habilita(TControle::b_confirmaLote, false);
}

} // namespace norva
