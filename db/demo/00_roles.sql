-- Login roles and the role password. Passwords come from psql variables set by the
-- scripts as SCRAM verifiers (operator_password, role_password): none is written here,
-- and the server never sees one in the clear.
SELECT format('CREATE ROLE %I LOGIN', 'OPERADOR')
 WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'OPERADOR') \gexec
SELECT format('ALTER ROLE %I PASSWORD %L', 'OPERADOR', :'operator_password') \gexec

-- The module logs in as norva_user with the role password.
SELECT format('ALTER ROLE norva_user LOGIN PASSWORD %L', :'role_password') \gexec
