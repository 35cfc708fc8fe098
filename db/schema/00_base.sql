-- Reference host schema: what the station relies on of the host ERP's database.
-- Oracle's NUMBER is numeric, VARCHAR2 varchar, DATE timestamp(0).
-- Loaded by a superuser, file by file in name order; every file can run again.

-- norva_user: the module's login. Its password is the role password (a SCRAM verifier the
-- roles file writes), so only a session that proved that password to the server reaches
-- the module's tables. Nobody is its member: an operator's own login reaches none of them,
-- whatever role he tries to enter. The module's sessions name their operator in the
-- setting norva.usuario (see norva.usuario()).
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'norva_user') THEN
        CREATE ROLE norva_user LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOINHERIT;
    END IF;
END
$$;
ALTER ROLE norva_user LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOINHERIT NOREPLICATION NOBYPASSRLS;

CREATE SCHEMA IF NOT EXISTS norva;
CREATE SCHEMA IF NOT EXISTS norva_pcp;
CREATE SCHEMA IF NOT EXISTS norva_ven;
CREATE SCHEMA IF NOT EXISTS norva_fis;
CREATE SCHEMA IF NOT EXISTS norva_mat;
CREATE SCHEMA IF NOT EXISTS norva_pec;
CREATE SCHEMA IF NOT EXISTS norva_rh;

-- Oracle's one-row table, so that statements keep their "FROM DUAL". Nobody writes it:
-- one more row would double every "FROM DUAL" (and burn a sequence number in each
-- NEXTVAL). Readable by everyone, written by no one, at most one row even for its owner.
CREATE TABLE IF NOT EXISTS public.dual (dummy varchar(1));
CREATE UNIQUE INDEX IF NOT EXISTS dual_uma_linha ON public.dual ((true));
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM public.dual) THEN
        INSERT INTO public.dual VALUES ('X');
    END IF;
END
$$;
CREATE OR REPLACE FUNCTION public.dual_somente_leitura() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    RAISE EXCEPTION 'ORA-01031: privilégios insuficientes (DUAL é somente leitura)'
        USING ERRCODE = '42501';
END
$$;
DROP TRIGGER IF EXISTS dual_somente_leitura ON public.dual;
CREATE TRIGGER dual_somente_leitura BEFORE INSERT OR UPDATE OR DELETE OR TRUNCATE
    ON public.dual FOR EACH STATEMENT EXECUTE FUNCTION public.dual_somente_leitura();
REVOKE ALL ON public.dual FROM PUBLIC;
GRANT SELECT ON public.dual TO PUBLIC;

-- SYSDATE: the server's local time. Tests move the clock with the session setting
-- norva.deslocamento_relogio (an interval) or stop it at norva.relogio_fixo (a timestamp).
CREATE OR REPLACE FUNCTION norva.sysdate() RETURNS timestamp(0)
LANGUAGE sql STABLE AS $$
    SELECT coalesce(
        nullif(current_setting('norva.relogio_fixo', true), '')::timestamp(0),
        (localtimestamp(0)
         + coalesce(nullif(current_setting('norva.deslocamento_relogio', true), ''), '0')::interval
        )::timestamp(0))
$$;

-- Start of this backend: with its pid, the key of session-private rows. A later backend
-- that gets the same pid has another start, so it never reads a dead session's rows.
-- The statistics show a backend's start only to its own user (the login, not the role
-- entered since): the function runs as norva_sessao, which may read them, and answers
-- for the calling backend alone.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'norva_sessao') THEN
        CREATE ROLE norva_sessao NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE INHERIT;
    END IF;
END
$$;
GRANT pg_read_all_stats TO norva_sessao;
GRANT USAGE ON SCHEMA norva TO norva_sessao;
CREATE OR REPLACE FUNCTION norva.inicio_sessao() RETURNS timestamptz
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT backend_start FROM pg_catalog.pg_stat_get_activity(pg_catalog.pg_backend_pid())
$$;
ALTER FUNCTION norva.inicio_sessao() OWNER TO norva_sessao;

