-- The return of a copy and the suspension that replaces an overdue fine. Both run inside the desk's
-- writing transaction; an empty text argument counts as NULL.

-- Records one return. The desk releases its lock on the loan before it writes, so a second desk may
-- have returned the same copy in between: the loan row is taken by its DELETE, and a loan that is no
-- longer there fails the call instead of recording the return, the fine and the debt twice.
CREATE OR REPLACE PROCEDURE LT_retbook_new(
    p_prop_no        varchar,
    p_cert_id        varchar,
    p_norm_ret_date  varchar,
    p_excd_days      numeric,
    p_fine           numeric,
    p_time_unit      varchar,
    p_remark         varchar,
    p_wkr_no         varchar,
    p_ret_date       varchar,
    p_location       varchar)
LANGUAGE plpgsql AS $$
DECLARE
    v_prop  varchar := nullif(p_prop_no, '');
    v_cert  varchar := nullif(p_cert_id, '');
    v_ret   varchar := nullif(p_ret_date, '');
    v_due   varchar := left(nullif(p_norm_ret_date, ''), 20);
    v_unit  varchar := left(nullif(p_time_unit, ''), 1);
    v_days  integer := coalesce(round(p_excd_days), 0);
    v_fine  numeric(12,2) := greatest(coalesce(round(p_fine, 2), 0), 0);
    v_wkr   varchar := left(nullif(p_wkr_no, ''), 10);
    v_loca  varchar := left(nullif(p_location, ''), 10);
    v_loan  lend_lst%ROWTYPE;
    v_hist  bigint;
    v_holding varchar;
BEGIN
    IF v_prop IS NULL OR v_cert IS NULL OR v_ret IS NULL THEN
        RAISE EXCEPTION 'ORA-20100: 还书参数不完整(书刊、读者和还书时间必须给出)';
    END IF;

    -- An overdue return writes the reader (the debt here, the suspension after it): he is locked
    -- before his loan, as every desk's locking read takes them, or this return would hold the loan
    -- while it waited for a desk that holds the reader and waits for the loan.
    IF v_fine > 0 OR v_days > 0 THEN
        PERFORM 1 FROM reader WHERE cert_id = v_cert FOR NO KEY UPDATE;
    END IF;
    -- The copy before its loan, as a lend takes them: a lend of this copy at another desk holds the
    -- copy and waits for the loan's key, so a return that held the loan while it waited for the copy
    -- closed a circle the server broke by failing one of the two.
    PERFORM 1 FROM item WHERE prop_no = v_prop FOR NO KEY UPDATE;

    DELETE FROM lend_lst WHERE prop_no = v_prop AND cert_id = v_cert RETURNING * INTO v_loan;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'ORA-20101: 该书没有这位读者的借阅记录,可能已在其他工作站归还! (%)', v_prop;
    END IF;

    SELECT i.location INTO v_holding FROM item i WHERE i.prop_no = v_prop;
    v_holding := coalesce(v_loan.location_f, v_holding);

    SELECT h.rowid INTO v_hist
      FROM lend_hist h
     WHERE h.prop_no_f = v_prop AND h.cert_id_f = v_cert AND h.lend_date = v_loan.lend_date
       AND h.ret_date IS NULL
     ORDER BY h.rowid DESC
     LIMIT 1;
    IF v_hist IS NULL THEN
        -- a loan from before the history was written at lending: its history row is made now
        INSERT INTO lend_hist (cert_id_f, prop_no_f, call_no, marc_rec_no_f, cls_id, location_f, lend_date,
                               renew_date, renew_times, asback_date, asback_times, resp_wkr, code1,
                               attachment, rule_no_f, pda_flag)
        SELECT v_cert, v_prop, i.call_no, i.marc_rec_no, c.cls_id, v_holding, v_loan.lend_date,
               v_loan.renew_date, v_loan.renew_times, v_loan.asback_date, v_loan.asback_times, v_loan.resp_wkr,
               NULL, v_loan.attachment, v_loan.rule_no_f, v_loan.pda_flag
          FROM item i LEFT JOIN call_no_lst c ON c.call_no = i.call_no
         WHERE i.prop_no = v_prop
        RETURNING rowid INTO v_hist;
        IF v_hist IS NULL THEN
            RAISE EXCEPTION 'ORA-20102: 书刊记录不存在 (%)', v_prop;
        END IF;
    END IF;

    UPDATE lend_hist
       SET ret_date      = v_ret,
           norm_ret_date = v_due,
           excd_days     = v_days,
           renew_date    = v_loan.renew_date,
           renew_times   = v_loan.renew_times,
           asback_date   = v_loan.asback_date,
           asback_times  = v_loan.asback_times,
           ret_wkr       = v_wkr,
           code2         = v_loca
     WHERE rowid = v_hist;

    UPDATE item SET book_lend_flag = '0' WHERE prop_no = v_prop;

    IF v_fine > 0 THEN
        INSERT INTO exceed_fine_lst (cert_id, prop_no, lend_date, time_unit, ret_date, norm_ret_date, renew_date,
                                     renew_times, asback_date, asback_times, rule_no_f, location_f, real_fine_amt,
                                     fine_amt, debt_deal_flag, resp_wkr, remark)
        VALUES (v_cert, v_prop, v_loan.lend_date, v_unit, v_ret, v_due, v_loan.renew_date, v_loan.renew_times,
                v_loan.asback_date, v_loan.asback_times, v_loan.rule_no_f, v_holding, 0, v_fine, '0', v_wkr,
                left(nullif(p_remark, ''), 400));
        UPDATE reader SET debt_flag = coalesce(debt_flag, 0) + v_fine WHERE cert_id = v_cert;
    END IF;
