#pragma once

#include "ContextoOrdem.h"

#include <QPointer>
#include <QString>

class QSerialPort;

namespace norva {

// A product code from the serial barcode reader. The reader's packet event calls
// descartaNulosBalanca, processaLeituraProduto and limpaLeitor in that order.
class TLeitorProduto
{
public:
    explicit TLeitorProduto(TJanelaOrdem& janela) : m_janela(janela) {}

    // The port whose buffers limpaLeitor clears; may be null.
    void setPorta(QSerialPort* porta);

    // While set, NUL characters of a reading are dropped (ComPort's DiscardNull).
    void descartaNulosBalanca() { m_descartaNulos = true; }
    bool descartaNulos() const { return m_descartaNulos; }
    // codigo_produto_old is the window's field the barcode mode empties.
    void processaLeituraProduto(const QString& leitura, QString& codigo_produto_old);
    void limpaLeitor();

private:
    TJanelaOrdem& m_janela;
    QPointer<QSerialPort> m_porta;
    bool m_descartaNulos = false;
};

} // namespace norva
