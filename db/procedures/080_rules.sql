-- Circulation rules. The rule editor saves a whole rule through LT_circ_rule; nothing else in the
-- desk writes circ_rule. Runs inside the caller's transaction and never commits.

-- Creates the rule when its number is new, replaces it otherwise; with p_new_only '1' (a new rule in
-- the editor) a stored number is refused instead, also one another editor saved a moment before.
-- Numbers arrive as the editor parsed them and are rounded into the integer columns; reg_day (on
-- insert) and upt_day (always) are the server's day. rele_keep_days and rele_flag are not the
-- editor's: a replace keeps them, an insert takes the table's defaults. The 34-argument call of
-- earlier versions stays valid and replaces.
DROP PROCEDURE IF EXISTS LT_circ_rule(varchar, varchar, varchar, numeric, numeric, numeric, varchar, varchar,
    numeric, numeric, numeric, numeric, numeric, numeric, numeric, numeric, numeric, numeric, numeric, numeric,
    numeric, numeric, numeric, numeric, numeric, numeric, varchar, varchar, varchar, varchar, numeric, varchar,
    varchar, varchar);
CREATE OR REPLACE PROCEDURE LT_circ_rule(
    p_rule_no             varchar,
    p_rule_name           varchar,
    p_time_unit           varchar,
    p_norm_term           numeric,
    p_limt_lend_qty       numeric,
    p_max_lend_qty        numeric,
    p_perg_ysno           varchar,
    p_renew_ysno          varchar,
    p_max_renew_times     numeric,
    p_renew_bef_exp_days  numeric,
    p_fst_renew_days      numeric,
    p_add_renew_days      numeric,
    p_preg_keep_days      numeric,
    p_min_use_days        numeric,
    p_use_bef_exp_days    numeric,
    p_use_aft_asback_days numeric,
    p_max_excd_times      numeric,
    p_fst_notice          numeric,
    p_snd_notice          numeric,
    p_thd_notice          numeric,
    p_unfine_ext_days     numeric,
    p_fst_fine_days       numeric,
    p_fst_fine_price      numeric,
    p_other_fine_price    numeric,
    p_tech_fee            numeric,
    p_serv_fee            numeric,
    p_fst_notice_no       varchar,
    p_snd_notice_no       varchar,
    p_thd_notice_no       varchar,
    p_preg_notice_no      varchar,
    p_keep_book_qty       numeric,
    p_renew_calc_flag     varchar,
    p_rule_flag           varchar,
    p_resp_wkr            varchar,
    p_new_only            varchar DEFAULT '0')
LANGUAGE plpgsql AS $$
DECLARE
    v_new boolean := coalesce(p_new_only, '0') = '1';
    v_no  varchar := nullif(p_rule_no, '');
    v_day varchar := to_char(sys_now(), 'yyyy-mm-dd');
BEGIN
    IF v_no IS NULL THEN
        RAISE EXCEPTION 'ORA-20800: 规则代码不能为空';
    END IF;
    INSERT INTO circ_rule (rule_no, rule_name, time_unit, norm_term, limt_lend_qty, max_lend_qty, perg_ysno,
                           renew_ysno, max_renew_times, renew_bef_exp_days, fst_renew_days, add_renew_days,
                           preg_keep_days, min_use_days, use_bef_exp_days, use_aft_asback_days, max_excd_times,
                           fst_notice, snd_notice, thd_notice, unfine_ext_days, fst_fine_days, fst_fine_price,
                           other_fine_price, tech_fee, serv_fee, fst_notice_no, snd_notice_no, thd_notice_no,
                           preg_notice_no, keep_book_qty, renew_calc_flag, rule_flag, reg_day, upt_day, resp_wkr)
    VALUES (v_no, nullif(p_rule_name, ''), nullif(p_time_unit, ''), round(p_norm_term), round(p_limt_lend_qty),
            round(p_max_lend_qty), nullif(p_perg_ysno, ''), nullif(p_renew_ysno, ''), round(p_max_renew_times),
            round(p_renew_bef_exp_days), round(p_fst_renew_days), round(p_add_renew_days), round(p_preg_keep_days),
            round(p_min_use_days), round(p_use_bef_exp_days), round(p_use_aft_asback_days), round(p_max_excd_times),
            round(p_fst_notice), round(p_snd_notice), round(p_thd_notice), round(p_unfine_ext_days),
            round(p_fst_fine_days), round(p_fst_fine_price, 2), round(p_other_fine_price, 2), round(p_tech_fee, 2),
            round(p_serv_fee, 2), nullif(p_fst_notice_no, ''), nullif(p_snd_notice_no, ''),
            nullif(p_thd_notice_no, ''), nullif(p_preg_notice_no, ''), round(p_keep_book_qty),
            nullif(p_renew_calc_flag, ''), nullif(p_rule_flag, ''), v_day, v_day, nullif(p_resp_wkr, ''))
    ON CONFLICT (rule_no) DO UPDATE SET
        rule_name = EXCLUDED.rule_name, time_unit = EXCLUDED.time_unit, norm_term = EXCLUDED.norm_term,
        limt_lend_qty = EXCLUDED.limt_lend_qty, max_lend_qty = EXCLUDED.max_lend_qty,
        perg_ysno = EXCLUDED.perg_ysno, renew_ysno = EXCLUDED.renew_ysno,
        max_renew_times = EXCLUDED.max_renew_times, renew_bef_exp_days = EXCLUDED.renew_bef_exp_days,
        fst_renew_days = EXCLUDED.fst_renew_days, add_renew_days = EXCLUDED.add_renew_days,
        preg_keep_days = EXCLUDED.preg_keep_days, min_use_days = EXCLUDED.min_use_days,
        use_bef_exp_days = EXCLUDED.use_bef_exp_days, use_aft_asback_days = EXCLUDED.use_aft_asback_days,
        max_excd_times = EXCLUDED.max_excd_times, fst_notice = EXCLUDED.fst_notice,
        snd_notice = EXCLUDED.snd_notice, thd_notice = EXCLUDED.thd_notice,
        unfine_ext_days = EXCLUDED.unfine_ext_days, fst_fine_days = EXCLUDED.fst_fine_days,
        fst_fine_price = EXCLUDED.fst_fine_price, other_fine_price = EXCLUDED.other_fine_price,
        tech_fee = EXCLUDED.tech_fee, serv_fee = EXCLUDED.serv_fee, fst_notice_no = EXCLUDED.fst_notice_no,
        snd_notice_no = EXCLUDED.snd_notice_no, thd_notice_no = EXCLUDED.thd_notice_no,
        preg_notice_no = EXCLUDED.preg_notice_no, keep_book_qty = EXCLUDED.keep_book_qty,
        renew_calc_flag = EXCLUDED.renew_calc_flag, rule_flag = EXCLUDED.rule_flag,
        upt_day = EXCLUDED.upt_day, resp_wkr = EXCLUDED.resp_wkr
    WHERE NOT v_new;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'ORA-20801: 规则代码已经存在 (%)', v_no;
    END IF;
END;
$$;
COMMENT ON PROCEDURE LT_circ_rule IS 'Creates or replaces one circulation rule (the rule editor''s save)';