-- Parameters the host leaves for the module, private to the session that wrote them.
CREATE TABLE IF NOT EXISTS norva.norva_session_dados (
    sid     integer NOT NULL DEFAULT pg_backend_pid(),
    inicio  timestamptz NOT NULL DEFAULT norva.inicio_sessao(),
    name    varchar(200) NOT NULL,
    c_value varchar(4000),
    n_value numeric
);
ALTER TABLE norva.norva_session_dados
    ADD COLUMN IF NOT EXISTS inicio timestamptz NOT NULL DEFAULT norva.inicio_sessao();
CREATE OR REPLACE VIEW norva.norva_session AS
    SELECT name, c_value, n_value FROM norva.norva_session_dados
     WHERE sid = pg_backend_pid() AND inicio = (SELECT norva.inicio_sessao());

-- Lists of values for IN filters, one list per key and session.
CREATE TABLE IF NOT EXISTS norva.clausula_in_dados (
    sid      integer NOT NULL DEFAULT pg_backend_pid(),
    inicio   timestamptz NOT NULL DEFAULT norva.inicio_sessao(),
    chave    integer NOT NULL,
    numero   numeric,
    data     timestamp(0),
    caracter varchar(4000)
);
ALTER TABLE norva.clausula_in_dados
    ADD COLUMN IF NOT EXISTS inicio timestamptz NOT NULL DEFAULT norva.inicio_sessao();
CREATE INDEX IF NOT EXISTS clausula_in_dados_sid ON norva.clausula_in_dados (sid, chave);
CREATE OR REPLACE VIEW norva.clausula_in AS
    SELECT chave, numero, data, caracter FROM norva.clausula_in_dados
     WHERE sid = pg_backend_pid() AND inicio = (SELECT norva.inicio_sessao());

CREATE TABLE IF NOT EXISTS norva.config_norva (
    arquivo_balanca               varchar(400),
    utiliza_rendimento            numeric(1),
    permite_data_abate_impres_etq numeric(1),
    utiliza_wf_producao           numeric(1)
);

CREATE TABLE IF NOT EXISTS norva_fis.empresa (
    codigo_empresa numeric PRIMARY KEY,
    razao_social   varchar(200) NOT NULL
);

-- Package NORVA.PKG_NORVA: the company of the session.
CREATE OR REPLACE FUNCTION norva.pkg_norva__set_empresa(p_empresa numeric) RETURNS void
LANGUAGE sql AS $$
    SELECT set_config('pkg_norva.v_empresa', p_empresa::text, false);
    SELECT NULL::void;
$$;

CREATE OR REPLACE FUNCTION norva.pkg_norva__get_empresa() RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce(nullif(current_setting('pkg_norva.v_empresa', true), ''), '1')::numeric
$$;

-- Date and number conventions of the session, as the host's NLS settings give them.
CREATE OR REPLACE FUNCTION norva.set_nls_parameters() RETURNS void
LANGUAGE sql AS $$
    SELECT set_config('DateStyle', 'ISO, DMY', false);
    SELECT set_config('norva.nls_numeric_characters', ',.', false);
    SELECT NULL::void;
$$;

-- Who works on the session: the operator the module's login step named (norva.usuario,
-- set at connection start) on a session of the module's login, the session's login on any
-- other. The module's login without an operator is an error, never its own name.
CREATE OR REPLACE FUNCTION norva.usuario() RETURNS text
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_operador text := nullif(current_setting('norva.usuario', true), '');
BEGIN
    IF session_user::text <> 'norva_user' THEN
        RETURN session_user::text;
    END IF;
    IF v_operador IS NULL THEN
        RAISE EXCEPTION 'ORA-01017: sessão do módulo sem operador (norva.usuario)'
            USING ERRCODE = '28000';
    END IF;
    RETURN v_operador;
END
$$;

-- Loads before the role password became norva_user's own kept a hash of it, a check and
-- their owner: dropped (another database of the cluster may still hold the owner).
DROP FUNCTION IF EXISTS norva.confere_senha_papel(text);
DROP TABLE IF EXISTS norva.senha_papel;
DROP SCHEMA IF EXISTS norva_cripto CASCADE;
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'norva_seguranca') THEN
        REVOKE ALL ON SCHEMA norva FROM norva_seguranca;
        DROP ROLE norva_seguranca;
    END IF;
