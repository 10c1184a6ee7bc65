-- The lock of one reader's reservations, held to the end of the caller's transaction. Only a desk
-- placing a reservation for the same reader takes it: a lend to him, his loading or a payment never
-- meets it. With the mode 'nowait' a lock another desk holds is refused at once as a row lock taken
-- NOWAIT is (lock_not_available); with any other mode the call waits for it. Answers the reader.
CREATE OR REPLACE FUNCTION LT_preg_reader_lock(p_cert_id varchar, p_mode varchar)
RETURNS varchar
LANGUAGE plpgsql AS $$
DECLARE
    v_key integer := hashtext(coalesce(p_cert_id, ''));
BEGIN
    IF lower(trim(coalesce(p_mode, ''))) = 'nowait' THEN
        IF NOT pg_try_advisory_xact_lock(hashtext('preg_reader'), v_key) THEN
            RAISE EXCEPTION USING ERRCODE = 'lock_not_available',
                MESSAGE = format('could not obtain lock on the reservations of reader %s', p_cert_id);
        END IF;
    ELSE
        PERFORM pg_advisory_xact_lock(hashtext('preg_reader'), v_key);
    END IF;
    RETURN p_cert_id;
END;
$$;
COMMENT ON FUNCTION LT_preg_reader_lock(varchar, varchar)
    IS 'The lock of a reader''s reservations for the rest of the transaction: reader, mode (''nowait'': refused at once when held)';
