/*
 * A numeric edit is tested on two levels. Its rules are called as plain functions over text, caret
 * and selection, driven by tables of cases. The widget itself then runs in a shown, active window
 * with real focus changes, keys, clicks and pastes, because range checking, padding and grouping
 * happen as focus moves. The decimal and thousands separators are global settings, so a scoped
 * object fixes them for the tests that format numbers.
 */
#include "FormatSettings.h"
#include "NumEditRegras.h"
#include "TNumEdit.h"
#include "TelaTeste.h"

#include <QClipboard>
#include <QLineEdit>
#include <QVBoxLayout>
#include <limits>

using namespace norva;

namespace {

// Station formats: "." decimals, "," thousands; restored afterwards.
class Separadores
{
public:
    // The initialisers read the current separators before the body overwrites them; in the other
    // order the destructor would restore the test's own values.
    Separadores()
        : m_dec(FormatSettings::decimalSeparator()), m_mil(FormatSettings::thousandSeparator())
    {
        FormatSettings::setDecimalSeparator(QLatin1Char('.'));
        FormatSettings::setThousandSeparator(QLatin1Char(','));
    }
    ~Separadores()
    {
        FormatSettings::setDecimalSeparator(m_dec);
        FormatSettings::setThousandSeparator(m_mil);
    }

private:
    QChar m_dec, m_mil;
};

struct CasoValor
{
    const char* texto;
    double valor;
};

class ValorTest : public ::testing::TestWithParam<CasoValor>
{
};

struct CasoTecla
{
    const char* nome;
    const char* texto;
    int cursor;
    // Where nothing is selected, the cases set selInicio equal to cursor and selTamanho to 0. A
    // full selection of "12.50" is cursor 5, start 0, length 5.
    int selInicio;
    int selTamanho;
    char tecla; // '\b' for Backspace
    int decimais;
    const char* textoEsperado;
    int cursorEsperado;
    // True when the key is refused. A key that merely changes nothing, such as minus on "0.00",
    // does not beep.
    bool bipe;
};

class TeclaTest : public ::testing::TestWithParam<CasoTecla>
{
};

} // namespace

TEST_P(ValorTest, ReadsDigitsAndFirstSeparatorOnly)
{
    EXPECT_DOUBLE_EQ(TNumEditRegras::valor(QString::fromUtf8(GetParam().texto), QLatin1Char('.')),
                     GetParam().valor);
}

// Characters other than digits are skipped, apart from a leading minus and the first separator:
// "1a2b.3" leaves 12.3, the comma in "12,345.600" drops out, and "1.2.3" loses its second point to
// give 1.23. In "x-5" the minus is not the first character, so the result is 5. Text without
// digits reads as 0.
INSTANTIATE_TEST_SUITE_P(Textos, ValorTest,
                         ::testing::Values(CasoValor{"1a2b.3", 12.3},
                                           CasoValor{"12,345.600", 12345.6},
                                           CasoValor{"-12.500", -12.5}, CasoValor{"", 0},
                                           CasoValor{"-", 0}, CasoValor{"-0.000", 0},
                                           CasoValor{"1.2.3", 1.23}, CasoValor{"7.", 7},
                                           CasoValor{"x-5", 5}));

struct CasoFaixa
{
    double valor;
    double minimo;
    double maximo;
    bool passa;
    // googletest finds this friend through the argument's type and uses it to describe the case in
    // its output.
    friend void PrintTo(const CasoFaixa& c, std::ostream* os)
    {
        *os << c.valor << " in [" << c.minimo << ", " << c.maximo << "]";
    }
};

class FaixaTest : public ::testing::TestWithParam<CasoFaixa>
{
};

