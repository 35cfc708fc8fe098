#pragma once

#include "FormatSettings.h"
#include "LayoutEngine.h"
#include "Mensagens.h"
#include "ParametrosEtiqueta.h"
#include "PrinterEmulator.h"
#include "PrinterOutput.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace norva::test {

// A setting for the length of one test.
class Ajuste
{
public:
    Ajuste(const char* variavel, const QByteArray& valor)
        : m_variavel(variavel), m_anterior(qgetenv(variavel)),
          m_tinha(qEnvironmentVariableIsSet(variavel))
    {
        qputenv(variavel, valor);
    }
    ~Ajuste()
    {
        if (m_tinha)
            qputenv(m_variavel, m_anterior);
        else
            qunsetenv(m_variavel);
    }

private:
    const char* m_variavel;
    QByteArray m_anterior;
    bool m_tinha;
};

// A network printer designation on which nothing listens.
inline QString portaRecusada()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 p = s.serverPort();
    s.close();
    return QStringLiteral("tcp://127.0.0.1:%1").arg(p);
}

// What a spooler queue delivered to its printer up to now: a marker job queued after
// everything queued before arrives last (the queue prints in order), so nothing earlier is
// still on its way once it is there. The marker is left out.
inline std::vector<QByteArray> entreguesPelaFila(const PrinterEmulator& impressora,
                                                 const QString& fila)
{
    static int marcas = 0;
    const QByteArray marca = "NORVA-MARCA-DA-FILA-" + QByteArray::number(++marcas);
    EXPECT_EQ(ImprimeSpoolDados(marca, fila), 0);
    for (size_t n = 1; impressora.waitForJobs(n, 30000); ++n) {
        std::vector<QByteArray> jobs = impressora.jobs();
        const auto m = std::find(jobs.begin(), jobs.end(), marca);
        if (m != jobs.end()) {
            jobs.erase(m);
            return jobs;
        }
        n = jobs.size();
    }
    ADD_FAILURE() << "the marker job did not arrive";
    return impressora.jobs();
}

struct Mensagem
{
    QString texto;
    int fonte = 0;
    bool som = false;
};

// Answers the standard message window and keeps what it was asked to show.
class MessageRecorder
{
public:
    MessageRecorder()
    {
        m_previous = setMensagemPadraoHandler([this](const QString& t, int f, bool s) {
            std::lock_guard guard(m_lock);
            m_mensagens.push_back({t, f, s});
        });
    }
    ~MessageRecorder() { setMensagemPadraoHandler(std::move(m_previous)); }
    std::vector<Mensagem> mensagens() const
    {
        std::lock_guard guard(m_lock);
        return m_mensagens;
    }

private:
    mutable std::mutex m_lock;
    std::vector<Mensagem> m_mensagens;
    MensagemPadraoHandler m_previous;
};

// The label job's side of the engine: records what the engine asked of it.
class FakeHooks : public TLayoutEtiquetaHooks
{
public:
    void CancelaImpressao(const QString& motivo) override { cancelamentos << motivo; }
    void MarcaRegistroAbate() override { ++registrosAbate; }
    QStringList cancelamentos;
    int registrosAbate = 0;
};

// One layout of a box as the label job prints it: the engine renders, the output sends (a
// label file's name into arquivo), and a label that certainly did not come out sounds the
// error and cancels the box. resultado: the engine's fields as the job keeps them.
inline bool imprimeComoJob(TLayoutEngine& engine, TLayoutEtiquetaHooks& job, bool secundaria,
                           TResultadoLayoutEtiqueta& resultado, QString* arquivo = nullptr)
{
    TEtiquetaRenderizada saida;
    bool impressa = engine.Renderiza(secundaria, saida);
    resultado = engine.resultado();
    if (!impressa || saida.modo == TEtiquetaRenderizada::TModo::Nada)
        return impressa;
    const TEntrega entrega = EnviaEtiqueta(saida, arquivo);
    impressa = entrega == TEntrega::Entregue;
    resultado.etiquetaImpressa = impressa;
    if (!impressa)
        resultado.disparaSomErro = true;
    if (entrega == TEntrega::Falhou)
        job.CancelaImpressao(QStringLiteral("04-Falha na impressão"));
    return impressa;
}

// A template layout's labels sent as the label job sends them; false when one did not go.
inline bool imprimeModelo(TParametrosEtiquetaList& lista, const QString& porta,
                          const QString& sqlFixa, const QString& resolucao, double idLayout)
{
    TEtiquetaRenderizada saida;
    saida.modo = TEtiquetaRenderizada::TModo::Direto;
    saida.porta = porta;
    saida.textos = lista.RenderizaLayout(sqlFixa, resolucao, idLayout);
    return EnviaEtiqueta(saida) == TEntrega::Entregue;
}

// Label files and the temporary folder of one test, and the station's number format.
class PrivateTemp
{
public:
    PrivateTemp() : m_previous(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", m_dir.path().toUtf8());
        FormatSettings::setDecimalSeparator(QLatin1Char('.'));
        FormatSettings::setThousandSeparator(QLatin1Char(','));
        setImpressoraAtual({});
    }
    ~PrivateTemp()
    {
        qputenv("TMPDIR", m_previous);
        FormatSettings::setDecimalSeparator(QLatin1Char(','));
        FormatSettings::setThousandSeparator(QLatin1Char('.'));
        setImpressoraAtual({});
    }
    QString path() const { return m_dir.path(); }
    QString file(const QString& name, const QByteArray& content) const
    {
        const QString p = m_dir.filePath(name);
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return p;
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

} // namespace norva::test
