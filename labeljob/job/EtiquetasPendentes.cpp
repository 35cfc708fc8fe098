/*
 * Keeps a database mark for a box whose label has not been delivered, together with the rendered
 * labels as bytes, and resolves it later. Marca writes the mark; it goes away when a reprint is
 * delivered, when the operator confirms the number on the label, or when the box is cancelled.
 * Lista reads the marks of one terminal, leaving out boxes this process is printing at that
 * moment. Confirming and cancelling decide by whether their own delete removed the row, so two
 * stations cannot both resolve a box that way. A mutex guards the two process-wide sets, which are
 * not stored.
 */
#include "EtiquetasPendentes.h"

#include "Database.h"
#include "Exceptions.h"
#include "FixCriticalSection.h"
#include "Mensagens.h"
#include "Query.h"
#include "TrabalhadorEtiquetas.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QPointer>
#include <QSet>
#include <libpq-fe.h>
#include <mutex>
#include <set>

namespace norva {

namespace {

// Guards the two sets below. It is not recursive, so a method that holds it must not call Lista or
// EmImpressao, which lock it themselves.
std::mutex g_lock;

// Boxes whose labels this process is sending now. Other stations do not see this set; between
// stations the row in etiqueta_pendente decides.
std::set<double>& emImpressao()
{
    static std::set<double> ids;
    return ids;
}

// Database and terminal pairs already checked for pending boxes, as in "db|T1". Entries are not
// removed, so the notice comes at most once per pair while the program runs.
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

void bindId(TQuery& q, double idLoteEntrada)
{
    q.ParamByName(QStringLiteral("id_lote_entrada")).setAsFloat(idLoteEntrada);
}

// Takes the box's mark away, inside the caller's transaction; false when another station or
// job resolved the box first (or the number read is not the box's).
bool retiraMarca(TDatabase& banco, double idLoteEntrada, const QString& numeroCaixa = {})
{
    TQuery q(banco);
    q.SQL() << QStringLiteral(" delete /*PRG #8214*/ from norva_pcp.etiqueta_pendente "
                              "  where id_lote_entrada = :id_lote_entrada ");
    // Null, not empty, is the test: the default argument means "any number", and a given number
    // must also match the row.
    if (!numeroCaixa.isNull())
        q.SQL() << QStringLiteral("    and numero_caixa = :numero_caixa ");
    bindId(q, idLoteEntrada);
    if (!numeroCaixa.isNull())
        q.ParamByName(QStringLiteral("numero_caixa")).setAsString(numeroCaixa);
    q.ExecSQL();
    // The count is the decision. When two stations delete the same row, the server makes the
    // second wait for the first to commit; it then finds no row, gets 0 and returns false.
    return q.RowsAffected() == 1;
}

} // namespace

QString TCaixaPendente::motivo() const
{
    return impressaoIncerta ? QStringLiteral("A impressora pode ter impresso a etiqueta")
                            : QStringLiteral("A etiqueta não chegou à impressora");
}

TEtiquetasPendentes::TEtiquetasPendentes(TDatabase& banco, QString terminal)
    : m_banco(banco), m_terminal(std::move(terminal))
{
}

// Oldest boxes come first, with the id settling equal dates. The inner join drops a mark whose
// lote_entrada row is gone, while the left join keeps a box without a product row. podeReimprimir
// is true when label bytes were stored with the mark.
std::vector<TCaixaPendente> TEtiquetasPendentes::Lista() const
{
    TQuery q(m_banco);
    // An empty terminal name reaches the server as null, as it was stored.
    q.SQL() << QStringLiteral(R"( select /*PRG #8214*/ p.id_lote_entrada, p.numero_caixa, p.data,
        p.etiqueta is not null pode_reimprimir, p.impressao_incerta, p.destino,
        l.peso peso_liquido, pr.codigo_produto || ' - ' || pr.descricao produto
   from norva_pcp.etiqueta_pendente p
   join norva_pcp.lote_entrada l on l.id_lote_entrada = p.id_lote_entrada
   left join norva_ven.produto pr on pr.sequencial_produto = l.sequencial_produto
  where coalesce(p.nome_terminal, '') = coalesce(:nome_terminal, '')
  order by p.data, p.id_lote_entrada)");
    bindTerminal(q, m_terminal);
    q.Open();
    std::vector<TCaixaPendente> caixas;
    // Taken after the query has run, so that a slow server does not hold up EmImpressao on other
    // threads.
    std::lock_guard guard(g_lock);
    for (; !q.Eof(); q.Next()) {
        TCaixaPendente c;
        c.idLoteEntrada = q.FieldByName(QStringLiteral("id_lote_entrada")).asFloat();
        // The mark exists while the label is on its way, and its outcome is still open. Listing
        // the box now would offer a second print or a cancellation of it.
        if (emImpressao().count(c.idLoteEntrada))
            continue;
        c.numeroCaixa = q.FieldByName(QStringLiteral("numero_caixa")).asString();
        c.data = q.FieldByName(QStringLiteral("data")).asDateTime();
        c.podeReimprimir = q.FieldByName(QStringLiteral("pode_reimprimir")).asVariant().toBool();
        c.impressaoIncerta = q.FieldByName(QStringLiteral("impressao_incerta")).asFloat() != 0;
        c.destino = q.FieldByName(QStringLiteral("destino")).asString();
        c.pesoLiquido = q.FieldByName(QStringLiteral("peso_liquido")).asFloat();
        c.produto = q.FieldByName(QStringLiteral("produto")).asString();
        caixas.push_back(c);
    }
    return caixas;
}

// Sends the stored labels in order and stops at the first one not delivered. The mark is taken
// away only after all went out; with Falhou or Incerta the box stays pending and can be tried
// again.
TEntrega TEtiquetasPendentes::Reimprime(double idLoteEntrada)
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
        // No row means the box was resolved in the meantime, so nothing is sent and no message
        // appears.
        if (q.Eof())
            return TEntrega::Falhou;
        numero = q.FieldByName(QStringLiteral("numero_caixa")).asString();
        // The query encodes the bytes as base64 text, the reverse of the decode in Marca. A mark
        // stored without labels ends up empty here and is turned away below.
        guardada =
            QByteArray::fromBase64(q.FieldByName(QStringLiteral("etiqueta")).asString().toLatin1());
    }
    if (guardada.isEmpty()) {
        MensagemPadrao(QStringLiteral("A etiqueta da caixa ") + numero +
                           QStringLiteral(" não foi guardada: cancele a caixa."),
                       12, true);
        return TEntrega::Falhou;
    }
    const std::vector<TEtiquetaRenderizada> etiquetas = Recupera(guardada);
    TEntrega entrega = TEntrega::Entregue;
    EmImpressao(idLoteEntrada, true);
    // With three labels, a Falhou on the first (i = 0) stays Falhou, since nothing was printed. A
    // Falhou on the second (i = 1) becomes Incerta, because the first is already out, and the
    // third is not sent.
    for (size_t i = 0; i < etiquetas.size() && entrega == TEntrega::Entregue; ++i) {
        const TEtiquetaRenderizada& e = etiquetas[i];
        // Port output takes its printer's job lock, so that a reprint never interleaves with
        // a job's labels.
        std::unique_lock<TFixCriticalSection> trava(
            TFixCriticalSection::doDestino(ChaveDestino(e.porta, e.spool)), std::defer_lock);
        // The lock is created deferred, so spool output goes on without it.
        if (!e.spool)
            trava.lock();
        entrega = EnviaEtiqueta(e);
        // Once a piece went out, the box may carry a label.
        if (i > 0 && entrega == TEntrega::Falhou)
            entrega = TEntrega::Incerta;
    }
    EmImpressao(idLoteEntrada, false);
    // Stored with the mark, so that later lists on this terminal give the matching motivo().
    // Falhou writes nothing and leaves an earlier uncertain flag as it was.
    if (entrega == TEntrega::Incerta) {
        TQuery u(m_banco);
        u.SQL() << QStringLiteral(" update /*PRG #8214*/ norva_pcp.etiqueta_pendente "
                                  "    set impressao_incerta = 1 "
                                  "  where id_lote_entrada = :id_lote_entrada ");
        bindId(u, idLoteEntrada);
        u.ExecSQL();
    }
    if (entrega != TEntrega::Entregue)
        return entrega;
    // The reprint flag and the removal of the mark are committed together, so a box is not left
    // flagged as reprinted while still pending, or the reverse.
    TTransacao t(m_banco);
    TQuery u(m_banco);
    u.SQL() << QStringLiteral(" update /*PRG #8214*/ norva_pcp.lote_entrada set reimpressao = 1 "
                              "  where id_lote_entrada = :id_lote_entrada ");
    u.ParamByName(QStringLiteral("id_lote_entrada")).setAsFloat(idLoteEntrada);
    u.ExecSQL();
    Desmarca(m_banco, idLoteEntrada);
    t.commit();
    return TEntrega::Entregue;
}