TEST_P(FaixaTest, InfinityNeverPasses)
{
    const CasoFaixa& c = GetParam();
    EXPECT_EQ(TNumEditRegras::dentroDaFaixa(c.valor, c.minimo, c.maximo), c.passa);
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// Minimum and maximum both 0 mean no bounds, so 5 and -1e300 pass. Otherwise the limits are
// inclusive: 1 passes in [1, 99] and 0 does not. Infinity fails even between infinite bounds,
// which a plain comparison would accept.
INSTANTIATE_TEST_SUITE_P(Casos, FaixaTest,
                         ::testing::Values(CasoFaixa{5, 0, 0, true}, CasoFaixa{-1e300, 0, 0, true},
                                           CasoFaixa{kInf, 0, 0, false},
                                           CasoFaixa{-kInf, 0, 0, false},
                                           CasoFaixa{kInf, -kInf, kInf, false},
                                           CasoFaixa{1, 1, 99, true}, CasoFaixa{0, 1, 99, false}));

TEST(NumEditRegras, DigitsBeyondADoubleReadAsInfinity)
{
    // The largest double is about 1.8e308, so 400 nines overflow to infinity. At the other end, a
    // 1 after 400 decimal zeros is smaller than the smallest double and becomes 0.
    const QString muitos(400, QLatin1Char('9'));
    EXPECT_EQ(TNumEditRegras::valor(muitos, QLatin1Char('.')), kInf);
    EXPECT_EQ(TNumEditRegras::valor("-" + muitos + ".5", QLatin1Char('.')), -kInf);
    EXPECT_EQ(TNumEditRegras::valor("0." + QString(400, QLatin1Char('0')) + "1", QLatin1Char('.')),
              0.0);
}

TEST(NumEditRegras, MinusZeroIsShownUnsigned)
{
    // textoFixo is given no separator, so the station's is fixed at "." for the expected text. A
    // negative zero that kept its sign would format as "-0.00".
    Separadores separadores;
    EXPECT_EQ(TNumEditRegras::textoFixo(TNumEditRegras::valor("-0.0", QLatin1Char('.')), 2),
              "0.00");
}

TEST_P(TeclaTest, AppliesKeyRules)
{
    const CasoTecla& c = GetParam();
    TEstadoNumEdit e;
    e.texto = QString::fromUtf8(c.texto);
    e.cursor = c.cursor;
    e.selInicio = c.selInicio;
    e.selTamanho = c.selTamanho;
    const auto r = TNumEditRegras::tecla(e, QLatin1Char(c.tecla), c.decimais, QLatin1Char('.'));
    EXPECT_EQ(r.bipe, c.bipe);
    EXPECT_EQ(r.estado.texto, QString::fromUtf8(c.textoEsperado));
    EXPECT_EQ(r.estado.cursor, c.cursorEsperado);
}

// A separator typed in "12345" after the 1 gives "1.2345", cut to two decimals as "1.23". With
// decimals full, a digit is refused at the end of "1.25", but after the point 7 gives "1.725", cut
// to "1.72" with the caret moved to 3. A repeated separator just jumps past the existing one.
// Minus toggles the sign wherever the caret is and shifts it by one, unless the whole text is
// selected, when it replaces everything.
INSTANTIATE_TEST_SUITE_P(
    Teclas, TeclaTest,
    ::testing::Values(
        CasoTecla{"digito", "1", 1, 1, 0, '2', 2, "12", 2, false},
        CasoTecla{"letraRecusada", "1", 1, 1, 0, 'a', 2, "1", 1, true},
        CasoTecla{"virgulaViraPonto", "1", 1, 1, 0, ',', 2, "1.", 2, false},
        CasoTecla{"separadorSemDecimais", "12", 2, 2, 0, '.', 0, "12", 2, true},
        CasoTecla{"separadorRepetidoPulaParaDecimais", "12.50", 1, 1, 0, '.', 2, "12.50", 3, false},
        CasoTecla{"separadorCortaDecimais", "12345", 1, 1, 0, '.', 2, "1.23", 2, false},
        CasoTecla{"separadorSubstituiTudo", "12.50", 5, 0, 5, '.', 2, ".", 1, false},
        CasoTecla{"menosInverteSinal", "12.500", 2, 2, 0, '-', 3, "-12.500", 3, false},
        CasoTecla{"menosDesfazSinal", "-12.500", 3, 3, 0, '-', 3, "12.500", 2, false},
        CasoTecla{"menosNoZeroNada", "0.00", 1, 1, 0, '-', 2, "0.00", 1, false},
        CasoTecla{"menosSubstituiTudo", "0.00", 4, 0, 4, '-', 2, "-", 1, false},
        CasoTecla{"nadaAntesDoMenos", "-5", 0, 0, 0, '3', 2, "-5", 0, true},
        CasoTecla{"decimaisCheiosNoFimRecusa", "1.25", 4, 4, 0, '7', 2, "1.25", 4, true},
        CasoTecla{"decimaisCheiosNoMeioMantemTamanho", "1.25", 2, 2, 0, '7', 2, "1.72", 3, false},
        CasoTecla{"backspaceNoFimComDecimaisCheios", "1.25", 4, 4, 0, '\b', 2, "1.2", 3, false},
        CasoTecla{"backspaceNoMeioApagaSoUm", "1.25", 3, 3, 0, '\b', 2, "1.5", 2, false}),
    [](const auto& info) { return std::string(info.param.nome); });

class NumEditTest : public test::JanelaTest
{
protected:
    void SetUp() override
    {
        // The layout and both edits are children of janela, which deletes them. separadores is
        // declared before janela, so it is set before they exist and restored after they are gone.
        layout = new QVBoxLayout(&janela);
        edit = new TNumEdit(&janela);
        outro = new QLineEdit(&janela);
        layout->addWidget(edit);
        layout->addWidget(outro);
        janela.resize(240, 80);
        // Focus moves only take effect in an active window, so the fixture stops here if the
        // window does not become active.
        ASSERT_TRUE(test::mostraAtiva(janela));
    }

    Separadores separadores;
    QWidget janela;
    QVBoxLayout* layout;
    TNumEdit* edit;
    QLineEdit* outro;
};

TEST_F(NumEditTest, TypedDecimalsAreKeptAndPaddedOnReentry)
{
    edit->setDecimals(3);
    edit->setFocus();
    // Gaining focus selects everything, which is why the typed digits replace "0.000" instead of
    // being inserted into it.
    EXPECT_EQ(edit->selectedText(), "0.000");
    QTest::keyClicks(edit, "1.25");
    EXPECT_EQ(edit->text(), "1.25");
    EXPECT_DOUBLE_EQ(edit->Value(), 1.25);
    // Typed text stays as entered until focus leaves; coming back shows it padded to three
    // decimals.
    outro->setFocus();
    edit->setFocus();
    EXPECT_EQ(edit->text(), "1.250");
    EXPECT_EQ(edit->selectedText(), "1.250");
}

TEST_F(NumEditTest, SeparatorRefusedWithoutDecimals)
{
    test::ContaBipes bipes;
    edit->setDecimals(0);
    edit->setFocus();
    QTest::keyClicks(edit, "12.");
    EXPECT_EQ(edit->text(), "12");
    EXPECT_EQ(bipes.bipes, 1);
}

TEST_F(NumEditTest, MinusTogglesTheSign)
{
    edit->setDecimals(3);
    edit->setValue(12.5);
    edit->setFocus();
    // Drops the selection made on focus, since a minus over a full selection would replace the
    // text. The caret goes from 2 to 3 with the sign and back to 2 without it.
    edit->setCursorPosition(2);
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), "-12.500");
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), "12.500");
    EXPECT_EQ(edit->cursorPosition(), 2);
}

