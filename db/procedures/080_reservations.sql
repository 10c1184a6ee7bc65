-- Reservations and fetch requests at the desk: a returned copy held for the next reservation, and the
-- hand-over loan of a fetched copy turned into the requester's own loan. Both run inside the desk's
-- transaction; an empty text argument counts as NULL.

-- Holds a returned copy for the first reservation of its title at its location that can still be
-- served: open, not past its last day, its reader with a card that is not cancelled, lowest queue place
-- first. The queue is locked for the rest of the transaction, so two desks returning copies of one title
-- serve two readers (or the second finds none). Raises when no reservation qualifies.
CREATE OR REPLACE PROCEDURE LT_retpregbook_new(
    p_prop_no varchar,
    p_wkr_no  varchar)
LANGUAGE plpgsql AS $$
DECLARE
    v_prop  varchar := nullif(p_prop_no, '');
    v_wkr   varchar := left(nullif(p_wkr_no, ''), 10);
    v_item  item%ROWTYPE;
    v_today varchar := to_char(sys_now(), 'yyyy-mm-dd');
    v_preg  preg_lst%ROWTYPE;
BEGIN
    IF v_prop IS NULL THEN
        RAISE EXCEPTION 'ORA-20300: 预约到书参数不完整(书刊必须给出)';
    END IF;
    SELECT * INTO v_item FROM item WHERE prop_no = v_prop FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'ORA-20300: 没有该书刊 (%)', v_prop;
    END IF;

    -- one queue per call number and location; whoever holds it decides first, the other reads after
    PERFORM pg_advisory_xact_lock(hashtext('preg_lst'), hashtext(v_item.call_no || '|' || v_item.location));

    -- one queue place held twice goes to the reader whose current card comes first, as the desk lists
    -- the queue: a valid card, then the highest state, then the newest
    SELECT a.* INTO v_preg
      FROM preg_lst a
      JOIN reader_cert c ON c.cert_id = a.cert_id AND c.cert_flag <> '0'
     WHERE a.call_no = v_item.call_no
       AND a.location = v_item.location
       AND a.preg_end_date >= v_today
       AND a.preg_flag = '0'
       AND EXISTS (SELECT 1 FROM reader b WHERE b.cert_id = a.cert_id)
     ORDER BY a.preg_no, CASE WHEN c.cert_flag = '1' THEN 0 ELSE 1 END, c.cert_flag DESC, c.oper_date DESC
     LIMIT 1
       FOR UPDATE OF a;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'ORA-20301: 该书已没有可以到书的预约 (%)', v_prop;
    END IF;

    UPDATE preg_lst SET preg_flag = '1' WHERE ctid = (
        SELECT ctid FROM preg_lst
         WHERE call_no = v_preg.call_no AND location = v_preg.location AND cert_id = v_preg.cert_id
           AND preg_no = v_preg.preg_no AND preg_flag = '0'
         LIMIT 1);
    INSERT INTO preg_arri_lst (prop_no, call_no_f, location_f, cert_id, preg_arri_date, keep_end_date,
                               preg_keep_days, take_location, preg_send_addr, take_flag, pregarri_deal_flag,
                               resp_wkr)
    VALUES (v_prop, v_item.call_no, v_item.location, v_preg.cert_id, to_char(sys_now(), 'yyyy-mm-ddhh24:mi:ss'),
            to_char(sys_now()::date + greatest(coalesce(v_preg.preg_keep_days, 0), 0), 'yyyy-mm-dd'),
            v_preg.preg_keep_days, v_preg.take_location, v_preg.preg_send_addr, '0', '0', v_wkr);
    UPDATE item SET book_lend_flag = '2' WHERE prop_no = v_prop;
END;
$$;
COMMENT ON PROCEDURE LT_retpregbook_new(varchar, varchar)
    IS 'A returned copy held for the first reservation that can be served: copy, worker';

-- The requester collects his fetched copy: the hand-over loan written when the copy arrived (lend time
-- p_rele_lend_date) becomes his loan from now, with its due date, rule, worker and signature; the copy
-- is an ordinary loan again and the fetched copy is collected. Raises when the hand-over loan is gone.
CREATE OR REPLACE PROCEDURE LT_lendbook_rele(
    p_cert_id        varchar,
    p_prop_no        varchar,
    p_norm_ret_date  varchar,
    p_rule_no        varchar,
    p_attachment     varchar,
    p_resp_wkr       varchar,
    p_lend_location  varchar,
    p_lend_date      varchar,
    p_rele_lend_date varchar,
    p_lend_flag      varchar,
    p_credit_code    varchar)
LANGUAGE plpgsql AS $$
DECLARE
    v_cert   varchar := nullif(p_cert_id, '');
    v_prop   varchar := nullif(p_prop_no, '');
    v_lend   varchar := nullif(p_lend_date, '');
    v_old    varchar := nullif(p_rele_lend_date, '');
    v_code   varchar := nullif(p_credit_code, '');
    v_flag   varchar;
    v_points integer;
    v_name   varchar;
BEGIN
    IF v_cert IS NULL OR v_prop IS NULL OR v_lend IS NULL OR v_old IS NULL THEN
        RAISE EXCEPTION 'ORA-20302: 委托借出参数不完整(读者、书刊和借出时间必须给出)';
    END IF;
    SELECT book_lend_flag INTO v_flag FROM item WHERE prop_no = v_prop FOR UPDATE NOWAIT;
    IF NOT FOUND OR v_flag IS DISTINCT FROM '3' THEN
        RAISE EXCEPTION 'ORA-20303: 该书不在委托借出状态 (%)', v_prop;
    END IF;

    UPDATE lend_lst
       SET lend_date = v_lend, norm_ret_date = nullif(p_norm_ret_date, ''), rule_no_f = nullif(p_rule_no, ''),
           attachment = nullif(p_attachment, ''), resp_wkr = nullif(p_resp_wkr, ''), lend_flag = nullif(p_lend_flag, '')
     WHERE prop_no = v_prop AND cert_id = v_cert AND lend_date = v_old;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'ORA-20304: 没有找到该书的委托借出记录 (%)', v_prop;
    END IF;
    UPDATE lend_hist
       SET lend_date = v_lend, norm_ret_date = nullif(p_norm_ret_date, ''), rule_no_f = nullif(p_rule_no, ''),
           attachment = nullif(p_attachment, ''), resp_wkr = nullif(p_resp_wkr, ''),
           code1 = nullif(p_lend_location, '')
     WHERE prop_no_f = v_prop AND cert_id_f = v_cert AND lend_date = v_old AND ret_date IS NULL;

    UPDATE item SET book_lend_flag = '1', last_use_date = left(v_lend, 10) WHERE prop_no = v_prop;
    UPDATE relegate_arri_lst
       SET relegate_end_flag = '3', relegate_lend_date = to_char(sys_now(), 'yyyy-mm-dd')
     WHERE cert_id = v_cert AND prop_no = v_prop AND relegate_end_flag < '3';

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
COMMENT ON PROCEDURE LT_lendbook_rele(varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar,
                                      varchar, varchar)
    IS 'A fetched copy collected: reader, copy, due date, rule, attachment, worker, lending location, lend time, hand-over lend time, signature, credit code';
