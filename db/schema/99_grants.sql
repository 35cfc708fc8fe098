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
