/*
 * Rewrites an edit's text in the chosen case whenever it changes.
 */
#include "CharCase.h"

#include <QLineEdit>

namespace norva {

void DefineCharCase(QLineEdit* edit, TEditCharCase caixa)
{
    if (caixa == TEditCharCase::ecNormal)
        return;
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, caixa](const QString& texto) {
        const QString convertido =
            caixa == TEditCharCase::ecUpperCase ? texto.toUpper() : texto.toLower();
        if (convertido == texto)
            return;
        const int cursor = edit->cursorPosition();
        // setText emits textChanged again, and that nested call stops at the comparison above; it
        // also moves the caret, hence the restore.
        edit->setText(convertido);
        edit->setCursorPosition(cursor);
    });
}

} // namespace norva
