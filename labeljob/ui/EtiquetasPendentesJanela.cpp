#include "EtiquetasPendentesJanela.h"

#include "Exceptions.h"
#include "Mensagens.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace norva {

namespace {

// Qt does not carry exceptions through its event loop: the operator sees the failure.
template <typename F> void protegido(F acao)
{
    try {
        acao();
    } catch (const Exception& e) {
        MensagemPadrao(e.message(), 12, true);
    } catch (const std::exception& e) {
        MensagemPadrao(QString::fromLocal8Bit(e.what()), 12, true);
    }
}

} // namespace

TF_EtiquetasPendentes::TF_EtiquetasPendentes(TDatabase& banco, const QString& terminal,
                                             QWidget* parent)
    : QDialog(parent), m_pendentes(banco, terminal)
{
    setObjectName(QStringLiteral("F_EtiquetasPendentes"));
    setWindowTitle(QStringLiteral("Etiquetas Pendentes"));
    grdPendentes = new QTableWidget(0, 2, this);
    grdPendentes->setObjectName(QStringLiteral("grdPendentes"));
    grdPendentes->setHorizontalHeaderLabels({QStringLiteral("Caixa"), QStringLiteral("Data")});
    grdPendentes->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPendentes->setSelectionMode(QAbstractItemView::SingleSelection);
    grdPendentes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPendentes->horizontalHeader()->setStretchLastSection(true);
    btnReimprimir = new QPushButton(QStringLiteral("&Reimprimir"), this);
    btnReimprimir->setObjectName(QStringLiteral("btnReimprimir"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar caixa"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnReimprimir);
    botoes->addWidget(btnCancelar);
    botoes->addStretch();
    botoes->addWidget(btnFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdPendentes);
    layout->addLayout(botoes);

    connect(btnReimprimir, &QPushButton::clicked, this, [this] { btnReimprimirClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
    protegido([this] { Atualiza(); });
}

void TF_EtiquetasPendentes::Atualiza()
{
    m_caixas = m_pendentes.Lista();
    grdPendentes->setRowCount(int(m_caixas.size()));
    for (int i = 0; i < int(m_caixas.size()); ++i) {
        grdPendentes->setItem(i, 0, new QTableWidgetItem(m_caixas[size_t(i)].numeroCaixa));
        grdPendentes->setItem(i, 1,
                              new QTableWidgetItem(m_caixas[size_t(i)].data.toString(
                                  QStringLiteral("dd/MM/yyyy HH:mm:ss"))));
    }
    if (!m_caixas.empty())
        grdPendentes->selectRow(0);
    btnReimprimir->setEnabled(!m_caixas.empty());
    btnCancelar->setEnabled(!m_caixas.empty());
}

bool TF_EtiquetasPendentes::selecionada(TCaixaPendente& caixa) const
{
    const int linha = grdPendentes->currentRow();
    if (linha < 0 || linha >= int(m_caixas.size()))
        return false;
    caixa = m_caixas[size_t(linha)];
    return true;
}

void TF_EtiquetasPendentes::btnReimprimirClick()
{
    protegido([this] {
        TCaixaPendente caixa;
        if (!selecionada(caixa))
            return;
        m_pendentes.Reimprime(caixa.idLoteEntrada);
        Atualiza();
    });
}

void TF_EtiquetasPendentes::btnCancelarClick()
{
    protegido([this] {
        TCaixaPendente caixa;
        if (!selecionada(caixa))
            return;
        m_pendentes.Cancela(caixa.idLoteEntrada);
        Atualiza();
    });
}

} // namespace norva
