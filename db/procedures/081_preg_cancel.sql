-- Cancelling a reservation at the desk.

-- The reader's open reservation of a call number at a location is cancelled (preg_flag '2') and the
-- open reservations queued behind it move up one place. Expired but unserved rows still count as open
-- here: the desk lists them for cancelling. The queue is locked as the return's hand-over locks it, so
-- a copy coming back meanwhile is not handed to the reservation being cancelled. Raises when the
-- reader has no open reservation there any more, so the caller never logs a cancellation that did
-- not happen.
CREATE OR REPLACE PROCEDURE LT_DEL_preg_lst(
    p_call_no  varchar,
    p_cert_id  varchar,
    p_location varchar)
LANGUAGE plpgsql AS $$
DECLARE
    v_call varchar := nullif(p_call_no, '');
    v_cert varchar := nullif(p_cert_id, '');
    v_loca varchar := nullif(p_location, '');
    v_no   integer;
    v_row  tid;
BEGIN
    IF v_call IS NULL OR v_cert IS NULL OR v_loca IS NULL THEN
        RAISE EXCEPTION 'ORA-20320: 预约取消参数不完整(索书号、读者和馆藏地必须给出)';
    END IF;
    PERFORM pg_advisory_xact_lock(hashtext('preg_lst'), hashtext(v_call || '|' || v_loca));

    SELECT ctid, preg_no INTO v_row, v_no
      FROM preg_lst
     WHERE call_no = v_call AND location = v_loca AND cert_id = v_cert AND preg_flag = '0'
     ORDER BY preg_no
     LIMIT 1
       FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'ORA-20321: 该读者没有这条有效预约 (%, %)', v_call, v_loca;
    END IF;

    UPDATE preg_lst SET preg_flag = '2' WHERE ctid = v_row;
    UPDATE preg_lst SET preg_no = preg_no - 1
     WHERE call_no = v_call AND location = v_loca AND preg_flag = '0' AND preg_no > v_no;
END;
$$;
COMMENT ON PROCEDURE LT_DEL_preg_lst(varchar, varchar, varchar)
    IS 'Cancels the reader''s open reservation and moves the queue behind it up: call number, reader, location';
