/*
 * Checks how exceptions become messages for the user: a database error gets a registered text, an
 * accounting error opens a list of inconsistencies instead, and the technical details can be
 * copied for support. The fixture installs the error window as the exception handler, so a throw
 * inside a button's slot reaches Translate just as a direct call does. Modal windows are answered
 * by callbacks queued beforehand in RespostasModais, and one left in the queue shows that no
 * window opened. Tests steer the cases by adding rows to the scratch database or dropping its
 * objects.
 */
#include "Exceptions.h"
#include "Guarda.h"
#include "Query.h"
#include "TF_Erro.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"
#include "TelaTeste.h"
#include "TestDatabase.h"

#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using namespace norva;

namespace {

class ErroTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        erro = std::make_unique<TF_Erro>();
        // The previous handler is kept so that TearDown can put it back. The lambda looks up erro
        // when an exception arrives, so the window must exist for as long as this handler is
        // installed.
        m_anterior = setExceptionHandler(
            [this](QObject* sender, const std::exception& e) { erro->Translate(sender, e); });
    }
    void TearDown() override
    {
        // Restored before the window is destroyed, because the installed lambda dereferences erro.
        setExceptionHandler(m_anterior);
        erro.reset();
        // A queued answer still waiting here means an expected window never opened. The queue is
        // emptied afterwards so that the failure does not spill into the next test.
        EXPECT_EQ(RespostasModais::pendentes(), 0);
        RespostasModais::limpa();
        test::DbTest::TearDown();
    }

    // An inconsistency found by the online accounting in this session.
    void adicionaInconsistencia(const QString& chave, const QString& descricao)
    {
        TQuery q;
        q.SQL() << "select norva_fis.pkg_inconsistencia_contabil__adiciona_inconsistencia("
                   "1, norva.sysdate(), :chave, 'NF', '123', :descricao)";
        q.ParamByName("chave").setAsString(chave);
        q.ParamByName("descricao").setAsString(descricao);
        q.Open();
    }

    int inconsistenciasGravadas() const
    {
        // Counts the rows stored in the table. The entries pending in the session are kept apart
        // from them, in a server setting that one test below reads directly.
        return scratch->count("select count(*) from norva_fis.inconsistencia_contabilizacao_dados");
    }

    std::unique_ptr<TF_Erro> erro;

private:
    ExceptionHandler m_anterior;
};

} // namespace

