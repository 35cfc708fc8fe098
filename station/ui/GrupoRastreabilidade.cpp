/*
 * Shows four piece counts side by side in a titled group box. The constructor lays out a row of
 * captions above a row of framed value labels, then mostra fills the labels from one optional
 * record and texto reads back what is displayed.
 */
#include "GrupoRastreabilidade.h"

#include "FormatSettings.h"

#include <QGridLayout>
#include <QLabel>

namespace norva {

namespace {

// A null field becomes an empty string, so an unknown count is not shown as 0.
QString textoValor(const QVariant& v)
{
    return v.isNull() ? QString() : floatToStr(v.toDouble());
}

} // namespace

TGrupoRastreabilidade::TGrupoRastreabilidade(QWidget* parent)
    : QGroupBox(QStringLiteral("Rastreabilidade Peças"), parent)
{
    setObjectName(QStringLiteral("grpRastreabilidadePecas"));
    auto* grade = new QGridLayout(this);
    const QString titulos[] = {QStringLiteral("Peças Totais"), QStringLiteral("Produzidas"),
                               QStringLiteral("Produzidas Grupo"), QStringLiteral("Restante")};
    for (int c = 0; c < 4; ++c) {
        auto* titulo = new QLabel(titulos[c], this);
        titulo->setAlignment(Qt::AlignCenter);
        m_valores[c] = new QLabel(this);
        m_valores[c]->setAlignment(Qt::AlignCenter);
        m_valores[c]->setFrameShape(QFrame::StyledPanel);
        grade->addWidget(titulo, 0, c);
        grade->addWidget(m_valores[c], 1, c);
    }
}

void TGrupoRastreabilidade::mostra(const std::optional<TRastreabilidadePecas>& valores)
{
    // The order here must match titulos, because both arrays meet only through the column number.
    const QVariant lidos[] = {
        valores ? valores->pecasTotais : QVariant(), valores ? valores->produzidas : QVariant(),
        valores ? valores->produzidasGrupo : QVariant(), valores ? valores->restante : QVariant()};
    for (int c = 0; c < 4; ++c)
        m_valores[c]->setText(textoValor(lidos[c]));
}

// coluna must be 0 to 3, the range of m_valores.
QString TGrupoRastreabilidade::texto(int coluna) const
{
    return m_valores[coluna]->text();
}

} // namespace norva
