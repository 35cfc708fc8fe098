#pragma once

#include <QString>

namespace norva {

class TSessaoEstacao;

// How a login attempt ended.
enum class TResultadoLogin
{
    PortaInvalida,    // refused before anything was saved
    SenhaInvalida,    // wrong user or password; the window stays open
    SemPermissao,     // no line for the user; the window stays open
    SemOrdem,         // no active order on the line; the window stays open
    SemLocalProducao, // production places required and none for the user; the login closes
    Liberado,         // the station may open
};

// The login's OK, without the window: saves the printer port, tests the password, reads
// the user's rights and id, and checks the line, its active order and the production
// place, telling the operator what failed.
class TLoginEstacao
{
public:
    explicit TLoginEstacao(TSessaoEstacao& sessao) : m_sessao(sessao) {}

    TResultadoLogin confirma(const QString& usuario, const QString& senha, const QString& porta);

private:
    TSessaoEstacao& m_sessao;
};

} // namespace norva
