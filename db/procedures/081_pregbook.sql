-- Placing a reservation at the desk. Runs inside the desk's transaction; an empty text argument counts
-- as NULL.

-- Queues the reader for the next copy of the call number that comes back at the location: an open
-- reservation one place behind the last of that queue. The queue is locked for the rest of the
-- transaction (the same lock the return takes when it serves it), so two desks placing at once get two
-- places. A reader already waiting in that queue is refused: one open reservation per reader, title and
-- location, whichever caller stores it. The worker (argument 7) is not stored: the desk's operation log
-- carries him. Argument 9 is not read. With a credit code the code's points, when it is active and gives
-- any, go to the reader.
CREATE OR REPLACE PROCEDURE LT_pregbook(
    p_call_no      varchar,
    p_cert_id      varchar,
    p_location     varchar,
    p_end_date     varchar,
    p_keep_days    numeric,
    p_notice_no    varchar,
    p_wkr_no       varchar,
    p_take_loca    varchar,
    p_unused       varchar,
    p_send_addr    varchar,
    p_credit_code  varchar)
LANGUAGE plpgsql AS $$
DECLARE
    v_call   varchar := nullif(p_call_no, '');
    v_cert   varchar := nullif(p_cert_id, '');
    v_loca   varchar := nullif(p_location, '');
    v_code   varchar := nullif(p_credit_code, '');
    v_now    varchar := to_char(sys_now(), 'yyyy-mm-ddhh24:mi:ss');
    v_no     integer;
    v_points integer;
    v_name   varchar;
BEGIN
    IF v_call IS NULL OR v_cert IS NULL OR v_loca IS NULL THEN
        RAISE EXCEPTION 'ORA-20310: 预约参数不完整(索书号、读者和馆藏地必须给出)';
    END IF;
    PERFORM 1 FROM reader WHERE cert_id = v_cert;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'ORA-20311: 没有该读者 (%)', v_cert;
    END IF;

    PERFORM pg_advisory_xact_lock(hashtext('preg_lst'), hashtext(v_call || '|' || v_loca));
    PERFORM 1 FROM preg_lst WHERE call_no = v_call AND location = v_loca AND cert_id = v_cert AND preg_flag = '0';
    IF FOUND THEN
        RAISE EXCEPTION 'ORA-20312: 该读者已预约此书 (%, %)', v_call, v_loca;
    END IF;
    SELECT coalesce(max(preg_no), 0) + 1 INTO v_no FROM preg_lst WHERE call_no = v_call AND location = v_loca;

    INSERT INTO preg_lst (preg_no, call_no, location, cert_id, preg_date, preg_end_date, preg_keep_days,
                          preg_notice_no, take_location, preg_send_addr, preg_flag)
    VALUES (v_no, v_call, v_loca, v_cert, v_now, nullif(p_end_date, ''), coalesce(p_keep_days, 0),
            coalesce(nullif(trim(p_notice_no), '')::numeric, 0), nullif(p_take_loca, ''),
            left(nullif(p_send_addr, ''), 200), '0');

    IF v_code IS NOT NULL THEN
        SELECT credit_num, credit_name INTO v_points, v_name
          FROM reader_credit_type WHERE credit_code = v_code AND credit_flag = '1';
        IF FOUND AND coalesce(v_points, 0) <> 0 THEN
            INSERT INTO reader_credit_detl (cert_id, credit_code, credit_num, credit_cont, credit_date, resp_wkr)
            VALUES (v_cert, v_code, v_points, left(v_name, 200), v_now, left(nullif(p_wkr_no, ''), 10));
            UPDATE reader SET credit_num = coalesce(credit_num, 0) + v_points WHERE cert_id = v_cert;
        END IF;
    END IF;
END;
$$;
COMMENT ON PROCEDURE LT_pregbook(varchar, varchar, varchar, varchar, numeric, varchar, varchar, varchar, varchar,
                                 varchar, varchar)
    IS 'A reservation placed: call number, reader, location, end date, keep days, notice count, worker, pick-up location, (unused), delivery address, credit code';