END;
$$;
COMMENT ON PROCEDURE LT_retbook_new(varchar, varchar, varchar, numeric, numeric, varchar, varchar, varchar, varchar,
                                    varchar)
    IS 'A return: loan removed, history completed (ret_date, norm_ret_date, excd_days, ret_wkr, code2), copy on the shelf, a fine above 0 as an open exceed_fine_lst row and reader debt; fails when the loan is gone';

-- Suspends a reader for p_days days from the day of the return. The suspension is a violation in
-- state "1" under the overdue-suspension code; volt_flag is recounted because the reader checks read
-- violations only while it is above 0. Two suspensions of one reader in the same second share their
-- key, so the later end wins instead of a second row.
CREATE OR REPLACE PROCEDURE LT_exceed_volt(
    p_cert_id   varchar,
    p_prop_no   varchar,
    p_ret_date  varchar,
    p_days      numeric,
    p_wkr_no    varchar)
LANGUAGE plpgsql AS $$
DECLARE
    v_cert  varchar := nullif(p_cert_id, '');
    v_prop  varchar := nullif(p_prop_no, '');
    v_ret   varchar := nullif(p_ret_date, '');
    v_days  integer := coalesce(round(p_days), 0);
    v_wkr   varchar := left(nullif(p_wkr_no, ''), 10);
    v_end   varchar;
    v_loca  varchar;
    v_row   bigint;
BEGIN
    IF v_cert IS NULL OR v_ret IS NULL THEN
        RAISE EXCEPTION 'ORA-20103: 停借参数不完整(读者和还书时间必须给出)';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM reader WHERE cert_id = v_cert) THEN
        RAISE EXCEPTION 'ORA-20104: 读者不存在 (%)', v_cert;
    END IF;
    IF v_days <= 0 THEN
        RETURN;
    END IF;

    v_end := to_char(to_date(left(v_ret, 10), 'yyyy-mm-dd') + v_days, 'yyyy-mm-dd');
    SELECT location INTO v_loca FROM item WHERE prop_no = v_prop;

    SELECT rowid INTO v_row
      FROM reader_volt_lst
     WHERE cert_id = v_cert AND punish_date = v_ret AND volt_code = '02' AND volt_deal_flag = '1'
       AND coalesce(bill_no, '') NOT LIKE 'HC%'
     LIMIT 1;
    IF v_row IS NULL THEN
        INSERT INTO reader_volt_lst (cert_id, punish_date, volt_code, prop_no, location_f, real_fine_amt,
                                     froz_end_date, volt_deal_flag, resp_wkr, remark)
        VALUES (v_cert, v_ret, '02', v_prop, v_loca, 0, v_end, '1', v_wkr, '超期停借' || v_days || '天');
    ELSE
        UPDATE reader_volt_lst
           SET froz_end_date = greatest(froz_end_date, v_end),
               remark = left(concat(remark, ',', v_prop, ' ', v_days, '天'), 400)
         WHERE rowid = v_row;
    END IF;

    UPDATE reader
       SET volt_flag = (SELECT count(*) FROM reader_volt_lst
                         WHERE cert_id = v_cert AND volt_deal_flag > '0' AND volt_deal_flag < '4')
     WHERE cert_id = v_cert;
END;
$$;
COMMENT ON PROCEDURE LT_exceed_volt(varchar, varchar, varchar, numeric, varchar)
    IS 'Overdue penalty as a suspension: a state-1 violation (code 02) ending p_days after the return day; volt_flag recounted';
