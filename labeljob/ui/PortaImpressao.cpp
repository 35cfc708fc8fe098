/*
 * Lets the operator pick or type a printer port and stores it. Showing the dialog loads the stored
 * port into the combo box; OK validates the text, writes it and closes only if the write succeeds.
 * Cancel closes without writing.
 */
#include "PortaImpressao.h"

#include "ArquivoPorta.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace norva {

TF_PortaImpressao::TF_PortaImpressao(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PortaImpressao"));
    setWindowTitle(QStringLiteral("Porta Impressão"));
    cmbPorta = new QComboBox(this);
    cmbPorta->setObjectName(QStringLiteral("cmbPorta"));
    cmbPorta->setEditable(true);
    cmbPorta->addItems({QStringLiteral("PRN"), QStringLiteral("TSPRN"), QStringLiteral("GENERIC"),
                        QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3"),
                        QStringLiteral("LPT4"), QStringLiteral("COM1"), QStringLiteral("COM2"),
                        QStringLiteral("COM3"), QStringLiteral("COM4")});
    // Adding items to an empty combo box selects the first one. Clearing that choice keeps PRN
    // from looking like the stored port when none is stored.
    cmbPorta->setCurrentIndex(-1);
    b_OK = new QPushButton(QStringLiteral("&OK"), this);
    b_OK->setObjectName(QStringLiteral("b_OK"));
    b_OK->setDefault(true);
    b_Cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    b_Cancelar->setObjectName(QStringLiteral("b_Cancelar"));

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(b_OK);
    botoes->addWidget(b_Cancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Porta"), this));
    layout->addWidget(cmbPorta);
    layout->addLayout(botoes);

    connect(b_OK, &QPushButton::clicked, this, &TF_PortaImpressao::b_OKClick);
    connect(b_Cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_PortaImpressao::showEvent(QShowEvent* event)
{
    // The stored port is read on showing rather than in the constructor, so a dialog shown again
    // drops text that was typed but not saved.
    QDialog::showEvent(event);
    FormShow();
}

void TF_PortaImpressao::FormShow()
{
    const QString porta = LePortaIni();
    if (!porta.isEmpty())
        cmbPorta->setCurrentText(porta);
}

void TF_PortaImpressao::b_OKClick()
{
    // The box is editable, so a name outside the list is accepted as typed, less its outer spaces;
    // blanks alone count as no port.
    const QString porta = cmbPorta->currentText().trimmed();
    if (porta.isEmpty()) {
        QMessageBox::critical(this, windowTitle(),
                              QStringLiteral("A porta de impressão não foi selecionada!"),
                              QMessageBox::Ok);
        return;
    }
    // On failure the dialog stays open with the text intact, for another try or a cancel.
    if (!GravaPortaIni(porta)) {
        QMessageBox::critical(this, windowTitle(),
                              QStringLiteral("Não foi possível gravar o arquivo PORT.INI!"),
                              QMessageBox::Ok);
        return;
    }
    accept();
}

} // namespace norva
