-- The label job: box numbering, validation, registration and cancellation.
-- Tables other files may also create are created minimal and grown column by column.
SET client_min_messages = warning;

-- Companies, lines, orders and lots.
ALTER TABLE norva_fis.empresa ADD COLUMN IF NOT EXISTS sif varchar(20);

CREATE TABLE IF NOT EXISTS norva_pcp.linha_producao (id_linha_producao numeric PRIMARY KEY);
ALTER TABLE norva_pcp.linha_producao
    ADD COLUMN IF NOT EXISTS codigo_fabrica varchar(10),
    ADD COLUMN IF NOT EXISTS codigo_empresa numeric,
    ADD COLUMN IF NOT EXISTS tipo_processo varchar(1);

CREATE TABLE IF NOT EXISTS norva_pcp.parametro_numero_etiqueta (codigo_empresa numeric PRIMARY KEY);
ALTER TABLE norva_pcp.parametro_numero_etiqueta
    ADD COLUMN IF NOT EXISTS formato_numero_caixa varchar(40),
    ADD COLUMN IF NOT EXISTS imprime_empresa numeric(1);

CREATE TABLE IF NOT EXISTS norva_pcp.tabela_pcp (id_tabela_pcp numeric PRIMARY KEY);
ALTER TABLE norva_pcp.tabela_pcp
    ADD COLUMN IF NOT EXISTS codigo_empresa numeric,
    ADD COLUMN IF NOT EXISTS id_linha_producao numeric,
    ADD COLUMN IF NOT EXISTS data_programacao timestamp(0),
    ADD COLUMN IF NOT EXISTS situacao varchar(1);

-- Production lots: numbered per company; origin and operation name the station kind and
-- operation ('PR' production...) the lot serves.
CREATE TABLE IF NOT EXISTS norva_pcp.parametro_lote (
    id_parametro_lote     numeric PRIMARY KEY,
    codigo_empresa        numeric NOT NULL,
    numero_lote           numeric NOT NULL,
    descricao             varchar(200),
    origem                varchar(1),
    operacao              varchar(2),
    valida_peso           numeric(1) DEFAULT 0,
    valida_qtde_peca      numeric(1) DEFAULT 0,
    amostra               numeric(1) DEFAULT 0,
    sobra_producao        numeric(1) DEFAULT 0,
    retorno_materia_prima numeric(1) DEFAULT 0
);
-- A database made before the lot had its own key: the number becomes the key.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM information_schema.columns
                    WHERE table_schema = 'norva_pcp' AND table_name = 'parametro_lote'
                      AND column_name = 'id_parametro_lote') THEN
        ALTER TABLE norva_pcp.parametro_lote DROP CONSTRAINT IF EXISTS parametro_lote_pkey;
        ALTER TABLE norva_pcp.parametro_lote
            ADD COLUMN id_parametro_lote numeric, ADD COLUMN codigo_empresa numeric;
        UPDATE norva_pcp.parametro_lote
           SET id_parametro_lote = numero_lote,
               codigo_empresa = coalesce((SELECT min(codigo_empresa) FROM norva_fis.empresa), 1);
        ALTER TABLE norva_pcp.parametro_lote
            ADD PRIMARY KEY (id_parametro_lote),
            ALTER COLUMN codigo_empresa SET NOT NULL;
    END IF;
END
$$;
ALTER TABLE norva_pcp.parametro_lote
    ADD COLUMN IF NOT EXISTS descricao varchar(200),
    ADD COLUMN IF NOT EXISTS origem varchar(1),
    ADD COLUMN IF NOT EXISTS operacao varchar(2),
    ADD COLUMN IF NOT EXISTS valida_peso numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS valida_qtde_peca numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS amostra numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS sobra_producao numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS retorno_materia_prima numeric(1) DEFAULT 0;
CREATE UNIQUE INDEX IF NOT EXISTS parametro_lote_numero
    ON norva_pcp.parametro_lote (codigo_empresa, numero_lote);

