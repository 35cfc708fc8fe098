#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

namespace norva {

class TQuery;

// The current row of a query, kept after the query is gone: what the station's routines read
// of an "open" dataset. Column names without regard to case.
class TRegistro
{
public:
    // The current row of the open query; no row leaves it open and empty.
    void le(const TQuery& query);
    void fecha();
    bool aberto() const { return m_aberto; }
    bool vazio() const { return m_valores.isEmpty(); }

    // Null for a missing column or no row.
    QVariant valor(const QString& campo) const;
    bool nulo(const QString& campo) const { return valor(campo).isNull(); }
    // Null reads as 0 and as empty text.
    double numero(const QString& campo) const;
    QString texto(const QString& campo) const;

private:
    bool m_aberto = false;
    QHash<QString, QVariant> m_valores;
};

} // namespace norva
