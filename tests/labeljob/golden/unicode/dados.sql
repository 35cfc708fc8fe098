CREATE TABLE public.dados_unicode (lote varchar(10), descricao_hex varchar(200));
INSERT INTO public.dados_unicode VALUES ('L1', '43006F0072006100E700E3006F00'), ('L2', '5000E3006F002000FF00AC20');