CREATE TABLE IF NOT EXISTS norva_pcp.item_tabela_pcp (id_item_tabela_pcp numeric PRIMARY KEY);
ALTER TABLE norva_pcp.item_tabela_pcp
    ADD COLUMN IF NOT EXISTS id_tabela_pcp numeric,
    ADD COLUMN IF NOT EXISTS sequencial_produto numeric,
    ADD COLUMN IF NOT EXISTS situacao varchar(1),
    ADD COLUMN IF NOT EXISTS quantidade_produzida numeric,
    ADD COLUMN IF NOT EXISTS quantidade_produzir numeric,
    ADD COLUMN IF NOT EXISTS tolerancia numeric,
    ADD COLUMN IF NOT EXISTS fator_rastreabilidade_desossa numeric,
    ADD COLUMN IF NOT EXISTS id_ordem_venda numeric;

-- Time records of an order kept by the production control: 'A' running, 'S' set-up,
-- 'P' stopped, 'F' finished; a record is open while data_fim is null.
CREATE TABLE IF NOT EXISTS norva_pcp.historico_horas_tabela_pcp (
    id_historico_horas numeric PRIMARY KEY,
    id_tabela_pcp      numeric NOT NULL,
    situacao           varchar(1) NOT NULL,
    data_inicio        timestamp(0) NOT NULL DEFAULT norva.sysdate(),
    data_fim           timestamp(0)
);
-- A database made when the latest entry's text was the state: that entry stays open.
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM information_schema.columns
                WHERE table_schema = 'norva_pcp' AND table_name = 'historico_horas_tabela_pcp'
                  AND column_name = 'data_hora') THEN
        ALTER TABLE norva_pcp.historico_horas_tabela_pcp RENAME COLUMN data_hora TO data_inicio;
        ALTER TABLE norva_pcp.historico_horas_tabela_pcp ADD COLUMN data_fim timestamp(0);
        UPDATE norva_pcp.historico_horas_tabela_pcp h
           SET situacao = CASE WHEN h.situacao = 'Iniciada' THEN 'A' ELSE 'F' END,
               data_fim = CASE WHEN h.id_historico_horas = (
                                   SELECT l.id_historico_horas
                                     FROM norva_pcp.historico_horas_tabela_pcp l
                                    WHERE l.id_tabela_pcp = h.id_tabela_pcp
                                    ORDER BY l.data_inicio DESC, l.id_historico_horas DESC
                                    LIMIT 1)
                                AND h.situacao = 'Iniciada'
                               THEN NULL ELSE h.data_inicio END;
        ALTER TABLE norva_pcp.historico_horas_tabela_pcp ALTER COLUMN situacao TYPE varchar(1);
    END IF;
END
$$;
CREATE INDEX IF NOT EXISTS historico_horas_tabela_pcp_aberto
    ON norva_pcp.historico_horas_tabela_pcp (id_tabela_pcp) WHERE data_fim IS NULL;

-- The letter of the order's open record (the newest one when several); null when none.
CREATE OR REPLACE FUNCTION norva_pcp.pkg_historico_horas_tabela_pcp__situacao_historico(
    p_id_tabela_pcp numeric) RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT h.situacao FROM norva_pcp.historico_horas_tabela_pcp h
     WHERE h.id_tabela_pcp = p_id_tabela_pcp AND h.data_fim IS NULL
     ORDER BY h.data_inicio DESC, h.id_historico_horas DESC LIMIT 1
$$;

-- The order's state in words: 'Iniciada' while a record in A or S is open.
CREATE OR REPLACE FUNCTION norva_pcp.pkg_historico_horas_tabela_pcp__situacao_tabela_pcp(
    p_id_tabela_pcp numeric) RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT CASE
               WHEN NOT EXISTS (SELECT 1 FROM norva_pcp.historico_horas_tabela_pcp h
                                 WHERE h.id_tabela_pcp = p_id_tabela_pcp) THEN 'Não Iniciada'
               WHEN norva_pcp.pkg_historico_horas_tabela_pcp__situacao_historico(p_id_tabela_pcp)
                    IN ('A', 'S') THEN 'Iniciada'
               WHEN norva_pcp.pkg_historico_horas_tabela_pcp__situacao_historico(p_id_tabela_pcp)
                    = 'P' THEN 'Parada'
               ELSE 'Finalizada'
           END::varchar
$$;

-- Products, languages, stock days and yield parameters.
ALTER TABLE norva_ven.produto
    ADD COLUMN IF NOT EXISTS codigo_almoxarifado numeric,
    ADD COLUMN IF NOT EXISTS id_grupo numeric,
    ADD COLUMN IF NOT EXISTS codigo_material numeric,
    ADD COLUMN IF NOT EXISTS tipo_peca varchar(10);

