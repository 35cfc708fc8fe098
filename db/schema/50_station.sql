-- The production label station: operators and their rights, lines, processes and
-- terminals, production parameters, products, orders and lots, and the product details
-- the weighing cycle reads. Tables of earlier files only gain columns here.
SET client_min_messages = warning;

-- Operators: the employee row of a database user, with the station rights (1 grants).
CREATE TABLE IF NOT EXISTS norva_rh.funcionario (
    username                      varchar(30) PRIMARY KEY,
    nome                          varchar(200),
    imprimir_etiqueta_desossa     numeric(1) DEFAULT 0,
    imprimir_etiqueta_miudos      numeric(1) DEFAULT 0,
    imprimir_etiqueta_tendal      numeric(1) DEFAULT 0,
    imprimir_etiqueta_embutidos   numeric(1) DEFAULT 0,
    imprimir_etiq_industrializado numeric(1) DEFAULT 0,
    utiliza_peso_padrao           numeric(1) DEFAULT 0,
    permite_alterar_data_impressa numeric(1) DEFAULT 0,
    permite_reimpressao_etiquetas numeric(1) DEFAULT 0,
    permite_alterar_lote_imp_eqta numeric(1) DEFAULT 0,
    solicita_senha_altera_lote    numeric(1) DEFAULT 0
);

-- Oracle's ALL_USERS: the login roles, the role's oid standing for USER_ID (unsigned 32-bit,
-- so bigint).
CREATE OR REPLACE VIEW public.all_users AS
    SELECT r.rolname::varchar(128) AS username, r.oid::bigint AS user_id
      FROM pg_catalog.pg_roles r
     WHERE r.rolcanlogin;