// Queues Reimprime on the worker for the box's destination and returns at once; feito gets the
// result later in the application's thread. The task captures copies and not this object, which
// may be gone by then, and it uses the worker's own connection instead of m_banco.
void TEtiquetasPendentes::ReimprimeNoTrabalhador(const TCaixaPendente& caixa, QObject* contexto,
                                                 std::function<void(TEntrega)> feito) const
{
    const QString terminal = m_terminal;
    const double id = caixa.idLoteEntrada;
    QPointer<QObject> alvo(contexto);
    // ChaveDestino with the spool flag gives one key without a port. A box stored with that key
    // goes to the spool worker, and other boxes go to the worker of their port.
    const auto tipo = caixa.destino == ChaveDestino({}, true) ? TTrabalhadorEtiquetas::TTipo::Spool
                                                              : TTrabalhadorEtiquetas::TTipo::Porta;
    TTrabalhadorEtiquetas::enfileira(
        m_banco.databaseName(), tipo, caixa.destino,
        [terminal, id, alvo, feito = std::move(feito)](TTrabalhadorEtiquetas& trabalhador) {
            // Starts as Falhou so that feito still gets a result when Reimprime throws; the
            // exception ends here, after its message.
            TEntrega entrega = TEntrega::Falhou;
            try {
                entrega = TEtiquetasPendentes(trabalhador.conexao(), terminal).Reimprime(id);
            } catch (const std::exception& e) {
                MensagemPadrao(QString::fromLocal8Bit(e.what()), 12, true);
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [alvo, feito, entrega] {
                    // Tested here and not in the worker: contexto may be destroyed while the print
                    // waits in the queue, and then feito, which may use it, is not called.
                    if (alvo)
                        feito(entrega);
                },
                Qt::QueuedConnection);
        });
}

