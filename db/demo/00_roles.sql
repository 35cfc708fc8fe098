-- Login roles and the role password. Passwords come from psql variables set by the
-- scripts (operator_password, role_password): none is written here.
SELECT format('CREATE ROLE %I LOGIN IN ROLE norva_user', 'OPERADOR')
 WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'OPERADOR') \gexec
SELECT format('ALTER ROLE %I PASSWORD %L', 'OPERADOR', :'operator_password') \gexec

-- Operator logins enter norva_user with SET ROLE; their own login inherits nothing.
SELECT format('ALTER ROLE %I NOINHERIT', 'OPERADOR') \gexec

-- The role password, salted and hashed (Blowfish) by the server.
INSERT INTO norva.senha_papel (papel, hash)
VALUES ('NORVA_USER', norva_cripto.crypt(:'role_password', norva_cripto.gen_salt('bf', 8)))
ON CONFLICT (papel) DO UPDATE SET hash = excluded.hash;
