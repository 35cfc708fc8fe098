#include "EtiquetasPendentes.h"

#include "Database.h"
#include "FixCriticalSection.h"
#include "Mensagens.h"
#include "Query.h"

#include <QDataStream>
#include <QIODevice>
#include <QSet>
#include <libpq-fe.h>
#include <mutex>
#include <set>

namespace norva {

namespace {

std::mutex g_lock;

std::set<double>& emImpressao()
{
    static std::set<double> ids;
    return ids;
}

QSet<QString>& avisados()
{
    static QSet<QString> chaves;
    return chaves;
}

const QString kMotivo = QStringLiteral("04-Falha na impressão");

void bindTerminal(TQuery& q, const QString& terminal)
{
    q.ParamByName(QStringLiteral("nome_terminal")).setAsString(terminal);
}

} // namespace

TEtiquetasPendentes::TEtiquetasPendentes(TDatabase& banco, QString terminal)
    : m_banco(banco), m_terminal(std::move(terminal))
{
}

std::vector<TCaixaPendente> TEtiquetasPendentes::Lista() const
{
    TQuery q(m_banco);
    // An empty terminal name reaches the server as null, as it was stored.
    q.SQL() << QStringLiteral(R"( select /*PRG #8214*/ id_lote_entrada, numero_caixa, data,
        etiqueta is not null pode_reimprimir
   from norva_pcp.etiqueta_pendente
  where coalesce(nome_terminal, '') = coalesce(:nome_terminal, '')
  order by data, id_lote_entrada)");
    bindTerminal(q, m_terminal);
    q.Open();
    std::vector<TCaixaPendente> caixas;
    std::lock_guard guard(g_lock);
    for (; !q.Eof(); q.Next()) {
        TCaixaPendente c;
        c.idLoteEntrada = q.FieldByName(QStringLiteral("id_lote_entrada")).asFloat();
        if (emImpressao().count(c.idLoteEntrada))
            continue;
        c.numeroCaixa = q.FieldByName(QStringLiteral("numero_caixa")).asString();
        c.data = q.FieldByName(QStringLiteral("data")).asDateTime();
        c.podeReimprimir = q.FieldByName(QStringLiteral("pode_reimprimir")).asVariant().toBool();
        caixas.push_back(c);
    }
    return caixas;
}

bool TEtiquetasPendentes::Reimprime(double idLoteEntrada)
{
    QString numero;
    QByteArray guardada;
    {
        TQuery q(m_banco);
        q.SQL() << QStringLiteral(
            " select /*PRG #8214*/ numero_caixa, encode(etiqueta, 'base64') etiqueta "
            "   from norva_pcp.etiqueta_pendente where id_lote_entrada = :id_lote_entrada ");
        q.ParamByName(QStringLiteral("id_lote_entrada")).setAsFloat(idLoteEntrada);
        q.Open();
        if (q.Eof())
            return false;
        numero = q.FieldByName(QStringLiteral("numero_caixa")).asString();
        guardada =
            QByteArray::fromBase64(q.FieldByName(QStringLiteral("etiqueta")).asString().toLatin1());
    }
    if (guardada.isEmpty()) {
        MensagemPadrao(QStringLiteral("A etiqueta da caixa ") + numero +
                           QStringLiteral(" não foi guardada: cancele a caixa."),
                       12, true);
        return false;
    }
    const std::vector<TEtiquetaRenderizada> etiquetas = Recupera(guardada);
    bool entregue = true;
    for (const TEtiquetaRenderizada& e : etiquetas) {
        // Port output takes the job lock, so that a reprint never interleaves with a job's
        // labels; the window does not wait for a running job.
        std::unique_lock<TFixCriticalSection> trava(TFixCriticalSection::global(), std::defer_lock);
        if (!e.spool && !trava.try_lock()) {
            MensagemPadrao(QStringLiteral("Há etiquetas sendo impressas: tente novamente ao "
                                          "fim da impressão."),
                           12, true);
            return false;
        }
        if (!EnviaEtiqueta(e)) {
            entregue = false;
            break;
        }
    }
    if (!entregue)
        return false;
    TTransacao t(m_banco);
    TQuery u(m_banco);
    u.SQL() << QStringLiteral(" update /*PRG #8214*/ norva_pcp.lote_entrada set reimpressao = 1 "
                              "  where id_lote_entrada = :id_lote_entrada ");
    u.ParamByName(QStringLiteral("id_lote_entrada")).setAsFloat(idLoteEntrada);
    u.ExecSQL();
    Desmarca(m_banco, idLoteEntrada);
    t.commit();
    return true;
}

void TEtiquetasPendentes::Cancela(double idLoteEntrada)
{
    TTransacao t(m_banco);
    TQuery prateleira(m_banco);
    prateleira.SQL() << QStringLiteral(" UPDATE /*PRG #8214*/ norva_pcp.item_prateleira ")
                     << QStringLiteral("    SET id_lote_entrada = null ")
                     << QStringLiteral("  WHERE id_lote_entrada = :id_lote_entrada ");
    prateleira.ParamByName(QStringLiteral("id_lote_entrada")).setAsFloat(idLoteEntrada);
    prateleira.ExecSQL();
    TQuery q(m_banco);
    q.SQL() << QStringLiteral(
        " select /*PRG #8214*/ norva_pcp.pkg_lote_entrada__cancela_impressao(:id_lote_entrada, "
        ":motivo) from dual ");
    q.ParamByName(QStringLiteral("id_lote_entrada")).setAsFloat(idLoteEntrada);
    q.ParamByName(QStringLiteral("motivo")).setAsString(kMotivo);
    q.Open();
    t.commit();
}

void TEtiquetasPendentes::AvisaSeHouver(TDatabase& banco, const QString& terminal)
{
    {
        std::lock_guard guard(g_lock);
        const QString chave = QString::fromUtf8(PQdb(banco.handle())) + QLatin1Char('|') + terminal;
        if (avisados().contains(chave))
            return;
        avisados().insert(chave);
    }
    const std::vector<TCaixaPendente> caixas = TEtiquetasPendentes(banco, terminal).Lista();
    if (caixas.empty())
        return;
    QStringList numeros;
    for (const TCaixaPendente& c : caixas)
        numeros << c.numeroCaixa;
    MensagemPadrao(QStringLiteral("Caixas aguardando etiqueta neste terminal: ") +
                       numeros.join(QStringLiteral(", ")) +
                       QStringLiteral(". Reimprima ou cancele cada uma na lista de etiquetas "
                                      "pendentes."),
                   12, true);
}

void TEtiquetasPendentes::Marca(TDatabase& banco, double idLoteEntrada, const QString& terminal,
                                const QString& numeroCaixa,
                                const std::vector<TEtiquetaRenderizada>& etiquetas)
{
    TQuery q(banco);
    q.SQL() << QStringLiteral(
        " insert into /*PRG #8214*/ norva_pcp.etiqueta_pendente "
        "   (id_lote_entrada, nome_terminal, numero_caixa, etiqueta) "
        " values (:id_lote_entrada, :nome_terminal, :numero_caixa, decode(:etiqueta, 'base64')) ");
    q.ParamByName(QStringLiteral("id_lote_entrada")).setAsFloat(idLoteEntrada);
    bindTerminal(q, terminal);
    q.ParamByName(QStringLiteral("numero_caixa")).setAsString(numeroCaixa);
    q.ParamByName(QStringLiteral("etiqueta"))
        .setAsString(etiquetas.empty() ? QString()
                                       : QString::fromLatin1(Guarda(etiquetas).toBase64()));
    q.ExecSQL();
}

void TEtiquetasPendentes::Desmarca(TDatabase& banco, double idLoteEntrada)
{
    TQuery q(banco);
    q.SQL() << QStringLiteral(
        " select /*PRG #8214*/ norva_pcp.etiqueta_entregue(:id_lote_entrada) from dual ");
    q.ParamByName(QStringLiteral("id_lote_entrada")).setAsFloat(idLoteEntrada);
    q.Open();
}

void TEtiquetasPendentes::EmImpressao(double idLoteEntrada, bool sim)
{
    std::lock_guard guard(g_lock);
    if (sim)
        emImpressao().insert(idLoteEntrada);
    else
        emImpressao().erase(idLoteEntrada);
}

QByteArray TEtiquetasPendentes::Guarda(const std::vector<TEtiquetaRenderizada>& etiquetas)
{
    QByteArray dados;
    QDataStream s(&dados, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_0);
    s << quint32(etiquetas.size());
    for (const TEtiquetaRenderizada& e : etiquetas)
        s << qint32(e.modo) << e.arquivo << e.textos << e.porta << e.spool << e.numeroCaixa
          << e.mensagemNaFalha;
    return dados;
}

std::vector<TEtiquetaRenderizada> TEtiquetasPendentes::Recupera(const QByteArray& dados)
{
    QDataStream s(dados);
    s.setVersion(QDataStream::Qt_6_0);
    quint32 total = 0;
    s >> total;
    std::vector<TEtiquetaRenderizada> etiquetas;
    for (quint32 i = 0; i < total && s.status() == QDataStream::Ok; ++i) {
        TEtiquetaRenderizada e;
        qint32 modo = 0;
        s >> modo >> e.arquivo >> e.textos >> e.porta >> e.spool >> e.numeroCaixa >>
            e.mensagemNaFalha;
        e.modo = TEtiquetaRenderizada::TModo(modo);
        etiquetas.push_back(e);
    }
    return etiquetas;
}

} // namespace norva