// Resolves a box whose label did come out, without printing: the number read from it must equal
// the stored one. Spaces around it do not count, so " 123 " matches "123". On a mismatch it
// returns false before the commit.
bool TEtiquetasPendentes::ConfirmaEtiqueta(double idLoteEntrada, const QString& numeroLido)
{
    TTransacao t(m_banco);
    // The blank test has to come first. A null string passed to retiraMarca would drop the number
    // condition and take the mark by id alone.
    if (numeroLido.trimmed().isEmpty() ||
        !retiraMarca(m_banco, idLoteEntrada, numeroLido.trimmed()))
        return false;
    t.commit();
    return true;
}

// Taking the mark, freeing the shelf item and cancelling the lot share one transaction, so a
// failure in a later step does not leave the box half cancelled. Throws when the mark is already
// gone.
void TEtiquetasPendentes::Cancela(double idLoteEntrada)
{
    TTransacao t(m_banco);
    // Whoever takes the mark decides: a box another station reprinted meanwhile stays.
    if (!retiraMarca(m_banco, idLoteEntrada))
        throw Exception(QStringLiteral("A caixa já não está pendente."));
    // Runs without knowing whether the box was on a shelf; if it was not, the update simply
    // matches no row.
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
    // The cancellation is a server function called through a select, so opening the query is what
    // runs it.
    q.Open();
    t.commit();
}

