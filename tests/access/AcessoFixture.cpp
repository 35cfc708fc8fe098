/*
 * Sets up each access test: a scratch database with the demo plant, a temporary server role put in
 * the demo operator's place, and a session opened as that role and adopted by the module's
 * TDatabase. Messages go to one shared record, which tests read through textos(). TearDown undoes
 * this in reverse, since each object relies on the one made before it.
 */
#include "AcessoFixture.h"

#include "Mensagens.h"
#include "Modal.h"

#include <QDialog>
#include <atomic>
#include <libpq-fe.h>
#include <unistd.h>

namespace norva::test {

PapelTeste::PapelTeste(const ScratchDatabase& banco, const QString& senha) : m_banco(banco)
{
    static std::atomic<int> contador{0};
    // The process id separates runs going on at once, the counter separates roles within a run.
    m_nome = QStringLiteral("T14_%1_%2").arg(getpid()).arg(contador++);
    m_banco.exec(QStringLiteral("DO $b$ BEGIN EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L',"
                                " '%1', $s$%2$s$); END $b$")
                     .arg(m_nome, senha));
}

PapelTeste::~PapelTeste()
{
    try {
        // A destructor must not throw, so a failed drop is passed over.
        m_banco.exec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(m_nome));
    } catch (const std::exception&) {
    }
}

qint64 PapelTeste::oid() const
{
    return m_banco
        .scalar(QStringLiteral("select oid from pg_roles where rolname = '%1'").arg(m_nome))
        .toLongLong();
}

void AcessoTest::SetUp()
{
    // The demo terminal and its printer, as the run command maps it.
    qputenv("ClientName", "ESTACAO01");
    qputenv("NORVA_DEVICES_PRINTER", "tcp://127.0.0.1:9100");
    scratch = std::make_unique<ScratchDatabase>();
    preparaBanco();
    scratch->carregaDemo();
    papel = std::make_unique<PapelTeste>(*scratch, QString::fromLatin1(kSenha));
    // The demo operator's rows now name the test's role.
    scratch->exec(QStringLiteral("update norva_rh.funcionario set username = '%1';"
                                 "update norva_pcp.usuario_linha_producao set usuario = '%1';"
                                 "update norva_pcp.parametro_usuario_estorno set usuario = '%1';"
                                 "update norva_pcp.parametro_lote_usuario set usuario = '%1'")
                      .arg(papel->nome()));
    // As the host leaves it: the module's session for the operator's login.
    conexao = connectAsHost(scratch->connInfoAs(papel->nome(), QString::fromLatin1(kSenha)));
    database = std::make_unique<TDatabase>(QStringLiteral("Data_Base"));
    database->adoptHandle(conexao);
    // The handler holds its own share of the record and does not depend on the fixture object.
    auto registro = mensagens;
    setMensagemPadraoHandler([registro](const QString& texto, int fonte, bool som) {
        registro->push_back({texto, fonte, true, som});
    });
}

void AcessoTest::TearDown()
{
    setMensagemPadraoHandler({});
    EXPECT_EQ(RespostasModais::pendentes(), 0) << "prepared answers left unused";
    RespostasModais::limpa();
    // The TDatabase goes before the handle it adopted, and the role before the database its
    // destructor runs the drop on.
    database.reset();
    PQfinish(conexao);
    conexao = nullptr;
    papel.reset();
    scratch.reset();
    qunsetenv("ClientName");
    qunsetenv("NORVA_DEVICES_PRINTER");
}

void AcessoTest::respondeMensagens(int quantas)
{
    auto registro = mensagens;
    for (int i = 0; i < quantas; ++i) {
        RespostasModais::enfileira([registro](QDialog& d) {
            // The cast is unchecked: the dialog that takes this answer must be a message box.
            auto& caixa = static_cast<QMessageBox&>(d);
            registro->push_back({caixa.text(), int(caixa.icon()), false, false});
            d.done(QMessageBox::Ok);
        });
    }
}

QStringList AcessoTest::textos() const
{
    QStringList lista;
    for (const MensagemMostrada& m : *mensagens)
        lista << m.texto;
    return lista;
}

} // namespace norva::test
