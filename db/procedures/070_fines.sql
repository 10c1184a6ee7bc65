-- Violations, overdue fines, the money account and credit points. Every procedure runs inside the
-- caller's transaction and never commits; an empty text argument counts as NULL. A row that must be
-- there and is not raises, so the caller rolls its whole operation back and reports it.

-- A new violation, in the column order of reader_volt_lst. Points in the thirteenth argument
-- (negative) are booked under credit code 900006 dated with the punish_date, the row the violation
-- editor looks for before a second deduction. Red-reversal copies share cert_id and punish_date, so
-- the pair is checked here rather than by a unique index.
CREATE OR REPLACE PROCEDURE LT_reader_volt_lst(
    p_cert_id          varchar,
    p_punish_date      varchar,
    p_volt_code        varchar,
    p_prop_no          varchar,
    p_location_f       varchar,
    p_real_fine_amt    numeric,
    p_fine_date        varchar,
    p_bill_no          varchar,
    p_froz_end_date    varchar,
    p_volt_deal_flag   varchar,
    p_resp_wkr         varchar,
    p_remark           varchar,
    p_real_fine_credit numeric DEFAULT NULL)
LANGUAGE plpgsql AS $$
DECLARE
    v_cert   varchar := nullif(p_cert_id, '');
    v_punish varchar := nullif(p_punish_date, '');
    v_credit integer := round(p_real_fine_credit);
BEGIN
    IF v_cert IS NULL OR v_punish IS NULL THEN
        RAISE EXCEPTION 'ORA-20200: 违章记录缺少读者或处罚时间';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM reader WHERE cert_id = v_cert) THEN
        RAISE EXCEPTION 'ORA-20201: 读者不存在 (%)', v_cert;
    END IF;
    IF EXISTS (SELECT 1 FROM reader_volt_lst
                WHERE cert_id = v_cert AND punish_date = v_punish AND coalesce(bill_no, '') NOT LIKE 'HC%') THEN
        RAISE EXCEPTION 'ORA-20202: 该读者在 % 已有违章记录', v_punish;
    END IF;

    INSERT INTO reader_volt_lst (cert_id, punish_date, volt_code, prop_no, location_f, real_fine_amt, fine_date,
                                 bill_no, froz_end_date, volt_deal_flag, resp_wkr, remark, real_fine_credit)
    VALUES (v_cert, v_punish, nullif(p_volt_code, ''), nullif(p_prop_no, ''), nullif(p_location_f, ''),
            coalesce(round(p_real_fine_amt, 2), 0), nullif(p_fine_date, ''), nullif(p_bill_no, ''),
            nullif(p_froz_end_date, ''), coalesce(nullif(p_volt_deal_flag, ''), '0'), nullif(p_resp_wkr, ''),
            nullif(p_remark, ''), v_credit);

    IF v_credit < 0 THEN
        INSERT INTO reader_credit_detl (cert_id, credit_code, credit_num, credit_cont, credit_date, resp_wkr)
        SELECT v_cert, '900006', v_credit, left(vc.volt_name, 200), v_punish, left(nullif(p_resp_wkr, ''), 10)
          FROM (SELECT 1) one
          LEFT JOIN violate_code vc ON vc.volt_code = nullif(p_volt_code, '');
        UPDATE reader SET credit_num = coalesce(credit_num, 0) + v_credit WHERE cert_id = v_cert;
    END IF;
END;
$$;

-- Deletes one violation; its red-reversal copies stay.
CREATE OR REPLACE PROCEDURE LT_DEL_reader_volt_lst(p_cert_id varchar, p_punish_date varchar)
LANGUAGE plpgsql AS $$
DECLARE
    v_deleted integer;
BEGIN
    DELETE FROM reader_volt_lst
     WHERE cert_id = nullif(p_cert_id, '') AND punish_date = nullif(p_punish_date, '')
       AND coalesce(bill_no, '') NOT LIKE 'HC%';
    GET DIAGNOSTICS v_deleted = ROW_COUNT;
    IF v_deleted = 0 THEN
        RAISE EXCEPTION 'ORA-20203: 没有该违章记录 (%, %)', p_cert_id, p_punish_date;
    END IF;
END;
$$;

-- Settles or waives one overdue fine, named by prop_no, cert_id and lend_date. Only a fine that is
-- still open is touched: the dialog gives up its row locks before it settles, so another desk may
-- have dealt with the same fine in between, and paying it twice must fail. Red-reversal copies carry
-- the flag '1' and are passed over the same way. The reader's debt and the cash book are the
-- caller's. Positions 4 to 11, 18 and 19 are the remaining columns; NULL keeps them.
CREATE OR REPLACE PROCEDURE LT_UPD_exceed_fine_lst(
    p_prop_no        varchar,
    p_cert_id        varchar,
    p_lend_date      varchar,
    p_time_unit      varchar,   --  4
    p_ret_date       varchar,   --  5
    p_norm_ret_date  varchar,   --  6
    p_renew_date     varchar,   --  7
    p_renew_times    numeric,   --  8
    p_asback_date    varchar,   --  9
    p_asback_times   numeric,   -- 10
    p_rule_no_f      varchar,   -- 11
    p_real_fine_amt  numeric,   -- 12
    p_bill_no        varchar,   -- 13
    p_fine_date      varchar,   -- 14
    p_debt_deal_flag varchar,   -- 15
    p_resp_wkr       varchar,   -- 16
    p_remark         varchar,   -- 17
    p_location_f     varchar,   -- 18
    p_fine_amt       numeric)   -- 19
