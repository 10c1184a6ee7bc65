-- The operation log and the staff workload counters. Both run inside the caller's transaction and
-- are called from every desk transaction, so ordinary input must never make them fail: an empty
-- text arrives as NULL and texts longer than their column are cut.

CREATE OR REPLACE PROCEDURE xt_log_detl(
    p_log_type      varchar,
    p_wkr_no        varchar,
    p_computer      varchar,
    p_location_name varchar,
    p_marc_rec_no   varchar,
    p_prop_no       varchar,
    p_cert_id       varchar,
    p_data1         varchar,
    p_data2         varchar,
    p_data3         varchar)
LANGUAGE plpgsql AS $$
DECLARE
    v_now timestamp := sys_now();
BEGIN
    INSERT INTO log_detl (log_date, log_time, log_type, wkr_no, computer, location_name,
                          marc_rec_no, prop_no, cert_id, data1, data2, data3)
    VALUES (to_char(v_now, 'yyyy-mm-dd'),
            to_char(v_now, 'hh24:mi:ss'),
            coalesce(left(p_log_type, 10), ''),
            left(nullif(p_wkr_no, ''), 10),
            left(nullif(p_computer, ''), 64),
            left(nullif(p_location_name, ''), 100),
            left(nullif(p_marc_rec_no, ''), 20),
            left(nullif(p_prop_no, ''), 30),
            left(nullif(p_cert_id, ''), 40),
            left(nullif(p_data1, ''), 200),
            left(nullif(p_data2, ''), 200),
            left(nullif(p_data3, ''), 200));
END;
$$;
COMMENT ON PROCEDURE xt_log_detl(varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar)
    IS 'One operation-log row: type, worker, workstation, location name, record, copy, card, three data texts; date and time from sys_now()';

-- One row per call: a counter row shared by a worker's desks would be locked until each desk's
-- transaction ends. The readers sum per job type and compare oper_date with "yyyy-mm-dd" texts.
CREATE OR REPLACE PROCEDURE XT_wkr_job_qty(
    p_job_type varchar,
    p_wkr_no   varchar,
    p_kind     numeric,
    p_volume   numeric,
    p_amount   numeric)
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO wkr_job_qty (wkr_no_f, job_type, oper_date, kind, volume, amount)
    VALUES (coalesce(left(p_wkr_no, 10), ''),
            coalesce(left(p_job_type, 10), ''),
            to_char(sys_now(), 'yyyy-mm-dd'),
            coalesce(round(p_kind), 0),
            coalesce(round(p_volume), 0),
            coalesce(round(p_amount, 2), 0));
END;
$$;
COMMENT ON PROCEDURE XT_wkr_job_qty(varchar, varchar, numeric, numeric, numeric)
    IS 'One workload entry of a worker for a job type on the server date';
