#pragma once

// Helpers for window tests: screenshots, counted beeps, an active window.

#include "Bipe.h"
#include "Modal.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace norva::test {

// Saves a picture of the window into the build's screenshot folder.
inline void salvaTela(QWidget& janela, const QString& nome)
{
#ifdef NORVA_SCREENSHOT_DIR
    const QString pasta = QStringLiteral(NORVA_SCREENSHOT_DIR);
#else
    const QString pasta = QDir::temp().filePath(QStringLiteral("norva-screenshots"));
#endif
    QDir().mkpath(pasta);
    janela.grab().save(QDir(pasta).filePath(nome + QStringLiteral(".png")));
}

// Counts the beeps given while it lives.
class ContaBipes
{
public:
    ContaBipes()
    {
        m_anterior = setBipeHandler([this] { ++bipes; });
    }
    ~ContaBipes() { setBipeHandler(m_anterior); }
    int bipes = 0;

private:
    std::function<void()> m_anterior;
};

// Shows the window and waits until it is the active one (focus and shortcuts need it).
inline bool mostraAtiva(QWidget& janela)
{
    janela.show();
    QApplication::setActiveWindow(&janela);
    janela.activateWindow();
    return QTest::qWaitForWindowActive(&janela);
}

// A window test: no prepared answer may leak into the next test.
class JanelaTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        EXPECT_EQ(RespostasModais::pendentes(), 0) << "prepared answers left unused";
        RespostasModais::limpa();
    }
};

} // namespace norva::test
