#pragma once

#include "Protegido.h"
#include "Query.h"
#include "SqlPesquisa.h"

#include <QDialog>
#include <QVariant>
#include <QVariantMap>

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolButton;

namespace norva {

class BarraFerramentas;
class TQueryModel;

enum pgStyle
{
    pgSingle = 0,
    pgWordSearch = 1,
};

// Lookup settings kept by callers.
struct TParametrosPesquisa
{
    QString Sql;
    QVariant ResultField;
    QVariant DefaultField;
    QVariant DefaultOperator;
    QString nomeCampoAtivo;
    pgStyle Style = pgWordSearch;
};

// The shared lookup window: lists the rows of a caller's SELECT, filters them by one
// column and comparison, sorts by a clicked column title and returns one column of
// the chosen row.
class TF_PesquisaGlobal5 : public Protegido<QDialog>
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    // result: column ResultField (1-based) of the chosen row, Null when cancelled.
    void Open(const QString& sql, int ResultField, QVariant& result, const QString& OrderField = {},
              pgStyle Style = pgWordSearch, int DefaultOperator = 3, int DefaultField = 2);
    // The same, with values for the statement's ":name" parameters, sent as binds: a double
    // as a number, an int as an integer, a QDate or QDateTime as a date, anything else as
    // text. "valor_pesquisa" is the search's own.
    void Open(const QString& sql, const QVariantMap& parametros, int ResultField, QVariant& result,
              const QString& OrderField = {}, pgStyle Style = pgWordSearch, int DefaultOperator = 3,
              int DefaultField = 2);

    // Own fields, kept for callers; Open takes its settings as arguments.
    int ResultField = 1;
    bool WordSearch = false;
    QWidget* TableForm = nullptr;

    BarraFerramentas* Panel_ToolBar;
    QToolButton* B_OK;
    QToolButton* B_Cancela;
    QToolButton* B_Localiza;
    QToolButton* B_Tabela;
    QFrame* Panel1;
    QLineEdit* Word_Search;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;
    QTableView* DBGrid1;
    QMenu* PopupMenu1;
    QAction* Localizar1;
    QAction* OK1;
    QAction* Cancela1;
    QMenu* PopupMenu2;
    QAction* Localizar2;

    TQuery Query;
    TQueryModel* modelo() const { return m_modelo; }

    void Localizar();
    void OrdenaPor(int coluna);
    void Confirma();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reabre();
    // Hides ROWID columns and fits the others to their contents.
    void ajustaColunas();

    TQueryModel* m_modelo;
    bool m_usaPesquisa = false;
    bool m_filtroAtivo = false;
    QString m_valorFiltro;
};

// The module-wide lookup window, created when the module loads; null outside that life.
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;

} // namespace norva
