/*
 * Shows an exception to the operator as a readable message. Translate takes the text of the
 * exception, has a database function turn it into the operator's wording and shows the result in
 * this modal window, keeping the technical text for the copy command. Errors that mention
 * CTB_ONLINE take another path: mostraInconsistencias records the accounting inconsistencies,
 * shows them in their own window and then clears them.
 */
#include "TF_Erro.h"

#include "Exceptions.h"
#include "Modal.h"
#include "QuebraLinhas.h"
#include "Query.h"
#include "TF_Global_Form5.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace norva {

TF_Erro* F_Erro = nullptr;

namespace {

QString textoDa(const std::exception& e)
{
    // The pointer form of dynamic_cast gives null for a foreign exception instead of throwing;
    // such a text is then read as UTF-8.
    if (const auto* nossa = dynamic_cast<const Exception*>(&e))
        return nossa->message();
    return QString::fromUtf8(e.what());
}

// Runs an anonymous block with no binds, the way the online accounting expects it.
void executaBloco(const QString& bloco)
{
    TQuery q;
    q.SQL() << bloco;
    q.ExecSQL();
}

} // namespace

TF_Erro::TF_Erro(QWidget* parent) : Protegido<QDialog>(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(560, 240);
    setAutoFillBackground(true);
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, QColor(0xF4, 0xF6, 0xFA));
    setPalette(fundo);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(64, 64));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    // With this policy Qt leaves the context menu to the parent, so a right click on the text
    // opens the window's menu rather than the editor's own.
    Memo1->setContextMenuPolicy(Qt::NoContextMenu);
    Memo1->setStyleSheet(QStringLiteral("background: transparent;"));
    QFont fonte = Memo1->font();
    fonte.setPointSize(12);
    Memo1->setFont(fonte);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setMinimumSize(90, 30);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    CopiarInformacoesTecnicas1 =
        PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    CopiarInformacoesTecnicas1->setObjectName(QStringLiteral("CopiarInformacoesTecnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    // Qt::Key_Return is the main key and Qt::Key_Enter the one on the numeric keypad; both are
    // needed for either to close the window.
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WindowShortcut);
    // Adding the actions to the window serves two ends: their shortcuts work while the menu is
    // closed, and the ActionsContextMenu policy below builds the right-click menu from them.
    addActions(PopupMenu1->actions());
    setContextMenuPolicy(Qt::ActionsContextMenu);

    conecta(SpeedButton1, &QToolButton::clicked, this, [this] { accept(); });
    conecta(Fechar1, &QAction::triggered, this, [this] { accept(); });
    conecta(CopiarInformacoesTecnicas1, &QAction::triggered, this,
            [this] { CopiarInformacoesTecnicas1Click(); });

    auto* linha = new QHBoxLayout;
    linha->addWidget(Image1, 0, Qt::AlignTop);
    linha->addWidget(Memo1, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(SpeedButton1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(linha, 1);
    layout->addLayout(botoes);
}

QString TF_Erro::informacoesTecnicas() const
{
    // The empty element becomes a blank line between the two sections.
    return QStringList{QStringLiteral("****** Mensagem Exibida ******"),
                       Memo1->toPlainText(),
                       {},
                       QStringLiteral("****** Mensagem Técnica ******"),
                       sMensagemTecnica}
        .join(QLatin1Char('\n'));
}

void TF_Erro::CopiarInformacoesTecnicas1Click()
{
    QApplication::clipboard()->setText(informacoesTecnicas());
}

void TF_Erro::Translate(QObject* /*sender*/, const std::exception& e)
{
    const QString mensagem = textoDa(e);
    // Tested before anything else, so this path leaves the memo and sMensagemTecnica as the
    // previous error set them.
    if (mensagem.contains(QLatin1String("CTB_ONLINE"))) {
        mostraInconsistencias();
        return;
    }
    const auto* doBanco = dynamic_cast<const EDatabaseError*>(&e);
    // A database error supplies its own technical text; for another exception the untranslated
    // message serves as such.
    sMensagemTecnica = doBanco ? doBanco->technicalText() : mensagem;
    TQuery q;
    q.SQL() << QStringLiteral("select norva.pkg_erro__mensagem_erro(:1) mensagem from dual");
    // Passed as a bind, so quotes inside the error text cannot break the statement.
    q.ParamByName(QStringLiteral("1")).setAsString(mensagem);
    q.Open();
    Memo1->setPlainText(QuebraLinhas(q.FieldByName(QStringLiteral("mensagem")).asString()));
    CentraNaTela(this);
    ExecutaModal(*this);
}

void TF_Erro::mostraInconsistencias()
{
    // Recording must come first, since the window opened below counts and lists what is recorded.
    // If this block throws, neither the window nor the clearing runs.
    executaBloco(
        QStringLiteral("DO $$ BEGIN ") +
        QStringLiteral("  PERFORM norva_fis.pkg_inconsistencia_contabil__grava_inconsistencia();") +
        QStringLiteral(" END $$;"));
    // Holds a failure of the window until the clearing is done; it is thrown again at the end, so
    // the caller still learns of it.
    std::exception_ptr falha;
    try {
        // Owned inside the try block, so the window is destroyed before its rows are deleted
        // below.
        auto janela = std::make_unique<TF_ProcessarContabilizacaoInconsistencia>(this);
        // With no inconsistencies to list, no window is shown and the clearing still runs.
        if (janela->abreInconsistencias() > 0)
            ExecutaModal(*janela);
    } catch (...) {
        falha = std::current_exception();
    }
    // The list is cleared even when it could not be shown.
    executaBloco(
        QStringLiteral("DO $$ BEGIN ") +
        QStringLiteral("  PERFORM norva_fis.pkg_inconsistencia_contabil__zera_inconsistencia();") +
        QStringLiteral("  DELETE FROM norva_fis.inconsistencia_contabilizacao;") +
        QStringLiteral(" END $$;"));
    if (falha)
        std::rethrow_exception(falha);
}

} // namespace norva
