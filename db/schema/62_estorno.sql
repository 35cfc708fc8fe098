-- Reversal of a box at the station: the box leaves stock in one transaction with the
-- statements that free its links. What the plant's own package does beyond this is its
-- business; this is the reference the station's counts rely on.
SET client_min_messages = warning;

ALTER TABLE norva_pcp.lote_entrada
    ADD COLUMN IF NOT EXISTS id_motivo_estorno numeric,
    ADD COLUMN IF NOT EXISTS data_estorno timestamp(0),
    ADD COLUMN IF NOT EXISTS usuario_estorno varchar(30);
CREATE INDEX IF NOT EXISTS lote_entrada_pallet ON norva_pcp.lote_entrada (id_pallet);

-- Manufacturing processes of a box: none are kept in this schema.
CREATE OR REPLACE FUNCTION norva_pcp.pkg_lote_entrada__apagar_processos_fabricacao(
    p_id_lote_entrada numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
END
$$;

-- The box is locked, so that two terminals reversing it at once give one reversal: the
-- second waits, then finds it reversed and is refused. A box whose label is still on its
-- way to the printer (or was never confirmed) is refused too: its job may yet print it or
-- cancel it. Under the approval workflow (config_norva.utiliza_wf_producao not 0, null
-- included) the box only waits for approval (estorno 2) and stays in stock.
CREATE OR REPLACE FUNCTION norva_pcp.pkg_lote_entrada__estorna_lote_entrada(
    p_id_lote_entrada numeric, p_id_motivo_estorno numeric) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_caixa norva_pcp.lote_entrada%ROWTYPE;
    v_workflow numeric;
BEGIN
    SELECT * INTO v_caixa FROM norva_pcp.lote_entrada
     WHERE id_lote_entrada = p_id_lote_entrada
       FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Número de Etiqueta inexistente! [%]', p_id_lote_entrada
            USING ERRCODE = 'NV001';
    END IF;
    IF coalesce(v_caixa.estorno, 0) <> 0 THEN
        RAISE EXCEPTION 'A Etiqueta % já passou pelo Estorno!', trim(v_caixa.numero_caixa)
            USING ERRCODE = 'NV001';
    END IF;
    IF EXISTS (SELECT 1 FROM norva_pcp.etiqueta_pendente
                WHERE id_lote_entrada = p_id_lote_entrada) THEN
        RAISE EXCEPTION 'A etiqueta da caixa % ainda não foi confirmada pela impressora!',
            trim(v_caixa.numero_caixa) USING ERRCODE = 'NV001';
    END IF;
    SELECT utiliza_wf_producao INTO v_workflow FROM norva.config_norva LIMIT 1;
    IF coalesce(v_workflow, 1) <> 0 THEN
        UPDATE norva_pcp.lote_entrada
           SET estorno = 2, id_motivo_estorno = p_id_motivo_estorno,
               data_estorno = norva.sysdate(), usuario_estorno = norva.usuario()
         WHERE id_lote_entrada = p_id_lote_entrada;
        RETURN;
    END IF;
    UPDATE norva_pcp.lote_entrada
       SET estorno = 1, producao = 0, id_pallet = NULL, id_motivo_estorno = p_id_motivo_estorno,
           data_estorno = norva.sysdate(), usuario_estorno = norva.usuario()
     WHERE id_lote_entrada = p_id_lote_entrada;
    PERFORM norva_pcp.pkg_conta_corrente_lote__incluir(
        v_caixa.id_lote_entrada, v_caixa.id_parametro_lote, -v_caixa.peso, -v_caixa.quantidade,
        'S');
END
$$;
