/*
 * Runs a caller's SELECT in a modal window and hands back one column of the row picked. Open
 * prepares the statement, loads the rows into m_modelo and waits for the window to close;
 * meanwhile Localizar and OrdenaPor change parts of the text in Query.SQL() and call reabre, which
 * runs it again and refills the model. Query, model and filter state live in the window and are
 * reset by the next Open, so one instance can serve many calls, one after the other.
 */
#include "TF_PesquisaGlobal5.h"

#include "BarraFerramentas.h"
#include "Exceptions.h"
#include "Modal.h"
#include "TF_Global_Form5.h"
#include "TQueryModel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace norva {

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

namespace {

// Chooses the kind of bind from the type the variant holds, not from the column it is compared
// with. A type without a case of its own goes as text: a qlonglong 42 is sent as "42".
void defineParametro(TParam& p, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        p.setAsFloat(v.toDouble());
        break;
    case QMetaType::Int:
        p.setAsInteger(v.toInt());
        break;
    case QMetaType::QDate:
        p.setAsDate(v.toDate());
        break;
    case QMetaType::QDateTime:
        p.setAsDateTime(v.toDateTime());
        break;
    default:
        p.setAsString(v.toString());
        break;
    }
}

// Compares the whole name in either case, so "rowid" matches and "ROWID_PAI" does not.
bool ehRowid(const QString& nome)
{
    return nome.compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0;
}

// The hourglass while the query runs, put back however the query ends.
struct CursorEspera
{
    // Qt stacks override cursors, so each one set needs its own restore; tying the pair to a scope
    // keeps them matched when Query.Open() throws.
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : Protegido<QDialog>(parent), Query(TDatabase::moduleName())
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(720, 460);

    Panel_ToolBar = new BarraFerramentas(this);
    B_OK = Panel_ToolBar->adicionaBotao(QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela =
        Panel_ToolBar->adicionaBotao(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    B_Localiza =
        Panel_ToolBar->adicionaBotao(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                     QStringLiteral("Localiza um registro"));
    B_Tabela = Panel_ToolBar->adicionaBotao(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"));
    B_Tabela->hide();
    // There is nothing to search for yet; the textChanged handler below enables the button once
    // the text is not empty.
    B_Localiza->setEnabled(false);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // The order of these entries matters: Localizar passes the current index on as the comparison,
    // and Open selects entry DefaultOperator - 1.
    ComboBox2->addItems(ComparacoesPesquisa());
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    // The three buttons share a parent, so Qt keeps them exclusive. One is checked from the start,
    // which lets Localizar test two of them and take the third as the remaining case.
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));

    auto* grade = new QGridLayout(Panel1);
    grade->addWidget(new QLabel(QStringLiteral("Pesquisar"), Panel1), 0, 0);
    grade->addWidget(Word_Search, 0, 1, 1, 3);
    grade->addWidget(new QLabel(QStringLiteral("Coluna"), Panel1), 1, 0);
    grade->addWidget(ComboBox1, 1, 1);
    grade->addWidget(ComboBox2, 1, 2);
    auto* caixas = new QHBoxLayout;
    caixas->addWidget(RadioMaiuscula);
    caixas->addWidget(RadioMinuscula);
    caixas->addWidget(RadioIdentico);
    grade->addLayout(caixas, 1, 3);
    grade->setColumnStretch(1, 1);

    m_modelo = new TQueryModel(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_modelo);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(Panel_ToolBar);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);