-- NORVA.PERMISSAO_EMPRESA: 1 when the session may work for the company. The host's own
-- per-user company rules are outside the station; a registered company is allowed.
CREATE OR REPLACE FUNCTION norva.permissao_empresa(p_codigo_empresa numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN EXISTS (SELECT 1 FROM norva_fis.empresa e
                              WHERE e.codigo_empresa = p_codigo_empresa) THEN 1 ELSE 0 END::numeric
$$;

-- Production lines: the station reads every flag of its line.
ALTER TABLE norva_pcp.linha_producao
    ADD COLUMN IF NOT EXISTS descricao varchar(100),
    ADD COLUMN IF NOT EXISTS ativa numeric(1) DEFAULT 1,
    ADD COLUMN IF NOT EXISTS codigo_almoxarifado_producao numeric,
    ADD COLUMN IF NOT EXISTS desativar_controle_pc_produz numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS permite_selecionar_op numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS lote_abate_etiqueta_op_destino numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS informar_qtde_pecas numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS possui_etapas_producao numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS localiza_op_said_prod_codbarra numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS identifica_produto_produzir numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS permite_alt_dt_impres_sd_prd numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS id_layout_etq_entrada_desossa numeric,
    ADD COLUMN IF NOT EXISTS utiliza_esteira_automatizada numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS obriga_ordem_recebimento_op numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS utiliza_pre_etq_quantidade numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS pre_etiqueta_saida_producao numeric(1),
    ADD COLUMN IF NOT EXISTS fornecedor_esteira_automat varchar(30),
    ADD COLUMN IF NOT EXISTS pre_etiqueta_idalfanumerico numeric(1);

-- Which users may work on a line (user names as the roles are spelled).
CREATE TABLE IF NOT EXISTS norva_pcp.usuario_linha_producao (
    id_linha_producao numeric NOT NULL,
    usuario           varchar(30) NOT NULL,
    PRIMARY KEY (id_linha_producao, usuario)
);

-- Production steps of lines with stages. Weighing letters: 'A' automatic, 'M' manual.
CREATE TABLE IF NOT EXISTS norva_pcp.processo (
    id_processo numeric PRIMARY KEY,
    descricao   varchar(100) NOT NULL
);
CREATE TABLE IF NOT EXISTS norva_pcp.linha_producao_processo (
    id_linha_producao_processo numeric PRIMARY KEY,
    id_linha_producao          numeric NOT NULL,
    id_processo                numeric NOT NULL REFERENCES norva_pcp.processo,
    sequencia                  numeric NOT NULL,
    pesagem_entrada            varchar(1),
    pesagem_saida              varchar(1),
    agrupar                    varchar(30),
    imprimir_etiqueta          numeric(1) DEFAULT 1,
    codigo_almoxarifado        numeric
);
CREATE INDEX IF NOT EXISTS linha_producao_processo_linha
    ON norva_pcp.linha_producao_processo (id_linha_producao, sequencia);

-- Workstations of a line's steps and the products assigned to them ('S' exit, 'E' entry).
CREATE TABLE IF NOT EXISTS norva_pcp.linha_producao_proc_terminal (
    id_linha_producao_proc_term numeric PRIMARY KEY,
    id_linha_producao_processo  numeric,
    id_parametro_balanca        numeric NOT NULL,
    tipo                        varchar(1) NOT NULL
);
CREATE TABLE IF NOT EXISTS norva_pcp.linha_proc_terminal_produto (
    id_linha_producao_proc_term numeric NOT NULL
        REFERENCES norva_pcp.linha_producao_proc_terminal ON DELETE CASCADE,
    sequencial_produto          numeric NOT NULL,
    PRIMARY KEY (id_linha_producao_proc_term, sequencial_produto)
);

-- Reversal rights of a user: 'T' any label, 'U' the last label only; how labels are read.
CREATE TABLE IF NOT EXISTS norva_pcp.parametro_usuario_estorno (
    codigo_empresa         numeric NOT NULL,
    usuario                varchar(30) NOT NULL,
    tipo_permissao_estorno varchar(1),
    forma_leitura          varchar(1),
    PRIMARY KEY (codigo_empresa, usuario)
);

-- Production places, and the places of each user under the company's parameters.
CREATE TABLE IF NOT EXISTS norva_pcp.local_producao (
    id_local_producao numeric PRIMARY KEY,
    descricao         varchar(100) NOT NULL
);
CREATE TABLE IF NOT EXISTS norva_pcp.local_producao_usuario (
    id_parametros     numeric NOT NULL,
    id_local_producao numeric NOT NULL REFERENCES norva_pcp.local_producao,
    usuario           varchar(30) NOT NULL,
    PRIMARY KEY (id_parametros, id_local_producao, usuario)
);

-- Production parameters, one row per company.
ALTER TABLE norva_pcp.parametros
    ADD COLUMN IF NOT EXISTS producao numeric(1),
    ADD COLUMN IF NOT EXISTS reprocessamento numeric(1),
    ADD COLUMN IF NOT EXISTS reclassificacao numeric(1),
    ADD COLUMN IF NOT EXISTS miudos numeric(1),
    ADD COLUMN IF NOT EXISTS desossa numeric(1),
    ADD COLUMN IF NOT EXISTS hora_inicio_dia timestamp(0),
    ADD COLUMN IF NOT EXISTS atualiza_tara_embalagem numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS informar_layout_reprocesso numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS impressao_automatica_producao numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS impressao_automatica_miudos numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS impressao_automatica_tendal numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS sql_carne_com_osso varchar(4000),
    ADD COLUMN IF NOT EXISTS utiliza_estocagem_producao numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS utiliza_estocagem_miudos numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS tipo_mov_industrializado numeric,
    ADD COLUMN IF NOT EXISTS tara_carretilha numeric DEFAULT 0,
    ADD COLUMN IF NOT EXISTS tara_gancheira numeric DEFAULT 0,
    ADD COLUMN IF NOT EXISTS desmontar_pallet_ler_etq_exp numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS imprime_lote_abate_testeira numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS utiliza_controle_paradas numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS id_motivo_estorno numeric,
    ADD COLUMN IF NOT EXISTS limite_tempo_estorno_etiqueta numeric,
    ADD COLUMN IF NOT EXISTS utiliza_coleta_amostra_lote numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS quantidade_segunda_via numeric,
    ADD COLUMN IF NOT EXISTS confirmar_produto_saida_prod numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS utiliza_controle_producao numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS dias_limite_producao numeric,
    ADD COLUMN IF NOT EXISTS producao_por_local numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS layout_pallet_homogeneo numeric,
    -- The order a line falls back on when the day has none of its own.
    ADD COLUMN IF NOT EXISTS id_tabela_pcp_padrao numeric;

-- Cattle parameters (traceability for the European Union) and stock movement types.
CREATE TABLE IF NOT EXISTS norva_pec.parametros (
    codigo_empresa numeric PRIMARY KEY,
    habilitado_ue  numeric(1) DEFAULT 0
);
CREATE TABLE IF NOT EXISTS norva_mat.tipo_movimentacao (
    codigo_tipo_movimentacao numeric PRIMARY KEY,
    codigo_especie           varchar(10) NOT NULL,
    descricao                varchar(100)
);

ALTER TABLE norva_pcp.balanca ADD COLUMN IF NOT EXISTS descricao varchar(100);

-- Orders and their items.
ALTER TABLE norva_pcp.tabela_pcp
    ADD COLUMN IF NOT EXISTS prioridade numeric,
    ADD COLUMN IF NOT EXISTS descricao varchar(200),
    ADD COLUMN IF NOT EXISTS operacao varchar(2),
    ADD COLUMN IF NOT EXISTS data_encerramento timestamp(0);

ALTER TABLE norva_pcp.item_tabela_pcp
    ADD COLUMN IF NOT EXISTS prioridade_producao numeric,
    ADD COLUMN IF NOT EXISTS id_processo numeric,
    ADD COLUMN IF NOT EXISTS data_etiqueta timestamp(0),
    ADD COLUMN IF NOT EXISTS data_producao timestamp(0),
    ADD COLUMN IF NOT EXISTS data_abate timestamp(0),
    ADD COLUMN IF NOT EXISTS imprimir_data_abate_reprocesso numeric(1) DEFAULT 0,
    -- 'P' weight, 'U' units (boxes).
    ADD COLUMN IF NOT EXISTS tipo_unidade_medida varchar(1),
    ADD COLUMN IF NOT EXISTS id_parametro_lote numeric,
    ADD COLUMN IF NOT EXISTS imprime_etiqueta_pallet numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS id_layout_etiqueta_pallet numeric,
    ADD COLUMN IF NOT EXISTS quantidade_produzida_pallet numeric,
    ADD COLUMN IF NOT EXISTS unidade_produzida_pallet varchar(1),
    ADD COLUMN IF NOT EXISTS enderecar_automaticamente numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS id_endereco_almoxarifado numeric,
    ADD COLUMN IF NOT EXISTS pallet_distinto numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS tara_ordem_producao numeric,
    ADD COLUMN IF NOT EXISTS tara_embalagem numeric,
    ADD COLUMN IF NOT EXISTS id_layout_exp numeric,
    ADD COLUMN IF NOT EXISTS id_layout_exp_secundario numeric,
    ADD COLUMN IF NOT EXISTS lote_abate_etiqueta numeric(1) DEFAULT 0;

-- Package NORVA_PCP.PKG_LINHA_PRODUCAO.VISUALIZAOPTURNO: 1 when the order may be seen by
-- the line's current shift. The plant's shift plan is outside the station: always visible.
CREATE OR REPLACE FUNCTION norva_pcp.pkg_linha_producao__visualizaopturno(
    p_id_tabela_pcp numeric, p_id_linha_producao numeric, p_tipo varchar) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT 1::numeric
$$;

-- Package NORVA_PCP.PKG_TABELA_PCP.ENCERRA_ORDEM_PRODUCAO: an order whose every item is
-- concluded ('C') is closed, and its open time records with it.
CREATE OR REPLACE FUNCTION norva_pcp.pkg_tabela_pcp__encerra_ordem_producao(p_id_tabela_pcp numeric)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM norva_pcp.item_tabela_pcp i WHERE i.id_tabela_pcp = p_id_tabela_pcp)
       AND NOT EXISTS (SELECT 1 FROM norva_pcp.item_tabela_pcp i
                        WHERE i.id_tabela_pcp = p_id_tabela_pcp
                          AND coalesce(i.situacao, 'A') <> 'C') THEN
        UPDATE norva_pcp.tabela_pcp
           SET situacao = 'C', data_encerramento = coalesce(data_encerramento, norva.sysdate())
         WHERE id_tabela_pcp = p_id_tabela_pcp;
        UPDATE norva_pcp.historico_horas_tabela_pcp
           SET data_fim = norva.sysdate()
         WHERE id_tabela_pcp = p_id_tabela_pcp AND data_fim IS NULL;
    END IF;