void TEtiquetasPendentes::AvisaSeHouver(TDatabase& banco, const QString& terminal)
{
    {
        std::lock_guard guard(g_lock);
        // The name comes from the open connection, so separate connections to the same database
        // share one notice. The key is inserted in the same locked block as the test, which lets
        // just one of two simultaneous callers go on.
        const QString chave = QString::fromUtf8(PQdb(banco.handle())) + QLatin1Char('|') + terminal;
        if (avisados().contains(chave))
            return;
        avisados().insert(chave);
    }
    // The block above has released g_lock by now; Lista locks it again and would otherwise hang.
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

// Writes the mark through the caller's connection, so it belongs to a transaction open there.
// destino is later compared with ChaveDestino to choose the worker for a reprint. An empty
// etiquetas stores no label, and such a box can then be cancelled but not reprinted.
void TEtiquetasPendentes::Marca(TDatabase& banco, double idLoteEntrada, const QString& terminal,
                                const QString& numeroCaixa, const QString& destino,
                                const std::vector<TEtiquetaRenderizada>& etiquetas)
{
    TQuery q(banco);
    q.SQL() << QStringLiteral(
        " insert into /*PRG #8214*/ norva_pcp.etiqueta_pendente "
        "   (id_lote_entrada, nome_terminal, numero_caixa, destino, etiqueta) "
        " values (:id_lote_entrada, :nome_terminal, :numero_caixa, :destino, "
        "         decode(:etiqueta, 'base64')) ");
    bindId(q, idLoteEntrada);
    bindTerminal(q, terminal);
    q.ParamByName(QStringLiteral("numero_caixa")).setAsString(numeroCaixa);
    q.ParamByName(QStringLiteral("destino")).setAsString(destino);
    q.ParamByName(QStringLiteral("etiqueta"))
        .setAsString(etiquetas.empty() ? QString()
                                       : QString::fromLatin1(Guarda(etiquetas).toBase64()));
    q.ExecSQL();
}

// Unlike retiraMarca, this does not tell the caller whether the mark was still there: the
// function's result is not read.
void TEtiquetasPendentes::Desmarca(TDatabase& banco, double idLoteEntrada)
{
    TQuery q(banco);
    q.SQL() << QStringLiteral(
        " select /*PRG #8214*/ norva_pcp.etiqueta_entregue(:id_lote_entrada) from dual ");
    q.ParamByName(QStringLiteral("id_lote_entrada")).setAsFloat(idLoteEntrada);
    q.Open();
}

// Takes back the uncertain flag but keeps the mark, so the box stays pending and motivo() says
// that the label did not reach the printer.
void TEtiquetasPendentes::NaoImpressa(TDatabase& banco, double idLoteEntrada)
{
    TQuery q(banco);
    q.SQL() << QStringLiteral(" update /*PRG #8214*/ norva_pcp.etiqueta_pendente "
                              "    set impressao_incerta = 0 "
                              "  where id_lote_entrada = :id_lote_entrada ");
    bindId(q, idLoteEntrada);
    q.ExecSQL();
}

// A set and not a counter: one call with false ends the state, however many calls with true came
// before. Until that call, Lista leaves the box out.
void TEtiquetasPendentes::EmImpressao(double idLoteEntrada, bool sim)
{
    std::lock_guard guard(g_lock);
    if (sim)
        emImpressao().insert(idLoteEntrada);
    else
        emImpressao().erase(idLoteEntrada);
}

// Writes the count and then the fields of the labels one after another. Recupera must read the
// same fields in the same order and types; a change to one side alone makes rows already stored
// unreadable.
QByteArray TEtiquetasPendentes::Guarda(const std::vector<TEtiquetaRenderizada>& etiquetas)
{
    QByteArray dados;
    QDataStream s(&dados, QIODevice::WriteOnly);
    // The stream version is fixed on both sides, so that bytes stored under one Qt release can be
    // read under a later one.
    s.setVersion(QDataStream::Qt_6_0);
    s << quint32(etiquetas.size());
    for (const TEtiquetaRenderizada& e : etiquetas)
        s << qint32(e.modo) << e.arquivo << e.textos << e.porta << e.spool << e.numeroCaixa
          << e.mensagemNaFalha;
    return dados;
}

// Reads back what Guarda wrote. The status test ends the loop when the data runs out early, so a
// wrong count cannot keep it going up to the quint32 limit.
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
