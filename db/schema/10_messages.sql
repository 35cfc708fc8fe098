-- Accounting inconsistencies of the online accounting, shown by the error window.

-- The list, private to the session that produced it (a global temporary table on the
-- host's side): the window empties it without touching other terminals' rows.
CREATE TABLE IF NOT EXISTS norva_fis.inconsistencia_contabilizacao_dados (
    sid            integer NOT NULL DEFAULT pg_backend_pid(),
    inicio         timestamptz NOT NULL DEFAULT norva.inicio_sessao(),
    codigo_empresa numeric,
    data           timestamp(0),
    chave          varchar(100),
    especie        varchar(30),
    documento      varchar(60),
    descricao_erro varchar(4000)
);
ALTER TABLE norva_fis.inconsistencia_contabilizacao_dados
    ADD COLUMN IF NOT EXISTS inicio timestamptz NOT NULL DEFAULT norva.inicio_sessao();
CREATE INDEX IF NOT EXISTS inconsistencia_contabilizacao_sid
    ON norva_fis.inconsistencia_contabilizacao_dados (sid);
CREATE OR REPLACE VIEW norva_fis.inconsistencia_contabilizacao AS
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
      FROM norva_fis.inconsistencia_contabilizacao_dados
     WHERE sid = pg_backend_pid() AND inicio = (SELECT norva.inicio_sessao());

-- Package NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL. The accounting gathers what it found in
-- a package variable (a session setting holding a JSON array) before it raises its
-- "CTB_ONLINE" error; grava_inconsistencia writes them to the list, zera_inconsistencia
-- forgets them.
CREATE OR REPLACE FUNCTION norva_fis.pkg_inconsistencia_contabil__adiciona_inconsistencia(
    p_codigo_empresa numeric, p_data timestamp, p_chave text, p_especie text,
    p_documento text, p_descricao_erro text)
RETURNS void LANGUAGE sql AS $$
    SELECT set_config('pkg_inconsistencia_contabil.v_inconsistencias',
        (coalesce(nullif(current_setting('pkg_inconsistencia_contabil.v_inconsistencias', true), ''),
                  '[]')::jsonb
         || jsonb_build_array(jsonb_build_object(
                'codigo_empresa', p_codigo_empresa, 'data', p_data, 'chave', p_chave,
                'especie', p_especie, 'documento', p_documento,
                'descricao_erro', p_descricao_erro)))::text,
        false);
    SELECT NULL::void;
$$;

CREATE OR REPLACE FUNCTION norva_fis.pkg_inconsistencia_contabil__grava_inconsistencia()
RETURNS void LANGUAGE sql AS $$
    INSERT INTO norva_fis.inconsistencia_contabilizacao
        (codigo_empresa, data, chave, especie, documento, descricao_erro)
    SELECT (e->>'codigo_empresa')::numeric, (e->>'data')::timestamp(0), e->>'chave',
           e->>'especie', e->>'documento', e->>'descricao_erro'
      FROM jsonb_array_elements(
               coalesce(nullif(current_setting('pkg_inconsistencia_contabil.v_inconsistencias', true), ''),
                        '[]')::jsonb) e;
$$;

CREATE OR REPLACE FUNCTION norva_fis.pkg_inconsistencia_contabil__zera_inconsistencia()
RETURNS void LANGUAGE sql AS $$
    SELECT set_config('pkg_inconsistencia_contabil.v_inconsistencias', '', false);
    SELECT NULL::void;
$$;
