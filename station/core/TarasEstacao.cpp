/*
 * Works out the tare of the current product from its packaging, carretilha, gancheira and
 * industrial container, and drives the controls for a standard weight. Atualiza_Tara is the
 * centre: it queries, combines the parts, checks the sum and only then writes it to the station
 * state and the window. Container handling feeds it through vTaraTotalRecipiente, so
 * configuraRecipienteIndustrial has to load the list before calculaTaraRecipiente can price the
 * chosen entry. The standard-weight handlers read the resulting p_tara, which is why the tare is
 * refreshed before they use it.
 */
#include "TarasEstacao.h"

#include "Estacao.h"
#include "Exceptions.h"
#include "ExtensaoEstacao.h"
#include "FormatSettings.h"
#include "Gramas.h"
#include "JanelaEstacao.h"
#include "Norva.h"
#include "Query.h"

namespace norva {

using namespace Qt::StringLiterals;

namespace {

QString peso(double valor)
{
    return formatFloat(u"###0.000"_s, valor);
}

// An empty record gives blank text, while a Null column in a row that was read shows as zero.
QString pesoBanco(const TRegistro& registro, const QString& campo)
{
    if (registro.vazio())
        return QString();
    return formatFloat(u"###,###,###,##0.000"_s, registro.numero(campo));
}

} // namespace

// Without an open, non-empty product row the packaging, carretilha and gancheira steps are
// skipped, and consulta stays empty, which blanks the packaging texts later on.
void TTarasEstacao::Atualiza_Tara()
{
    TEstacao& s = m_estacao;
    // Computed apart and assigned only once the total is known to be valid.
    TComponentesTara c;
    TRegistro consulta;
    const TRegistro& detalhes = s.Q_DetalhesProduto;
    if (detalhes.aberto() && !detalhes.vazio()) {
        consulta = consultaTaraProduto();
        c = taraEmbalagens(consulta);
        taraCarretilhaGancheira(c);
    }
    // The container total was stored earlier by calculaTaraRecipiente. Packaging 0.35, carretilha
    // 2.1, gancheira 0 and container 1.2 add up to 3.65.
    c.tara += c.carretilha + c.gancheira + s.estado.vTaraTotalRecipiente;
    // A negative sum can arise when the plastic-packaging deduction exceeds the registered tare.
    // Leaving through Abort skips aplicaTara, so the state and the window keep the previous tare.
    if (gramas(c.tara) < 0) {
        s.janela().mensagem(u"O valor da tara não pode ser menor que zero! Verifique no cadastro "
                            u"do produto os pesos das embalagens e taras cadastradas!"_s,
                            TTipoMensagem::Aviso);
        Abort();
    }
    aplicaTara(c, consulta);
}

TRegistro TTarasEstacao::consultaTaraProduto() const
{
    const TEstacao& s = m_estacao;
    const TRegistro& detalhes = s.Q_DetalhesProduto;
    // The order item's tare takes the place of the packaging weight unless it is Null or 0. The
    // expression goes into the statement twice, as peso_embalagem and as the amount subtracted for
    // tara_embalagem, and the two uses must agree.
    const QString pesoEmbalagem =
        u"CASE WHEN coalesce(i.tara_ordem_producao, 0) <> 0 THEN i.tara_ordem_producao"
        u" ELSE coalesce(emb.peso, 0) END"_s;
    TQuery q;
    q.SQL() << u"select /*PRG# 4902*/"_s
            << u"       coalesce(emb.utiliza_embalagem_plastica, 0) utiliza_embalagem_plastica,"_s
            << u"       coalesce(emb.peso_embalagem_plastica, 0) peso_embalagem_plastica,"_s
            << pesoEmbalagem + u" peso_embalagem,"_s
            << u"       p.quantidade_embalagem, p.embalagem_individual, p.embalagem_coletiva,"_s
            << u"       coalesce(i.tara_embalagem, 0) + coalesce(i.tara_ordem_producao, 0)"_s
            << u"         tara_embalagem_prg,"_s
            << u"       coalesce(i.tara_embalagem, norva_ven.peso_bruto_produto("_s
            << u"         p.sequencial_produto, 0, :p_qtd_pc, 1, i.tara_ordem_producao) - "_s
            << pesoEmbalagem + u") tara_embalagem,"_s
            << u"       norva_ven.peso_bruto_produto(p.sequencial_produto, 0, :p_qtd_pc, 1, 0)"_s
            << u"         tara_total"_s << u"  from norva_ven.produto p"_s
            << u"  left join norva_ven.embalagem emb on emb.id_embalagem = p.id_embalagem"_s
            << u"  left join norva_pcp.item_tabela_pcp i"_s
            << u"    on i.id_item_tabela_pcp = :id_item_tabela_pcp"_s
            << u" where p.codigo_produto = :codigo_produto"_s;
    // The pieces of this box, never those of an earlier product.
    const double pecas = s.contexto().informarQtdePecas == 1
                             ? m_estacao.janela().valor(TControle::AdrockSpinEdit1)
                             : 1;
    q.ParamByName(u"p_qtd_pc"_s).setAsFloat(pecas);
    // Item and packaging are left joins, so a product without them still returns its row, with the
    // item's terms falling back to 0 or to the product's own figures.
    q.ParamByName(u"id_item_tabela_pcp"_s).setAsFloatOrNull(s.estado.id_item_tabela_pcp);
    q.ParamByName(u"codigo_produto"_s).setAsString(detalhes.texto(u"CODIGO_PRODUTO"_s));
    q.Open();
    TRegistro consulta;
    consulta.le(q);
    return consulta;
}

// With plastic packaging the outer packaging's weight is exchanged for the plastic one's. For an
// outer weight of 0.5, plastic of 0.02 and a total tare of 0.6, the deduction is 0.48 and the tare
// becomes 0.12.
TTarasEstacao::TComponentesTara TTarasEstacao::taraEmbalagens(const TRegistro& consulta)
{
    TComponentesTara c;
    c.usaPlastica = consulta.numero(u"UTILIZA_EMBALAGEM_PLASTICA"_s);
    c.externa = consulta.numero(u"PESO_EMBALAGEM"_s);
    c.taraEmbalagem = consulta.numero(u"TARA_EMBALAGEM"_s);
    double deducao = 0;
    if (c.usaPlastica == 1) {
        c.plasticaAgregada = consulta.numero(u"PESO_EMBALAGEM_PLASTICA"_s);
        c.agregada = c.externa;
        deducao = c.externa - c.plasticaAgregada;
    }
    const double prg = consulta.numero(u"TARA_EMBALAGEM_PRG"_s);
    // The order item's tare is used when above 0; otherwise the gross weight the database computes
    // for a net weight of 0. The deduction applies to both.
    c.tara = (prg > 0 ? prg : consulta.numero(u"TARA_TOTAL"_s)) - deducao;
    return c;
}

// Applies to classification 'CCO'. The company parameter is the default and a product value above
// 0 replaces it: 3.2 in the parameters and 2.8 in the product give 2.8, while 0 or Null in the
// product leaves 3.2. The gancheira counts only if the product is flagged to use one.
void TTarasEstacao::taraCarretilhaGancheira(TComponentesTara& c)
{
    TEstacao& s = m_estacao;
    const TRegistro& detalhes = s.Q_DetalhesProduto;
    if (detalhes.texto(u"TIPO_CLASSIFICACAO"_s) != u"CCO"_s)
        return;
    // Loaded on first need; an already open record is used as it stands.
    if (!s.Q_Parametros.aberto())
        s.abreParametros(s.contexto().codigoEmpresa);
    c.carretilha = s.Q_Parametros.numero(u"TARA_CARRETILHA"_s);
    if (detalhes.numero(u"TARA_CARRETILHA"_s) > 0)
        c.carretilha = detalhes.numero(u"TARA_CARRETILHA"_s);
    if (detalhes.numero(u"UTILIZA_GANCHEIRA"_s) == 1) {
        c.gancheira = s.Q_Parametros.numero(u"TARA_GANCHEIRA"_s);
        if (detalhes.numero(u"TARA_GANCHEIRA"_s) > 0)
            c.gancheira = detalhes.numero(u"TARA_GANCHEIRA"_s);
    }
}

void TTarasEstacao::aplicaTara(const TComponentesTara& c, const TRegistro& consulta)
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    TEstadoEstacao& e = s.estado;
    e.p_pesoCarretilha = c.carretilha;
    e.p_pesoGancheira = c.gancheira;
    e.peso_embalagem_externa = c.externa;
    e.tara_embalagem = c.taraEmbalagem;
    e.taraAgregada = c.agregada;
    e.peso_embalagem_agregado = c.plasticaAgregada;
    e.vUtilizaEmbalagemPlastica = c.usaPlastica;
    e.p_tara = c.tara;
    // An empty consulta replaces the earlier product's record too, so the texts below go blank
    // instead of showing old weights.
    m_tara = consulta;

