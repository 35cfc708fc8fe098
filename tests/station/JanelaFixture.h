#pragma once

// What the station window tests share: the demo operator's session and reaching the window's
// controls by name.

#include "../access/AcessoFixture.h"
#include "JanelaMemoria.h"
#include "SessaoEstacao.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace norva::test {

// A control of the window by its name; a missing one fails the test.
template <typename T = QWidget> T* controle(QWidget& janela, const char* nome)
{
    T* w = janela.findChild<T*>(QString::fromLatin1(nome));
    EXPECT_NE(w, nullptr) << nome;
    return w;
}

// A key pressed where the focus is, on the window itself when nothing has it.
inline void tecla(QWidget& janela, Qt::Key k)
{
    QTest::keyClick(janela.focusWidget() ? janela.focusWidget() : &janela, k);
}

// F1, the product typed and left with Enter, each step waited for up to esperaMs.
inline void entraProduto(QWidget& janela, const char* codigo, int esperaMs)
{
    QWidget* produto = controle(janela, "Edit2");
    tecla(janela, Qt::Key_F1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return janela.focusWidget() == produto; }, esperaMs));
    QTest::keyClicks(produto, QString::fromLatin1(codigo));
    QTest::keyClick(produto, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !produto->hasFocus(); }, esperaMs));
}

// The demo operator's session as the login leaves it once the password is confirmed, and the
// hooks a window built on it calls.
class SessaoDemoTest : public AcessoTest
{
protected:
    void SetUp() override
    {
        AcessoTest::SetUp();
        sessao.abre();
        sessao.abreDireitosEstorno();
    }

    TSessaoEstacao sessao;
    TExtensaoRegistro extensao;
};

} // namespace norva::test
