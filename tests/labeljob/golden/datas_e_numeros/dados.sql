CREATE TABLE public.dados_datas (producao timestamp(0), peso numeric, lote varchar(10));
INSERT INTO public.dados_datas VALUES ('2026-12-15 08:05:00', 0.5, 'AB');