    j.defineTexto(TControle::DBText1, pesoBanco(m_tara, u"PESO_EMBALAGEM"_s));
    j.defineTexto(TControle::DBText6, pesoBanco(m_tara, u"PESO_EMBALAGEM_PLASTICA"_s));
    j.defineTexto(TControle::DBText2, pesoBanco(m_tara, u"EMBALAGEM_INDIVIDUAL"_s));
    j.defineTexto(TControle::DBText3, pesoBanco(m_tara, u"EMBALAGEM_COLETIVA"_s));
    j.defineValor(TControle::NumEdit2, c.externa);
    j.defineTexto(TControle::lblCarretilha, peso(c.carretilha));
    j.defineTexto(TControle::lblGancheira, peso(c.gancheira));
    s.pesos().mostraTara(c.tara);
}

// Sets up the panel, the list and the tare per vara, but leaves the total tare alone;
// calculaTaraRecipiente has to follow for the change to count.
void TTarasEstacao::configuraRecipienteIndustrial(const QString& codigoProduto)
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    TQuery q;
    q.SQL() << u"Select  p.utiliza_recipiente_industrial , p.tara_vara from norva_ven.produto p"_s
            << u" Where p.codigo_produto = :codigo_produto "_s;
    q.ParamByName(u"codigo_produto"_s).setAsString(codigoProduto);
    q.Open();
    // This branch leaves m_recipientes and its open flag as they were, which is why
    // calculaTaraRecipiente also tests whether the panel is visible.
    if (q.Eof() || q.FieldByName(u"utiliza_recipiente_industrial"_s).asFloat() != 1) {
        j.mostra(TControle::pnlTaraRecipienteIndustrial, false);
        s.estado.vtaraVara = 0;
        j.defineAltura(TControle::GroupBox2, 144);
        j.habilita(TControle::B_Tara, false);
        return;
    }
    j.mostra(TControle::pnlTaraRecipienteIndustrial, true);
    TQuery lista;
    lista.SQL() << u"select /*PRG# 4902*/ codigo, descricao, peso, id_recipiente_industrial"_s
                << u"  from norva_pcp.recipiente_industrial"_s << u" order by codigo"_s;
    lista.Open();
    m_recipientes.clear();
    QStringList nomes;
    for (; !lista.Eof(); lista.Next()) {
        TRegistro linha;
        linha.le(lista);
        nomes << linha.texto(u"DESCRICAO"_s);
        // Names and records grow in step, so an index in the combo box is also the position in
        // m_recipientes. Filtering or sorting one without the other would charge the wrong
        // container.
        m_recipientes.push_back(std::move(linha));
    }
    m_recipientesAbertos = true;
    j.defineItens(TControle::cmbRecipienteIndustrial, nomes);
    j.defineIndice(TControle::cmbRecipienteIndustrial, nomes.isEmpty() ? -1 : 0);
    s.estado.vtaraVara = q.FieldByName(u"tara_vara"_s).asFloat();
    j.defineAltura(TControle::GroupBox2, 174);
    j.habilita(TControle::B_Tara, true);
}