CREATE TABLE IF NOT EXISTS norva_ven.produto_pcp (
    sequencial_produto numeric NOT NULL,
    id_idioma          numeric NOT NULL,
    descricao          varchar(200),
    PRIMARY KEY (sequencial_produto, id_idioma)
);

CREATE TABLE IF NOT EXISTS norva_mat.almoxarifado (codigo_almoxarifado numeric PRIMARY KEY);
ALTER TABLE norva_mat.almoxarifado ADD COLUMN IF NOT EXISTS codigo_empresa numeric;
CREATE TABLE IF NOT EXISTS norva_mat.parametro_materiais (codigo_empresa numeric PRIMARY KEY);
ALTER TABLE norva_mat.parametro_materiais ADD COLUMN IF NOT EXISTS dias_futuros_estoque numeric;
CREATE TABLE IF NOT EXISTS norva_mat.material (codigo_material numeric PRIMARY KEY);

CREATE TABLE IF NOT EXISTS norva_pcp.familia (id_familia numeric PRIMARY KEY);
CREATE TABLE IF NOT EXISTS norva_pcp.grupo (id_grupo numeric PRIMARY KEY);
ALTER TABLE norva_pcp.grupo ADD COLUMN IF NOT EXISTS id_familia numeric;
CREATE TABLE IF NOT EXISTS norva_pcp.familia_materia_prima (
    id_familia      numeric NOT NULL,
    codigo_material numeric NOT NULL
);
CREATE TABLE IF NOT EXISTS norva_pcp.grupo_materia_prima (
    id_grupo               numeric NOT NULL,
    id_grupo_materia_prima numeric NOT NULL
);
CREATE TABLE IF NOT EXISTS norva_pcp.familia_composicao_produto (
    id_grupo           numeric NOT NULL,
    sequencial_produto numeric NOT NULL
);

-- What entered production: deboning weighings and carcasses.
CREATE TABLE IF NOT EXISTS norva_pcp.ordem_producao (id_ordem_producao numeric PRIMARY KEY);
ALTER TABLE norva_pcp.ordem_producao
    ADD COLUMN IF NOT EXISTS id_tabela_pcp numeric,
    ADD COLUMN IF NOT EXISTS id_linha_producao numeric;
CREATE TABLE IF NOT EXISTS norva_pec.pesagem_desossa (id_pesagem_desossa numeric PRIMARY KEY);
ALTER TABLE norva_pec.pesagem_desossa
    ADD COLUMN IF NOT EXISTS id_ordem_producao numeric,
    ADD COLUMN IF NOT EXISTS sequencial_produto numeric,
    ADD COLUMN IF NOT EXISTS peso numeric;
CREATE TABLE IF NOT EXISTS norva_pec.entrada_desossa_retorno (
    id_entrada_desossa_retorno numeric PRIMARY KEY);
ALTER TABLE norva_pec.entrada_desossa_retorno
    ADD COLUMN IF NOT EXISTS id_ordem_producao numeric,
    ADD COLUMN IF NOT EXISTS peso_retorno numeric;
CREATE TABLE IF NOT EXISTS norva_pcp.parametros (id_parametros numeric PRIMARY KEY);
ALTER TABLE norva_pcp.parametros ADD COLUMN IF NOT EXISTS codigo_empresa numeric;
CREATE TABLE IF NOT EXISTS norva_pcp.parametros_produto_retorno (
    id_parametros      numeric NOT NULL,
    sequencial_produto numeric NOT NULL,
    tipo_peca_retorno  varchar(10) NOT NULL
);

CREATE TABLE IF NOT EXISTS norva_ven.ordem_venda (id_ordem_venda numeric PRIMARY KEY);
ALTER TABLE norva_ven.ordem_venda ADD COLUMN IF NOT EXISTS id_destino_abate numeric;
CREATE TABLE IF NOT EXISTS norva_pec.destino_abate (id_destino_abate numeric PRIMARY KEY);
ALTER TABLE norva_pec.destino_abate
    ADD COLUMN IF NOT EXISTS modelo_rastreabilidade varchar(1),
    ADD COLUMN IF NOT EXISTS mercado_interno numeric(1),
    ADD COLUMN IF NOT EXISTS tipo_destino varchar(1);
