#pragma once

#include "Query.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace norva {

// Type codes of template-layout parameters (the database layer's field type numbers).
enum TTipoDadosEtiqueta : int
{
    tdTexto = 1,
    tdInteiro = 3,
    tdReal = 6,
    tdDataHora = 11,
};

// One named, typed parameter of a template layout's data query.
struct TParametrosEtiqueta
{
    QString nome; // as written in the query, without the colon
    QVariant valor;
    int tipoDados = tdTexto;
};

// The parameters of one template layout, and the routine that fills its template.
class TParametrosEtiquetaList
{
public:
    // Appends the entry and returns its position.
    int Add(TParametrosEtiqueta value);
    TParametrosEtiqueta& Get(int index);
    TParametrosEtiqueta& Items(int index) { return Get(index); }
    int Count() const { return int(m_itens.size()); }
    // The first entry whose name matches without regard to case; nullptr when none.
    TParametrosEtiqueta* GetParam(const QString& paramName);
    TParametrosEtiqueta* Params(const QString& paramName) { return GetParam(paramName); }

    // The template of the layout filled for each row of its data query (or of sqlFixa when
    // not empty), each row marking the layout as used; nothing is sent. An empty resolution
    // is read from the terminal's setting. Throws norva::Exception with the operator's
    // message on failure.
    QStringList RenderizaLayout(const QString& sqlFixa, const QString& resolucao, double idLayout);

private:
    std::vector<std::unique_ptr<TParametrosEtiqueta>> m_itens;
};

// The template with the row's values in place of its placeholders: "<<NAME>>" and
// "<<UNICODE NAME>>" (the value read as hexadecimal UTF-16), each replaced in any letter
// case, but only when found with exact case. nomes and valores: the row's columns in order.
QString PreencheModelo(const QString& modelo, const QStringList& nomes, const QStringList& valores);

// Text of a parameter or field value as the operator reads it (module number format,
// "dd/mm/yyyy hh:nn:ss" dates).
QString TextoValor(const QVariant& valor);

// Gives a parameter a declared type and a value; a value that cannot be read as that type
// is an error.
void AtribuiParametro(TParam& parametro, TFieldType tipo, const QVariant& valor);

} // namespace norva
