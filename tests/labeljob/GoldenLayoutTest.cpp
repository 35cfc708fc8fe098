// Golden label layouts: one folder per case under golden/, each with
//   layout.json   the layout, its records and fields, the job's fields, what is expected
//   dados.sql     the data rows the layout's query reads (optional)
//   esperado.prn  the bytes the printer must receive (absent: nothing may arrive)
#include "LabelTestSupport.h"
#include "Norva.h"
#include "PrinterEmulator.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace norva;
using namespace norva::test;

namespace {

QString goldenDir()
{
    return QStringLiteral(NORVA_LABELJOB_GOLDEN_DIR);
}

// Runs while gtest registers the parameterised tests, before a fixture exists, so adding a folder
// adds a case with no change here. Names come sorted, and each serves both as the folder to open
// and as the name of the test.
std::vector<std::string> casos()
{
    std::vector<std::string> nomes;
    for (const QString& d :
         QDir(goldenDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        nomes.push_back(d.toStdString());
    return nomes;
}

// Turns a JSON value into SQL text for the inserts below. A key absent from layout.json arrives as
// undefined and becomes an explicit NULL, so a column default does not step in.
QString literal(const QJsonValue& v)
{
    if (v.isNull() || v.isUndefined())
        return QStringLiteral("NULL");
    // Seventeen significant digits let a double survive the trip through text: 0.1 is written as
    // 0.10000000000000001 and reads back as the same double.
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    // Dollar quoting passes apostrophes, backslashes and line breaks through unescaped; the text
    // itself must not contain the $golden$ tag. toString() gives an empty string for a JSON
    // boolean, so flags bound for these inserts are written as 1 or 0.
    return QStringLiteral("$golden$") + v.toString() + QStringLiteral("$golden$");
}

// A missing key yields an empty text and so an invalid QDateTime, which leaves the date unset. A
// text with no offset is read as local time.
QDateTime dataHora(const QJsonValue& v)
{
    return QDateTime::fromString(v.toString(), Qt::ISODate);
}

} // namespace

class GoldenLayoutTest : public DbTest, public ::testing::WithParamInterface<std::string>
{
};

TEST_P(GoldenLayoutTest, RendersAndSendsExactly)
{
    const QDir dir(goldenDir() + QLatin1Char('/') + QString::fromStdString(GetParam()));
    QFile arquivoCaso(dir.filePath(QStringLiteral("layout.json")));
    ASSERT_TRUE(arquivoCaso.open(QIODevice::ReadOnly)) << dir.path().toStdString();
    const QJsonObject caso = QJsonDocument::fromJson(arquivoCaso.readAll()).object();
    // A syntax error also ends here: fromJson() then returns a null document, whose object() is
    // empty.
    ASSERT_FALSE(caso.isEmpty()) << "layout.json is not a JSON object";
    PrivateTemp temp;

    QFile dadosSql(dir.filePath(QStringLiteral("dados.sql")));
    if (dadosSql.open(QIODevice::ReadOnly))
        scratch->exec(QString::fromUtf8(dadosSql.readAll()));
    // Has to follow dados.sql: the grant covers just the tables that exist when it runs, so tables
    // created by the case would otherwise be left out.
    scratch->exec("GRANT SELECT ON ALL TABLES IN SCHEMA public TO norva_user");

    const QJsonObject layout = caso["layout"].toObject();
    // The eight values go through one arg() call, which substitutes them in a single pass; chained
    // calls could also replace a "%2" found inside a label template or query. An absent ativo
    // becomes 1, while an explicit null stays NULL.
    scratch->exec(QStringLiteral("INSERT INTO norva_ven.layout_exp (id_layout_exp, descricao, sql, "
                                 "ativo, novo_layout, layout_etiqueta, layout_etiqueta_300dpi, "
                                 "layout_etiqueta_600dpi) VALUES (%1, %2, %3, %4, %5, %6, %7, %8)")
                      .arg(literal(layout["id"]), literal(layout["descricao"]),
                           literal(layout["sql"]),
                           literal(layout.contains("ativo") ? layout["ativo"] : QJsonValue(1)),
                           literal(layout["novo_layout"]), literal(layout["layout_etiqueta"]),
                           literal(layout["layout_etiqueta_300dpi"]),
                           literal(layout["layout_etiqueta_600dpi"])));
    for (const QJsonValue& r : caso["registros"].toArray()) {
        const QJsonObject o = r.toObject();
        // No column list, so the values must keep the table's own column order.
        scratch->exec(
            QStringLiteral("INSERT INTO norva_ven.layout_exp_registro VALUES (%1, %2, %3, %4)")
                .arg(literal(o["id"]), literal(layout["id"]), literal(o["ordem"]),
                     literal(o["fixo"])));
    }
    for (const QJsonValue& c : caso["campos"].toArray()) {
        const QJsonObject o = c.toObject();
        scratch->exec(QStringLiteral("INSERT INTO norva_ven.layout_exp_campo (id_layout_exp_campo, "
                                     "id_layout_exp_registro, ordem, tipo, conteudo, formato, "
                                     "tamanho, elimina_espaco_vazio, nome) VALUES (%1, %2, %3, %4, "
                                     "%5, %6, %7, %8, 'campo')")
                          .arg(literal(o["id"]), literal(o["registro"]), literal(o["ordem"]),
                               literal(o["tipo"]), literal(o["conteudo"]), literal(o["formato"]),
                               literal(o["tamanho"]), literal(o["elimina"])));
    }
    if (caso.contains("resolucao"))
        scratch->exec(
            QStringLiteral("INSERT INTO norva_pcp.parametro_balanca (id_parametro_balanca, "
                           "codigo_empresa, estacao, resolucao_impressora_zebra) VALUES "
                           "(1, 1, %1, %2)")
                .arg(literal(NomeTerminal()), literal(caso["resolucao"])));

    const QJsonObject etq = caso["etiqueta"].toObject();
    TEtiqueta dados;
    dados.idLayoutImpressao = layout["id"].toDouble();
    dados.numeroCaixa = etq["numeroCaixa"].toString(QStringLiteral("000001"));
    dados.sqlFixaImpressao = etq["sqlFixaImpressao"].toString();
    dados.usaSpoolImpressora = etq["usaSpoolImpressora"].toBool();
    dados.pesoLiquido = etq["pesoLiquido"].toDouble();
    dados.pesoBruto = etq["pesoBruto"].toDouble();
    dados.codigoProduto = etq["codigoProduto"].toString();
    dados.dataProducao = dataHora(etq["dataProducao"]);
    dados.dataValidade = dataHora(etq["dataValidade"]);
    dados.qtdPC = etq["qtdPC"].toInt();

    // Spooler cases print through the test cupsd's queue, which sends to its fixed port.
    const quint16 porta =
        dados.usaSpoolImpressora
            ? quint16(qEnvironmentVariableIntValue("NORVA_TEST_CUPS_PRINTER_PORT"))
            : 0;
    ASSERT_TRUE(!dados.usaSpoolImpressora || porta != 0) << "run through scripts/test.sh (cupsd)";
    PrinterEmulator impressora(porta);
    // EMULADOR is a marker for the emulator's address, which layout.json cannot know in advance. A
    // case that names another port keeps it.
    dados.portaImpressora = etq["portaImpressora"].toString(QStringLiteral("EMULADOR"));
    if (dados.portaImpressora == QLatin1String("EMULADOR"))
        dados.portaImpressora = impressora.designation();

    const QString anterior =
        QDir(PastaEtiquetas()).filePath(QStringLiteral("etiqueta_") + dados.numeroCaixa);
    // Plants a file under the box's plain label name, etiqueta_000001 by default, to prove further
    // down that printing leaves it alone.
    if (caso["arquivoExistente"].toBool()) {
        QDir().mkpath(PastaEtiquetas());
        QFile f(anterior);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ANTERIOR");
    }

    MessageRecorder mensagens;
    FakeHooks job;
    TLayoutEngine engine(dados, TDatabase::byName(TDatabase::moduleName()), job);
    TResultadoLayoutEtiqueta campos;
    QString arquivo;
    const bool resultado = imprimeComoJob(engine, job, false, campos, &arquivo);

    const QJsonObject esperado = caso["esperado"].toObject();
    EXPECT_EQ(resultado, esperado["resultado"].toBool());
    EXPECT_EQ(campos.etiquetaImpressa, resultado);
    EXPECT_FALSE(campos.Impressaodll);
    if (esperado.contains("instrucao")) {
        EXPECT_EQ(engine.instrucaoCombinada(), esperado["instrucao"].toString());
    }

    const std::vector<Mensagem> vistas = mensagens.mensagens();
    const QJsonArray msgs = esperado["mensagens"].toArray();
    // Stops the test on a different count, because the loop indexes vistas by position in msgs and
    // could run past its end.
    ASSERT_EQ(vistas.size(), size_t(msgs.size()));
    for (qsizetype i = 0; i < msgs.size(); ++i) {
        const QJsonObject m = msgs[i].toObject();
        // A case gives texto for the whole message or comeca for its beginning. Further down, an
        // absent fonte means 0 and an absent som means true.
        if (m.contains("texto"))
            EXPECT_EQ(vistas[size_t(i)].texto, m["texto"].toString());
        else
            EXPECT_TRUE(vistas[size_t(i)].texto.startsWith(m["comeca"].toString()))
                << vistas[size_t(i)].texto.toStdString();
        EXPECT_EQ(vistas[size_t(i)].fonte, m["fonte"].toInt());
        EXPECT_EQ(vistas[size_t(i)].som, m["som"].toBool(true));
    }
    QStringList cancelamentos;
    for (const QJsonValue& c : esperado["cancelamentos"].toArray())
        cancelamentos << c.toString();
    ASSERT_EQ(job.cancelamentos.size(), cancelamentos.size())
        << job.cancelamentos.join("|").toStdString();
    for (qsizetype i = 0; i < cancelamentos.size(); ++i)
        EXPECT_TRUE(job.cancelamentos[i].startsWith(cancelamentos[i]))
            << job.cancelamentos[i].toStdString();

    if (esperado.contains("arquivo")) {
        const QRegularExpression nome(
            QRegularExpression::anchoredPattern(esperado["arquivo"].toString()));
        EXPECT_TRUE(nome.match(QFileInfo(arquivo).fileName()).hasMatch()) << arquivo.toStdString();
    }
    // The file must be gone whether the label was printed or refused: this check does not depend
    // on resultado.
    if (!arquivo.isEmpty()) {
        EXPECT_FALSE(QFileInfo::exists(arquivo)) << "the label file was left behind";
    }
    if (caso["arquivoExistente"].toBool()) {
        QFile f(anterior);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("ANTERIOR"));
    }

    // Everything the printer got for this case, without waiting for a fixed time.
    auto recebidos = [&] {
        // Spooled labels travel through the cups queue before they reach the emulator, so looking
        // at the emulator alone could miss one still under way.
        return dados.usaSpoolImpressora
                   ? entreguesPelaFila(impressora, qEnvironmentVariable("NORVA_TEST_CUPS_QUEUE"))
                   : impressora.jobsSoFar();
    };
    QFile bytes(dir.filePath(QStringLiteral("esperado.prn")));
    if (bytes.open(QIODevice::ReadOnly)) {
        // Waiting for the first job and then asking for all of them also catches a label sent
        // twice.
        ASSERT_TRUE(impressora.waitForJobs(1, 20000)) << "nothing reached the printer";
        const auto jobs = recebidos();
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0], bytes.readAll());
    } else {
        const auto jobs = recebidos();
        // The streamed text is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(jobs.empty()) << "the printer received " << jobs.front().toStdString();
    }
}

// gtest accepts letters, digits and underscores in a parameter name, so a folder called "caso-1"
// would be refused.
INSTANTIATE_TEST_SUITE_P(Golden, GoldenLayoutTest, ::testing::ValuesIn(casos()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });
