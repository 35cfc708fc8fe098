/*
 * Connects the widgets of the box dialog to TNumeroCaixa, which holds the box and its details. The
 * radio buttons choose scanner or typing and the check boxes choose the input; a lookup or a
 * scanner packet then ends in mostraDetalhes(), which enables OK only if a box was accepted.
 * Changing the mode or input goes through limpaDetalhes(), so an old box cannot be confirmed under
 * a new input. The caller sets origemChamada, formaLeitura and the other options before showing,
 * because showEvent() reads them. The scanner port is opened there and closed in done().
 */
#include "TF_ImpressaoEtiquetasDetalhe.h"

#include "BarraFerramentas.h"
#include "Bipe.h"
#include "ComDataPacket.h"
#include "Guarda.h"
#include "Norva.h"
#include "Rotinas.h"
#include "TF_PesquisaGlobal5.h"
#include "ui_TF_ImpressaoEtiquetasDetalhe.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QSerialPort>
#include <QShowEvent>

using namespace Qt::StringLiterals;

namespace norva {

TF_ImpressaoEtiquetasDetalhe::TF_ImpressaoEtiquetasDetalhe(TJanelaEstacao& janela, QWidget* parent)
    : TFilter5(parent), ui(new Ui::TF_ImpressaoEtiquetasDetalhe), m_numeroCaixa(janela)
{
    setObjectName(u"F_ImpressaoEtiquetasDetalhe"_s);
    setWindowTitle(u"Informe o Número da Etiqueta...."_s);
    SpeedButton2->setText(u"<F5> &OK"_s);
    SpeedButton1->setText(u"<F4> &Cancel"_s);
    B_ConfigScanner = Panel_ToolBar->adicionaBotao(u"B_ConfigScanner"_s, u"<F8> Configurar"_s);
    auto* corpo = new QWidget(Corpo);
    ui->setupUi(corpo);
    LayoutCorpo->addWidget(corpo);
    // Ids are whole numbers: free text never reaches a lookup or the request.
    const QRegularExpression digitos(u"\\d{0,12}"_s);
    // The pattern accepts an empty field and refuses a 13th digit; each validator is owned by its
    // field.
    for (QLineEdit* e : {ui->Edit3, ui->edtMotivoEstorno, ui->Edit4})
        e->setValidator(new QRegularExpressionValidator(digitos, e));
    m_portaLeitor = new QSerialPort(this);
    m_pacoteLeitor = new TComDataPacket(this);
    // The scanner packet object and the form's widgets must exist by now, as their signals are
    // connected here.
    conectaControles();
}

TF_ImpressaoEtiquetasDetalhe::~TF_ImpressaoEtiquetasDetalhe()
{
    m_destruindo = true;
    // This frees only the struct of pointers; the widgets are children of corpo and are deleted
    // with it.
    delete ui;
}

void TF_ImpressaoEtiquetasDetalhe::aoSair(QWidget* campo, std::function<void()> acao)
{
    conectaSaida(campo, [this, acao = std::move(acao)] {
        if (!m_destruindo)
            acao();
    });
}

void TF_ImpressaoEtiquetasDetalhe::conectaControles()
{
    Ui::TF_ImpressaoEtiquetasDetalhe& u = *ui;
    conecta(B_ConfigScanner, &QToolButton::clicked, this, [this] { configuraLeitor(); });
    // The handlers listen to clicked, which setChecked() does not emit, so the code can tick
    // buttons without starting a handler again.
    conecta(u.AdrockRadioButton1, &QRadioButton::clicked, this, [this] { selecionaLeitor(); });
    conecta(u.AdrockRadioButton2, &QRadioButton::clicked, this, [this] { selecionaManual(); });
    conecta(u.CheckBox1, &QCheckBox::clicked, this,
            [this] { selecionaEntrada(TEntradaCaixa::Etiqueta); });
    conecta(u.CheckBox2, &QCheckBox::clicked, this,
            [this] { selecionaEntrada(TEntradaCaixa::Produto); });
    conecta(u.CheckBox3, &QCheckBox::clicked, this,
            [this] { selecionaEntrada(TEntradaCaixa::PreEtiqueta); });
    // Edit2 has no such handler: a product is looked up by the button, F9 or the product search.
    aoSair(u.Edit1, [this] { executaPesquisa(); });
    aoSair(u.Edit4, [this] { executaPesquisa(); });
    conecta(u.btnPesquisa, &QToolButton::clicked, this, [this] { executaPesquisa(); });
    conecta(u.SpeedButton3, &QToolButton::clicked, this, [this] { pesquisaProduto(); });
    aoSair(u.Edit3, [this] {
        ui->Label21->setText(TNumeroCaixa::descricaoMotivo(false, ui->Edit3->text()));
    });
    aoSair(u.edtMotivoEstorno, [this] {
        ui->lblMotivoEstorno->setText(
            TNumeroCaixa::descricaoMotivo(true, ui->edtMotivoEstorno->text()));
    });
    conecta(u.SpeedButton6, &QToolButton::clicked, this, [this] { pesquisaMotivo(false); });
    conecta(u.btnMotivoEstorno, &QToolButton::clicked, this, [this] { pesquisaMotivo(true); });
    conecta(m_pacoteLeitor, &TComDataPacket::packet, this,
            [this](const QString& dados) { leitura(dados); });
}

void TF_ImpressaoEtiquetasDetalhe::showEvent(QShowEvent* event)
{
    TFilter5::showEvent(event);
    // Restoring a minimized window also sends a show event; it must not wipe the box on screen or
    // open the port again.
    if (event->spontaneous())
        return;
    TNumeroCaixa& n = m_numeroCaixa;
    // executaPesquisa() does nothing while this is set, so a dialog reused after Cancel would
    // ignore manual lookups.
    n.cancelou = false;
    m_parametroPeriferico =
        carregaParametrosPerifericoPadrao(n.empresaLinha.toInt(), NomeTerminal());
    n.tipoLeitor = m_parametroPeriferico.TipoLeitor;
    // An origin other than these two shows neither reason panel.
    ui->pnlMotivoEstorno->setVisible(n.origemChamada == TNumeroCaixa::kEstornoProducao);
    ui->pnlMotivoSegundaVia->setVisible(n.origemChamada == TNumeroCaixa::kNormal);
    ui->pnlPreEtiqueta->setVisible(utilizaPrePesagem || utilizaEsteiraAutomatizada);
    // The parameter is a negative: 0 means that the terminal does have a serial port.
    const bool serial = m_parametroPeriferico.TerminalSemPortaSerial == 0;
    if (serial && n.tipoLeitor == u"S"_s)
        abreLeitor(m_portaLeitor, m_pacoteLeitor, m_parametroPeriferico);
    B_ConfigScanner->setVisible(serial);
    ui->shpLeitor->setStyleSheet(m_portaLeitor->isOpen() ? u"background: green"_s
                                                         : u"background: red"_s);
    limpaDetalhes();
    // Start from the locked state with the label input ticked; the typing branches below unlock
    // what they need.
    selecionaLeitor();
    ui->AdrockRadioButton1->setEnabled(formaLeitura != u"M"_s);
    ui->AdrockRadioButton2->setEnabled(formaLeitura != u"L"_s);
    // Without a serial scanner the dialog is typed into whatever the user's reading mode.
    if (n.tipoLeitor != u"S"_s) {
        // With formaLeitura "L" and no serial scanner, typing was disabled just above; the two
        // buttons are swapped so that the operator still has a way to name the box.
        if (ui->AdrockRadioButton1->isEnabled()) {
            ui->AdrockRadioButton1->setEnabled(false);
            ui->AdrockRadioButton2->setEnabled(true);
        }
        // Tick the button first: selecionaEntrada() goes back to the scanner state while
        // AdrockRadioButton1 is checked.
        ui->AdrockRadioButton2->setChecked(true);
        selecionaManual();
        selecionaEntrada(TEntradaCaixa::Etiqueta);
        // selecionaManual() sets the focus only in an active window, which a dialog being shown
        // may not be yet.
        ui->Edit1->setFocus(Qt::OtherFocusReason);
    } else if (formaLeitura == u"M"_s) {
        ui->AdrockRadioButton2->setChecked(true);
        selecionaManual();
    } else {
        ui->AdrockRadioButton1->setChecked(true);
    }
    SpeedButton2->setEnabled(false);
}

// Pre-label wins over product, and label is the answer when neither is ticked.
TEntradaCaixa TF_ImpressaoEtiquetasDetalhe::entrada() const
{
    if (ui->CheckBox3->isChecked())
        return TEntradaCaixa::PreEtiqueta;
    if (ui->CheckBox2->isChecked())
        return TEntradaCaixa::Produto;
    return TEntradaCaixa::Etiqueta;
}

void TF_ImpressaoEtiquetasDetalhe::selecionaLeitor()
{
    ui->CheckBox1->setChecked(true);
    ui->CheckBox2->setChecked(false);
    ui->CheckBox3->setChecked(false);
    ui->Edit1->clear();
    ui->Edit4->clear();
    ui->Edit2->clear();
    limpaDetalhes();
    // Read-only stops typing but not setText(), so leitura() can still show the scanned number.
    ui->Edit1->setReadOnly(true);
    ui->Edit4->setReadOnly(true);
    ui->Edit2->setReadOnly(true);
    ui->Edit2->setEnabled(false);
    ui->SpeedButton3->setEnabled(false);
}

void TF_ImpressaoEtiquetasDetalhe::selecionaManual()
{
    // Searching by product is open only when no correction is in force.
    ui->CheckBox2->setEnabled(!correcaoEmCurso);
    selecionaEntrada(entrada());
    limpaDetalhes();
    if (isActiveWindow())
        ui->Edit1->setFocus(Qt::OtherFocusReason);
}

void TF_ImpressaoEtiquetasDetalhe::selecionaEntrada(TEntradaCaixa e)
{
    if (ui->AdrockRadioButton1->isChecked()) {
        selecionaLeitor();
        return;
    }
    // The check boxes behave like radio buttons: clicking the ticked one unticks it, and the
    // handler ticks it again here.
    ui->CheckBox1->setChecked(e == TEntradaCaixa::Etiqueta);
    ui->CheckBox2->setChecked(e == TEntradaCaixa::Produto);
    ui->CheckBox3->setChecked(e == TEntradaCaixa::PreEtiqueta);
    ui->Edit1->setReadOnly(e != TEntradaCaixa::Etiqueta);
    ui->Edit4->setReadOnly(e != TEntradaCaixa::PreEtiqueta);
    ui->Edit2->setReadOnly(e != TEntradaCaixa::Produto);
    ui->Edit2->setEnabled(e == TEntradaCaixa::Produto);
    ui->SpeedButton3->setEnabled(e == TEntradaCaixa::Produto);
    if (e != TEntradaCaixa::Etiqueta)
        ui->Edit1->clear();
    if (e != TEntradaCaixa::PreEtiqueta)
        ui->Edit4->clear();
    // The box shown belongs to the input it came from.
    limpaDetalhes();
}

// The held box, the labels and OK are reset together; clearing the labels alone would leave a box
// that could still be confirmed.
void TF_ImpressaoEtiquetasDetalhe::limpaDetalhes()
{
    m_numeroCaixa.limpa();
    for (QLabel* l :
         {ui->Label4, ui->Label6, ui->Label8, ui->Label10, ui->Label18, ui->Label20, ui->Label33})
        l->clear();
    for (QLabel* l : {ui->Label14, ui->Label15, ui->Label16})
        l->setText(u"0.0"_s);
    SpeedButton2->setEnabled(false);
}

// Runs after refused lookups too. The labels show whatever detalhes() holds, while OK and the beep
// depend on caixa(), so details can be on screen with OK disabled.
void TF_ImpressaoEtiquetasDetalhe::mostraDetalhes()
{
    const TRegistro& r = m_numeroCaixa.detalhes();
    // Weights get three decimals and a point whatever the locale: 12.5 is shown as 12.500.
    const auto peso = [&r](const char16_t* campo) {
        return QString::number(r.numero(QString::fromUtf16(campo)), 'f', 3);
    };
    ui->Label4->setText(r.texto(u"COD_PRODUTO"_s) + u" - "_s + r.texto(u"DESCRICAO"_s));
    ui->Label6->setText(r.valor(u"DATA_PRODUCAO"_s).toDate().toString(u"dd/MM/yyyy"_s));
    ui->Label8->setText(r.texto(u"QUANTIDADE"_s));
    ui->Label10->setText(r.texto(u"NUMERO_CAIXA"_s));
    ui->Label14->setText(peso(u"PESO_BRUTO"));
    ui->Label15->setText(peso(u"TARA_TOTAL"));
    ui->Label16->setText(peso(u"PESO_LIQUIDO"));
    ui->Label18->setText(r.texto(u"NUMERO_LOTE"_s));
    ui->Label20->setText(r.texto(u"USUARIO_CRIACAO"_s));
    ui->Label33->setText(r.texto(u"ID_PRE_ETIQUETA"_s));
    ui->pnlIDPreEtiqueta->setVisible(!r.nulo(u"ID_PRE_ETIQUETA"_s));
    const bool aceita = m_numeroCaixa.caixa().has_value();
    SpeedButton2->setEnabled(aceita);
    if (aceita)
        Bipe();
}

void TF_ImpressaoEtiquetasDetalhe::executaPesquisa()
{
    // Closing on Cancel takes the focus from the field, which would otherwise start a lookup for a
    // dialog already given up.
    if (m_numeroCaixa.cancelou)
        return;
    const TEntradaCaixa e = entrada();
    // Only a typed label or pre-label takes this branch; everything else searches by the product
    // in Edit2.
    if (ui->AdrockRadioButton2->isChecked() && e != TEntradaCaixa::Produto) {
        const QString texto =
            (e == TEntradaCaixa::PreEtiqueta ? ui->Edit4 : ui->Edit1)->text().trimmed();
        m_numeroCaixa.buscaDigitada(texto, e);
    } else {
        m_numeroCaixa.buscaProduto(ui->Edit2->text());
    }
    mostraDetalhes();
}

// A packet is handled whichever radio button is chosen; the ticked input decides whether it is
// read as a label or a pre-label. Fields and details are emptied first, so a refused packet does
// not leave the previous box in place.
void TF_ImpressaoEtiquetasDetalhe::leitura(const QString& dados)
{
    const TEntradaCaixa e = entrada();
    ui->Edit1->clear();
    ui->Edit4->clear();
    limpaDetalhes();
    // The field gets the number of the accepted box, not the raw packet; caixa() may be
    // dereferenced only after Aceita.
    if (m_numeroCaixa.leitura(dados, e) == TNumeroCaixa::TLeitura::Aceita)
        (e == TEntradaCaixa::PreEtiqueta ? ui->Edit4 : ui->Edit1)
            ->setText(m_numeroCaixa.caixa()->numeroCaixa);
    // Bytes that arrived while this packet was handled are dropped, so they cannot run into the
    // next reading.
    if (m_portaLeitor->isOpen())
        m_portaLeitor->clear();
    mostraDetalhes();
}

std::optional<TCaixaInformada> TF_ImpressaoEtiquetasDetalhe::resultado() const
{
    if (result() != QDialog::Accepted || !m_numeroCaixa.caixa())
        return std::nullopt;
    const bool estorno = m_numeroCaixa.origemChamada == TNumeroCaixa::kEstornoProducao;
    // Any origin but kEstornoProducao takes the reason from Edit3, even if its panel is hidden.
    return TCaixaInformada{*m_numeroCaixa.caixa(),
                           (estorno ? ui->edtMotivoEstorno : ui->Edit3)->text().trimmed()};
}

void TF_ImpressaoEtiquetasDetalhe::SpeedButton2Click()
{
    if (!SpeedButton2->isEnabled() || !LimpaControleAtivo())
        return;
    const bool estorno = m_numeroCaixa.origemChamada == TNumeroCaixa::kEstornoProducao;
    QLineEdit* motivo = estorno ? ui->edtMotivoEstorno : ui->Edit3;
    if (!m_numeroCaixa.confirma(motivo->text())) {
        // With the box still held, the operator can correct the reason and press OK again; without
        // one, the reason is not what is missing.
        if (m_numeroCaixa.caixa())
            motivo->setFocus(Qt::OtherFocusReason);
        return;
    }
    done(QDialog::Accepted);
}

void TF_ImpressaoEtiquetasDetalhe::SpeedButton1Click()
{
    // Must come before done(), which makes the focused field lose the focus.
    m_numeroCaixa.cancelou = true;
    done(QDialog::Rejected);
}

// OK, Cancel and QDialog::reject() all end here, so the port is released however the dialog is
// closed.
void TF_ImpressaoEtiquetasDetalhe::done(int resultado)
{
    fechaLeitor();
    TFilter5::done(resultado);
}

void TF_ImpressaoEtiquetasDetalhe::fechaLeitor()
{
    if (m_portaLeitor->isOpen())
        fechaDispositivo(m_portaLeitor);
}

void TF_ImpressaoEtiquetasDetalhe::configuraLeitor()
{
    // F8 arrives here even when the button is hidden, so the conditions are tested again.
    if (m_numeroCaixa.tipoLeitor != u"S"_s || B_ConfigScanner->isHidden())
        return;
    fechaLeitor();
    // Reopens with the parameters loaded when the dialog was shown; they are not read again.
    abreLeitor(m_portaLeitor, m_pacoteLeitor, m_parametroPeriferico);
    if (m_portaLeitor->isOpen())
        m_portaLeitor->clear();
}

void TF_ImpressaoEtiquetasDetalhe::pesquisaMotivo(bool estorno)
{
    QVariant escolhido;
    F_PesquisaGlobal5->Open(
        estorno ? u"SELECT /*PRG# 4903*/ M.ID_MOTIVO_ESTORNO \"Código\", M.DESCRICAO "
                  u"\"Descrição\" FROM NORVA_PCP.MOTIVO_ESTORNO_PRODUCAO M "_s
                : u"SELECT /*PRG# 4903*/ M.ID_MOTIVO_SEGUNDA_VIA \"Código\", M.DESCRICAO "
                  u"\"Descrição\" FROM NORVA_PCP.MOTIVO_SEGUNDA_VIA M "_s,
        1, escolhido);
    if (escolhido.isNull())
        return;
    QLineEdit* campo = estorno ? ui->edtMotivoEstorno : ui->Edit3;
    // Setting the text does not count as leaving the field, so the description is filled in here
    // as well.
    campo->setText(escolhido.toString());
    (estorno ? ui->lblMotivoEstorno : ui->Label21)
        ->setText(TNumeroCaixa::descricaoMotivo(estorno, campo->text()));
}

void TF_ImpressaoEtiquetasDetalhe::pesquisaProduto()
{
    // F3 calls this directly, without passing through the button's enabled state.
    if (!ui->SpeedButton3->isEnabled())
        return;
    QVariant escolhido;
    F_PesquisaGlobal5->Open(u"SELECT /*PRG# 4903*/ p.codigo_produto \"Código\", p.descricao "
                            u"\"Descrição\" FROM norva_ven.produto p "_s,
                            1, escolhido);
    if (escolhido.isNull())
        return;
    ui->Edit2->setText(escolhido.toString());
    ui->Label1->setText(RetornaCampo(u"NORVA_VEN.PRODUTO"_s, u"DESCRICAO"_s, u"CODIGO_PRODUTO"_s,
                                     escolhido.toString())
                            .toString());
    executaPesquisa();
}

bool TF_ImpressaoEtiquetasDetalhe::FormKeyPress(QKeyEvent* event)
{
    // Combinations with Ctrl, Alt or Shift go to the base class, so Alt+F4 is not taken for the F4
    // of Cancel. The keypad flag is tolerated.
    if (event->modifiers() & ~Qt::KeypadModifier)
        return TFilter5::FormKeyPress(event);
    QWidget* foco = focusWidget();
    switch (event->key()) {
    case Qt::Key_F5:
        if (SpeedButton2->isEnabled())
            SpeedButton2Click();
        // F5 is consumed even while OK is disabled.
        return true;
    case Qt::Key_F4:
        SpeedButton1Click();
        return true;
    case Qt::Key_F9:
        executaPesquisa();
        return true;
    case Qt::Key_F8:
        configuraLeitor();
        return true;
    case Qt::Key_F3:
        // F3 opens the search that belongs to the focused field; elsewhere the key is consumed
        // without effect.
        if (foco == ui->Edit3)
            pesquisaMotivo(false);
        else if (foco == ui->edtMotivoEstorno)
            pesquisaMotivo(true);
        else if (foco == ui->Edit2)
            pesquisaProduto();
        return true;
    default:
        return TFilter5::FormKeyPress(event);
    }
}

} // namespace norva
