#pragma once

#include <QByteArray>
#include <QString>

struct zint_symbol;

namespace norva {

// One barcode encoded by Zint, read back as its grid of modules.
class TCodigoZint
{
public:
    TCodigoZint();
    ~TCodigoZint();
    TCodigoZint(const TCodigoZint&) = delete;
    TCodigoZint& operator=(const TCodigoZint&) = delete;

    // symbology and mode are Zint's BARCODE_* and *_MODE; false when Zint refused the data.
    bool codifica(int simbologia, int modo, const QByteArray& dados, int opcao1 = -1,
                  int opcao2 = 0);
    int linhas() const;
    int colunas() const;
    bool modulo(int linha, int coluna) const;
    // The text Zint prints under a linear barcode.
    QString texto() const;
    // Zint's error or warning of the last codifica; empty when there was none.
    QString mensagem() const;

private:
    zint_symbol* m_simbolo;
    int m_resultado = 0;
};

} // namespace norva