END
$$;

-- Products: packaging, weight limits, standard weight, shelf life, tares.
ALTER TABLE norva_ven.produto
    ADD COLUMN IF NOT EXISTS utiliza_pre_pesagem numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS imprimir_etiqueta_producao numeric(1) DEFAULT 1,
    ADD COLUMN IF NOT EXISTS peso_bruto numeric,
    ADD COLUMN IF NOT EXISTS peso_liquido numeric,
    ADD COLUMN IF NOT EXISTS variacao_peso_padrao_minimo numeric,
    ADD COLUMN IF NOT EXISTS variacao_peso_padrao_maximo numeric,
    ADD COLUMN IF NOT EXISTS permite_peso_padrao numeric(1) DEFAULT 0,
    -- 'A' fixed, 'V' variable.
    ADD COLUMN IF NOT EXISTS tipo_peso_padrao varchar(1),
    ADD COLUMN IF NOT EXISTS quantidade_embalagem numeric,
    ADD COLUMN IF NOT EXISTS embalagem_individual numeric DEFAULT 0,
    ADD COLUMN IF NOT EXISTS embalagem_coletiva numeric DEFAULT 0,
    ADD COLUMN IF NOT EXISTS id_embalagem numeric,
    ADD COLUMN IF NOT EXISTS qtd_minima_pecas numeric,
    ADD COLUMN IF NOT EXISTS qtd_maxima_pecas numeric,
    ADD COLUMN IF NOT EXISTS limite_peso numeric,
    ADD COLUMN IF NOT EXISTS limite_minimo_peso numeric,
    ADD COLUMN IF NOT EXISTS limite_maximo_peso numeric,
    ADD COLUMN IF NOT EXISTS retorno_mp_etiqueta_por_peca numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS exige_etiqueta_interna numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS id_idioma numeric,
    -- Station kind the product belongs to: 'P' deboning, 'E', 'M', 'I', 'T'.
    ADD COLUMN IF NOT EXISTS origem varchar(1),
    ADD COLUMN IF NOT EXISTS dias_validade numeric,
    ADD COLUMN IF NOT EXISTS dias_congelamento numeric,
    ADD COLUMN IF NOT EXISTS utiliza_recipiente_industrial numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS tara_vara numeric DEFAULT 0,
    ADD COLUMN IF NOT EXISTS tipo_classificacao varchar(10),
    ADD COLUMN IF NOT EXISTS utiliza_gancheira numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS tara_carretilha numeric DEFAULT 0,
    ADD COLUMN IF NOT EXISTS tara_gancheira numeric DEFAULT 0,
    ADD COLUMN IF NOT EXISTS sexo varchar(10);

