-- Changes of a reader's violation rows and of the reader's own columns. Both run inside the
-- caller's transaction; an empty text argument counts as NULL, and NULL keeps the column.

-- One violation, named by cert_id and punish_date. The red reversal copies a violation under the
-- same two keys with a bill number beginning "HC"; those copies are left alone. The violation editor
-- passes the four-letter text 'NULL' for an emptied item number or suspension end: that clears the
-- column. Points in the thirteenth argument (negative) are booked once per violation under credit
-- code 900006, dated with the violation's punish_date, which the editor looks for before a second
-- deduction.
CREATE OR REPLACE PROCEDURE LT_UPD_reader_volt_lst(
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
    v_cert    varchar := nullif(p_cert_id, '');
    v_punish  varchar := nullif(p_punish_date, '');
    v_prop    varchar := nullif(p_prop_no, '');
    v_froz    varchar := nullif(p_froz_end_date, '');
    v_credit  integer := round(p_real_fine_credit);
    v_changed integer;
BEGIN
    IF v_cert IS NULL OR v_punish IS NULL THEN
        RAISE EXCEPTION 'LT_UPD_reader_volt_lst: cert_id and punish_date are required';
    END IF;

    UPDATE reader_volt_lst
       SET volt_code        = coalesce(nullif(p_volt_code, ''), volt_code),
           prop_no          = CASE WHEN v_prop = 'NULL' THEN NULL ELSE coalesce(v_prop, prop_no) END,
           location_f       = coalesce(nullif(p_location_f, ''), location_f),
           real_fine_amt    = coalesce(p_real_fine_amt, real_fine_amt),
           fine_date        = coalesce(nullif(p_fine_date, ''), fine_date),
           bill_no          = coalesce(nullif(p_bill_no, ''), bill_no),
           froz_end_date    = CASE WHEN v_froz = 'NULL' THEN NULL ELSE coalesce(v_froz, froz_end_date) END,
           volt_deal_flag   = coalesce(nullif(p_volt_deal_flag, ''), volt_deal_flag),
           resp_wkr         = coalesce(nullif(p_resp_wkr, ''), resp_wkr),
           remark           = coalesce(nullif(p_remark, ''), remark),
           real_fine_credit = coalesce(v_credit, real_fine_credit)
     WHERE cert_id = v_cert
       AND punish_date = v_punish
       AND coalesce(bill_no, '') NOT LIKE 'HC%';
    GET DIAGNOSTICS v_changed = ROW_COUNT;
    IF v_changed = 0 THEN
        RAISE EXCEPTION 'LT_UPD_reader_volt_lst: no violation of % at %', v_cert, v_punish;
    END IF;

    IF v_credit < 0 AND NOT EXISTS (
            SELECT 1 FROM reader_credit_detl
             WHERE cert_id = v_cert AND credit_code = '900006' AND credit_date = v_punish) THEN
        INSERT INTO reader_credit_detl (cert_id, credit_code, credit_num, credit_cont, credit_date, resp_wkr)
        SELECT v_cert, '900006', v_credit, left(vc.volt_name, 200), v_punish, left(nullif(p_resp_wkr, ''), 10)
          FROM reader_volt_lst v
          LEFT JOIN violate_code vc ON vc.volt_code = v.volt_code
         WHERE v.cert_id = v_cert AND v.punish_date = v_punish AND coalesce(v.bill_no, '') NOT LIKE 'HC%'
         LIMIT 1;
        UPDATE reader SET credit_num = coalesce(credit_num, 0) + v_credit WHERE cert_id = v_cert;
    END IF;
END;
$$;
COMMENT ON PROCEDURE LT_UPD_reader_volt_lst(varchar, varchar, varchar, varchar, varchar, numeric, varchar, varchar,
                                           varchar, varchar, varchar, varchar, numeric)
    IS 'Changes one violation (cert_id, punish_date) in column order; NULL or empty keeps, ''NULL'' clears prop_no and froz_end_date';

-- Reader columns by position, cert_id being position 1. The desk writes position 18 (volt_flag, the
-- count of open violations it made itself) and 30 (obligate); the other positions are given columns
-- so that a call never silently drops a value. The thirty-third argument may be left off.
CREATE OR REPLACE PROCEDURE LT_UPD_reader_new(
    p_cert_id          varchar,
    p_name             varchar,   --  2
    p_id_card          varchar,   --  3
    p_sex              varchar,   --  4
    p_birthday         varchar,   --  5
    p_redr_type_code   varchar,   --  6
    p_lend_grd         varchar,   --  7
    p_dept             varchar,   --  8
    p_r_dep_id         varchar,   --  9
    p_education        varchar,   -- 10
    p_occupation       varchar,   -- 11
    p_duty             varchar,   -- 12
    p_position         varchar,   -- 13
    p_address          varchar,   -- 14
    p_postcode         varchar,   -- 15
    p_tele             varchar,   -- 16
    p_mobile           varchar,   -- 17
    p_volt_flag        numeric,   -- 18
    p_email            varchar,   -- 19
    p_debt_flag        numeric,   -- 20
    p_total_lend_qty   numeric,   -- 21
    p_year_lend_qty    numeric,   -- 22
    p_redr_flag        varchar,   -- 23
    p_redr_reg_day     varchar,   -- 24
    p_redr_del_day     varchar,   -- 25
    p_deposit          numeric,   -- 26
    p_password         varchar,   -- 27
    p_credit_num       numeric,   -- 28
    p_credit_total_num numeric,   -- 29
    p_obligate         numeric,   -- 30
    p_code01           varchar,   -- 31
    p_code02           varchar,   -- 32
    p_remark           varchar DEFAULT NULL)  -- 33
LANGUAGE plpgsql AS $$
DECLARE
    v_cert    varchar := nullif(p_cert_id, '');
    v_changed integer;
BEGIN
    UPDATE reader
       SET name             = coalesce(nullif(p_name, ''), name),
           id_card          = coalesce(nullif(p_id_card, ''), id_card),
           sex              = coalesce(nullif(p_sex, ''), sex),
           birthday         = coalesce(nullif(p_birthday, ''), birthday),
           redr_type_code   = coalesce(nullif(p_redr_type_code, ''), redr_type_code),
           lend_grd         = coalesce(nullif(p_lend_grd, ''), lend_grd),
           dept             = coalesce(nullif(p_dept, ''), dept),
           r_dep_id         = coalesce(nullif(p_r_dep_id, ''), r_dep_id),
           education        = coalesce(nullif(p_education, ''), education),
           occupation       = coalesce(nullif(p_occupation, ''), occupation),
           duty             = coalesce(nullif(p_duty, ''), duty),
           position         = coalesce(nullif(p_position, ''), position),
           address          = coalesce(nullif(p_address, ''), address),
           postcode         = coalesce(nullif(p_postcode, ''), postcode),
           tele             = coalesce(nullif(p_tele, ''), tele),
           mobile           = coalesce(nullif(p_mobile, ''), mobile),
           volt_flag        = coalesce(round(p_volt_flag), volt_flag),
           email            = coalesce(nullif(p_email, ''), email),
           debt_flag        = coalesce(round(p_debt_flag, 2), debt_flag),
           total_lend_qty   = coalesce(round(p_total_lend_qty), total_lend_qty),
           year_lend_qty    = coalesce(round(p_year_lend_qty), year_lend_qty),
           redr_flag        = coalesce(nullif(p_redr_flag, ''), redr_flag),
           redr_reg_day     = coalesce(nullif(p_redr_reg_day, ''), redr_reg_day),
           redr_del_day     = coalesce(nullif(p_redr_del_day, ''), redr_del_day),
           deposit          = coalesce(round(p_deposit, 2), deposit),
           password         = coalesce(nullif(p_password, ''), password),
           credit_num       = coalesce(round(p_credit_num), credit_num),
           credit_total_num = coalesce(round(p_credit_total_num), credit_total_num),
           obligate         = coalesce(round(p_obligate, 2), obligate),
           code01           = coalesce(nullif(p_code01, ''), code01),
           code02           = coalesce(nullif(p_code02, ''), code02),
           remark           = coalesce(nullif(p_remark, ''), remark)
     WHERE cert_id = v_cert;
    GET DIAGNOSTICS v_changed = ROW_COUNT;
    IF v_changed = 0 THEN
        RAISE EXCEPTION 'LT_UPD_reader_new: no reader %', coalesce(v_cert, '(null)');
    END IF;
END;
$$;
COMMENT ON PROCEDURE LT_UPD_reader_new(varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar,
                                      varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar,
                                      varchar, numeric, varchar, numeric, numeric, numeric, varchar, varchar,
                                      varchar, numeric, varchar, numeric, numeric, numeric, varchar, varchar,
                                      varchar)
    IS 'Changes reader columns by position (18 volt_flag, 30 obligate); NULL or empty keeps the column';
