#pragma once

#include "RastreabilidadePecas.h"

#include <QGroupBox>
#include <optional>

class QLabel;

namespace norva {

// The group "Rastreabilidade Peças": pieces in, made, made by the group, remaining.
class TGrupoRastreabilidade : public QGroupBox
{
    Q_OBJECT

public:
    explicit TGrupoRastreabilidade(QWidget* parent = nullptr);

    // Without values (none read, or an error) the group is empty.
    void mostra(const std::optional<TRastreabilidadePecas>& valores);
    QString texto(int coluna) const;

private:
    QLabel* m_valores[4];
};

} // namespace norva
