-- Label layouts: records and fields of record layouts, the terminal's printer resolution,
-- and the server functions in the shape the generated label SQL uses.

ALTER TABLE norva_ven.layout_exp ADD COLUMN IF NOT EXISTS prefixo varchar(50);
ALTER TABLE norva_ven.layout_exp ADD COLUMN IF NOT EXISTS extensao varchar(10);
ALTER TABLE norva_ven.layout_exp ADD COLUMN IF NOT EXISTS tipo varchar(10);
ALTER TABLE norva_ven.layout_exp ADD COLUMN IF NOT EXISTS id_idioma numeric;

CREATE TABLE IF NOT EXISTS norva_ven.layout_exp_registro (
    id_layout_exp_registro numeric PRIMARY KEY,
    id_layout_exp          numeric NOT NULL REFERENCES norva_ven.layout_exp ON DELETE CASCADE,
    ordem                  numeric NOT NULL,
    fixo                   numeric(1) DEFAULT 0
);
CREATE INDEX IF NOT EXISTS layout_exp_registro_layout
    ON norva_ven.layout_exp_registro (id_layout_exp, ordem);

CREATE TABLE IF NOT EXISTS norva_ven.layout_exp_campo (
    id_layout_exp_campo    numeric PRIMARY KEY,
    id_layout_exp_registro numeric NOT NULL
                           REFERENCES norva_ven.layout_exp_registro ON DELETE CASCADE,
    ordem                  numeric NOT NULL,
    tipo                   varchar(1),
    conteudo               varchar(4000),
    formato                varchar(100),
    tamanho                numeric,
    elimina_espaco_vazio   numeric(1) DEFAULT 0,
    nome                   varchar(100)
);
CREATE INDEX IF NOT EXISTS layout_exp_campo_registro
    ON norva_ven.layout_exp_campo (id_layout_exp_registro, ordem);

-- '1' 203 dpi, '2' 300 dpi, '3' 600 dpi.
ALTER TABLE norva_pcp.parametro_balanca
    ADD COLUMN IF NOT EXISTS resolucao_impressora_zebra varchar(1) DEFAULT '1';

-- Oracle's TO_CHAR(number, mask, 'NLS_NUMERIC_CHARACTERS=''dg''') : the mask means what it
-- means to Oracle ("9", "0", "FM", "G" and "D"), and "D" and "G" become the decimal and
-- group characters the third argument names. The server's own to_char gives "." and ","
-- for them, whatever the cluster's locale, because the session's lc_numeric is pinned here.
CREATE OR REPLACE FUNCTION public.to_char(p_valor numeric, p_formato text, p_nls text)
RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT SET lc_numeric = 'C' AS $$
DECLARE
    v_caracteres text[];
    v_texto      text := pg_catalog.to_char(p_valor, p_formato);
BEGIN
    -- A value too wide for the mask is all "#" in Oracle, the sign's place included.
    IF position('#' in v_texto) > 0 THEN
        RETURN repeat('#', length(regexp_replace(p_formato, 'FM', '', 'i')) + 1);
    END IF;
    v_caracteres := regexp_match(p_nls, 'NLS_NUMERIC_CHARACTERS\s*=\s*''(.)(.)''', 'i');
    -- "." and "," written in the mask itself are literal in Oracle: only D and G follow NLS.
    IF v_caracteres IS NULL OR p_formato !~* '[DG]' THEN
        RETURN v_texto;
    END IF;
    RETURN translate(v_texto, '.,', v_caracteres[1] || v_caracteres[2]);
END
$$;

CREATE OR REPLACE FUNCTION public.to_char(p_valor double precision, p_formato text, p_nls text)
RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$
    SELECT public.to_char(p_valor::numeric, p_formato, p_nls)
$$;

CREATE OR REPLACE FUNCTION public.to_char(p_valor bigint, p_formato text, p_nls text)
RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$
    SELECT public.to_char(p_valor::numeric, p_formato, p_nls)
$$;
