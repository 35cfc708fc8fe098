#pragma once

#include "Registro.h"

#include <QString>
#include <QVariant>

namespace norva {

class TEstacao;
class TJanelaEstacao;

// No weight is taken while a correction runs; the scale is connected again on every path.
class TPausaBalanca
{
public:
    explicit TPausaBalanca(TEstacao& estacao);
    ~TPausaBalanca();
    TPausaBalanca(const TPausaBalanca&) = delete;
    TPausaBalanca& operator=(const TPausaBalanca&) = delete;

private:
    TEstacao& m_estacao;
    bool m_pausada = false;
};

// Q_Produto of the corrections: the box by its id, or by its number when the id is unknown.
TRegistro caixaCorrecao(const QVariant& idLoteEntrada, const QString& numeroCaixa);

// A reversed box, or one whose first label is still pending, is refused with its message.
bool recusaCaixaCorrecao(TJanelaEstacao& janela, const TRegistro& caixa,
                         const QString& numeroCaixa);

// After a correction the operator starts production again with F1.
void fechaEntradaCorrecao(TEstacao& estacao);

// The description of a reason typed as its number; empty when the text is no number or the
// reason does not exist.
QString descricaoMotivo(const QString& tabela, const QString& chave, const QString& id);

} // namespace norva