CREATE TABLE IF NOT EXISTS norva_pec.ordem_compra_gado (id_ordem_compra_gado numeric PRIMARY KEY);
ALTER TABLE norva_pec.ordem_compra_gado ADD COLUMN IF NOT EXISTS codigo_empresa numeric;
CREATE TABLE IF NOT EXISTS norva_pec.lote_abate (id_lote_abate numeric PRIMARY KEY);
ALTER TABLE norva_pec.lote_abate
    ADD COLUMN IF NOT EXISTS id_ordem_compra_gado numeric,
    ADD COLUMN IF NOT EXISTS data_abate timestamp(0);
CREATE TABLE IF NOT EXISTS norva_pec.registro_abate (id_registro_abate numeric PRIMARY KEY);
ALTER TABLE norva_pec.registro_abate
    ADD COLUMN IF NOT EXISTS cracha varchar(20),
    ADD COLUMN IF NOT EXISTS data_abate timestamp(0),
    ADD COLUMN IF NOT EXISTS codigo_empresa numeric,
    ADD COLUMN IF NOT EXISTS resultado_classificacao varchar(2),
    ADD COLUMN IF NOT EXISTS imprimiu numeric(1),
    ADD COLUMN IF NOT EXISTS segunda_via numeric(1),
    ADD COLUMN IF NOT EXISTS usuario_segunda_via varchar(30);
CREATE TABLE IF NOT EXISTS norva_pec.carcaca_pesagem (id_carcaca_pesagem numeric PRIMARY KEY);
-- id_linha_producao: the slaughter line the carcass was weighed on.
ALTER TABLE norva_pec.carcaca_pesagem
    ADD COLUMN IF NOT EXISTS id_lote_abate numeric,
    ADD COLUMN IF NOT EXISTS id_registro_abate numeric,
    ADD COLUMN IF NOT EXISTS id_linha_producao numeric;

-- The box row.
ALTER TABLE norva_pcp.lote_entrada
    ADD COLUMN IF NOT EXISTS numero_caixa varchar(30),
    ADD COLUMN IF NOT EXISTS data_producao timestamp(0),
    ADD COLUMN IF NOT EXISTS sequencial_produto numeric,
    ADD COLUMN IF NOT EXISTS tipo_movimento numeric,
    ADD COLUMN IF NOT EXISTS especie_movimento varchar(10),
    ADD COLUMN IF NOT EXISTS id_parametro_lote numeric,
    ADD COLUMN IF NOT EXISTS data_validade timestamp(0),
    ADD COLUMN IF NOT EXISTS quantidade numeric,
    ADD COLUMN IF NOT EXISTS tipo_embalagem numeric,
    ADD COLUMN IF NOT EXISTS tara_total numeric,
    ADD COLUMN IF NOT EXISTS reimpressao numeric,
    ADD COLUMN IF NOT EXISTS producao numeric,
    ADD COLUMN IF NOT EXISTS reprocessamento numeric,
    ADD COLUMN IF NOT EXISTS tara_embalagem numeric,
    ADD COLUMN IF NOT EXISTS tara_caixa numeric,
    ADD COLUMN IF NOT EXISTS id_idioma numeric,
    ADD COLUMN IF NOT EXISTS id_item_tabela_pcp numeric,
    ADD COLUMN IF NOT EXISTS data_impressa timestamp(0),
    ADD COLUMN IF NOT EXISTS data_abate timestamp(0),
    ADD COLUMN IF NOT EXISTS id_lote_anterior numeric,
    ADD COLUMN IF NOT EXISTS data_congelamento timestamp(0),
    ADD COLUMN IF NOT EXISTS sexo varchar(10),
    ADD COLUMN IF NOT EXISTS codigo_sif varchar(20),
    ADD COLUMN IF NOT EXISTS id_local_producao numeric,
    ADD COLUMN IF NOT EXISTS id_linha_producao numeric,
    ADD COLUMN IF NOT EXISTS id_ordem_venda numeric,
    ADD COLUMN IF NOT EXISTS id_pallet numeric,
    ADD COLUMN IF NOT EXISTS nome_terminal varchar(100),
    ADD COLUMN IF NOT EXISTS peso_padrao_real numeric,
    ADD COLUMN IF NOT EXISTS id_processo numeric,
    ADD COLUMN IF NOT EXISTS agruparprocesso varchar(100),
    ADD COLUMN IF NOT EXISTS utiliza_processo_producao numeric,
    ADD COLUMN IF NOT EXISTS qtde_vara numeric,
    ADD COLUMN IF NOT EXISTS id_recipiente_industrial numeric,
    ADD COLUMN IF NOT EXISTS tara_total_vara numeric,
    ADD COLUMN IF NOT EXISTS peso_recipiente numeric,
    ADD COLUMN IF NOT EXISTS id_recepcao_origem numeric,
    ADD COLUMN IF NOT EXISTS segunda_via numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS usuario varchar(30);