void TTarasEstacao::sugereRecipienteDoDia()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    if (!j.visivel(TControle::pnlTaraRecipienteIndustrial))
        return;
    // The production day, which begins at the parameters' start hour: the night shift gets
    // its suggestion too.
    TQuery q;
    // With a start hour of 06:00, a box at 02:00 on Tuesday counts back to 20:00 on Monday and
    // belongs to Monday. Without a start hour the calendar day applies. The highest id is the
    // latest box of this product on the line.
    q.SQL() << u"select /*PRG# 4902*/ le.id_recipiente_industrial, le.qtde_vara"_s
            << u"  from norva_pcp.lote_entrada le"_s
            << u"  join norva_pcp.tabela_pcp t on t.id_tabela_pcp = le.id_tabela_pcp"_s
            << u"  join norva_ven.produto pr on pr.sequencial_produto = le.sequencial_produto"_s
            << u" where t.id_linha_producao = :id_linha_producao"_s
            << u"   and le.data_producao = date_trunc('day', norva.sysdate() - coalesce("_s
            << u"         (select pa.hora_inicio_dia::time from norva_pcp.parametros pa"_s
            << u"           where pa.codigo_empresa = t.codigo_empresa), time '00:00'))"_s
            << u"   and pr.codigo_produto = :codigo_produto"_s
            << u" order by le.id_lote_entrada desc"_s << u" limit 1"_s;
    q.ParamByName(u"id_linha_producao"_s).setAsFloat(s.contexto().idLinhaProducao);
    q.ParamByName(u"codigo_produto"_s).setAsString(j.texto(TControle::Edit2).trimmed());
    q.Open();
    // With no box today, or a last box without a container, the first entry is offered and the
    // number of varas is left untouched.
    if (q.Eof() || q.FieldByName(u"id_recipiente_industrial"_s).isNull()) {
        j.defineIndice(TControle::cmbRecipienteIndustrial, m_recipientes.empty() ? -1 : 0);
        return;
    }
    j.defineValor(TControle::edtVaras, q.FieldByName(u"qtde_vara"_s).asFloat());
    const double id = q.FieldByName(u"id_recipiente_industrial"_s).asFloat();
    // If the container is no longer in the list, the present selection stays.
    for (size_t i = 0; i < m_recipientes.size(); ++i) {
        if (m_recipientes[i].numero(u"ID_RECIPIENTE_INDUSTRIAL"_s) == id)
            j.defineIndice(TControle::cmbRecipienteIndustrial, int(i));
    }
}

