/*
 * Stands in for the real panel by turning the callbacks of TPainelBalanca into public fields. The
 * latest value of a state overwrites the one before, while counters and lists keep the history of
 * the run. A test feeds the routines, then reads the fields, and can use aoConfirmar to act or
 * throw in the middle of a confirmation.
 */
#pragma once

// A station panel that records what the scale reading told it.

#include "PainelBalanca.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace norva::test {

class PainelGravado : public TPainelBalanca
{
public:
    void mostraPeso(const QString& b, const QString& l) override
    {
        bruto = b;
        liquido = l;
        ++pesosMostrados;
    }
    void habilitaConfirmacao(bool p) override
    {
        // An unset optional also differs from true, so a first call with true counts; repeated
        // true calls do not.
        if (p && pronto != true)
            ++acendimentos;
        pronto = p;
    }
    void confirmaPesagemEstavel() override
    {
        // Counted before the callback runs, so a confirmation that throws is still recorded.
        ++confirmacoes;
        if (aoConfirmar)
            aoConfirmar();
    }
    void confirmaRespostaPrt1() override { ++respostasPrt1; }
    void mostraConexao(bool c) override
    {
        if (c && conectada != true)
            ++conexoes;
        conectada = c;
    }
    void mostraConectando(bool c) override { conectando.push_back(c); }
    double taraExibida() override { return tara; }
    void mostraErro(const QString& texto) override { erros << texto; }
    void trataExcecao(const std::exception& e) override
    {
        erros << QString::fromLocal8Bit(e.what());
    }

    QString bruto, liquido;
    int pesosMostrados = 0;
    std::optional<bool> pronto;
    int acendimentos = 0; // the lamp went from off to lit
    int confirmacoes = 0;
    int respostasPrt1 = 0;
    std::optional<bool> conectada;
    int conexoes = 0;
    std::vector<bool> conectando;
    double tara = 0;
    QStringList erros;
    std::function<void()> aoConfirmar;
};

} // namespace norva::test
