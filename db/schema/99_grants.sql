-- Last file: whatever the files before it created is open to the module's role.
GRANT USAGE ON SCHEMA norva, norva_pcp, norva_ven, norva_fis, norva_mat, norva_pec, norva_rh, public
    TO norva_user;
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA
    norva, norva_pcp, norva_ven, norva_fis, norva_mat, norva_pec, norva_rh, public TO norva_user;
GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA
    norva, norva_pcp, norva_ven, norva_fis, norva_mat, norva_pec, norva_rh TO norva_user;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA
    norva, norva_pcp, norva_ven, norva_fis, norva_mat, norva_pec, norva_rh TO norva_user;
-- Oracle's DUAL is read by everyone and written by no one.
REVOKE INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER ON public.dual FROM norva_user;
-- Functions run for the module's login only.
REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA
    norva, norva_pcp, norva_ven, norva_fis, norva_mat, norva_pec, norva_rh FROM PUBLIC;
GRANT USAGE ON SCHEMA norva TO PUBLIC;
-- Any backend may ask for its own start (the key of its private rows).
GRANT EXECUTE ON FUNCTION norva.inicio_sessao() TO PUBLIC;
-- Only the role password opens the module's login: no role is its member (operators of
-- older loads were, and could SET ROLE to it without the password).
DO $$
DECLARE
    m record;
BEGIN
    FOR m IN SELECT r.rolname AS membro
               FROM pg_auth_members a JOIN pg_roles r ON r.oid = a.member
              WHERE a.roleid = 'norva_user'::regrole LOOP
        EXECUTE format('REVOKE norva_user FROM %I CASCADE', m.membro);
    END LOOP;
END
$$;
