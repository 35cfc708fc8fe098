/*
 * Checks the table of station controls against the Qt Designer window file, parsed first into a
 * map of widget name to class. Table entries are looked up there by name: those marked as designed
 * must be present with the same class, and those built in code must be absent.
 */
#include "ControlesEstacao.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace norva;

namespace {

// Object name to widget class of every widget in a Qt Designer file.
QHash<QString, QString> widgetsDoArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + caminho.toStdString());
    QHash<QString, QString> classes;
    QXmlStreamReader x(&f);
    while (!x.atEnd()) {
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"widget")
            classes.insert(x.attributes().value(QStringLiteral("name")).toString(),
                           x.attributes().value(QStringLiteral("class")).toString());
    }
    // A parse error also ends the loop, so it is tested afterwards; otherwise a half-read file
    // would pass as a complete one.
    if (x.hasError())
        throw std::runtime_error(x.errorString().toStdString());
    return classes;
}

} // namespace

TEST(ControlesEstacaoTest, EveryControlIsInTheWindowFileUnderItsNameAndClass)
{
    const QHash<QString, QString> classes = widgetsDoArquivo(NORVA_JANELA_ESTACAO_UI);
    ASSERT_GT(classes.size(), 50);
    for (std::size_t i = 0; i < std::size(controlesEstacao); ++i) {
        const TDefinicaoControle& d = controlesEstacao[i];
        SCOPED_TRACE(d.nome.toString().toStdString());
        EXPECT_EQ(static_cast<std::size_t>(d.controle), i) << "the table is in the enum's order";
        EXPECT_EQ(nomeControle(d.controle), d.nome);
        if (!d.noArquivoUi) {
            EXPECT_FALSE(classes.contains(d.nome))
                << "a control built in code has a name of its own";
            continue;
        }
        // A missing control ends the whole test, so entries after it go unchecked.
        ASSERT_TRUE(classes.contains(d.nome)) << "the window has no such control";
        EXPECT_EQ(classes.value(d.nome), d.classe);
    }
}
