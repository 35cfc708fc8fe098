/*
 * Builds and edits, line by line, a statement that wraps the caller's query as a derived table.
 * monta must come first, since the other editing methods rely on its layout: nomeiaColunas
 * rewrites the line at index 2, while defineFiltro and defineOrdem find their place by the marker
 * comments. Those two can therefore be repeated, in either order. filtro produces the line for
 * defineFiltro and the value to bind with it.
 */
#include "SqlPesquisa.h"

#include "Exceptions.h"

namespace norva {

QStringList ComparacoesPesquisa()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

QString TSqlPesquisa::identificador(const QString& nome)
{
    QString dobrado = nome;
    // A quote inside a quoted identifier is written twice: a"b becomes "a""b".
    dobrado.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + dobrado + QLatin1Char('"');
}

QStringList TSqlPesquisa::monta(const QString& sql)
{
    // The query stays one element however many line breaks it holds, which keeps the closing line
    // at index 2.
    return {QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(") pesquisa"), marcadorWhere(),
            marcadorOrderBy()};
}

void TSqlPesquisa::nomeiaColunas(QStringList& linhas, const QStringList& colunas)
{
    QStringList nomes;
    for (const QString& c : colunas)
        nomes << identificador(c);
    // SQL matches these names to the columns by position, so colunas must follow the order of the
    // result.
    linhas[2] = QStringLiteral(") pesquisa (%1)").arg(nomes.join(QStringLiteral(", ")));
}

void TSqlPesquisa::defineFiltro(QStringList& linhas, const QString& linhaFiltro)
{
    const int where = int(linhas.indexOf(marcadorWhere()));
    const int orderBy = int(linhas.indexOf(marcadorOrderBy()));
    // Everything between the markers goes, so a new filter replaces the old one and an empty
    // linhaFiltro clears it. Both markers must be in the list.
    linhas.erase(linhas.begin() + where, linhas.begin() + orderBy);
    linhas.insert(where, marcadorWhere());
    if (!linhaFiltro.isEmpty())
        linhas.insert(where + 1, linhaFiltro);
}

void TSqlPesquisa::defineOrdem(QStringList& linhas, const QString& coluna)
{
    const int orderBy = int(linhas.indexOf(marcadorOrderBy()));
    // The sort comes last, so everything from the marker on is replaced; an empty column leaves
    // the statement unsorted.
    linhas.erase(linhas.begin() + orderBy, linhas.end());
    linhas << marcadorOrderBy();
    if (!coluna.isEmpty())
        linhas << QStringLiteral("ORDER BY ") + identificador(coluna.trimmed());
}

TSqlPesquisa::Filtro TSqlPesquisa::filtro(const QString& coluna, TFieldCategory categoria,
                                          int comparacao, TCaixaPesquisa caixa,
                                          const QString& texto)
{
    const QStringList comparacoes = ComparacoesPesquisa();
    if (comparacao < 0 || comparacao >= comparacoes.size())
        throw Exception(QStringLiteral("Comparação inválida."));
    const QString parametro = QLatin1Char(':') + nomeParametro();
    // LIKE, Upper and Lower work on text, so a column of another type is cast.
    const QString comoTexto = QStringLiteral("CAST(%1 AS text)").arg(identificador(coluna));
    // Indexes 0 to 2 are Iniciado, Finalizado and Contendo. This test and the switch below depend
    // on the order of ComparacoesPesquisa.
    const bool like = comparacao <= 2;

    QString expressao;
    QString valor = texto.trimmed();
    QString lado = parametro;
    switch (caixa) {
    case TCaixaPesquisa::Maiusculas:
        expressao = QStringLiteral("Upper(%1)").arg(comoTexto);
        // The value gets the same case as the column, because LIKE is case-sensitive.
        valor = valor.toUpper();
        break;
    case TCaixaPesquisa::Minusculas:
        expressao = QStringLiteral("Lower(%1)").arg(comoTexto);
        valor = valor.toLower();
        break;
    case TCaixaPesquisa::Identico:
        // As typed: a number or a date column is compared as such, the text converted.
        expressao = comoTexto;
        // As text, "10" comes before "9"; casting the parameter instead of the column compares the
        // values. LIKE still needs the text form.
        if (!like && categoria == TFieldCategory::Number) {
            expressao = identificador(coluna);
            lado = QStringLiteral("CAST(%1 AS numeric)").arg(parametro);
        } else if (!like && categoria == TFieldCategory::Date) {
            expressao = identificador(coluna);
            lado = QStringLiteral("CAST(%1 AS timestamp)").arg(parametro);
        }
        break;
    }
    // The wildcards go into the bound value, not the statement: "abc" becomes "abc%", "%abc" or
    // "%abc%".
    switch (comparacao) {
    case 0:
        valor += QLatin1Char('%');
        break;
    case 1:
        valor.prepend(QLatin1Char('%'));
        break;
    case 2:
        valor = QLatin1Char('%') + valor + QLatin1Char('%');
        break;
    default:
        break;
    }
    const QString operador = like ? QStringLiteral("LIKE") : comparacoes.at(comparacao);
    // Column nome, Maiusculas, index 0 and text "ana" give WHERE Upper(CAST("nome" AS text)) LIKE
    // :valor_pesquisa with the value "ANA%". A single arg() call fills all three places in one
    // pass, so a "%2" within a column name is left alone.
    return {QStringLiteral("WHERE %1 %2 %3").arg(expressao, operador, lado), valor};
}

} // namespace norva