-- Set apart, so that boxes older than the column keep no name rather than the loader's.
ALTER TABLE norva_pcp.lote_entrada ALTER COLUMN usuario SET DEFAULT norva.usuario();
CREATE INDEX IF NOT EXISTS lote_entrada_numero_caixa ON norva_pcp.lote_entrada (numero_caixa);
CREATE INDEX IF NOT EXISTS lote_entrada_tabela_pcp ON norva_pcp.lote_entrada (id_tabela_pcp);

CREATE TABLE IF NOT EXISTS norva_pcp.segunda_via (
    id_segunda_via        bigserial PRIMARY KEY,
    id_lote_entrada       numeric,
    id_motivo_segunda_via numeric,
    estacao               varchar(100),
    data                  timestamp(0) DEFAULT localtimestamp(0)
);

CREATE TABLE IF NOT EXISTS norva_pcp.etiqueta_interna (id_etiqueta_interna numeric PRIMARY KEY);
ALTER TABLE norva_pcp.etiqueta_interna ADD COLUMN IF NOT EXISTS id_lote_entrada numeric;

CREATE SEQUENCE IF NOT EXISTS norva_pcp.sq_producao_automatica;
CREATE TABLE IF NOT EXISTS norva_pcp.producao_automatica (
    id_producao_automatica numeric PRIMARY KEY,
    id_linha_producao      numeric,
    id_pre_etiqueta        numeric,
    id_lote_entrada        numeric,
    data_producao          timestamp(0),
    data_criacao           timestamp(0),
    usuario_criacao        varchar(30),
    string_plc             varchar(200),
    mensagem_erro          varchar(400),
    id_tabela_pcp          numeric,
    origem_automatica      numeric(1)
);

CREATE TABLE IF NOT EXISTS norva_pcp.lote_entrada_lote_abate (
    id_lote_entrada_lote_abate numeric PRIMARY KEY,
    id_lote_entrada            numeric NOT NULL,
    id_lote_abate              numeric NOT NULL,
    quantidade_peca            numeric
);
CREATE INDEX IF NOT EXISTS lote_entrada_lote_abate_caixa
    ON norva_pcp.lote_entrada_lote_abate (id_lote_entrada, id_lote_abate);

-- Shelves: places ordered on each shelf, a box per place.
CREATE TABLE IF NOT EXISTS norva_pcp.prateleira (
    id_prateleira      numeric PRIMARY KEY,
    numero_prateleira  numeric NOT NULL,
    sequencial_produto numeric,
    corredor           numeric
);
CREATE TABLE IF NOT EXISTS norva_pcp.item_prateleira (
    id_item_prateleira numeric PRIMARY KEY,
    id_prateleira      numeric NOT NULL REFERENCES norva_pcp.prateleira,
    ordem              numeric NOT NULL,
    id_lote_entrada    numeric
);

CREATE INDEX IF NOT EXISTS item_prateleira_ultimo
    ON norva_pcp.item_prateleira (id_prateleira, id_item_prateleira);
CREATE INDEX IF NOT EXISTS item_prateleira_livre
    ON norva_pcp.item_prateleira (id_prateleira, ordem) WHERE id_lote_entrada IS NULL;
CREATE INDEX IF NOT EXISTS item_prateleira_ocupado
    ON norva_pcp.item_prateleira (id_prateleira, ordem) WHERE id_lote_entrada IS NOT NULL;
CREATE INDEX IF NOT EXISTS item_prateleira_caixa ON norva_pcp.item_prateleira (id_lote_entrada);

