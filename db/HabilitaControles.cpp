/*
 * Switches input controls under a container on or off by recursion, without remembering their
 * earlier state, so unlocking also enables a control that was disabled before.
 */
#include "HabilitaControles.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

namespace norva {

namespace {

bool isRadioGroup(const QWidget* w)
{
    // Only direct children count, so a group box whose radio buttons sit in an inner panel is
    // walked as a plain container.
    return qobject_cast<const QGroupBox*>(w) &&
           !w->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly).isEmpty();
}

bool isSwitchable(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || isRadioGroup(w);
}

} // namespace

void HabilitaControles(QWidget* container, bool habilitar)
{
    if (!container)
        return;
    const auto children = container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        // Composite controls (combo boxes, grids) own their inner widgets: not walked.
        if (!isSwitchable(child) &&
            !child->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty())
            HabilitaControles(child, habilitar);
        else if (isRadioGroup(child))
            HabilitaControles(child, habilitar);
        // The exact class is compared: a subclass of QLineEdit with its own meta-object fails this
        // test and is disabled instead of made read-only.
        if (child->metaObject() == &QLineEdit::staticMetaObject)
            static_cast<QLineEdit*>(child)->setReadOnly(!habilitar);
        else if (isSwitchable(child))
            child->setEnabled(habilitar);
    }
}

} // namespace norva
