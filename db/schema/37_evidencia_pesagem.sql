-- How each box's weight came to be, written in the box's own transaction: for a weight of a
-- scale, the frames its stability rule accepted (each with the time the station read it, its
-- bytes in hex), the scale's port, its protocol and the rule; for a standard or typed weight,
-- that origin and no frames. The tare and where it came from, in both cases.
SET client_min_messages = warning;

CREATE TABLE IF NOT EXISTS norva_pcp.evidencia_pesagem (
    id_lote_entrada numeric PRIMARY KEY
        REFERENCES norva_pcp.lote_entrada ON DELETE CASCADE,
    origem          varchar(20) NOT NULL
        CHECK (origem IN ('balanca', 'peso_padrao', 'digitado')),
    balanca         varchar(300),
    protocolo       varchar(30),
    regra           varchar(200),
    tara            numeric(12, 3),
    origem_tara     varchar(30),
    -- [{"chegada": "2026-03-10T10:00:00.125Z", "bytes": "0271..."}, ...], oldest first
    quadros         jsonb NOT NULL DEFAULT '[]'
);

CREATE OR REPLACE FUNCTION norva_pcp.registra_evidencia_pesagem(p_id_lote_entrada numeric,
                                                                p_evidencia jsonb)
RETURNS void LANGUAGE sql AS $$
    INSERT INTO norva_pcp.evidencia_pesagem (id_lote_entrada, origem, balanca, protocolo, regra,
                                             tara, origem_tara, quadros)
    SELECT p_id_lote_entrada, p_evidencia ->> 'origem', p_evidencia ->> 'balanca',
           p_evidencia ->> 'protocolo', p_evidencia ->> 'regra',
           (p_evidencia ->> 'tara')::numeric, p_evidencia ->> 'origem_tara',
           coalesce(p_evidencia -> 'quadros', '[]')
$$;
