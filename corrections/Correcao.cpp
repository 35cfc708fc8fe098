/*
 * Holds the steps a correction shares: pausing the scale, loading the box, refusing a box that may
 * not be corrected, and putting the entry controls back. The pause lasts as long as its
 * TPausaBalanca object lives, so the caller keeps that object in scope for the whole correction.
 * The box is read once into a TRegistro, and the later checks work on that record rather than on
 * the database.
 */
#include "Correcao.h"

#include "ComDataPacket.h"
#include "ConexaoBalanca.h"
#include "Estacao.h"
#include "FormatSettings.h"
#include "JanelaEstacao.h"
#include "Norva.h"
#include "NumeroCaixa.h"
#include "Query.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace norva {

// Without a connection m_pausada stays false, so the destructor neither sets pesagemAtiva nor
// tries to connect a scale the station did not have.
TPausaBalanca::TPausaBalanca(TEstacao& estacao) : m_estacao(estacao)
{
    TConexaoBalanca* conexao = estacao.balanca.conexao();
    if (!conexao)
        return;
    m_pausada = true;
    estacao.estado.pesagemAtiva = false;
    conexao->ComDataPacketBalanca()->setComPort(nullptr);
}

TPausaBalanca::~TPausaBalanca()
{
    if (!m_pausada)
        return;
    m_estacao.estado.pesagemAtiva = true;
    // A destructor is noexcept by default, and this one may run while another exception unwinds
    // the correction. An error that got out of the reconnection would end the program, so it is
    // logged instead.
    try {
        m_estacao.balanca.reconectaBalanca();
    } catch (const std::exception& e) {
        // The connection lamp stays off; the operator picks the scale again.
        qWarning().noquote() << "correction: the scale could not be reconnected:" << e.what();
    }
}

TRegistro caixaCorrecao(const QVariant& idLoteEntrada, const QString& numeroCaixa)
{
    // The box's kind is its lot's station kind, else its order's process type as a kind.
    TQuery q;
    // The item's layout wins over the material's, and ativo is taken from the same layout that was
    // chosen. The left joins keep a box that has no item, table or lot parameter. Without a lot
    // parameter, a table origin of D is returned as P, the value callers compare with the
    // station's origin.
    q.SQL() << u"SELECT /*PRG# 4902*/ l.id_lote_entrada, l.numero_caixa, p.codigo_produto,"_s
            << u"       coalesce(i.id_layout_exp, m.id_layout_exp) id_layout_exp,"_s
            << u"       i.id_layout_exp_secundario,"_s
            << u"       coalesce(li.id_idioma, lm.id_idioma) id_idioma,"_s
            << u"       case when i.id_layout_exp is not null then li.ativo"_s
            << u"            else lm.ativo end ativo,"_s
            << u"       l.segunda_via, l.estorno, l.expedido,"_s
            << u"       coalesce(pl.origem, case t.origem when 'D' then 'P'"_s
            << u"                               else t.origem end) origem,"_s
            << u"       p.utiliza_pre_pesagem,"_s
            << u"       case when exists (select 1 from norva_pcp.producao_automatica a"_s
            << u"                          where a.id_lote_entrada = l.id_lote_entrada)"_s
            << u"            then 1 else 0 end possui_pre_etiqueta,"_s
            << u"       case when exists (select 1 from norva_pcp.etiqueta_pendente e"_s
            << u"                          where e.id_lote_entrada = l.id_lote_entrada)"_s
            << u"            then 1 else 0 end pendente"_s << u"  FROM norva_pcp.lote_entrada l"_s
            << u"  JOIN norva_ven.produto p ON p.sequencial_produto = l.sequencial_produto"_s
            << u"  LEFT JOIN norva_mat.material m ON m.codigo_material = p.codigo_material"_s
            << u"  LEFT JOIN norva_pcp.item_tabela_pcp i"_s
            << u"         ON i.id_item_tabela_pcp = l.id_item_tabela_pcp"_s
            << u"  LEFT JOIN norva_pcp.tabela_pcp t ON t.id_tabela_pcp = l.id_tabela_pcp"_s
            << u"  LEFT JOIN norva_pcp.parametro_lote pl"_s
            << u"         ON pl.id_parametro_lote = l.id_parametro_lote"_s
            << u"  LEFT JOIN norva_ven.layout_exp li ON li.id_layout_exp = i.id_layout_exp"_s
            << u"  LEFT JOIN norva_ven.layout_exp lm ON lm.id_layout_exp = m.id_layout_exp"_s
            << u" WHERE (l.id_lote_entrada = :id_lote_entrada"_s
            << u"        OR (:id_lote_entrada IS NULL AND l.numero_caixa = :numero_caixa))"_s
            << u" ORDER BY l.id_lote_entrada DESC LIMIT 1"_s;
    // With an id, the number plays no part in the match. A null id makes the first comparison fail
    // and opens the search by number, where the descending order picks the highest id if several
    // boxes share it.
    q.ParamByName(u"id_lote_entrada"_s).setAsFloatOrNull(idLoteEntrada);
    q.ParamByName(u"numero_caixa"_s).setAsString(numeroCaixa);
    q.Open();
    TRegistro r;
    r.le(q);
    return r;
}

// True means the message has been shown and the caller must stop. A reversed box is reported as
// such even if its label is also pending.
bool recusaCaixaCorrecao(TJanelaEstacao& j, const TRegistro& c, const QString& numeroCaixa)
{
    if (c.numero(u"ESTORNO"_s) != 0) {
        j.mensagemEstacao(TNumeroCaixa::mensagemEstornada(numeroCaixa), QString(), 20, true);
        return true;
    }
    if (c.numero(u"PENDENTE"_s) == 1) {
        j.mensagemEstacao(u"A primeira etiqueta da caixa "_s + numeroCaixa +
                              u" ainda não foi confirmada pela impressora: reimprima-a pela "
                              u"lista de etiquetas pendentes."_s,
                          QString(), 0, false);
        return true;
    }
    return false;
}

void fechaEntradaCorrecao(TEstacao& estacao)
{
    TJanelaEstacao& j = estacao.janela();
    // This undoes the call with 0 made when a correction starts. The single controls are set after
    // it so that their disabled state is the one that stands.
    estacao.Habilita_Desabilita_Botoes(1);
    j.habilita(TControle::Edit2, false);
    j.defineCor(TControle::Edit2, TCorCampo::Cinza);
    j.habilita(TControle::SpeedButton1, false);
    j.habilita(TControle::AdrockSpinEdit1, false);
    j.defineCor(TControle::AdrockSpinEdit1, TCorCampo::Cinza);
    // With replication on, or an origin that fails this test, the confirm button and its lamp keep
    // the state they already have.
    if (estacao.estado.replicar == 0 && estacao.origemSemConfirmacaoLivre()) {
        j.habilita(TControle::BitBtn3, false);
        j.marca(TControle::LedConfirma, false);
    }
}

QString descricaoMotivo(const QString& tabela, const QString& chave, const QString& id)
{
    double n = 0;
    // Text that is no number returns here without a database lookup.
    if (!tryStrToFloat(id.trimmed(), &n))
        return QString();
    return RetornaCampo(tabela, u"DESCRICAO"_s, chave, n).toString();
}

} // namespace norva
