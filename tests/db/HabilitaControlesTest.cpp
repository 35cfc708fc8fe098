/*
 * Checks that locking a window makes plain line edits read-only but leaves them enabled, and
 * disables buttons, groups, boxes, date edits and tables. Labels and frames stay enabled, yet the
 * controls inside a frame are reached. Unlocking undoes both effects.
 */
#include "HabilitaControles.h"
#include "QtPrinters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using norva::HabilitaControles;

namespace {

// An edit of another kind, as the numeric edit is.
class OutraEdicao : public QLineEdit
{
    Q_OBJECT
};

} // namespace

TEST(HabilitaControlesTest, LocksEditsReadOnlyAndDisablesTheRest)
{
    QWidget janela;
    auto* edit = new QLineEdit(&janela);
    auto* numero = new OutraEdicao;
    // The class declares no constructor that takes a parent, so it is given one here; the window
    // then owns it like the others.
    numero->setParent(&janela);
    auto* botao = new QPushButton(&janela);
    auto* grupo = new QGroupBox(&janela);
    auto* opcao = new QRadioButton(grupo);
    auto* marca = new QCheckBox(&janela);
    auto* data = new QDateEdit(&janela);
    auto* combo = new QComboBox(&janela);
    auto* grade = new QTableView(&janela);
    auto* rotulo = new QLabel(&janela);
    auto* painel = new QFrame(&janela);
    auto* interno = new QLineEdit(painel);
    auto* botaoInterno = new QPushButton(painel);

    HabilitaControles(&janela, false);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(interno->isReadOnly());
    // The derived edit is in this list: although it is a QLineEdit by inheritance, it is disabled
    // and not made read-only.
    for (QWidget* w : std::initializer_list<QWidget*>{numero, botao, grupo, marca, data, combo,
                                                      grade, botaoInterno})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    // In Qt a child of a disabled group box is disabled too.
    EXPECT_FALSE(opcao->isEnabled());
    EXPECT_TRUE(rotulo->isEnabled());
    EXPECT_TRUE(painel->isEnabled());

    HabilitaControles(&janela, true);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_FALSE(interno->isReadOnly());
    for (QWidget* w : std::initializer_list<QWidget*>{numero, botao, grupo, opcao, marca, data,
                                                      combo, grade, botaoInterno})
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
}

#include "HabilitaControlesTest.moc"