CREATE TABLE IF NOT EXISTS norva_ven.produto_ean (
    sequencial_produto numeric NOT NULL REFERENCES norva_ven.produto,
    codigo_ean         varchar(20) NOT NULL,
    codigo_empresa     numeric,
    PRIMARY KEY (sequencial_produto, codigo_ean)
);
CREATE INDEX IF NOT EXISTS produto_ean_codigo ON norva_ven.produto_ean (codigo_ean);

-- Block history of materials: the newest row tells; 'B' blocked, 'L' released.
CREATE TABLE IF NOT EXISTS norva_mat.historico_bloqueio_material (
    id_historico_bloqueio_material numeric PRIMARY KEY,
    codigo_material                numeric NOT NULL,
    tipo                           varchar(1) NOT NULL,
    data                           timestamp(0) DEFAULT localtimestamp(0)
);
CREATE INDEX IF NOT EXISTS historico_bloqueio_material_material
    ON norva_mat.historico_bloqueio_material (codigo_material, id_historico_bloqueio_material);

ALTER TABLE norva_mat.material ADD COLUMN IF NOT EXISTS id_layout_exp numeric;

-- Packaging of a product.
CREATE TABLE IF NOT EXISTS norva_ven.embalagem (
    id_embalagem               numeric PRIMARY KEY,
    descricao                  varchar(100),
    peso                       numeric DEFAULT 0,
    utiliza_embalagem_plastica numeric(1) DEFAULT 0,
    peso_embalagem_plastica    numeric DEFAULT 0
);

