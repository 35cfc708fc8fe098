-- Corrections at the station: second copies and reprints of boxes already in stock, the
-- box-number dialog that names them (typed, scanned through a barcode layout, by product or
-- by pre-label) and the reasons the operator gives.
SET client_min_messages = warning;

CREATE TABLE IF NOT EXISTS norva_pcp.motivo_segunda_via (
    id_motivo_segunda_via numeric PRIMARY KEY,
    descricao             varchar(100)
);
CREATE TABLE IF NOT EXISTS norva_pcp.motivo_estorno_producao (
    id_motivo_estorno numeric PRIMARY KEY,
    descricao         varchar(100)
);

-- Barcode layouts of box labels, chosen by the length of the reading (campo_chave); each
-- item places one value (coluna_relacionada) at posicao (from 1) with qtd_digitos characters.
CREATE TABLE IF NOT EXISTS norva_pcp.parametro_codigo_barras (
    id_parametro_codigo_barras numeric PRIMARY KEY,
    campo_chave                numeric NOT NULL
);
CREATE TABLE IF NOT EXISTS norva_pcp.item_parametro_codigo_barras (
    id_item_parametro_codigo_barras numeric PRIMARY KEY,
    id_parametro_codigo_barras      numeric NOT NULL
        REFERENCES norva_pcp.parametro_codigo_barras ON DELETE CASCADE,
    coluna_relacionada              varchar(30) NOT NULL,
    posicao                         numeric NOT NULL,
    qtd_digitos                     numeric NOT NULL
);
CREATE INDEX IF NOT EXISTS item_parametro_codigo_barras_parametro
    ON norva_pcp.item_parametro_codigo_barras (id_parametro_codigo_barras);

-- A box leaves stock by reversal or shipping, and may be reserved for a sales order.
ALTER TABLE norva_pcp.lote_entrada
    ADD COLUMN IF NOT EXISTS estorno numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS expedido numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS cancelado numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS id_item_pedido_lote numeric,
    ADD COLUMN IF NOT EXISTS usuario_criacao varchar(30) DEFAULT norva.usuario();
CREATE INDEX IF NOT EXISTS segunda_via_lote_entrada ON norva_pcp.segunda_via (id_lote_entrada);

-- The station kind an order is made for (the line's process type).
ALTER TABLE norva_pcp.tabela_pcp ADD COLUMN IF NOT EXISTS origem varchar(1);

ALTER TABLE norva_rh.funcionario
    ADD COLUMN IF NOT EXISTS permite_impressao_2_via numeric(1) DEFAULT 0;
