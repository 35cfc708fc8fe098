#pragma once

#include <QStyledItemDelegate>

namespace norva {

// One row of the product grid ctrlProdutos: the description, the code, produced against
// planned, and a bar with the percentage made. Rows are 50 pixels high, as the window
// counts them.
class TProdutoProcessoDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int AlturaLinha = 50;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace norva
