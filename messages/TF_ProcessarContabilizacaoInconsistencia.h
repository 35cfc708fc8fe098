#pragma once

#include "Query.h"
#include "TF_Single_Form5.h"

#include <memory>

class QLabel;
class QPrinter;
class QTableView;

namespace norva {

class TQueryModel;

// The list of accounting inconsistencies left by the online accounting, with a
// printable report.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5
{
    Q_OBJECT

public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    // Reopens the list; returns its number of rows.
    int abreInconsistencias();

    // The printer "&Imprime" sends the report to (the default printer at first).
    QPrinter& impressora() { return *m_impressora; }
    // The report as the printer receives it.
    QString relatorioHtml() const;
    void B_ImprimeClick();

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    QToolButton* B_Imprime;
    QTableView* cxGrid1;
    QLabel* lblTotal;
    TQuery Q_Inconsistencia;

private:
    TQueryModel* m_modelo;
    std::unique_ptr<QPrinter> m_impressora;
};

} // namespace norva
