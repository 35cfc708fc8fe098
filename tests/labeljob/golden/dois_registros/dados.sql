CREATE TABLE public.dados_dois (peso numeric);
INSERT INTO public.dados_dois VALUES (1234.5);
