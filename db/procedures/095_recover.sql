-- Circulation recovery: a loan or a return taken from a circulation log and written at its past
-- date-time. Both run inside the replay's transaction; an empty text argument counts as NULL.

-- A logged loan. A loan the history already holds (same reader, copy and lend time: a log imported
-- twice, a loan returned since) is written nothing and succeeds; a copy that is on loan to anyone
-- refuses, so a replay can never give a copy two current loans. Otherwise it is the desk's loan,
-- without credit points.
CREATE OR REPLACE PROCEDURE force_lend(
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
    p_lend_flag     varchar)
LANGUAGE plpgsql AS $$
DECLARE
    v_cert varchar := nullif(p_cert_id, '');
    v_prop varchar := nullif(p_prop_no, '');
    v_lend varchar := nullif(p_lend_date, '');
    v_held varchar;
BEGIN
    IF v_cert IS NULL OR v_prop IS NULL OR v_lend IS NULL THEN
        RAISE EXCEPTION 'ORA-20110: 恢复借阅参数不完整(读者、书刊和借书时间必须给出)';
    END IF;
    IF EXISTS (SELECT 1 FROM lend_hist WHERE prop_no_f = v_prop AND lend_date = v_lend AND cert_id_f = v_cert) THEN
        RETURN;
    END IF;
    SELECT cert_id INTO v_held FROM lend_lst WHERE prop_no = v_prop;
    IF FOUND THEN
        RAISE EXCEPTION 'ORA-20111: 该书刊当前已借出(读者%)，不能恢复借阅 (%)', v_held, v_prop;
    END IF;
    CALL LT_lendbook_new(v_cert, v_prop, p_norm_ret_date, p_rule_no, p_attachment, p_resp_wkr, p_preg_flag,
                         p_rele_flag, p_copy_flag, p_lend_location, v_lend, p_lend_flag, NULL);
END;
$$;
COMMENT ON PROCEDURE force_lend(varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar,
                                varchar, varchar, varchar)
    IS 'A logged loan at its lend time: nothing when lend_hist already holds it, refused while the copy is lent';

-- A logged return: the reader's current loan of the copy, found and locked here for both forms below,
-- is returned at the logged time with the given overdue time and fine, recorded under the given due
-- date, unit and remark (or, with p_loan_terms, under the loan's own due date and its rule's unit),
-- and the suspension days become a suspension as at the desk.
CREATE OR REPLACE PROCEDURE force_ret_loan(
    p_prop_no       varchar,
    p_cert_id       varchar,
    p_ret_date      varchar,
    p_overdue       varchar,
    p_fine          varchar,
    p_days          varchar,
    p_location      varchar,
    p_wkr_no        varchar,
    p_loan_terms    boolean,
    p_norm_ret_date varchar,
    p_time_unit     varchar,
    p_remark        varchar)
LANGUAGE plpgsql AS $$
DECLARE
    v_prop varchar := nullif(p_prop_no, '');
    v_cert varchar := nullif(p_cert_id, '');
    v_ret  varchar := nullif(p_ret_date, '');
    v_days numeric := coalesce(nullif(trim(p_days), '')::numeric, 0);
    v_loan lend_lst%ROWTYPE;
    v_due  varchar := p_norm_ret_date;
    v_unit varchar := p_time_unit;
BEGIN
    IF v_prop IS NULL OR v_cert IS NULL OR v_ret IS NULL THEN
        RAISE EXCEPTION 'ORA-20112: 恢复还书参数不完整(书刊、读者和还书时间必须给出)';
    END IF;
    SELECT * INTO v_loan FROM lend_lst WHERE prop_no = v_prop AND cert_id = v_cert FOR UPDATE NOWAIT;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'ORA-20113: 读者%没有该书刊的当前借阅记录，不能恢复还书 (%)', v_cert, v_prop;
    END IF;
    IF p_loan_terms THEN
        v_due := v_loan.norm_ret_date;
        SELECT time_unit INTO v_unit FROM circ_rule WHERE rule_no = v_loan.rule_no_f;
    END IF;
    CALL LT_retbook_new(v_prop, v_cert, v_due, coalesce(nullif(trim(p_overdue), '')::numeric, 0),
                        coalesce(nullif(trim(p_fine), '')::numeric, 0), v_unit, p_remark, p_wkr_no, v_ret,
                        p_location);
    IF v_days > 0 THEN
        CALL LT_exceed_volt(v_cert, v_prop, v_ret, v_days, p_wkr_no);
    END IF;
END;
$$;
COMMENT ON PROCEDURE force_ret_loan(varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar, boolean,
                                    varchar, varchar, varchar)
    IS 'The logged return of both force_ret forms: finds and locks the reader''s current loan of the copy once, refused without it';

-- A logged return recorded under the given due date, unit and remark.
CREATE OR REPLACE PROCEDURE force_ret(
    p_prop_no       varchar,
    p_cert_id       varchar,
    p_ret_date      varchar,
    p_overdue       varchar,
    p_fine          varchar,
    p_days          varchar,
    p_location      varchar,
    p_wkr_no        varchar,
    p_norm_ret_date varchar,
    p_time_unit     varchar,
    p_remark        varchar)
LANGUAGE plpgsql AS $$
BEGIN
    CALL force_ret_loan(p_prop_no, p_cert_id, p_ret_date, p_overdue, p_fine, p_days, p_location, p_wkr_no, false,
                        p_norm_ret_date, p_time_unit, p_remark);
END;
$$;
COMMENT ON PROCEDURE force_ret(varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar,
                               varchar, varchar)
    IS 'A logged return at its return time with its overdue time, fine, suspension days, due date, unit and remark; refused without the reader''s current loan of the copy';

-- The same with the loan's own due date and its rule's unit, and no remark: a logged return that
-- carries its own overdue time and fine.
CREATE OR REPLACE PROCEDURE force_ret(
    p_prop_no  varchar,
    p_cert_id  varchar,
    p_ret_date varchar,
    p_overdue  varchar,
    p_fine     varchar,
    p_days     varchar,
    p_location varchar,
    p_wkr_no   varchar)
LANGUAGE plpgsql AS $$
BEGIN
    CALL force_ret_loan(p_prop_no, p_cert_id, p_ret_date, p_overdue, p_fine, p_days, p_location, p_wkr_no, true,
                        NULL, NULL, NULL);
END;
$$;
COMMENT ON PROCEDURE force_ret(varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar)
    IS 'A logged return at its return time with its overdue time, fine and suspension days, under the loan''s due date and its rule''s unit; refused without the reader''s current loan of the copy';