-- The shelf place of a box, chosen and taken in one step of the label's transaction.
-- Candidates: the product's shelves (P) or the shelves open to any product (A). Places are
-- locked one by one in the order of preference and a place another label is taking is passed
-- over for the next free one, so boxes issued at the same moment never share a place and none
-- goes without one while a free place is left. A box with candidate shelves and no place for
-- it is an error: the label job cancels it with its reason.
CREATE OR REPLACE FUNCTION norva_pcp.reserva_prateleira(
    p_tipo_prateleira varchar, p_sequencial_produto numeric, p_numero_caixa varchar)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    v_item     numeric;
    v_caixa    numeric;
    v_cheia    boolean;
    v_ocupada  numeric;
BEGIN
    IF p_tipo_prateleira IS NULL OR p_tipo_prateleira NOT IN ('P', 'A') THEN
        RETURN;
    END IF;
    -- A product without shelves of its own is not stored on shelves.
    IF NOT EXISTS (
        SELECT /*PRG #8214*/ 1 FROM norva_pcp.prateleira p
         WHERE (p_tipo_prateleira = 'P' AND p.sequencial_produto = p_sequencial_produto)
            OR (p_tipo_prateleira = 'A' AND p.sequencial_produto IS NULL)) THEN
        RETURN;
    END IF;
    -- A shelf is full when its last place is taken.
    v_cheia := EXISTS (
        SELECT /*PRG #8214*/ 1 FROM norva_pcp.prateleira p
         WHERE ((p_tipo_prateleira = 'P' AND p.sequencial_produto = p_sequencial_produto)
             OR (p_tipo_prateleira = 'A' AND p.sequencial_produto IS NULL))
           AND (SELECT i.id_lote_entrada FROM norva_pcp.item_prateleira i
                 WHERE i.id_prateleira = p.id_prateleira
                 ORDER BY i.id_item_prateleira DESC LIMIT 1) IS NOT NULL);
    IF NOT v_cheia THEN
        -- Shelves fill position by position: the one after the highest taken comes first.
        SELECT /*PRG #8214*/ max(i.ordem) INTO v_ocupada
          FROM norva_pcp.prateleira p
          JOIN norva_pcp.item_prateleira i ON i.id_prateleira = p.id_prateleira
         WHERE ((p_tipo_prateleira = 'P' AND p.sequencial_produto = p_sequencial_produto)
             OR (p_tipo_prateleira = 'A' AND p.sequencial_produto IS NULL))
           AND i.id_lote_entrada IS NOT NULL;
    END IF;

    SELECT /*PRG #8214*/ l.id_lote_entrada INTO v_caixa
      FROM norva_pcp.lote_entrada l
     WHERE l.numero_caixa = p_numero_caixa
     ORDER BY l.id_lote_entrada DESC LIMIT 1;
    IF v_caixa IS NULL THEN
        RAISE EXCEPTION 'Caixa % não encontrada para reservar a prateleira.', p_numero_caixa;
    END IF;

    -- Full shelves: the lowest free place, shelf by shelf in corridor order. Otherwise the
    -- next position first, then the positions after it, then the places left free below it.
    -- A place locked by another label is skipped, and one it took meanwhile is no longer free.
    SELECT /*PRG #8214*/ i.id_item_prateleira INTO v_item
      FROM norva_pcp.prateleira p
      JOIN norva_pcp.item_prateleira i ON i.id_prateleira = p.id_prateleira
     WHERE ((p_tipo_prateleira = 'P' AND p.sequencial_produto = p_sequencial_produto)
         OR (p_tipo_prateleira = 'A' AND p.sequencial_produto IS NULL))
       AND i.id_lote_entrada IS NULL
     ORDER BY CASE WHEN v_cheia THEN p.corredor END,
              CASE WHEN v_cheia THEN p.numero_prateleira END,
              i.ordem <= coalesce(v_ocupada, 0),
              i.ordem, p.corredor, p.numero_prateleira, i.id_item_prateleira
     LIMIT 1
       FOR UPDATE OF i SKIP LOCKED;
    IF v_item IS NULL THEN
        RAISE EXCEPTION 'Não há lugar livre nas prateleiras para a caixa %.', p_numero_caixa;
    END IF;

    UPDATE /*PRG #8214*/ norva_pcp.item_prateleira
       SET id_lote_entrada = v_caixa
     WHERE id_item_prateleira = v_item;
END
$$;

