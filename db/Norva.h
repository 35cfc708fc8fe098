#pragma once

#include "Database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace norva {

class TQuery;

// Origin balance of a traced reception item.
struct TRastreioOrigem
{
    double idOrdemRecebimento = 0;
    QDateTime dataRecebimento;
    double idRastreioOrigem = 0;
    double pesoRecepcionado = 0;
    double pesoProduzido = 0;
    double saldoProduzir = 0;
    QString unidadeMedida;
};

// Small stateless database tasks shared by every window and the label job. Each runs one
// short-lived statement on the database of the calling thread (TDatabase::defaultName)
// and lets database errors travel to the caller.
QString RetornaNomeEmpresa(double codigoEmpresa);
QString RetornaUsuario();
// The first column of the first row of "SELECT coluna FROM tabela WHERE chave = :1", with an
// optional extra condition; Null when no row. tabela, coluna, chave and condicao are the
// caller's own SQL; only valorChave is data.
QVariant RetornaCampo(const QString& tabela, const QString& coluna, const QString& colunaChave,
                      const QVariant& valorChave, const QString& condicao = {});
QVariant LeConfiguracao(const QString& coluna);
QVariant RetornaEmpresa();
double ProximoSequencial(const QString& sequencia);
QDateTime DataServidor();
void LimpaClausulaIn(int chave);
void InsereClausulaIn(int chave, const QVariant& valor);
void MarcaUsoLayout(const QString& databaseName, double idLayout);
QString LeParametrosSessao();
TRastreioOrigem BuscaRastreioOrigem(double idRecepcaoItemRastreado);

// Routines without database access.
QString NomeTerminal();
QString SubstituiTexto(const QString& texto, const QString& procurado, const QString& novo);
void SubstituiNoSQL(TQuery& query, const QString& procurado, const QString& novo);
// A block inside a block of the same marker is switched with it; a start marker no end marker
// balances is left as written, with the text after it.
void AlternaBlocoSQL(TQuery& query, const QStringList& marcadores, bool ligar);
// At most 22 whole characters: a character outside the basic plane is never cut in two.
QString ExtraiCodigoLido(const QString& leitura);
// UTF-16LE text from hexadecimal digits; throws on any other character.
QString HexParaTexto(const QString& hex);

// Text form of a variant that the server's implicit conversion accepts ("." decimals,
// ISO dates).
QString variantToServerText(const QVariant& value);

} // namespace norva
