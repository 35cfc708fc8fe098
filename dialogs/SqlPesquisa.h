#pragma once

#include "Query.h"

#include <QString>
#include <QStringList>

namespace norva {

// Case option of the lookup's search.
enum class TCaixaPesquisa
{
    Maiusculas,
    Minusculas,
    Identico,
};

// Items of the lookup's comparison list, in order.
QStringList ComparacoesPesquisa();

// The lookup's statement, kept as lines that the search and the sort edit in place:
//   SELECT * FROM (  /  the caller's statement  /  ) pesquisa [(column names)]
//   /* Clausula WHERE */ [filter line]  /  /* Clausula ORDER BY */ [sort line]
// The search value always travels as the bind parameter :valor_pesquisa; column names
// are those of the result itself, quoted as identifiers.
class TSqlPesquisa
{
public:
    static QString marcadorWhere() { return QStringLiteral("/* Clausula WHERE */"); }
    static QString marcadorOrderBy() { return QStringLiteral("/* Clausula ORDER BY */"); }
    static QString nomeParametro() { return QStringLiteral("valor_pesquisa"); }

    static QStringList monta(const QString& sql);
    // Names the derived table's columns as the result reported them, so that the filter
    // and the sort can address them by those names.
    static void nomeiaColunas(QStringList& linhas, const QStringList& colunas);
    static void defineFiltro(QStringList& linhas, const QString& linhaFiltro);
    static void defineOrdem(QStringList& linhas, const QString& coluna);

    struct Filtro
    {
        QString linha;
        QString valor;
    };
    // comparacao: index into ComparacoesPesquisa().
    static Filtro filtro(const QString& coluna, TFieldCategory categoria, int comparacao,
                         TCaixaPesquisa caixa, const QString& texto);

    static QString identificador(const QString& nome);
};

} // namespace norva
