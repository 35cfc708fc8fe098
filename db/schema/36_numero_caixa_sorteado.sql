-- Box numbers drawn from norva_pcp.sq_numero_caixa whose box is not registered (yet): the
-- number is written here as it is drawn and goes when its box is registered. What stays is
-- a weighing dropped before registration, with its reason (a refused validation, an
-- interrupted issue), or with none when the station stopped before it knew one. A number
-- whose registered box was cancelled is in norva_pcp.lote_entrada_nao_impresso instead.
SET client_min_messages = warning;

CREATE TABLE IF NOT EXISTS norva_pcp.numero_caixa_sorteado (
    numero_caixa  varchar(30) NOT NULL,
    nome_terminal varchar(100),
    data          timestamp(0) NOT NULL DEFAULT localtimestamp(0),
    motivo        varchar(4000)
);
CREATE INDEX IF NOT EXISTS numero_caixa_sorteado_numero
    ON norva_pcp.numero_caixa_sorteado (numero_caixa);

-- Its commit does not wait for the disk: the station's weighing does not wait for it.
CREATE OR REPLACE FUNCTION norva_pcp.registra_numero_sorteado(p_numero_caixa varchar,
                                                              p_nome_terminal varchar)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('synchronous_commit', 'off', true);
    INSERT INTO norva_pcp.numero_caixa_sorteado (numero_caixa, nome_terminal)
    VALUES (p_numero_caixa, p_nome_terminal);
END
$$;

CREATE OR REPLACE FUNCTION norva_pcp.numero_caixa_registrado() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM norva_pcp.numero_caixa_sorteado WHERE numero_caixa = NEW.numero_caixa;
    RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS numero_caixa_registrado ON norva_pcp.lote_entrada;
CREATE TRIGGER numero_caixa_registrado AFTER INSERT ON norva_pcp.lote_entrada
    FOR EACH ROW EXECUTE FUNCTION norva_pcp.numero_caixa_registrado();
