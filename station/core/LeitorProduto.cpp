#include "LeitorProduto.h"

#include "Texto.h"

#include <QSerialPort>

namespace norva {

void TLeitorProduto::processaLeituraProduto(const QString& leitura, QString& codigo_produto_old)
{
    QString dados = leitura;
    if (m_descartaNulos)
        dados.remove(QChar(u'\0'));
    // Trimmed first: a reading of line ends alone is no reading, and the EAN is looked up
    // without them.
    dados = Trim(dados);
    if (dados.isEmpty() || !m_janela.campoProdutoHabilitado())
        return;
    if (m_janela.identificaProdutoPorCodigoBarras()) {
        codigo_produto_old.clear();
        m_janela.localizaProdutoPorEAN(dados);
        m_janela.paraTimerLeitor();
        return;
    }
    m_janela.defineCampoProduto(dados);
    m_janela.entradaProduto();
}

void TLeitorProduto::setPorta(QSerialPort* porta)
{
    m_porta = porta;
}

void TLeitorProduto::limpaLeitor()
{
    // Errors of the port are ignored: the next reading comes anyway.
    if (m_porta && m_porta->isOpen())
        m_porta->clear();
    m_descartaNulos = false;
}

} // namespace norva
