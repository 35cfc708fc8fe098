/*
 * Copies one query row into a hash under upper-case column names, so later reads don't need the
 * query; numero and texto both go through valor.
 */
#include "Registro.h"

#include "Query.h"

namespace norva {

void TRegistro::le(const TQuery& query)
{
    m_valores.clear();
    m_aberto = true;
    if (query.Eof())
        return;
    for (int i = 0; i < query.FieldCount(); ++i) {
        const TField& campo = query.Fields(i);
        // When two columns share a name, the later one replaces the earlier, so joined statements
        // need distinct aliases.
        m_valores.insert(campo.fieldName().toUpper(), campo.asVariant());
    }
}

void TRegistro::fecha()
{
    m_valores.clear();
    m_aberto = false;
}

QVariant TRegistro::valor(const QString& campo) const
{
    return m_valores.value(campo.toUpper());
}

double TRegistro::numero(const QString& campo) const
{
    const QVariant v = valor(campo);
    return v.isNull() ? 0 : v.toDouble();
}

QString TRegistro::texto(const QString& campo) const
{
    const QVariant v = valor(campo);
    if (v.isNull())
        return {};
    // Whole numbers as the database shows them ("7", not "7.0").
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

} // namespace norva
