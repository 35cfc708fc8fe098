/*
 * Wraps one zint_symbol for the life of the object: each codifica clears and refills it, and the
 * readers then return what that last call left in it.
 */
#include "CodigoZint.h"

#include <new>
#include <zint.h>

namespace norva {

TCodigoZint::TCodigoZint() : m_simbolo(ZBarcode_Create())
{
    if (!m_simbolo)
        throw std::bad_alloc();
}

TCodigoZint::~TCodigoZint()
{
    ZBarcode_Delete(m_simbolo);
}

bool TCodigoZint::codifica(int simbologia, int modo, const QByteArray& dados, int opcao1,
                           int opcao2)
{
    ZBarcode_Clear(m_simbolo);
    m_simbolo->symbology = simbologia;
    m_simbolo->input_mode = modo;
    m_simbolo->option_1 = opcao1;
    m_simbolo->option_2 = opcao2;
    m_resultado = ZBarcode_Encode(
        m_simbolo, reinterpret_cast<const unsigned char*>(dados.constData()), int(dados.size()));
    // Codes below ZINT_ERROR are warnings: the symbol exists and mensagem() holds the text.
    return m_resultado < ZINT_ERROR;
}

int TCodigoZint::linhas() const
{
    return m_simbolo->rows;
}

int TCodigoZint::colunas() const
{
    return m_simbolo->width;
}

bool TCodigoZint::modulo(int linha, int coluna) const
{
    // Eight modules to a byte, lowest bit first: column 10 is bit 2 of byte 1. linha and coluna
    // must stay below linhas() and colunas().
    return (m_simbolo->encoded_data[linha][coluna >> 3] >> (coluna & 7)) & 1;
}

QString TCodigoZint::texto() const
{
    return QString::fromUtf8(reinterpret_cast<const char*>(m_simbolo->text));
}

QString TCodigoZint::mensagem() const
{
    return m_resultado == 0 ? QString() : QString::fromUtf8(m_simbolo->errtxt);
}

} // namespace norva
