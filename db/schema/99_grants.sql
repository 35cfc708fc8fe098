-- Last file: whatever the files before it created is open to the module's role.
GRANT USAGE ON SCHEMA norva, norva_pcp, norva_ven, norva_fis, norva_mat, norva_pec, norva_rh, public
    TO norva_user;
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA
    norva, norva_pcp, norva_ven, norva_fis, norva_mat, norva_pec, norva_rh, public TO norva_user;
GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA
    norva, norva_pcp, norva_ven, norva_fis, norva_mat, norva_pec, norva_rh TO norva_user;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA
    norva, norva_pcp, norva_ven, norva_fis, norva_mat, norva_pec, norva_rh TO norva_user;
-- The role's hash stays out of reach; the check runs as its owner.
REVOKE ALL ON norva.senha_papel FROM norva_user;
-- Oracle's DUAL is read by everyone and written by no one.
REVOKE INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER ON public.dual FROM norva_user;
-- Functions run for the module's role only; an operator's own login may do no more than
-- check the role password before it enters the role.
REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA
    norva, norva_pcp, norva_ven, norva_fis, norva_mat, norva_pec, norva_rh FROM PUBLIC;
GRANT USAGE ON SCHEMA norva TO PUBLIC;
GRANT EXECUTE ON FUNCTION norva.confere_senha_papel(text) TO PUBLIC;
-- Any backend may ask for its own start (the key of its private rows).
GRANT EXECUTE ON FUNCTION norva.inicio_sessao() TO PUBLIC;
