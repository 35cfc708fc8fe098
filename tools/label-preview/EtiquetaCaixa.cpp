/*
 * Builds the printer bytes of one box by running the layout engine over its database row. A first
 * connection logs in with the configured string and serves only to open the module session, on
 * which the query and the engine then work. The result is either the file the layout produced or
 * its texts joined into lines, and the failures checked here leave as an Exception.
 */
#include "EtiquetaCaixa.h"

#include "Exceptions.h"
#include "LayoutEngine.h"
#include "Mensagens.h"
#include "ModuleSettings.h"
#include "SessionSetup.h"

#include <cstdio>
#include <libpq-fe.h>
#include <memory>

namespace norva {

namespace {

// A preview registers nothing: a layout that would cancel the box says why instead.
class SemEfeito : public TLayoutEtiquetaHooks
{
public:
    void CancelaImpressao(const QString& motivo) override { throw Exception(motivo); }
    void MarcaRegistroAbate() override {}
};

} // namespace

QByteArray EtiquetaDaCaixa(const QString& numeroCaixa, double idLayout)
{
    const QString conexao = ModuleSettings::text(setting::ConnectionString);
    if (conexao.isEmpty())
        throw Exception(QStringLiteral("no connection string (setting Host/ConnectionString)"));
    std::unique_ptr<PGconn, void (*)(PGconn*)> login(PQconnectdb(conexao.toUtf8().constData()),
                                                     PQfinish);
    // PQconnectdb hands back an object even when the login fails, and that object carries the
    // error text. The text ends in a line break, hence the trim.
    if (PQstatus(login.get()) != CONNECTION_OK)
        throw Exception(QString::fromUtf8(PQerrorMessage(login.get())).trimmed());
    // As the host does: the module's session for the operator of that login.
    std::unique_ptr<PGconn, void (*)(PGconn*)> conn(
        abreSessaoModulo(login.get(), ModuleSettings::text(setting::RolePassword)), PQfinish);
    login.reset();
    setMensagemPadraoHandler(
        [](const QString& texto, int, bool) { std::fprintf(stderr, "%s\n", qPrintable(texto)); });
    TDatabase banco(TDatabase::moduleName());
    // conn keeps ownership of the handle. It is declared before banco, the transaction and the
    // query, so on return or throw those are destroyed first and the connection is closed last.
    banco.adoptHandle(conn.get());
    // Rendering marks the layout as used; the transaction, never committed, takes it back.
    TTransacao transacao(banco);
    TQuery q(banco);
    q.SQL() << QStringLiteral("select l.peso, l.tara_total, l.codigo_sif, l.id_parametro_lote,"
                              "       i.id_layout_exp"
                              "  from norva_pcp.lote_entrada l"
                              "  left join norva_pcp.item_tabela_pcp i"
                              "    on i.id_item_tabela_pcp = l.id_item_tabela_pcp"
                              " where l.numero_caixa = :numero_caixa");
    q.ParamByName(QStringLiteral("numero_caixa")).setAsString(numeroCaixa);
    q.Open();
    if (q.Eof())
        throw Exception(QStringLiteral("box %1 not found").arg(numeroCaixa));
    TEtiqueta dados;
    dados.numeroCaixa = numeroCaixa;
    dados.pesoLiquido = q.FieldByName(QStringLiteral("PESO")).asFloat();
    dados.tara = q.FieldByName(QStringLiteral("TARA_TOTAL")).asFloat();
    dados.codigoSif = q.FieldByName(QStringLiteral("CODIGO_SIF")).asString();
    dados.idParametroLote = q.FieldByName(QStringLiteral("ID_PARAMETRO_LOTE")).asFloat();
    // The left join keeps a box that has no order item, with a null ID_LAYOUT_EXP. A positive
    // idLayout wins: 12 renders layout 12 whatever the item says.
    dados.idLayoutImpressao =
        idLayout > 0 ? idLayout : q.FieldByName(QStringLiteral("ID_LAYOUT_EXP")).asFloat();
    SemEfeito hooks;
    TLayoutEngine engine(dados, banco, hooks);
    TEtiquetaRenderizada saida;
    if (!engine.Renderiza(false, saida))
        throw Exception(
            QStringLiteral("the layout of box %1 could not be rendered").arg(numeroCaixa));
    if (saida.modo == TEtiquetaRenderizada::TModo::Arquivo)
        return saida.arquivo;
    // Template labels go out one text after another, as UTF-8 lines.
    QByteArray bytes;
    // Two texts A and B become A, CR LF, B, CR LF; no texts give an empty array.
    for (const QString& texto : saida.textos)
        bytes += texto.toUtf8() + "\r\n";
    return bytes;
}

} // namespace norva
