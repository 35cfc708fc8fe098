-- Demo plant: one company, its configuration and a few products. Re-runnable.
INSERT INTO norva_fis.empresa (codigo_empresa, razao_social)
VALUES (1, 'Frigorífico Demonstração Ltda')
ON CONFLICT (codigo_empresa) DO NOTHING;

INSERT INTO norva.config_norva (arquivo_balanca, utiliza_rendimento, permite_data_abate_impres_etq,
                                utiliza_wf_producao)
SELECT NULL, 0, 0, 0 WHERE NOT EXISTS (SELECT 1 FROM norva.config_norva);

INSERT INTO norva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_unidade_medida)
VALUES (1, '1001', 'Picanha bovina resfriada', 'KG'),
       (2, '1002', 'Alcatra bovina resfriada', 'KG'),
       (3, '2001', 'Costela suína congelada', 'KG')
ON CONFLICT (sequencial_produto) DO NOTHING;