-- Gross weight of the packaging of a box: the packaging's own weight, the individual wrap
-- of each piece, the collective wrap and the tare given. p_peso_liquido and p_unidades keep
-- the host's call shape (the station passes 0 and 1).
CREATE OR REPLACE FUNCTION norva_ven.peso_bruto_produto(
    p_sequencial_produto numeric, p_peso_liquido numeric, p_quantidade_pecas numeric,
    p_unidades numeric, p_tara numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce(p_peso_liquido, 0)
         + coalesce((SELECT coalesce(e.peso, 0)
                            + coalesce(p_quantidade_pecas, 0) * coalesce(p.embalagem_individual, 0)
                            + coalesce(p.embalagem_coletiva, 0)
                       FROM norva_ven.produto p
                       LEFT JOIN norva_ven.embalagem e ON e.id_embalagem = p.id_embalagem
                      WHERE p.sequencial_produto = p_sequencial_produto), 0)
            * coalesce(p_unidades, 1)
         + coalesce(p_tara, 0)
$$;

-- Industrial containers weighed with the box (rods and trays).
CREATE TABLE IF NOT EXISTS norva_pcp.recipiente_industrial (
    id_recipiente_industrial numeric PRIMARY KEY,
    codigo                   varchar(20) NOT NULL,
    descricao                varchar(100),
    peso                     numeric DEFAULT 0
);

-- Lots: who may use each lot definition.
CREATE TABLE IF NOT EXISTS norva_pcp.parametro_lote_usuario (
    id_parametro_lote numeric NOT NULL REFERENCES norva_pcp.parametro_lote ON DELETE CASCADE,
    usuario           varchar(30) NOT NULL,
    PRIMARY KEY (id_parametro_lote, usuario)
);

-- Slaughter lots of an order's raw material.
ALTER TABLE norva_pec.lote_abate
    ADD COLUMN IF NOT EXISTS numero_lote numeric,
    ADD COLUMN IF NOT EXISTS sequencia numeric;
CREATE TABLE IF NOT EXISTS norva_pcp.ordem_producao_lote (
    id_ordem_producao numeric NOT NULL,
    id_lote_abate     numeric NOT NULL,
    PRIMARY KEY (id_ordem_producao, id_lote_abate)
);
ALTER TABLE norva_pcp.ordem_producao
    ADD COLUMN IF NOT EXISTS id_recepcao_produto numeric,
    ADD COLUMN IF NOT EXISTS id_recepcao_item_rastreado numeric;

ALTER TABLE norva_pec.destino_abate
    ADD COLUMN IF NOT EXISTS utiliza_controle_peca numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS data_producao_data_abate numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS lote_abate_testeira numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS exige_etiqueta_interna numeric(1) DEFAULT 0;

-- When the box was labelled, by the server's clock (the label job does not name it).
ALTER TABLE norva_pcp.lote_entrada
    ADD COLUMN IF NOT EXISTS data_etiqueta timestamp(0) DEFAULT norva.sysdate();

-- Q_DetalhesProduto: the product, and with an order (p_ordem_producao <> 0) the order item
-- that makes it, as the weighing cycle reads them:
--   SELECT /*PRG# 4902*/ * FROM norva_pcp.detalhes_produto(:ORDEM_PRODUCAO,
--          :ID_ITEM_TABELA_PCP, :CODIGO_PRODUTO, :ORIGEM)
-- Without an order: the product row, order and item columns null. With an order: a row only
-- when the item belongs to that order, is of that product and is not concluded ('C'), so
-- that no row means "not in this order". p_origem is the station kind; it does not filter,
-- since a bone-in line compares ORIGEM itself.
-- Column sources: product (p): descricao, id_embalagem, origem, sequencial_produto,
-- codigo_produto, quantidade_embalagem, qtd_minima_pecas, qtd_maxima_pecas, limite_peso,
-- limite_minimo_peso, limite_maximo_peso, peso_bruto, peso_liquido, variacao_peso_padrao_*,
-- permite_peso_padrao, tipo_peso_padrao, tipo_classificacao, utiliza_gancheira,
-- tara_carretilha, tara_gancheira, id_idioma, dias_validade, dias_congelamento, sexo,
-- retorno_mp_etiqueta_por_peca. Order (t): id_tabela_pcp, operacao. Item (i):
-- id_item_tabela_pcp, id_ordem_venda, id_parametro_lote, data_producao, data_etiqueta,
-- data_abate, tipo_unidade_medida, lote_abate_etiqueta, imprime_etiqueta_pallet,
-- quantidade_produzir. Computed: data_validade = the item's label day (today by the server
-- clock when none) + dias_validade; exige_etiqueta_interna = 1 when the order's operation
-- is 'P' and the product or the sale order's slaughter destination requires internal labels.
CREATE OR REPLACE FUNCTION norva_pcp.detalhes_produto(
    p_ordem_producao numeric, p_id_item_tabela_pcp numeric, p_codigo_produto varchar,
    p_origem varchar)
