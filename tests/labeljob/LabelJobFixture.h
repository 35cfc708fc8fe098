#pragma once

#include "FormatSettings.h"
#include "GeraEtiquetaTesteira.h"
#include "TestDatabase.h"

#include <QStringList>
#include <memory>
#include <mutex>
#include <vector>

namespace norva::test {

struct MensagemRegistrada
{
    QString texto;
    int fonte = 0;
    bool som = false;
};

// A scratch database with one line, order, item, product and lot, the standard message
// answered and recorded, and helpers to run label jobs against it.
class LabelJobTest : public DbTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A request that passes every check against the base data.
    TEtiqueta etiquetaValida() const;

    // A job whose steps run on the test thread, on the test's connection.
    std::unique_ptr<TGeraEtiquetaTesteira> jobDireto(const TEtiqueta& etq) const;

    // Starts a job and waits (serving its window calls) until it has ended.
    std::shared_ptr<TGeraEtiquetaTesteira> executa(TEtiqueta etq,
                                                   TGeraEtiquetaTesteira::TImpressaoLayout imprime);
    static void aguarda(TGeraEtiquetaTesteira& job);

    std::vector<MensagemRegistrada> mensagens() const;
    QStringList textosMensagens() const;

    // A print step that succeeds and records the box number of each label.
    TGeraEtiquetaTesteira::TImpressaoLayout impressoraOk();
    QStringList impressas() const;
    void registraImpressa(const QString& numeroCaixa);

    // Every box left in stock was printed, and every box registered and removed has its
    // numbered reason.
    void confereCaixas() const;

private:
    mutable std::mutex m_lock;
    std::vector<MensagemRegistrada> m_mensagens;
    QStringList m_impressas;
    QChar m_decimal = FormatSettings::decimalSeparator();
    QChar m_milhar = FormatSettings::thousandSeparator();
};

} // namespace norva::test