// Four varas at 0.3 each with a container of 2.5 give 4 * 0.3 + 2.5 = 3.7 in total, 1.2 of it for
// the varas.
void TTarasEstacao::calculaTaraRecipiente()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    TEstadoEstacao& e = s.estado;
    const int indice = j.indice(TControle::cmbRecipienteIndustrial);
    double recipiente = 0;
    double varas = 0;
    if (m_recipientesAbertos && j.visivel(TControle::pnlTaraRecipienteIndustrial)) {
        if (indice >= 0 && indice < int(m_recipientes.size()))
            recipiente = m_recipientes[size_t(indice)].numero(u"PESO"_s);
        varas = j.valor(TControle::edtVaras);
        e.vTaraTotalRecipiente = varas * e.vtaraVara + recipiente;
        e.vTaraTotalVara = varas * e.vtaraVara;
    } else {
        // Clearing the totals keeps a container chosen for an earlier product out of the next
        // tare.
        e.vTaraTotalRecipiente = 0;
        e.vTaraTotalVara = 0;
        j.defineValor(TControle::edtVaras, 0);
    }
    j.defineTexto(TControle::lblTaraRecipiente, formatFloat(u"0.000"_s, recipiente));
    j.defineTexto(TControle::lblTaraVara, formatFloat(u"0.000"_s, varas * e.vtaraVara));
    // Has to come last, because it adds the vTaraTotalRecipiente set above.
    Atualiza_Tara();
}

void TTarasEstacao::edtVarasEnter()
{
    TJanelaEstacao& j = m_estacao.janela();
    // The tare is computed here only when the container list can't take the focus.
    if (j.podeFocar(TControle::cmbRecipienteIndustrial))
        j.foca(TControle::cmbRecipienteIndustrial);
    else
        calculaTaraRecipiente();
}

void TTarasEstacao::B_TaraClick()
{
    TJanelaEstacao& j = m_estacao.janela();
    // configuraRecipienteIndustrial enables B_Tara together with the panel, so this test keeps the
    // focus off a hidden list.
    if (j.habilitado(TControle::B_Tara))
        j.foca(TControle::cmbRecipienteIndustrial);
}

bool TTarasEstacao::usuarioPodePesoPadrao() const
{
    return m_estacao.Q_DetalhesProduto.aberto() && m_estacao.utilizaPesoPadrao().toDouble() == 1;
}

void TTarasEstacao::defineAutomaticaPadrao(bool miudosEIndustrializados)
{
    m_estacao.janela().marca(TControle::CheckBox2,
                             m_estacao.pesagemAutomaticaPadrao(miudosEIndustrializados));
}