TEST_F(ErroTest, ExceptionInButtonHandlerShowsDatabaseMessage)
{
    // The registered code has to occur in the technical message thrown below, which is how the
    // lookup arrives at the friendly text.
    scratch->exec(
        "insert into norva.mensagem_erro values (1, 'ORA-00001', 'Registro já cadastrado.')");
    const QString tecnica = "ORA-00001: unique constraint (NORVA_PCP.PK_LOTE_ENTRADA) violated";
    QPushButton botao;
    bool abortar = false;
    // abortar is captured by reference, so one connection serves both halves of the test: the
    // first click throws a database error, the second aborts.
    conecta(&botao, &QPushButton::clicked, &botao, [&] {
        if (abortar)
            Abort();
        throw EDatabaseError(tecnica);
    });

    QString mostrada;
    // Queued before the click, since the modal window blocks inside click() until this callback
    // closes it.
    RespostasModais::enfileira([&](QDialog& d) {
        EXPECT_EQ(&d, erro.get());
        ASSERT_TRUE(test::mostraAtiva(d));
        mostrada = erro->Memo1->toPlainText();
        test::salvaTela(d, "TF_Erro");
        erro->CopiarInformacoesTecnicas1->trigger();
        QTest::keyClick(&d, Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
    });
    botao.click();
    EXPECT_EQ(mostrada, "Registro já cadastrado.");
    EXPECT_EQ(erro->sMensagemTecnica, tecnica);
    EXPECT_EQ(QApplication::clipboard()->text(),
              "****** Mensagem Exibida ******\nRegistro já cadastrado.\n\n"
              "****** Mensagem Técnica ******\n" +
                  tecnica);

    // The silent abort shows nothing.
    abortar = true;
    // This answer is meant to stay unused: the count of 1 after the click proves that no window
    // took it. It must then be removed by hand, or the check for 0 in TearDown would fail.
    RespostasModais::enfileiraResultado(QDialog::Accepted);
    botao.click();
    EXPECT_EQ(RespostasModais::pendentes(), 1);
    RespostasModais::limpa();
}

TEST_F(ErroTest, AccountingErrorShowsInconsistenciesInsteadAndEmptiesThem)
{
    scratch->exec("insert into norva_fis.empresa values (1, 'Frigorífico Teste')");
    adicionaInconsistencia("B", "Conta contábil não encontrada");
    adicionaInconsistencia("A", "Centro de custo inativo");
    // Stays at -1 if the callback never runs, which tells a window that did not open from an empty
    // list.
    int linhas = -1;
    QString janela;
    RespostasModais::enfileira([&](QDialog& d) {
        janela = d.objectName();
        auto& lista = dynamic_cast<TF_ProcessarContabilizacaoInconsistencia&>(d);
        linhas = lista.cxGrid1->model()->rowCount();
        EXPECT_EQ(lista.lblTotal->text(), "Total:2");
        ASSERT_TRUE(test::mostraAtiva(d));
        QTest::keyClick(lista.cxGrid1, Qt::Key_Escape);
    });
    // CTB_ONLINE in the text selects the accounting path, even though the message also carries an
    // ORA code. The later tests pass the marker alone and take the same path.
    erro->Translate(nullptr, EDatabaseError("ORA-20001: CTB_ONLINE lançamento sem conta"));
    EXPECT_EQ(janela, "F_ProcessarContabilizacaoInconsistencia");
    EXPECT_EQ(linhas, 2);
    EXPECT_FALSE(erro->isVisible());
    // Showing the list also uses it up: both entries are gone once Translate returns.
    EXPECT_EQ(inconsistenciasGravadas(), 0);
}

TEST_F(ErroTest, AccountingErrorWithoutRowsShowsNothing)
{
    RespostasModais::enfileiraResultado(QDialog::Accepted);
    erro->Translate(nullptr, Exception("CTB_ONLINE"));
    EXPECT_EQ(RespostasModais::pendentes(), 1);
    RespostasModais::limpa();
    EXPECT_EQ(inconsistenciasGravadas(), 0);
}

TEST_F(ErroTest, AccountingListIsClearedEvenWhenItCannotBeShown)
{
    adicionaInconsistencia("A", "Conta contábil não encontrada");
    // The list window reads the company from this table, so dropping it makes the opening fail
    // with a database error after the entry was recorded.
    scratch->exec("drop table norva_fis.empresa cascade");
    EXPECT_THROW(erro->Translate(nullptr, Exception("CTB_ONLINE")), EDatabaseError);
    EXPECT_EQ(inconsistenciasGravadas(), 0);
    TQuery pendentes;
    // With true as its second argument, current_setting gives null for an unknown setting instead
    // of failing, and coalesce turns that into ''. A setting that was emptied and one that was
    // never set therefore both pass.
    pendentes.SQL()
        << "select coalesce(current_setting('pkg_inconsistencia_contabil.v_inconsistencias', "
           "true), '') v";
    pendentes.Open();
    EXPECT_EQ(pendentes.FieldByName("v").asString(), "");
}

TEST_F(ErroTest, FailureInsideTranslateIsNotCaughtThere)
{
    // Without this function the message lookup itself fails. The type expected below is
    // EDatabaseError while a plain Exception goes in, so it is the lookup's failure that gets out,
    // not the argument rethrown.
    scratch->exec("drop function norva.pkg_erro__mensagem_erro(text)");
    EXPECT_THROW(erro->Translate(nullptr, Exception("ORA-00942")), EDatabaseError);
}

TEST_F(ErroTest, TechnicalInformationCarriesTheServerFields)
{
    scratch->exec("insert into norva_fis.empresa values (1, 'Frigorífico Teste')");
    // A statement that fails on the server: its SQLSTATE and DETAIL reach support.
    auto falha = [](const QString& sql) -> EDatabaseError {
        try {
            TQuery q;
            q.SQL() << sql;
            q.ExecSQL();
        } catch (const EDatabaseError& e) {
            // Returned by value, as the caught object ends with the handler.
            return e;
        }
        ADD_FAILURE() << "no failure";
        return EDatabaseError({});
    };
    // Code 1 was inserted above, so the primary key rejects it and the server reports 23505, a
    // unique violation.
    const EDatabaseError duplicada = falha("insert into norva_fis.empresa values (1, 'Outra')");
    EXPECT_EQ(duplicada.sqlState(), "23505");
    EXPECT_FALSE(duplicada.detail().isEmpty());
    RespostasModais::enfileira([&](QDialog&) {
        erro->CopiarInformacoesTecnicas1->trigger();
        QTest::keyClick(erro.get(), Qt::Key_Return);
    });
    erro->Translate(nullptr, duplicada);
    const QString copiada = QApplication::clipboard()->text();
    EXPECT_TRUE(copiada.contains("****** Mensagem Técnica ******\n" + duplicada.message()))
        << copiada.toStdString();
    EXPECT_TRUE(copiada.contains("SQLSTATE: 23505")) << copiada.toStdString();
    EXPECT_TRUE(copiada.contains("DETAIL: " + duplicada.detail())) << copiada.toStdString();
    // The server's DETAIL names the column and the value that collided, here company code 1.
    EXPECT_TRUE(copiada.contains("(codigo_empresa)=(1)")) << copiada.toStdString();

    // HINT and CONTEXT as well, from a routine of the server.
    const EDatabaseError doServidor =
        falha("DO $$ BEGIN RAISE EXCEPTION 'ORA-20002: falhou' USING ERRCODE = 'P0002', "
              "DETAIL = 'o detalhe', HINT = 'a dica'; END $$");
    RespostasModais::enfileira([&](QDialog&) { QTest::keyClick(erro.get(), Qt::Key_Return); });
    erro->Translate(nullptr, doServidor);
    // Sections 0 to 3 are the first four lines, which fixes their order: message, SQLSTATE,
    // DETAIL, HINT. CONTEXT is only checked by its beginning, because the rest is worded by the
    // server.
    EXPECT_EQ(erro->sMensagemTecnica.section('\n', 0, 3),
              "ORA-20002: falhou\nSQLSTATE: P0002\nDETAIL: o detalhe\nHINT: a dica");
    EXPECT_TRUE(erro->sMensagemTecnica.contains("\nCONTEXT: PL/pgSQL"))
        << erro->sMensagemTecnica.toStdString();
}
