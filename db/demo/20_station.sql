-- Demo plant of the label station: the operator OPERADOR may print deboning labels on line
-- "DESOSSA 1" of company 1, whose order 100 makes product 1001 under lot 42; terminal
-- ESTACAO01 weighs on a Toledo scale at the port "SCALE" and prints to "PRINTER" (both
-- mapped by the Devices/ settings). Needs the company and products of 10_demo.sql; tests
-- load it too. Re-runnable: rows are added once and kept as they are.

UPDATE norva_fis.empresa SET sif = '1234' WHERE codigo_empresa = 1 AND sif IS NULL;

INSERT INTO norva_pec.parametros (codigo_empresa, habilitado_ue) VALUES (1, 0)
ON CONFLICT DO NOTHING;
INSERT INTO norva_mat.tipo_movimentacao (codigo_tipo_movimentacao, codigo_especie, descricao)
VALUES (1, 'PRD', 'Produção')
ON CONFLICT DO NOTHING;

-- The operator: deboning only; may change the lot of a label, no other right.
INSERT INTO norva_rh.funcionario (username, nome, imprimir_etiqueta_desossa,
    imprimir_etiqueta_miudos, imprimir_etiqueta_tendal, imprimir_etiqueta_embutidos,
    imprimir_etiq_industrializado, utiliza_peso_padrao, permite_alterar_data_impressa,
    permite_reimpressao_etiquetas, permite_alterar_lote_imp_eqta, solicita_senha_altera_lote)
VALUES ('OPERADOR', 'Operador de demonstração', 1, 0, 0, 0, 0, 0, 0, 0, 1, 0)
ON CONFLICT DO NOTHING;
INSERT INTO norva_pcp.parametro_usuario_estorno (codigo_empresa, usuario, tipo_permissao_estorno,
                                                 forma_leitura)
VALUES (1, 'OPERADOR', 'T', 'A')
ON CONFLICT DO NOTHING;

-- The line.
INSERT INTO norva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao,
    tipo_processo, ativa, codigo_fabrica, informar_qtde_pecas, permite_selecionar_op,
    possui_etapas_producao, permite_alt_dt_impres_sd_prd, desativar_controle_pc_produz,
    lote_abate_etiqueta_op_destino, localiza_op_said_prod_codbarra, identifica_produto_produzir,
    utiliza_esteira_automatizada, obriga_ordem_recebimento_op, utiliza_pre_etq_quantidade,
    pre_etiqueta_saida_producao, pre_etiqueta_idalfanumerico)
VALUES (10, 1, 'DESOSSA 1', 'D', 1, '7', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)
ON CONFLICT DO NOTHING;
INSERT INTO norva_pcp.usuario_linha_producao (id_linha_producao, usuario)
VALUES (10, 'OPERADOR')
ON CONFLICT DO NOTHING;

-- Production parameters and box numbers.
INSERT INTO norva_pcp.parametros (id_parametros, codigo_empresa, producao, reprocessamento,
    reclassificacao, hora_inicio_dia, impressao_automatica_producao, dias_limite_producao,
    utiliza_controle_producao, utiliza_controle_paradas, confirmar_produto_saida_prod,
    utiliza_estocagem_producao, producao_por_local, tara_carretilha, tara_gancheira)
VALUES (1, 1, 1, 0, 0, NULL, 1, 2, 0, 0, 0, 0, 0, 0, 0)
ON CONFLICT DO NOTHING;
INSERT INTO norva_pcp.parametro_numero_etiqueta (codigo_empresa, formato_numero_caixa,
                                                 imprime_empresa)
VALUES (1, '000000000', 1)
ON CONFLICT DO NOTHING;

-- Terminal and scale.
INSERT INTO norva_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao,
    porta_impressora_1, terminal_sem_porta_serial, tipo_leitor)
VALUES (1, 1, 'ESTACAO01', 'PRINTER', 0, NULL)
ON CONFLICT DO NOTHING;
INSERT INTO norva_pcp.balanca (id_balanca, nome_modelo_balanca, descricao, rotina)
VALUES (1, 'TOLEDO', 'Toledo', 'T')
ON CONFLICT DO NOTHING;
INSERT INTO norva_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca,
    id_balanca, padrao, comunicacao, porta, bits_segundos, bits_dados, bits_parada, paridade,
    controle_fluxo, inicio_string, fim_string, caracter_estab, caracter_zerada, numero_decimais,
    protocolo_captura_peso, detectar_porta_serial)
VALUES (1, 1, 1, 1, 'S', 'SCALE', 9600, 8, 1, 'NENHUM', 'NENHUM', 2, 3, 'E', 'O', 2, 0, 0)
ON CONFLICT DO NOTHING;

