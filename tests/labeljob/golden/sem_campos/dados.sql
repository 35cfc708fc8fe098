CREATE TABLE public.dados_sem (id numeric);
INSERT INTO public.dados_sem VALUES (1), (2);
