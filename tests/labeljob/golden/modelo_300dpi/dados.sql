CREATE TABLE public.dados_modelo (peso numeric, nome_hex varchar(100));
INSERT INTO public.dados_modelo VALUES (12.5, '43006F007800E3006F00');