// Ends in one of three layouts: type 'A' marks CheckBox5, type 'V' marks the locked
// variable-weight box, and anything else clears both. In all three, CheckBox2 is not left
// available for automatic weighing by this method under protocoloConsulta.
void TTarasEstacao::configuraPesoPadrao(bool entradaProduto)
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    const TRegistro& d = s.Q_DetalhesProduto;
    // A type 'A' product in a loteSobra of 1 loses the offer here and falls through to the last
    // layout, as if it had no standard weight.
    const bool oferta = usuarioPodePesoPadrao() && !pesoFixoEmLoteSobra();
    const bool permite = oferta && d.numero(u"PERMITE_PESO_PADRAO"_s) == 1;
    const QString tipo = d.texto(u"TIPO_PESO_PADRAO"_s);
    const bool consulta = s.protocoloConsulta();

    if (permite && tipo == u"A"_s) {
        j.marca(TControle::CheckBox5, true);
        j.mostra(TControle::CheckBox5, true);
        // With a portioned label the operator can't unmark the standard weight, yet automatic
        // weighing remains possible. Without one it is the reverse: CheckBox5 is free and
        // CheckBox2 is cleared and locked.
        if (s.extensao().etiquetaPorcionado()) {
            j.habilita(TControle::CheckBox5, false);
            j.habilita(TControle::CheckBox2, !consulta);
        } else {
            j.habilita(TControle::CheckBox5, true);
            j.habilita(TControle::CheckBox2, false);
            j.marca(TControle::CheckBox2, false);
        }
        j.habilita(TControle::CheckBox1, true);
        j.marca(TControle::cbPesoPadraoVariavel, false);
        j.mostra(TControle::cbPesoPadraoVariavel, false);
        return;
    }
    if (permite && tipo == u"V"_s) {
        j.habilita(TControle::CheckBox5, false);
        j.marca(TControle::CheckBox5, false);
        j.mostra(TControle::CheckBox5, false);
        if (consulta) {
            j.marca(TControle::CheckBox2, false);
        } else {
            j.habilita(TControle::CheckBox2, true);
            defineAutomaticaPadrao(entradaProduto);
        }
        j.habilita(TControle::CheckBox1, false);
        j.marca(TControle::cbPesoPadraoVariavel, true);
        j.mostra(TControle::cbPesoPadraoVariavel, true);
        j.habilita(TControle::cbPesoPadraoVariavel, false);
        return;
    }
    j.habilita(TControle::CheckBox5, false);
    j.marca(TControle::CheckBox5, false);
    j.mostra(TControle::CheckBox5, true);
    if (consulta) {
        j.marca(TControle::CheckBox2, false);
    } else {
        j.habilita(TControle::CheckBox2, true);
        const TEstadoEstacao& e = s.estado;
        // Product entry asks only for a changed product; by then the order search has made the
        // old code and item equal to the new ones.
        const bool mudou = entradaProduto || e.codigo_produto_new != e.codigo_produto_old ||
                           e.id_item_tabela_pcp_new != e.id_item_tabela_pcp_old;
        // For an unchanged product, or while Edit2 is disabled, CheckBox2 keeps its mark instead
        // of going back to the default.
        if (mudou && j.habilitado(TControle::Edit2))
            defineAutomaticaPadrao(true);
    }
    j.habilita(TControle::CheckBox1, false);
    j.marca(TControle::CheckBox1, false);
    j.marca(TControle::cbPesoPadraoVariavel, false);
    j.mostra(TControle::cbPesoPadraoVariavel, false);
}

void TTarasEstacao::CheckBox5Click()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    TEstadoEstacao& e = s.estado;
    // Must run first: AtualizaPesoPadrao adds p_tara to the net weight. If it aborts, none of the
    // controls below change.
    Atualiza_Tara();
    if (j.marcado(TControle::CheckBox5)) {
        j.mostra(TControle::ndtPesoPadrao, true);
        j.habilita(TControle::BitBtn3, false);
        j.marca(TControle::b_Liga, false);
        j.habilita(TControle::b_Liga, false);
        j.marca(TControle::LedConfirma, false);
        j.habilita(TControle::CheckBox2, false);
        j.marca(TControle::CheckBox2, false);
        AtualizaPesoPadrao();
        // With a scale file in use, pesagemAtiva is left alone in both directions of this switch.
        if (!s.usaArquivoBalanca())
            e.pesagemAtiva = false;
        j.foca(TControle::ndtPesoPadrao);
        return;
    }
    j.mostra(TControle::lblPesoBruto, true);
    j.mostra(TControle::ndtPesoPadrao, false);
    // The typed weight is reset along with the display, so the standard weight doesn't linger when
    // weighing resumes.
    j.defineValor(TControle::ndtPesoPadrao, 0);
    s.pesos().zera();
    j.marca(TControle::b_Liga, true);
    j.habilita(TControle::b_Liga, true);
    j.habilita(TControle::CheckBox2, !s.protocoloConsulta());
    j.habilita(TControle::BitBtn3, false);
    j.marca(TControle::LedConfirma, false);
    if (!s.usaArquivoBalanca()) {
        e.pesagemAtiva = true;
        s.balanca.limpaBufferBalanca();
    }
    if (s.protocoloConsulta())
        j.marca(TControle::CheckBox2, false);
    else
        defineAutomaticaPadrao(true);
}

