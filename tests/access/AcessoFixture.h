#pragma once

#include "Database.h"
#include "TestDatabase.h"

#include <QMessageBox>
#include <QStringList>
#include <memory>
#include <vector>

namespace norva::test {

// A login role of the test's own, an operator like the demo one (the module's session is
// opened for it), with the password given; dropped with the object. Roles belong to the
// whole server: the name is unique per run.
class PapelTeste
{
public:
    PapelTeste(const ScratchDatabase& banco, const QString& senha);
    ~PapelTeste();
    PapelTeste(const PapelTeste&) = delete;
    PapelTeste& operator=(const PapelTeste&) = delete;

    const QString& nome() const { return m_nome; }
    qint64 oid() const;

private:
    const ScratchDatabase& m_banco;
    QString m_nome;
};

// One message shown through the module's message box or standard message.
struct MensagemMostrada
{
    QString texto;
    int icone = 0; // QMessageBox::Icon, or the font size of a standard message
    bool padrao = false;
    bool som = false;
};

// A database with the demo plant whose "Data_Base" is a session of a role of the test's own
// that stands for the demo operator (its password in lower case, as the login types
// passwords). Messages are answered and recorded.
class AcessoTest : public ::testing::Test
{
protected:
    static constexpr const char* kSenha = "senha-demo-42";

    void SetUp() override;
    void TearDown() override;
    // Runs on the fresh database before the demo plant is loaded and any session opens
    // (settings every later session must see).
    virtual void preparaBanco() {}

    // Answers the next message boxes with OK, recording them.
    void respondeMensagens(int quantas);
    QStringList textos() const;

    std::unique_ptr<ScratchDatabase> scratch;
    std::unique_ptr<PapelTeste> papel;
    std::unique_ptr<TDatabase> database;
    PGconn* conexao = nullptr;
    std::shared_ptr<std::vector<MensagemMostrada>> mensagens =
        std::make_shared<std::vector<MensagemMostrada>>();
};

} // namespace norva::test