-- Package NORVA_PCP.PKG_LOTE_ENTRADA: session state set around the deletion of an
-- unprinted box, and the record of every such cancellation.
CREATE TABLE IF NOT EXISTS norva_pcp.lote_entrada_nao_impresso (
    id_lote_entrada numeric NOT NULL,
    numero_caixa    varchar(30),
    motivo          varchar(4000),
    usuario         varchar(30) NOT NULL DEFAULT norva.usuario(),
    data            timestamp(0) NOT NULL DEFAULT localtimestamp(0)
);
ALTER TABLE norva_pcp.lote_entrada_nao_impresso ALTER COLUMN usuario SET DEFAULT norva.usuario();

CREATE OR REPLACE FUNCTION norva_pcp.pkg_lote_entrada__registra_nao_impresso() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF coalesce(current_setting('pkg_lote_entrada.v_cancelando_impressao', true), '0') = '1' THEN
        INSERT INTO norva_pcp.lote_entrada_nao_impresso (id_lote_entrada, numero_caixa, motivo)
        VALUES (OLD.id_lote_entrada, OLD.numero_caixa,
                current_setting('pkg_lote_entrada.v_motivo_nao_impressao', true));
    END IF;
    RETURN OLD;
END
$$;

-- The cancellation block: the flags raised around the deletion of the box, for the
-- transaction only, so that no later statement of the session is taken for a cancellation.
CREATE OR REPLACE FUNCTION norva_pcp.pkg_lote_entrada__cancela_impressao(
    p_id_lote_entrada numeric, p_motivo varchar) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('pkg_lote_entrada.v_cancelando_impressao', '1', true);
    PERFORM set_config('pkg_lote_entrada.v_motivo_nao_impressao', p_motivo, true);
    DELETE FROM norva_pcp.lote_entrada WHERE id_lote_entrada = p_id_lote_entrada;
    PERFORM set_config('pkg_lote_entrada.v_cancelando_impressao', '0', true);
END
$$;

-- Package NORVA_PCP.PKG_CONTA_CORRENTE_LOTE: the lot ledger, one movement per box entry
-- and per box removed.
CREATE TABLE IF NOT EXISTS norva_pcp.conta_corrente_lote (
    id_conta_corrente_lote bigserial PRIMARY KEY,
    id_lote_entrada        numeric NOT NULL,
    id_parametro_lote      numeric,
    peso                   numeric,
    quantidade             numeric,
    tipo                   varchar(1) NOT NULL,
    data                   timestamp(0) NOT NULL DEFAULT localtimestamp(0)
);

CREATE OR REPLACE FUNCTION norva_pcp.pkg_conta_corrente_lote__incluir(
    p_id_lote_entrada numeric, p_id_parametro_lote numeric, p_peso numeric,
    p_quantidade numeric, p_tipo varchar) RETURNS void
-- PL/pgSQL keeps the insert's plan for the session; a SQL function would plan it per call.
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO norva_pcp.conta_corrente_lote
        (id_lote_entrada, id_parametro_lote, peso, quantidade, tipo)
    VALUES (p_id_lote_entrada, p_id_parametro_lote, p_peso, p_quantidade, p_tipo);
END
$$;

CREATE OR REPLACE FUNCTION norva_pcp.lote_entrada_conta_corrente() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM norva_pcp.pkg_conta_corrente_lote__incluir(
            NEW.id_lote_entrada, NEW.id_parametro_lote, NEW.peso, NEW.quantidade, 'E');
        RETURN NEW;
    END IF;
    PERFORM norva_pcp.pkg_conta_corrente_lote__incluir(
        OLD.id_lote_entrada, OLD.id_parametro_lote, -OLD.peso, -OLD.quantidade, 'S');
    RETURN OLD;
END
$$;

DROP TRIGGER IF EXISTS lote_entrada_nao_impresso ON norva_pcp.lote_entrada;
CREATE TRIGGER lote_entrada_nao_impresso BEFORE DELETE ON norva_pcp.lote_entrada
    FOR EACH ROW EXECUTE FUNCTION norva_pcp.pkg_lote_entrada__registra_nao_impresso();
DROP TRIGGER IF EXISTS lote_entrada_conta_corrente ON norva_pcp.lote_entrada;
CREATE TRIGGER lote_entrada_conta_corrente AFTER INSERT OR DELETE ON norva_pcp.lote_entrada
    FOR EACH ROW EXECUTE FUNCTION norva_pcp.lote_entrada_conta_corrente();