TEST_F(NumEditTest, RangeCheckKeepsFocusAndBeeps)
{
    test::ContaBipes bipes;
    edit->setMinValue(1);
    edit->setMaxValue(99);
    edit->setFocus();
    // The edit still holds 0, outside [1, 99], so focus comes back with the text selected for
    // retyping.
    outro->setFocus();
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_EQ(bipes.bipes, 1);

    int eventos = 0;
    // Once a callback is set it takes the place of the beep: the counter stays at 1 from the first
    // refusal.
    edit->setOnOutOfRange([&](TNumEdit* sender) {
        EXPECT_EQ(sender, edit);
        ++eventos;
    });
    outro->setFocus();
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(eventos, 1);
    EXPECT_EQ(bipes.bipes, 1);

    // The refused text is still selected, so "50" replaces it and the value is accepted.
    QTest::keyClicks(edit, "50");
    outro->setFocus();
    EXPECT_TRUE(outro->hasFocus());
}

TEST_F(NumEditTest, WithoutBoundsAnyValueLeaves)
{
    edit->setFocus();
    QTest::keyClicks(edit, "-123456");
    outro->setFocus();
    EXPECT_TRUE(outro->hasFocus());
}

TEST_F(NumEditTest, DigitsBeyondADoubleAreOutOfRange)
{
    test::ContaBipes bipes;
    edit->setFocus();
    const QString muitos(400, QLatin1Char('9'));
    QApplication::clipboard()->setText(muitos);
    edit->selectAll();
    edit->paste();
    outro->setFocus();
    EXPECT_TRUE(edit->hasFocus()) << "no bounds, yet no double holds it";
    EXPECT_EQ(bipes.bipes, 1);
    EXPECT_EQ(edit->text(), muitos);
    EXPECT_EQ(edit->textoExibido(), muitos) << "never shown as inf";

    // Typing over the selected text clears the overflow, and the value then leaves with the
    // default two decimals.
    QTest::keyClicks(edit, "12");
    outro->setFocus();
    EXPECT_TRUE(outro->hasFocus());
    EXPECT_EQ(edit->textoExibido(), "12.00");
}