LANGUAGE plpgsql AS $$
DECLARE
    v_changed integer;
BEGIN
    UPDATE exceed_fine_lst
       SET time_unit      = coalesce(nullif(p_time_unit, ''), time_unit),
           ret_date       = coalesce(nullif(p_ret_date, ''), ret_date),
           norm_ret_date  = coalesce(nullif(p_norm_ret_date, ''), norm_ret_date),
           renew_date     = coalesce(nullif(p_renew_date, ''), renew_date),
           renew_times    = coalesce(round(p_renew_times), renew_times),
           asback_date    = coalesce(nullif(p_asback_date, ''), asback_date),
           asback_times   = coalesce(round(p_asback_times), asback_times),
           rule_no_f      = coalesce(nullif(p_rule_no_f, ''), rule_no_f),
           real_fine_amt  = coalesce(round(p_real_fine_amt, 2), real_fine_amt),
           bill_no        = coalesce(nullif(p_bill_no, ''), bill_no),
           fine_date      = coalesce(nullif(p_fine_date, ''), fine_date),
           debt_deal_flag = coalesce(nullif(p_debt_deal_flag, ''), debt_deal_flag),
           resp_wkr       = coalesce(nullif(p_resp_wkr, ''), resp_wkr),
           remark         = coalesce(nullif(p_remark, ''), remark),
           location_f     = coalesce(nullif(p_location_f, ''), location_f),
           fine_amt       = coalesce(round(p_fine_amt, 2), fine_amt)
     WHERE prop_no = nullif(p_prop_no, '')
       AND cert_id = nullif(p_cert_id, '')
       AND lend_date = nullif(p_lend_date, '')
       AND debt_deal_flag = '0';
    GET DIAGNOSTICS v_changed = ROW_COUNT;
    IF v_changed = 0 THEN
        RAISE EXCEPTION 'ORA-20204: 该超期违约金已处理或不存在 (%, %, %)', p_cert_id, p_prop_no, p_lend_date;
    END IF;
END;
$$;

-- One row of the money account. Payment type comes before payment flag. A bill number already used
-- is refused by the unique index on bill_no, which rolls the whole payment back.
CREATE OR REPLACE PROCEDURE INSERT_DEPOSIT_ACCOUNT_LST(
    p_cert_id       varchar,
    p_payment_item  varchar,
    p_payment_type  varchar,
    p_payment_flag  varchar,
    p_payment_time  varchar,
    p_bill_no       varchar,
    p_resp_wkr      varchar,
    p_payment_money numeric,
    p_remark        varchar)
LANGUAGE plpgsql AS $$
BEGIN
    IF nullif(p_cert_id, '') IS NULL OR nullif(p_payment_item, '') IS NULL OR nullif(p_payment_type, '') IS NULL
       OR nullif(p_payment_flag, '') IS NULL OR nullif(p_payment_time, '') IS NULL THEN
        RAISE EXCEPTION 'ORA-20205: 账目缺少读者、项目、方式、收支或时间';
    END IF;
    INSERT INTO deposit_account_lst (cert_id, payment_item, payment_time, payment_flag, payment_money, payment_type,
                                     bill_no, resp_wkr, remark)
    VALUES (p_cert_id, p_payment_item, p_payment_time, p_payment_flag, coalesce(round(p_payment_money, 2), 0),
            p_payment_type, nullif(p_bill_no, ''), nullif(p_resp_wkr, ''), nullif(p_remark, ''));
END;
$$;

-- One credit-point movement; the reader's balance follows it, since the desk reads credit_num and
-- never writes it. A balance that goes below 0 is not refused: the payment it belongs to is booked.
CREATE OR REPLACE PROCEDURE XT_reader_credit(
    p_cert_id     varchar,
    p_credit_code varchar,
    p_credit_num  numeric,
    p_credit_cont varchar,
    p_credit_date varchar,
    p_resp_wkr    varchar)
LANGUAGE plpgsql AS $$
DECLARE
    v_cert    varchar := nullif(p_cert_id, '');
    v_num     integer := coalesce(round(p_credit_num), 0);
    v_changed integer;
BEGIN
    IF nullif(p_credit_code, '') IS NULL THEN
        RAISE EXCEPTION 'ORA-20206: 积分变动缺少积分代码';
    END IF;
    UPDATE reader SET credit_num = coalesce(credit_num, 0) + v_num WHERE cert_id = v_cert;
    GET DIAGNOSTICS v_changed = ROW_COUNT;
    IF v_changed = 0 THEN
        RAISE EXCEPTION 'ORA-20201: 读者不存在 (%)', coalesce(v_cert, '(null)');
    END IF;
    INSERT INTO reader_credit_detl (cert_id, credit_code, credit_num, credit_cont, credit_date, resp_wkr)
    VALUES (v_cert, p_credit_code, v_num, left(nullif(p_credit_cont, ''), 200), left(nullif(p_credit_date, ''), 20),
            left(nullif(p_resp_wkr, ''), 10));
END;
$$;
