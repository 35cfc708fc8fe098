-- Reference rows of the station's corrections on the demo plant. Switches that change what
-- the station does (an operator's rights) are left to each test. Re-runnable.

INSERT INTO norva_pcp.motivo_segunda_via (id_motivo_segunda_via, descricao)
VALUES (1, 'ETIQUETA DANIFICADA')
ON CONFLICT DO NOTHING;
INSERT INTO norva_pcp.motivo_estorno_producao (id_motivo_estorno, descricao)
VALUES (1, 'ERRO DE PESAGEM')
ON CONFLICT DO NOTHING;

UPDATE norva_pcp.parametros SET quantidade_segunda_via = 2
 WHERE codigo_empresa = 1 AND quantidade_segunda_via IS NULL;

-- A 12-character box barcode: the 9-digit number, then the 3-digit factory code.
INSERT INTO norva_pcp.parametro_codigo_barras (id_parametro_codigo_barras, campo_chave)
VALUES (1, 12)
ON CONFLICT DO NOTHING;
INSERT INTO norva_pcp.item_parametro_codigo_barras (id_item_parametro_codigo_barras,
    id_parametro_codigo_barras, coluna_relacionada, posicao, qtd_digitos)
VALUES (1, 1, 'NUMERO_CAIXA', 1, 9), (2, 1, 'CODIGO_FABRICA', 10, 3)
ON CONFLICT DO NOTHING;

-- Order 100 is a deboning order: the last-label reprint looks for the station's kind.
UPDATE norva_pcp.tabela_pcp SET origem = 'D' WHERE id_tabela_pcp = 100 AND origem IS NULL;

-- The reason the last-weighing reversal uses; internal labels of item 1000, free.
UPDATE norva_pcp.parametros SET id_motivo_estorno = 1
 WHERE codigo_empresa = 1 AND id_motivo_estorno IS NULL;
INSERT INTO norva_pcp.etiqueta_interna (id_etiqueta_interna) VALUES (9001), (9002)
ON CONFLICT DO NOTHING;
