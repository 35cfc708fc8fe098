-- Weighing: the peripheral parameters of each workstation, its scale items and the scale
-- models, and the package that stores a detected serial port. Re-runnable.

-- Shared with the label printing side: each side adds its own columns.
CREATE TABLE IF NOT EXISTS norva_pcp.parametro_balanca (
    id_parametro_balanca numeric PRIMARY KEY,
    codigo_empresa       numeric,
    estacao              varchar(100)
);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS armazena_buffer numeric(1);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS bits_dados numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS bits_parada numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS bits_segundos numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS caracter_estab varchar(5);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS caracter_zerada varchar(5);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS casas_decimais_arredonda_peso numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS controle_fluxo varchar(20);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS fim_string numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS inicio_string numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS intervalo_peso numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS mascara_string_peso varchar(50);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS numero_decimais numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS paridade varchar(20);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS porta varchar(100);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS posicoes_estab numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS posicoes_peso numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS quantidade_verificacao_peso numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS sleep numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS tamanho_string numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS utiliza_estabilizacao_balanca numeric(1);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS variacao_verificacao_peso numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS balanca varchar(50);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS utiliza_estabilizacao_balancao numeric(1);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS porta_leitor varchar(100);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS tipo_leitor varchar(50);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS string_inicio_leitor varchar(20);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS string_fim_leitor varchar(20);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS bits_segundos_leitor numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS bits_dados_leitor numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS bits_parada_leitor numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS paridade_leitor varchar(20);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS controle_fluxo_leitor varchar(20);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS enviar_feedback_leitor_serial numeric(1);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS ativa_leitor_2 numeric(1);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS porta_leitor_2 varchar(100);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS tipo_leitor_2 varchar(50);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS string_inicio_leitor_2 varchar(20);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS string_fim_leitor_2 varchar(20);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS bits_segundos_leitor_2 numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS bits_dados_leitor_2 numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS bits_parada_leitor_2 numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS paridade_leitor_2 varchar(20);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS controle_fluxo_leitor_2 varchar(20);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS env_feedback_leitor_serial_2 numeric(1);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS tamanho_string_leitor_2 numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS porta_leitor_ph varchar(100);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS tipo_leitor_ph varchar(50);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS bits_segundos_leitor_ph numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS bits_dados_leitor_ph numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS bits_parada_leitor_ph numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS paridade_leitor_ph varchar(20);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS controle_fluxo_leitor_ph varchar(20);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS utiliza_leitor_ph numeric(1);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS string_inicio_leitor_ph varchar(20);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS string_fim_leitor_ph varchar(20);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS tamanho_medicao_ph numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS posicao_inicio_medicao_ph numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS numero_decimais_medicao_ph numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS tamanho_string_leitor_ph numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS usa_spool_impressao_etiqueta numeric(1);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS terminal_sem_porta_serial numeric(1);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS utiliza_rfid numeric(1);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS equip_clas_utiliza numeric(1);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS equip_clas_confirmacao_auto numeric(1);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS equip_clas_carc_ini_str varchar(20);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS equip_clas_carc_fim_str varchar(20);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS equip_clas_porta varchar(100);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS equip_clas_bits_segundos numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS equip_clas_bits_dados numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS equip_clas_bits_parada numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS equip_clas_paridade varchar(20);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS equip_clas_controle_fluxo varchar(20);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS equip_clas_inicio_toucinho numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS equip_clas_tamanho_toucinho numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS equip_clas_inicio_lombo numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS equip_clas_tamanho_lombo numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS equip_clas_inicio_pcm numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS equip_clas_tamanho_pcm numeric;
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS trocar_prod_balanca_zerada numeric(1);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS porta_impressora_1 varchar(100);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS porta_impressora_2 varchar(100);
ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS terminal_dif numeric(1);
CREATE INDEX IF NOT EXISTS parametro_balanca_estacao
    ON norva_pcp.parametro_balanca (estacao, codigo_empresa);

-- Scale models: how each brand's readings are parsed.
CREATE TABLE IF NOT EXISTS norva_pcp.balanca (
    id_balanca numeric PRIMARY KEY
);
ALTER TABLE norva_pcp.balanca ADD COLUMN IF NOT EXISTS nome_modelo_balanca varchar(50);
ALTER TABLE norva_pcp.balanca ADD COLUMN IF NOT EXISTS rotina varchar(1);
ALTER TABLE norva_pcp.balanca ADD COLUMN IF NOT EXISTS forma_envio_peso numeric(1);
ALTER TABLE norva_pcp.balanca ADD COLUMN IF NOT EXISTS posicao_inicio_seq_pesagem numeric;
ALTER TABLE norva_pcp.balanca ADD COLUMN IF NOT EXISTS tamanho_seq_pesagem numeric;

-- One row per scale of a workstation; its values override the workstation's.
CREATE TABLE IF NOT EXISTS norva_pcp.parametro_balanca_item (
    id_parametro_balanca_item numeric PRIMARY KEY,
    id_parametro_balanca      numeric NOT NULL
        REFERENCES norva_pcp.parametro_balanca (id_parametro_balanca)
);
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS armazena_buffer numeric(1);
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS bits_dados numeric;
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS bits_parada numeric;
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS bits_segundos numeric;
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS caracter_estab varchar(5);
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS caracter_zerada varchar(5);
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS casas_decimais_arredonda_peso numeric;
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS controle_fluxo varchar(20);
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS fim_string numeric;
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS inicio_string numeric;
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS intervalo_peso numeric;
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS mascara_string_peso varchar(50);
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS numero_decimais numeric;
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS paridade varchar(20);
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS porta varchar(100);
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS posicoes_estab numeric;
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS posicoes_peso numeric;
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS quantidade_verificacao_peso numeric;
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS sleep numeric;
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS tamanho_string numeric;
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS utiliza_estabilizacao_balanca numeric(1);
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS variacao_verificacao_peso numeric;
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS tamanho_buffer numeric;
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS forma_envio_peso numeric(1);
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS posicao_inicio_seq_pesagem numeric;
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS tamanho_seq_pesagem numeric;
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS id_balanca numeric REFERENCES norva_pcp.balanca (id_balanca);
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS padrao numeric(1);
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS comando_leitura_balanca numeric;
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS protocolo_captura_peso numeric;
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS comunicacao varchar(1);
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS detectar_porta_serial numeric(1);
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS ip varchar(100);
ALTER TABLE norva_pcp.parametro_balanca_item ADD COLUMN IF NOT EXISTS ip_porta numeric(5);
CREATE INDEX IF NOT EXISTS parametro_balanca_item_pai
    ON norva_pcp.parametro_balanca_item (id_parametro_balanca);

-- Package NORVA_PCP.PKG_PARAMETRO_BALANCA_ITEM: the serial port on which the scale of an
-- item was found becomes the item's port, so that later loads open it directly.
CREATE OR REPLACE FUNCTION norva_pcp.pkg_parametro_balanca_item__setar_porta_serial_balanca(
    p_id_parametro_balanca_item numeric, p_porta varchar) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    UPDATE norva_pcp.parametro_balanca_item
       SET porta = p_porta
     WHERE id_parametro_balanca_item = p_id_parametro_balanca_item;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Item de balança % não encontrado.', p_id_parametro_balanca_item;
    END IF;
END
$$;
