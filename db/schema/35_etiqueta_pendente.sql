-- Boxes whose label the printer has not confirmed yet: written in the box's own
-- transaction, removed once the label was delivered, and with the box when it is
-- cancelled. What stays after a crash or a failed cancellation is listed to the operator of
-- the terminal. The label's bytes are kept, so that a reprint sends the very same label.
SET client_min_messages = warning;

CREATE TABLE IF NOT EXISTS norva_pcp.etiqueta_pendente (
    id_lote_entrada numeric PRIMARY KEY
        REFERENCES norva_pcp.lote_entrada ON DELETE CASCADE,
    nome_terminal   varchar(100),
    numero_caixa    varchar(30),
    etiqueta        bytea,
    data            timestamp(0) NOT NULL DEFAULT localtimestamp(0)
);
-- 1: the printer may have printed the label (the delivery was uncertain, or the station
-- stopped while the label was on its way); 0: no label can have come out.
ALTER TABLE norva_pcp.etiqueta_pendente
    ADD COLUMN IF NOT EXISTS impressao_incerta smallint NOT NULL DEFAULT 1,
    ADD COLUMN IF NOT EXISTS destino varchar(300);
CREATE INDEX IF NOT EXISTS etiqueta_pendente_terminal
    ON norva_pcp.etiqueta_pendente (nome_terminal);

-- The label was delivered: the mark goes. Its commit does not wait for the disk; a mark a
-- server crash brings back only lists a printed box once more, never loses one.
CREATE OR REPLACE FUNCTION norva_pcp.etiqueta_entregue(p_id_lote_entrada numeric)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('synchronous_commit', 'off', true);
    DELETE FROM norva_pcp.etiqueta_pendente WHERE id_lote_entrada = p_id_lote_entrada;
END
$$;
