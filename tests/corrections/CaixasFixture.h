#pragma once

// Boxes already in stock on the demo plant, as corrections find them.

#include "../access/AcessoFixture.h"
#include "DialogosCorrecao.h"

#include <QString>

namespace norva::test {

// Box id of product 1001 on order 100 (item 1000, line 10), labelled by ESTACAO01 at
// 10:00:00 plus segundos of the demo day; extra columns as "col = value, ..." afterwards.
inline void insereCaixa(const ScratchDatabase& banco, int id, const QString& numero,
                        int segundos = 0, const QString& extra = {})
{
    banco.exec(QStringLiteral(
                   "insert into norva_pcp.lote_entrada (id_lote_entrada, numero_caixa,"
                   " sequencial_produto, id_tabela_pcp, id_item_tabela_pcp, id_linha_producao,"
                   " producao, nome_terminal, peso, tara_total, quantidade, data_producao,"
                   " data_etiqueta)"
                   " select %1, '%2', p.sequencial_produto, 100, 1000, 10, 1, 'ESTACAO01', 12.5,"
                   " 0.5, 1, timestamp '2026-03-10', timestamp '2026-03-10 10:00:00' + %3 *"
                   " interval '1 second' from norva_ven.produto p where p.codigo_produto = '1001'")
                   .arg(id)
                   .arg(numero)
                   .arg(segundos));
    if (!extra.isEmpty())
        banco.exec(QStringLiteral("update norva_pcp.lote_entrada set %1 where id_lote_entrada = %2")
                       .arg(extra)
                       .arg(id));
}

// The correction's dialogs answered by the test: the password's user and the box named.
struct DialogosTeste : TDialogosCorrecao
{
    std::optional<QString> usuario;
    std::optional<TCaixaInformada> informada;
    int senhas = 0;
    int caixas = 0;
    TPedidoCaixa pedido;

    std::optional<QString> confirmaSenha() override
    {
        ++senhas;
        return usuario;
    }
    std::optional<TCaixaInformada> informaCaixa(const TPedidoCaixa& p) override
    {
        ++caixas;
        pedido = p;
        return informada;
    }
};

} // namespace norva::test
