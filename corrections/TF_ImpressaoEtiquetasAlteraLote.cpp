/*
 * Builds a small dialog around one number field and keeps the last lot that passed TAlteraLote in
 * m_valido. Leaving the field, the search and OK all go through valida(), which refills or empties
 * m_valido; resultado() hands out a copy once the dialog was accepted. botaoSaida has to be set
 * before the dialog closes, since losing the focus on Cancel would otherwise start one more
 * validation.
 */
#include "TF_ImpressaoEtiquetasAlteraLote.h"

#include "Guarda.h"
#include "TF_PesquisaGlobal5.h"
#include "TNumEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace norva {

TF_ImpressaoEtiquetasAlteraLote::TF_ImpressaoEtiquetasAlteraLote(TAlteraLote& lote, QWidget* parent)
    : TFilter5(parent), m_lote(lote)
{
    setObjectName(u"F_ImpressaoEtiquetasAlteraLote"_s);
    setWindowTitle(u"Informe o Lote"_s);
    auto* corpo = new QWidget(Corpo);
    auto* grade = new QGridLayout(corpo);
    auto* rotulo = new QLabel(u"Lote"_s, corpo);
    Edit1 = new TNumEdit(corpo);
    Edit1->setObjectName(u"Edit1"_s);
    // The text is passed to TAlteraLote as displayed, so a thousands separator would become part
    // of the number.
    Edit1->setDecimals(0);
    Edit1->setShowSeparator(false);
    rotulo->setBuddy(Edit1);
    SpeedButton3 = new QToolButton(corpo);
    SpeedButton3->setObjectName(u"SpeedButton3"_s);
    SpeedButton3->setToolTip(u"Pesquisa Produto"_s);
    SpeedButton3->setText(u"..."_s);
    // Clicking the button leaves the focus in Edit1, so the click itself does not count as leaving
    // the number.
    SpeedButton3->setFocusPolicy(Qt::NoFocus);
    Label16 = new QLabel(u"-"_s, corpo);
    Label16->setObjectName(u"Label16"_s);
    CheckBox1 = new QCheckBox(u"Alterar Definitivo"_s, corpo);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    grade->addWidget(rotulo, 0, 0);
    grade->addWidget(Edit1, 0, 1);
    grade->addWidget(SpeedButton3, 0, 2);
    grade->addWidget(Label16, 1, 0, 1, 3);
    grade->addWidget(CheckBox1, 2, 0, 1, 3);
    LayoutCorpo->addWidget(corpo);
    conectaSaida(Edit1, [this] {
        if (botaoSaida != 2 && !m_destruindo)
            valida();
    });
    conecta(SpeedButton3, &QToolButton::clicked, this, [this] { pesquisa(); });
}

TF_ImpressaoEtiquetasAlteraLote::~TF_ImpressaoEtiquetasAlteraLote()
{
    m_destruindo = true;
}

std::optional<TTrocaLote> TF_ImpressaoEtiquetasAlteraLote::resultado() const
{
    if (result() != QDialog::Accepted || !m_valido)
        return std::nullopt;
    TTrocaLote t = *m_valido;
    t.confirmado = true;
    t.definitivo = CheckBox1->isChecked();
    return t;
}

bool TF_ImpressaoEtiquetasAlteraLote::valida()
{
    if (Edit1->text().trimmed().isEmpty())
        Edit1->setText(u"0"_s);
    // A failed check empties m_valido as well: if lot 120 passed and 999 is then refused, nothing
    // of 120 is left for OK to return.
    m_valido = m_lote.valida(Edit1->text());
    if (!m_valido) {
        Label16->setText(u"-"_s);
        Edit1->setFocus(Qt::OtherFocusReason);
        return false;
    }
    Label16->setText(m_valido->descricao);
    return true;
}

void TF_ImpressaoEtiquetasAlteraLote::pesquisa()
{
    QVariant escolhido;
    F_PesquisaGlobal5->Open(TAlteraLote::kSqlPesquisa, m_lote.parametrosPesquisa(), 1, escolhido);
    if (escolhido.isNull())
        return;
    Edit1->setText(escolhido.toString());
    // setText() does not leave the field, so the chosen lot is validated here.
    valida();
}

void TF_ImpressaoEtiquetasAlteraLote::showEvent(QShowEvent* event)
{
    TFilter5::showEvent(event);
    if (event->spontaneous())
        return;
    // A dialog shown again after Cancel still holds 2, which would keep the check on leaving
    // switched off.
    botaoSaida = 1;
    Edit1->setFocus(Qt::OtherFocusReason);
}

bool TF_ImpressaoEtiquetasAlteraLote::FormKeyPress(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F3 && focusWidget() == Edit1 && SpeedButton3->isEnabled()) {
        pesquisa();
        return true;
    }
    return TFilter5::FormKeyPress(event);
}

void TF_ImpressaoEtiquetasAlteraLote::SpeedButton2Click()
{
    botaoSaida = 1;
    // The number is validated as it is now, whether or not it was left.
    if (valida())
        done(QDialog::Accepted);
}

void TF_ImpressaoEtiquetasAlteraLote::SpeedButton1Click()
{
    // Nothing typed here reaches the station.
    botaoSaida = 2;
    m_valido.reset();
    done(QDialog::Rejected);
}

} // namespace norva
