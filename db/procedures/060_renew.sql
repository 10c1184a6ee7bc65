-- The renewal of one loan. Runs inside the caller's transaction; an empty text argument counts as
-- NULL.
--
-- The desk has made every check (overdue, recall, reservations, count, window, signature) and a
-- supervisor may have lifted any of them, so none is made again here. What the server must refuse
-- is a loan that is gone: the renewal by item barcode writes without a lock, and another desk may
-- have returned the copy in between. lend_date and lend_flag stay as they are, so the loan's
-- signature stays valid.
CREATE OR REPLACE PROCEDURE LT_renewbook(
    p_prop_no     varchar,
    p_cert_id     varchar,
    p_ret_date    varchar,
    p_wkr_no      varchar,
    p_credit_code varchar DEFAULT NULL)
LANGUAGE plpgsql AS $$
DECLARE
    v_prop      varchar := nullif(p_prop_no, '');
    v_cert      varchar := nullif(p_cert_id, '');
    v_due       varchar := nullif(p_ret_date, '');
    v_code      varchar := nullif(p_credit_code, '');
    v_now       varchar := to_char(sys_now(), 'yyyy-mm-ddhh24:mi:ss');
    v_lend_date varchar;
    v_times     integer;
    v_points    integer;
    v_name      varchar;
BEGIN
    IF v_prop IS NULL OR v_cert IS NULL OR v_due IS NULL THEN
        RAISE EXCEPTION 'ORA-20110: 续借参数不完整(书刊、读者和应还日期必须给出)';
    END IF;

    -- The reader is locked before his loan, as every desk's locking read takes them: a renewal that
    -- held the loan while it waited for the reader's credit points met another desk holding the
    -- reader and waiting for the loan.
    IF v_code IS NOT NULL THEN
        SELECT credit_num, credit_name INTO v_points, v_name
          FROM reader_credit_type
         WHERE credit_code = v_code
           AND credit_flag = '1';
        IF coalesce(v_points, 0) <> 0 THEN
            PERFORM 1 FROM reader WHERE cert_id = v_cert FOR NO KEY UPDATE;
        END IF;
    END IF;

    UPDATE lend_lst
       SET norm_ret_date = v_due,
           renew_date    = v_now,
           renew_times   = coalesce(renew_times, 0) + 1
     WHERE prop_no = v_prop
       AND cert_id = v_cert
    RETURNING lend_date, renew_times INTO v_lend_date, v_times;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'ORA-20111: 该书没有这位读者的借阅记录,可能已在其他工作站归还! (% %)', v_prop, v_cert;
    END IF;

    -- the history row of this loan is the open one written with it
    UPDATE lend_hist
       SET norm_ret_date = v_due,
           renew_date    = v_now,
           renew_times   = v_times
     WHERE prop_no_f = v_prop
       AND cert_id_f = v_cert
       AND lend_date = v_lend_date
       AND ret_date IS NULL;

    -- the points of the code's active row, as the desk reads them before it offers a loan
    IF coalesce(v_points, 0) <> 0 THEN
        INSERT INTO reader_credit_detl (cert_id, credit_code, credit_num, credit_cont, credit_date, resp_wkr)
        VALUES (v_cert, v_code, v_points, left(v_name, 200), v_now, left(nullif(p_wkr_no, ''), 10));
        UPDATE reader SET credit_num = coalesce(credit_num, 0) + v_points WHERE cert_id = v_cert;
    END IF;
END;
$$;
COMMENT ON PROCEDURE LT_renewbook(varchar, varchar, varchar, varchar, varchar)
    IS 'Renews the loan of prop_no held by cert_id to the new due date: renew_date now, renew_times + 1, credit points of the code; fails when there is no such loan';
