-- The loan of a copy and the location of a copy lent before it had one. Both run inside the caller's
-- transaction; an empty text argument counts as NULL. The desk has made its business checks (limits,
-- holds, states, with supervisor overrides) before it calls; these refuse only what would break the
-- data: a copy or reader that does not exist, a copy that already has a loan.

-- A loan: the lend_lst row, the loan's history row with an open ret_date, the copy's lending flag and
-- counters, and the credit points of the credit code. Flags 7 to 9 are the reservation, fetch-request
-- and copy flags of the history row. The thirteenth argument may be left off.
CREATE OR REPLACE PROCEDURE LT_lendbook_new(
    p_cert_id       varchar,
    p_prop_no       varchar,
    p_norm_ret_date varchar,
    p_rule_no       varchar,
    p_attachment    varchar,
    p_resp_wkr      varchar,
    p_preg_flag     varchar,
    p_rele_flag     varchar,
    p_copy_flag     varchar,
    p_lend_location varchar,
    p_lend_date     varchar,
    p_lend_flag     varchar,
    p_credit_code   varchar DEFAULT NULL)
LANGUAGE plpgsql AS $$
DECLARE
    v_cert   varchar := nullif(p_cert_id, '');
    v_prop   varchar := nullif(p_prop_no, '');
    v_lend   varchar := nullif(p_lend_date, '');
    v_code   varchar := nullif(p_credit_code, '');
    v_item   item%ROWTYPE;
    v_cls    varchar;
    v_points integer;
    v_name   varchar;
BEGIN
    IF v_cert IS NULL OR v_prop IS NULL OR v_lend IS NULL THEN
        RAISE EXCEPTION 'LT_lendbook_new: reader, copy and lend time are required';
    END IF;

    -- The copy's row is taken without waiting: a second desk lending the same copy at this moment is
    -- told the row is locked instead of hanging until the first desk commits.
    SELECT * INTO v_item FROM item WHERE prop_no = v_prop FOR UPDATE NOWAIT;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'LT_lendbook_new: no copy %', v_prop;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM reader WHERE cert_id = v_cert) THEN
        RAISE EXCEPTION 'LT_lendbook_new: no reader %', v_cert;
    END IF;

    -- pk_lend_lst refuses a second loan of the copy.
    INSERT INTO lend_lst (prop_no, cert_id, lend_date, norm_ret_date, renew_times, asback_times, attachment,
                          resp_wkr, rule_no_f, lend_flag, pda_flag, location_f)
    VALUES (v_prop, v_cert, v_lend, nullif(p_norm_ret_date, ''), 0, 0, nullif(p_attachment, ''),
            nullif(p_resp_wkr, ''), nullif(p_rule_no, ''), nullif(p_lend_flag, ''), '0', v_item.location);

    SELECT cls_id INTO v_cls FROM call_no_lst WHERE call_no = v_item.call_no;
    INSERT INTO lend_hist (cert_id_f, prop_no_f, call_no, marc_rec_no_f, cls_id, location_f, lend_date, ret_date,
                           norm_ret_date, excd_days, renew_times, asback_times, resp_wkr, code1, attachment,
                           preg_flag, rele_flag, copy_flag, rule_no_f, pda_flag)
    VALUES (v_cert, v_prop, v_item.call_no, v_item.marc_rec_no, v_cls, v_item.location, v_lend, NULL,
            nullif(p_norm_ret_date, ''), 0, 0, 0, nullif(p_resp_wkr, ''), nullif(p_lend_location, ''),
            nullif(p_attachment, ''), coalesce(nullif(p_preg_flag, ''), '0'), coalesce(nullif(p_rele_flag, ''), '0'),
            coalesce(nullif(p_copy_flag, ''), '0'), nullif(p_rule_no, ''), '0');

    UPDATE item
       SET book_lend_flag   = '1',
           year_circ_times  = coalesce(year_circ_times, 0) + 1,
           total_circ_times = coalesce(total_circ_times, 0) + 1,
           fst_use_date     = coalesce(fst_use_date, left(v_lend, 10)),
           last_use_date    = left(v_lend, 10)
     WHERE prop_no = v_prop;
    UPDATE call_no_lst
       SET year_circ_times  = coalesce(year_circ_times, 0) + 1,
           total_circ_times = coalesce(total_circ_times, 0) + 1
     WHERE call_no = v_item.call_no;
    UPDATE reader
       SET total_lend_qty = coalesce(total_lend_qty, 0) + 1,
           year_lend_qty  = coalesce(year_lend_qty, 0) + 1
     WHERE cert_id = v_cert;

    -- The reader's own arrived reservation of this copy is collected with the loan, whether or not
    -- the desk lent it as a reservation.
    UPDATE preg_arri_lst
       SET pregarri_deal_flag = '1'
     WHERE prop_no = v_prop AND cert_id = v_cert AND pregarri_deal_flag = '0';

    -- A code that is missing or switched off books nothing; the desk has already checked that a
    -- charge leaves the balance at 0 or more.
    IF v_code IS NOT NULL THEN
        SELECT credit_num, credit_name INTO v_points, v_name
          FROM reader_credit_type WHERE credit_code = v_code AND credit_flag = '1';
        IF FOUND AND coalesce(v_points, 0) <> 0 THEN
            INSERT INTO reader_credit_detl (cert_id, credit_code, credit_num, credit_cont, credit_date, resp_wkr)
            VALUES (v_cert, v_code, v_points, left(v_name, 200), v_lend, left(nullif(p_resp_wkr, ''), 10));
            UPDATE reader SET credit_num = coalesce(credit_num, 0) + v_points WHERE cert_id = v_cert;
        END IF;
    END IF;
END;
$$;
COMMENT ON PROCEDURE LT_lendbook_new(varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar,
                                     varchar, varchar, varchar, varchar)
    IS 'A loan: reader, copy, due date, rule, attachment, worker, three flags, lending location, lend time, signature, credit code';

-- The copy had no location yet ("99999") and was lent at a desk: it now belongs to the desk's
-- location, and so do its holdings row and the open loan that was written under the placeholder.
CREATE OR REPLACE PROCEDURE LT_ModiLoca(
    p_prop_no  varchar,
    p_location varchar)
LANGUAGE plpgsql AS $$
DECLARE
    v_prop varchar := nullif(p_prop_no, '');
    v_loca varchar := nullif(p_location, '');
    v_old  varchar;
BEGIN
    IF v_prop IS NULL OR v_loca IS NULL THEN
        RAISE EXCEPTION 'LT_ModiLoca: copy and location are required';
    END IF;
    SELECT location INTO v_old FROM item WHERE prop_no = v_prop FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'LT_ModiLoca: no copy %', v_prop;
    END IF;

    UPDATE item SET location = v_loca WHERE prop_no = v_prop;
    UPDATE indi_acct SET dis_location = v_loca
     WHERE prop_no = v_prop AND dis_location IS NOT DISTINCT FROM v_old;
    UPDATE lend_lst SET location_f = v_loca
     WHERE prop_no = v_prop AND location_f IS NOT DISTINCT FROM v_old;
    UPDATE lend_hist SET location_f = v_loca
     WHERE prop_no_f = v_prop AND ret_date IS NULL AND location_f IS NOT DISTINCT FROM v_old;
END;
$$;
COMMENT ON PROCEDURE LT_ModiLoca(varchar, varchar) IS 'Sets the location of a copy (and of its holdings row and open loan)';