-- Product 1001 with its EAN, packaging, material and label layout.
INSERT INTO norva_ven.embalagem (id_embalagem, descricao, peso, utiliza_embalagem_plastica,
                                 peso_embalagem_plastica)
VALUES (1, 'Caixa de papelão', 0.6, 0, 0)
ON CONFLICT DO NOTHING;
INSERT INTO norva_mat.material (codigo_material) VALUES (1) ON CONFLICT DO NOTHING;
-- The label, one line: "CX 000000001007 11,900 KG VAL 08/06/2026" and CR LF.
INSERT INTO norva_ven.layout_exp (id_layout_exp, descricao, sql, ativo)
VALUES (1, 'CAIXA DEMO',
        'select numero_caixa, peso, data_validade from norva_pcp.lote_entrada'
        || ' where numero_caixa = :NUMERO_CAIXA',
        1)
ON CONFLICT DO NOTHING;
UPDATE norva_ven.layout_exp
   SET sql = 'select numero_caixa, peso, data_validade from norva_pcp.lote_entrada'
             || ' where numero_caixa = :NUMERO_CAIXA'
 WHERE id_layout_exp = 1
   AND sql = 'select numero_caixa, peso from norva_pcp.lote_entrada where numero_caixa = :NUMERO_CAIXA';
INSERT INTO norva_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo)
VALUES (1, 1, 1, 0)
ON CONFLICT DO NOTHING;
INSERT INTO norva_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo,
                                        conteudo, formato, elimina_espaco_vazio)
VALUES (1, 1, 1, 'C', 'CX ', NULL, 0), (2, 1, 2, 'V', 'NUMERO_CAIXA', NULL, 0),
       (3, 1, 3, 'C', ' ', NULL, 0), (4, 1, 4, 'V', 'PESO', 'FM9990D000', 0),
       (5, 1, 5, 'C', ' KG VAL ', NULL, 0), (6, 1, 6, 'V', 'DATA_VALIDADE', 'DD/MM/YYYY', 0)
ON CONFLICT DO NOTHING;
UPDATE norva_mat.material SET id_layout_exp = 1 WHERE codigo_material = 1 AND id_layout_exp IS NULL;
UPDATE norva_ven.produto
   SET codigo_material = 1, id_embalagem = 1, quantidade_embalagem = 1, peso_bruto = 13,
       peso_liquido = 12, permite_peso_padrao = 0, utiliza_pre_pesagem = 0,
       imprimir_etiqueta_producao = 1, dias_validade = 90, utiliza_recipiente_industrial = 0,
       origem = 'P'
 WHERE codigo_produto = '1001' AND codigo_material IS NULL;
INSERT INTO norva_ven.produto_ean (sequencial_produto, codigo_ean, codigo_empresa)
SELECT p.sequencial_produto, '7890000000017', 1 FROM norva_ven.produto p
 WHERE p.codigo_produto = '1001'
ON CONFLICT DO NOTHING;

-- The lot and who may use it.
INSERT INTO norva_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote, descricao,
    origem, operacao, valida_peso, valida_qtde_peca, amostra, sobra_producao,
    retorno_materia_prima)
VALUES (1, 1, 42, 'LOTE DEMO', 'P', 'PR', 0, 0, 0, 0, 0)
ON CONFLICT DO NOTHING;
INSERT INTO norva_pcp.parametro_lote_usuario (id_parametro_lote, usuario) VALUES (1, 'OPERADOR')
ON CONFLICT DO NOTHING;

-- Slaughter destination: domestic market.
INSERT INTO norva_pec.destino_abate (id_destino_abate, mercado_interno, tipo_destino,
    utiliza_controle_peca, data_producao_data_abate, lote_abate_testeira)
VALUES (1, 1, 'D', 0, 0, 0)
ON CONFLICT DO NOTHING;

-- The order of the line, its item for product 1001, and its open time record (running).
INSERT INTO norva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao,
    data_programacao, situacao, prioridade, descricao, operacao)
VALUES (100, 1, 10, date_trunc('day', norva.sysdate()), 'A', 1, 'OP DEMO', 'P')
ON CONFLICT DO NOTHING;
INSERT INTO norva_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto,
    situacao, quantidade_produzida, quantidade_produzir, tolerancia, tipo_unidade_medida,
    prioridade_producao, id_parametro_lote, id_layout_exp, lote_abate_etiqueta)
SELECT 1000, 100, p.sequencial_produto, 'A', 0, 1000, 0, 'P', 1, 1, 1, 0
  FROM norva_ven.produto p WHERE p.codigo_produto = '1001'
ON CONFLICT DO NOTHING;
INSERT INTO norva_pcp.historico_horas_tabela_pcp (id_historico_horas, id_tabela_pcp, situacao,
                                                  data_inicio, data_fim)
VALUES (1, 100, 'A', date_trunc('day', norva.sysdate()), NULL)
ON CONFLICT DO NOTHING;
