/*
 * Loads the accounting inconsistencies into a grid and turns the same rows into an HTML report for
 * the printer. One column table, kColunas, sets the captions, the order and the choice of fields
 * for both. The constructor only prepares the query and the report heading; abreInconsistencias
 * has to run before the grid or the report has rows. The report reads the model and not the query,
 * so it prints what was last loaded.
 */
#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include "FormatSettings.h"
#include "Norva.h"
#include "TQueryModel.h"

#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace norva {

namespace {

// Pairs a query field with its caption. Captions hold accented letters and are decoded as UTF-8,
// while field names are plain ASCII.
struct Coluna
{
    const char* campo;
    const char* titulo;
};

// The grid's and the report's columns, in order.
const Coluna kColunas[] = {
    {"CODIGO_EMPRESA", "Empresa"}, {"DATA", "Data"},           {"CHAVE", "Chave"},
    {"ESPECIE", "Espécie"},        {"DOCUMENTO", "Documento"}, {"DESCRICAO", "Descrição"}};

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent), Q_Inconsistencia(TDatabase::moduleName()),
      m_impressora(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    resize(900, 480);

    B_Imprime = adicionaBotao(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"), 0);
    conecta(B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(); });

    m_modelo = new TQueryModel(this);
    for (const Coluna& c : kColunas)
        m_modelo->defineTitulo(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo));
    cxGrid1 = new QTableView(Corpo);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(m_modelo);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->verticalHeader()->hide();
    lblTotal = new QLabel(Corpo);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    LayoutCorpo->addWidget(cxGrid1, 1);
    LayoutCorpo->addWidget(lblTotal);

    // The DESCRICAO column depends on the alias descricao, which holds the first 250 characters of
    // descricao_erro. The other columns come from i.*.
    Q_Inconsistencia.SQL() << QStringLiteral(
                                  "select i.*, substr(i.descricao_erro, 1, 250) descricao")
                           << QStringLiteral("  from norva_fis.inconsistencia_contabilizacao i")
                           << QStringLiteral(" order by data, especie");

    // The heading values are taken once, at construction. Both ends of the period are the server's
    // current day, and reopening the list does not renew them.
    const QVariant empresa = RetornaEmpresa();
    sEmpresaContabil = RetornaNomeEmpresa(empresa.toDouble());
    const QString hoje = dateToStr(DataServidor().date());
    sPeriodoContabil = hoje + QStringLiteral(" a ") + hoje;
}

// Defined here because the header only declares QPrinter, and unique_ptr needs the complete type
// to delete it.
TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

int TF_ProcessarContabilizacaoInconsistencia::abreInconsistencias()
{
    Q_Inconsistencia.Close();
    Q_Inconsistencia.Open();
    m_modelo->carrega(Q_Inconsistencia);
    // Only the listed columns are shown, in the listed order.
    QHeaderView* cabecalho = cxGrid1->horizontalHeader();
    // The query returns more fields than the grid shows, so every column is hidden first and the
    // listed ones are brought back below.
    for (int c = 0; c < m_modelo->columnCount(); ++c)
        cxGrid1->setColumnHidden(c, true);
    int destino = 0;
    for (const Coluna& c : kColunas) {
        // A field missing from the result is skipped without using up a position, so the remaining
        // columns stay adjacent.
        const int indice = m_modelo->indiceCampo(QString::fromLatin1(c.campo));
        if (indice < 0)
            continue;
        cxGrid1->setColumnHidden(indice, false);
        // moveSection counts visual positions, and each move shifts others, so the position is
        // looked up again every time. With CHAVE, DATA, X, CODIGO_EMPRESA, moving CODIGO_EMPRESA
        // from 3 to 0 pushes DATA from 1 to 2; DATA then moves from 2 to 1.
        cabecalho->moveSection(cabecalho->visualIndex(indice), destino++);
    }
    cxGrid1->resizeColumnsToContents();
    lblTotal->setText(QStringLiteral("Total:") +
                      formatFloat(QStringLiteral("#,##0"), m_modelo->rowCount()));
    return m_modelo->rowCount();
}

QString TF_ProcessarContabilizacaoInconsistencia::relatorioHtml() const
{
    QString html = QStringLiteral("<html><body style=\"font-family: sans-serif; font-size: 9pt\">");
    html += QStringLiteral("<h2>Relação Inconsistências Contabilização</h2>");
    // Both values go into one arg() call, so a "%2" inside the company name is not taken for a
    // placeholder.
    html += QStringLiteral("<p><b>Empresa:</b> %1<br><b>Período:</b> %2</p>")
                .arg(sEmpresaContabil.toHtmlEscaped(), sPeriodoContabil.toHtmlEscaped());
    html += QStringLiteral(
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><tr>");
    std::vector<int> indices;
    for (const Coluna& c : kColunas) {
        // Unlike the grid, the report keeps a missing field: its index stays negative and its
        // cells stay empty, which holds the other cells under their headings.
        indices.push_back(m_modelo->indiceCampo(QString::fromLatin1(c.campo)));
        html += QStringLiteral("<th align=\"left\">%1</th>").arg(QString::fromUtf8(c.titulo));
    }
    html += QStringLiteral("</tr>");
    for (int linha = 0; linha < m_modelo->rowCount(); ++linha) {
        html += QStringLiteral("<tr>");
        for (int indice : indices) {
            const QString texto =
                indice < 0 ? QString() : m_modelo->index(linha, indice).data().toString();
            // Escaped because a "<" or "&" in the data would otherwise be read as markup.
            html += QStringLiteral("<td>%1</td>").arg(texto.toHtmlEscaped());
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table></body></html>");
    return html;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    QTextDocument relatorio;
    relatorio.setHtml(relatorioHtml());
    relatorio.print(m_impressora.get());
}

} // namespace norva