EXCEPTION WHEN dependent_objects_still_exist THEN
    NULL;
END
$$;

-- User messages for raw error texts.
CREATE TABLE IF NOT EXISTS norva.mensagem_erro (
    id_mensagem_erro numeric PRIMARY KEY,
    texto_erro       varchar(400) NOT NULL,
    mensagem         varchar(4000) NOT NULL
);

CREATE OR REPLACE FUNCTION norva.pkg_erro__mensagem_erro(p_erro text) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT coalesce(
        (SELECT m.mensagem FROM norva.mensagem_erro m
          WHERE position(upper(m.texto_erro) in upper(p_erro)) > 0
          ORDER BY length(m.texto_erro) DESC, m.id_mensagem_erro
          LIMIT 1),
        p_erro)
$$;

-- Products and label layouts.
CREATE TABLE IF NOT EXISTS norva_ven.produto (
    sequencial_produto    numeric PRIMARY KEY,
    codigo_produto        varchar(30) NOT NULL,
    descricao             varchar(200),
    codigo_unidade_medida varchar(6)
);

CREATE TABLE IF NOT EXISTS norva_ven.layout_exp (
    id_layout_exp          numeric PRIMARY KEY,
    descricao              varchar(200),
    sql                    text,
    ativo                  numeric(1) DEFAULT 1,
    novo_layout            numeric(1),
    layout_etiqueta        text,
    layout_etiqueta_300dpi text,
    layout_etiqueta_600dpi text,
    data_utilizacao        timestamp(0)
);

CREATE OR REPLACE FUNCTION norva_ven.pkg_layout_exp__setar_data_utilizacao(p_id_layout_exp numeric)
RETURNS void LANGUAGE sql AS $$
    -- Every label of a layout calls this inside its own transaction: writing only when the
    -- day changes keeps all stations printing one layout from queueing on its row lock.
    UPDATE norva_ven.layout_exp SET data_utilizacao = norva.sysdate()
     WHERE id_layout_exp = p_id_layout_exp
       AND (data_utilizacao IS NULL OR data_utilizacao::date <> norva.sysdate()::date);
$$;

CREATE TABLE IF NOT EXISTS norva_ven.recepcao_produto (
    id_recepcao_produto numeric PRIMARY KEY,
    data_recepcao       timestamp(0)
);

CREATE TABLE IF NOT EXISTS norva_pcp.recepcao_item_rastreado (
    id_recepcao_item_rastreado numeric PRIMARY KEY,
    id_recepcao_produto        numeric NOT NULL REFERENCES norva_ven.recepcao_produto,
    sequencial_produto         numeric NOT NULL REFERENCES norva_ven.produto,
    ignorar_recepcao           numeric(1),
    sif                        varchar(20),
    tipo_documento             varchar(20),
    documento                  varchar(40),
    data_producao              timestamp(0),
    data_validade              timestamp(0),
    lote                       varchar(40)
);

-- Boxes in stock: one row per box. Later files add the columns of registration.
CREATE TABLE IF NOT EXISTS norva_pcp.lote_entrada (
    id_lote_entrada          numeric PRIMARY KEY,
    peso                     numeric,
    id_tabela_pcp            numeric,
    id_item_recepcao_produto numeric,
    id_item_lote_devolucao   numeric,
    id_rastreio_origem       numeric
);
CREATE INDEX IF NOT EXISTS lote_entrada_rastreio ON norva_pcp.lote_entrada (id_rastreio_origem);

CREATE SEQUENCE IF NOT EXISTS norva_pcp.sq_numero_caixa;
CREATE SEQUENCE IF NOT EXISTS norva_pcp.sq_lote_entrada;
CREATE SEQUENCE IF NOT EXISTS norva_pcp.sq_lote_entrada_lote_abate;
CREATE SEQUENCE IF NOT EXISTS norva_pcp.sq_pallet;
CREATE SEQUENCE IF NOT EXISTS norva_pcp.sq_controle_parada_producao;
