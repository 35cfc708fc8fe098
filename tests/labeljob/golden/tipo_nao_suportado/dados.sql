CREATE TABLE public.dados_bool (ativo boolean, codigo varchar(10));
INSERT INTO public.dados_bool VALUES (true, 'X1');
