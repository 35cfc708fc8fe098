/*
 * Paints one product of the step grid as a two-line row: description and code above, quantity and
 * a progress bar below. paint lets the style draw the item background, then puts the texts and the
 * bar over it from the model's roles, and sizeHint gives the rows their fixed height.
 */
#include "ProdutoProcessoDelegate.h"

#include "FormatSettings.h"
#include "ProdutosProcessoModel.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionProgressBar>

namespace norva {

void TProdutoProcessoDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    QStyleOptionViewItem fundo = option;
    initStyleOption(&fundo, index);
    // With the text emptied, the style still draws background and selection but leaves the texts
    // to the code below.
    fundo.text.clear();
    QStyle* estilo = option.widget ? option.widget->style() : QApplication::style();
    estilo->drawControl(QStyle::CE_ItemViewItem, &fundo, painter, option.widget);

    const QRect area = option.rect.adjusted(6, 3, -6, -3);
    // linha2 takes the odd pixel: a row 41 high gives an area of 35, split into 17 and 18.
    const int metade = area.height() / 2;
    const QRect linha1(area.left(), area.top(), area.width(), metade);
    const QRect linha2(area.left(), area.top() + metade, area.width(), area.height() - metade);
    const bool selecionada = option.state & QStyle::State_Selected;

    painter->save();
    painter->setPen(option.palette.color(selecionada ? QPalette::HighlightedText : QPalette::Text));
    QFont negrito = option.font;
    negrito.setBold(true);
    painter->setFont(negrito);
    const QString codigo = index.data(TProdutosProcessoModel::CodigoRole).toString();
    // Measured with the bold font already set; the extra 12 pixels keep the elided description
    // clear of the code.
    const int larguraCodigo = painter->fontMetrics().horizontalAdvance(codigo) + 12;
    painter->drawText(linha1.adjusted(0, 0, -larguraCodigo, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(
                          index.data(TProdutosProcessoModel::DescricaoRole).toString(),
                          Qt::ElideRight, linha1.width() - larguraCodigo));
    painter->drawText(linha1, Qt::AlignRight | Qt::AlignVCenter, codigo);
    painter->setFont(option.font);
    const int larguraBarra = area.width() * 2 / 5;
    painter->drawText(linha2.adjusted(0, 0, -larguraBarra - 8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(TProdutosProcessoModel::QuantidadeRole).toString());
    painter->restore();

    const double percentual = index.data(TProdutosProcessoModel::PercentualRole).toDouble();
    QStyleOptionProgressBar barra;
    barra.initFrom(option.widget);
    barra.rect =
        QRect(linha2.right() - larguraBarra, linha2.top() + 2, larguraBarra, linha2.height() - 4);
    barra.minimum = 0;
    barra.maximum = 100;
    // The bar stops at 0 and 100 and drops decimals, but the text keeps the real figure: 125.5
    // fills the bar while the text still says 125.5 with two decimals.
    barra.progress = int(qBound(0.0, percentual, 100.0));
    barra.text = formatFloat(QStringLiteral("0.00"), percentual) + QStringLiteral(" %");
    barra.textVisible = true;
    barra.textAlignment = Qt::AlignCenter;
    barra.state |= QStyle::State_Horizontal;
    estilo->drawControl(QStyle::CE_ProgressBar, &barra, painter, option.widget);
}

QSize TProdutoProcessoDelegate::sizeHint(const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    // The row height is AlturaLinha whatever the content; only the width comes from the base
    // class.
    return {QStyledItemDelegate::sizeHint(option, index).width(), AlturaLinha};
}

} // namespace norva