RETURNS TABLE (
    descricao varchar, id_embalagem numeric, origem varchar, operacao varchar,
    id_ordem_venda numeric, id_tabela_pcp numeric, id_item_tabela_pcp numeric,
    sequencial_produto numeric, codigo_produto varchar, quantidade_embalagem numeric,
    qtd_minima_pecas numeric, qtd_maxima_pecas numeric, limite_peso numeric,
    limite_minimo_peso numeric, limite_maximo_peso numeric, peso_bruto numeric,
    peso_liquido numeric, variacao_peso_padrao_minimo numeric,
    variacao_peso_padrao_maximo numeric, permite_peso_padrao numeric, tipo_peso_padrao varchar,
    tipo_classificacao varchar, utiliza_gancheira numeric, tara_carretilha numeric,
    tara_gancheira numeric, id_idioma numeric, id_parametro_lote numeric,
    data_producao timestamp(0), data_etiqueta timestamp(0), data_abate timestamp(0),
    data_validade timestamp(0), dias_validade numeric, dias_congelamento numeric, sexo varchar,
    tipo_unidade_medida varchar, exige_etiqueta_interna numeric, lote_abate_etiqueta numeric,
    retorno_mp_etiqueta_por_peca numeric, imprime_etiqueta_pallet numeric,
    quantidade_produzir numeric)
LANGUAGE sql STABLE AS $$
    SELECT p.descricao, p.id_embalagem, p.origem, t.operacao, i.id_ordem_venda,
           t.id_tabela_pcp, i.id_item_tabela_pcp, p.sequencial_produto, p.codigo_produto,
           p.quantidade_embalagem, p.qtd_minima_pecas, p.qtd_maxima_pecas, p.limite_peso,
           p.limite_minimo_peso, p.limite_maximo_peso, p.peso_bruto, p.peso_liquido,
           p.variacao_peso_padrao_minimo, p.variacao_peso_padrao_maximo,
           p.permite_peso_padrao, p.tipo_peso_padrao, p.tipo_classificacao,
           p.utiliza_gancheira, p.tara_carretilha, p.tara_gancheira, p.id_idioma,
           i.id_parametro_lote, i.data_producao, i.data_etiqueta, i.data_abate,
           (date_trunc('day', coalesce(i.data_etiqueta, norva.sysdate()))
            + make_interval(days => coalesce(p.dias_validade, 0)::int))::timestamp(0),
           p.dias_validade, p.dias_congelamento, p.sexo, i.tipo_unidade_medida,
           CASE WHEN t.operacao = 'P'
                 AND (p.exige_etiqueta_interna = 1 OR d.exige_etiqueta_interna = 1)
                THEN 1 ELSE 0 END::numeric,
           i.lote_abate_etiqueta, p.retorno_mp_etiqueta_por_peca, i.imprime_etiqueta_pallet,
           i.quantidade_produzir
      FROM norva_ven.produto p
      LEFT JOIN norva_pcp.item_tabela_pcp i
             ON coalesce(p_ordem_producao, 0) <> 0
            AND i.id_item_tabela_pcp = p_id_item_tabela_pcp
            AND i.id_tabela_pcp = p_ordem_producao
            AND i.sequencial_produto = p.sequencial_produto
            AND coalesce(i.situacao, 'A') <> 'C'
      LEFT JOIN norva_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp
      LEFT JOIN norva_ven.ordem_venda v ON v.id_ordem_venda = i.id_ordem_venda
      LEFT JOIN norva_pec.destino_abate d ON d.id_destino_abate = v.id_destino_abate
     WHERE p.codigo_produto = p_codigo_produto
       AND (coalesce(p_ordem_producao, 0) = 0 OR i.id_item_tabela_pcp IS NOT NULL)
$$;