TEST_F(NumEditTest, DecimalsAreCappedAtWhatADoubleShowsExactly)
{
    edit->setDecimals(40);
    EXPECT_EQ(edit->Decimals(), TNumEditRegras::MaxDecimais);
    edit->setValue(0.1);
    // 0.1 is not exact in binary, and more decimals would expose digits such as
    // 0.10000000000000001. The second value has 15 decimals and must come back without added
    // zeros, which ties the cap to 15.
    EXPECT_EQ(edit->text(), "0.1" + QString(TNumEditRegras::MaxDecimais - 1, QLatin1Char('0')));
    edit->setValue(0.123456789012345);
    EXPECT_EQ(edit->text(), "0.123456789012345");
}

TEST_F(NumEditTest, PastedTextIsReadByItsDigits)
{
    edit->setDecimals(2);
    edit->setFocus();
    // Pasting lets letters into the field, so Value has to apply the same digit reading as the
    // rules.
    QApplication::clipboard()->setText("1a2b.3");
    edit->selectAll();
    edit->paste();
    EXPECT_DOUBLE_EQ(edit->Value(), 12.3);
}

TEST_F(NumEditTest, ClickThatGivesFocusSelectsAll)
{
    edit->setValue(7.5);
    outro->setFocus();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), "7.50");
    // A second click inside the focused control just places the caret.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
    EXPECT_TRUE(edit->selectedText().isEmpty());
}

TEST_F(NumEditTest, PaintsWithThousandsSeparatorWhenUnfocused)
{
    edit->setDecimals(3);
    edit->setValue(12345.6);
    // Grouping applies to what is painted without focus. text() stays ungrouped, so the thousands
    // separator does not enter the editable text.
    outro->setFocus();
    EXPECT_EQ(edit->textoExibido(), "12,345.600");
    EXPECT_EQ(edit->text(), "12345.600");
    edit->setShowSeparator(false);
    EXPECT_EQ(edit->textoExibido(), "12345.600");
    edit->setShowSeparator(true);
    edit->setMinimumWidth(200);
    test::salvaTela(janela, "TNumEdit");
}