void TTarasEstacao::AtualizaPesoPadrao()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    if (!j.marcado(TControle::CheckBox5) || !s.Q_DetalhesProduto.aberto())
        return;
    const double tara = s.estado.p_tara;
    // A portioned label takes precedence over the product's registered net weight, and its value
    // is shown without an editable field. In both cases gross is net plus tare: 10 net and 0.35
    // tare give 10.35.
    if (const auto porcionado = s.extensao().etiquetaPorcionado()) {
        const double bruto = porcionado->pesoLiquido + tara;
        j.defineValor(TControle::ndtPesoPadrao, bruto);
        j.mostra(TControle::ndtPesoPadrao, false);
        s.pesos().mostra(bruto, porcionado->pesoLiquido);
        return;
    }
    const double liquido = pesoLiquidoCadastro(s.Q_DetalhesProduto.texto(u"CODIGO_PRODUTO"_s));
    j.mostra(TControle::ndtPesoPadrao, true);
    j.defineValor(TControle::ndtPesoPadrao, liquido + tara);
    s.pesos().mostra(liquido + tara, liquido);
}

void TTarasEstacao::ndtPesoPadraoEnter()
{
    TJanelaEstacao& j = m_estacao.janela();
    // Confirmation is withdrawn while the weight is being edited; ndtPesoPadraoExit decides on it
    // again from the final value.
    j.habilita(TControle::BitBtn3, false);
    j.marca(TControle::LedConfirma, false);
}

void TTarasEstacao::ndtPesoPadraoExit()
{
    TEstacao& s = m_estacao;
    TJanelaEstacao& j = s.janela();
    TEstadoEstacao& e = s.estado;
    const double valor = j.valor(TControle::ndtPesoPadrao);
    j.marca(TControle::LedConfirma, valor != 0);
    j.habilita(TControle::BitBtn3, valor != 0);
    if (!j.marcado(TControle::CheckBox5) || valor <= 0)
        return;
    // The field holds gross weight, so 10.35 with a tare of 0.35 stores 10.
    e.Peso_Gravar = valor - e.p_tara;
    // Reverses the exchange made in taraEmbalagens: the plastic weight comes off and the outer
    // packaging goes back on. With 0.02 and 0.5, 10.35 is shown as 10.83 gross, while the net
    // weight stays 10.
    const double bruto = e.vUtilizaEmbalagemPlastica == 1
                             ? valor - e.peso_embalagem_agregado + e.taraAgregada
                             : valor;
    s.pesos().mostra(bruto, e.Peso_Gravar);
}

// Returns 0 for an unknown product and for a failed query alike, in which case AtualizaPesoPadrao
// shows a gross weight equal to the tare.
double TTarasEstacao::pesoLiquidoCadastro(const QString& codigoProduto) const
{
    try {
        TQuery q;
        q.SQL() << u"SELECT /*PRG# 4902*/ P.PESO_LIQUIDO        FROM NORVA_VEN.PRODUTO P  "
                   u"WHERE CODIGO_PRODUTO = :CODIGO_PRODUTO"_s;
        q.ParamByName(u"CODIGO_PRODUTO"_s).setAsString(codigoProduto);
        q.Open();
        return q.Eof() ? 0 : q.FieldByName(u"PESO_LIQUIDO"_s).asFloat();
    } catch (const std::exception&) {
        return 0;
    }
}

// Type 'V' products are not affected, so they keep their standard weight in a loteSobra.
bool TTarasEstacao::pesoFixoEmLoteSobra() const
{
    const TRegistro& d = m_estacao.Q_DetalhesProduto;
    return d.aberto() && d.numero(u"PERMITE_PESO_PADRAO"_s) == 1 &&
           d.texto(u"TIPO_PESO_PADRAO"_s) == u"A"_s && m_estacao.estado.loteSobra == 1;
}

} // namespace norva