    PopupMenu1 = new QMenu(this);
    Localizar1 = PopupMenu1->addAction(QStringLiteral("&Localizar"));
    Localizar1->setShortcut(QKeySequence(Qt::Key_F3));
    OK1 = PopupMenu1->addAction(QStringLiteral("OK"));
    OK1->setShortcut(QKeySequence(Qt::Key_Return));
    Cancela1 = PopupMenu1->addAction(QStringLiteral("Cancela"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    // A shortcut answers only through a widget that is on show, and the pop-up menu is not, so the
    // window carries these actions itself. OK1 is left out because Enter must not be window-wide.
    for (QAction* a : {Localizar1, Cancela1}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    // Enter confirms from the grid; in the search text it searches (second menu).
    OK1->setShortcutContext(Qt::WidgetShortcut);
    DBGrid1->addAction(OK1);
    PopupMenu2 = new QMenu(this);
    Localizar2 = PopupMenu2->addAction(QStringLiteral("Localizar"));

    conecta(B_OK, &QToolButton::clicked, this, [this] { Confirma(); });
    conecta(OK1, &QAction::triggered, this, [this] { Confirma(); });
    conecta(B_Cancela, &QToolButton::clicked, this, [this] { reject(); });
    conecta(Cancela1, &QAction::triggered, this, [this] { reject(); });
    conecta(B_Localiza, &QToolButton::clicked, this, [this] { Localizar(); });
    conecta(Localizar1, &QAction::triggered, this, [this] { Localizar(); });
    conecta(Word_Search, &QLineEdit::returnPressed, this, [this] {
        Localizar();
        // A search that finds a single row confirms and hides the window, and then the grid must
        // not be given the focus.
        if (isVisible())
            DBGrid1->setFocus();
    });
    conecta(Word_Search, &QLineEdit::textChanged, this,
            [this](const QString& texto) { B_Localiza->setEnabled(!texto.isEmpty()); });
    conecta(DBGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex&) { Confirma(); });
    // The header reports the logical section, which is the model's column number even if the
    // sections were moved.
    conecta(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int coluna) { OrdenaPor(coluna); });
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

void TF_PesquisaGlobal5::Open(const QString& sql, int resultField, QVariant& result,
                              const QString& OrderField, pgStyle Style, int DefaultOperator,
                              int DefaultField)
{
    Open(sql, QVariantMap(), resultField, result, OrderField, Style, DefaultOperator, DefaultField);
}

void TF_PesquisaGlobal5::Open(const QString& sql, const QVariantMap& parametros, int resultField,
                              QVariant& result, const QString& OrderField, pgStyle Style,
                              int DefaultOperator, int DefaultField)
{
    // Cleared before anything that can throw, so a cancel, an empty list or an exception all leave
    // the caller with a null result.
    result = QVariant();
    // An earlier call that ended in an exception may have left the query open and rows in the
    // model, so both are emptied before the new statement goes in.
    Query.Close();
    m_modelo->limpa();
    m_filtroAtivo = false;
    Query.SQL() = TSqlPesquisa::monta(sql);
    // The values stay bound while the search and the sort rewrite the text.
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        defineParametro(Query.ParamByName(it.key()), it.value());
    {
        CursorEspera espera;
        Query.Open();
    }
    // The column names are known only once the query is open. That is why it runs before the order
    // is set, and runs a second time through reabre when OrderField is given.
    QStringList nomes;
    for (int c = 0; c < Query.FieldCount(); ++c)
        nomes << Query.Fields(c).fieldName();
    TSqlPesquisa::nomeiaColunas(Query.SQL(), nomes);
    if (!OrderField.trimmed().isEmpty()) {
        // The order must name a column of the result. With CODIGO and NOME, " nome" is accepted
        // and "IDADE" throws before the window appears.
        if (!nomes.contains(OrderField.trimmed(), Qt::CaseInsensitive))
            throw Exception(QStringLiteral("Coluna de ordenação desconhecida: %1").arg(OrderField));
        TSqlPesquisa::defineOrdem(Query.SQL(), OrderField);
        reabre();
    } else {
        m_modelo->carrega(Query);
        ajustaColunas();
    }

    // pgSingle leaves a plain list: the panel and the button go, and F3 stops answering because
    // its action is hidden and disabled.
    m_usaPesquisa = Style == pgWordSearch;
    B_Localiza->setVisible(m_usaPesquisa);
    Panel1->setVisible(m_usaPesquisa);
    Localizar1->setVisible(m_usaPesquisa);
    Localizar1->setEnabled(m_usaPesquisa);
    if (m_usaPesquisa) {
        ComboBox1->clear();
        ComboBox1->addItems(nomes);
        // Set while the list still has every column, so DefaultField counts the columns of the
        // SELECT. With ROWID, CODIGO, NOME and DefaultField 2, index 1 picks CODIGO; when ROWID is
        // then removed, CODIGO stays current at index 0.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        // Goes backwards so that a removal does not shift the entries still to be checked.
        for (int i = ComboBox1->count() - 1; i >= 0; --i) {
            if (ehRowid(ComboBox1->itemText(i)))
                ComboBox1->removeItem(i);
        }
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }
    // With the first row current, OK pressed at once returns that row.
    if (m_modelo->rowCount() > 0)
        DBGrid1->setCurrentIndex(m_modelo->index(0, 0));

    if (ExecutaModal(*this) == QDialog::Accepted) {
        // The row is read after the window has closed but before limpa empties the model below.
        // ResultField 1 reads model column 0; a number outside the columns, or no current row,
        // leaves result null without an error.
        const QModelIndex atual = DBGrid1->currentIndex();
        if (atual.isValid() && resultField >= 1 && resultField <= m_modelo->columnCount())
            result = m_modelo->valor(atual.row(), resultField - 1);
    }
    Query.Close();
    m_modelo->limpa();
}

// The window is reused, so it is centred at each show. The search text of the previous call is
// still there and is selected, so that typing replaces it.
void TF_PesquisaGlobal5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentraNaTela(this);
    if (m_usaPesquisa) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

// Runs the current text of Query again and reloads the grid. The old rows are dropped before the
// query closes. The caller's parameters are not set again here; only the search value is.
void TF_PesquisaGlobal5::reabre()
{
    m_modelo->limpa();
    Query.Close();
    // The search parameter is bound only after Localizar has put its filter in the statement. The
    // value is kept in m_valorFiltro so that a later sort repeats the same search.
    if (m_filtroAtivo)
        Query.ParamByName(TSqlPesquisa::nomeParametro()).setAsString(m_valorFiltro);
    {
        CursorEspera espera;
        Query.Open();
    }
    m_modelo->carrega(Query);
    ajustaColunas();
}

void TF_PesquisaGlobal5::ajustaColunas()
{
    DBGrid1->resizeColumnsToContents();
    for (int c = 0; c < m_modelo->columnCount(); ++c) {
        DBGrid1->setColumnHidden(c, ehRowid(m_modelo->nomesCampos().at(c)));
        // Caps wide columns: one that needs 950 pixels gets 400, one that needs 120 keeps 120.
        DBGrid1->setColumnWidth(c, qMin(DBGrid1->columnWidth(c), 400));
    }
}

void TF_PesquisaGlobal5::Localizar()
{
    const QString coluna = ComboBox1->currentText();
    // Looked up by name because the list's index can differ from the model's once ROWID has been
    // taken out of the list.
    const int indice = m_modelo->indiceCampo(coluna);
    // A column the model does not know ends the search with the statement and the rows untouched.
    if (indice < 0)
        return;
    const TCaixaPesquisa caixa = RadioMaiuscula->isChecked()   ? TCaixaPesquisa::Maiusculas
                                 : RadioMinuscula->isChecked() ? TCaixaPesquisa::Minusculas
                                                               : TCaixaPesquisa::Identico;
    const TSqlPesquisa::Filtro filtro =
        TSqlPesquisa::filtro(m_modelo->nomesCampos().at(indice), m_modelo->categoria(indice),
                             ComboBox2->currentIndex(), caixa, Word_Search->text());
    TSqlPesquisa::defineFiltro(Query.SQL(), filtro.linha);
    // The flag and the value must both be in place before reabre, which reads them to bind the
    // parameter.
    m_filtroAtivo = true;
    m_valorFiltro = filtro.valor;
    reabre();
    // A single hit counts as the answer and closes the window at once; several hits select the
    // first and leave the choice open; with none the window stays for another try.
    if (m_modelo->rowCount() == 1) {
        DBGrid1->setCurrentIndex(m_modelo->index(0, 0));
        Confirma();
    } else if (m_modelo->rowCount() > 1) {
        DBGrid1->setCurrentIndex(m_modelo->index(0, 0));
    }
}

// Changes only the order of the statement, so an active filter stays in force and reabre binds its
// value again.
void TF_PesquisaGlobal5::OrdenaPor(int coluna)
{
    if (coluna < 0 || coluna >= m_modelo->columnCount())
        return;
    TSqlPesquisa::defineOrdem(Query.SQL(), m_modelo->nomesCampos().at(coluna));
    reabre();
}

void TF_PesquisaGlobal5::Confirma()
{
    // Ends the modal run with Accepted; Open then reads the chosen row, so nothing is stored here.
    accept();
}

} // namespace norva
