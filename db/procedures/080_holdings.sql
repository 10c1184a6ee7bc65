-- Writes to a copy's holdings row (indi_acct) and its current location. Both run inside the caller's
-- transaction; an empty text argument counts as NULL, and NULL leaves its column as it is.

CREATE OR REPLACE PROCEDURE update00_indi_acct(
    p_prop_no            varchar,   --  1 the copy (key, never changed)
    p_bar_code           varchar,   --  2
    p_call_no            varchar,   --  3
    p_marc_rec_no        varchar,   --  4
    p_cur_loca           varchar,   --  5
    p_year               varchar,   --  6
    p_vol_peri           varchar,   --  7
    p_price              varchar,   --  8 a number as text
    p_carrier_code       varchar,   --  9
    p_attachment         varchar,   -- 10
    p_shelf_no           varchar,   -- 11
    p_in_date            varchar,   -- 12
    p_move_batch         varchar,   -- 13
    p_batch_no           varchar,   -- 14
    p_book_stat_code     varchar,   -- 15
    p_rec_flag_upt_date  varchar,   -- 16
    p_remark             varchar,   -- 17
    p_unused18           varchar,
    p_resp_wkr           varchar,   -- 19
    p_unused20           varchar,
    p_unused21           varchar,
    p_dis_location       varchar)   -- 22
LANGUAGE plpgsql AS $$
DECLARE
    v_prop varchar := nullif(p_prop_no, '');
BEGIN
    IF v_prop IS NULL THEN
        RAISE EXCEPTION 'ORA-20601: 财产号不能为空';
    END IF;
    UPDATE indi_acct
       SET bar_code          = coalesce(nullif(p_bar_code, ''), bar_code),
           call_no           = coalesce(nullif(p_call_no, ''), call_no),
           marc_rec_no       = coalesce(nullif(p_marc_rec_no, ''), marc_rec_no),
           cur_loca          = coalesce(nullif(p_cur_loca, ''), cur_loca),
           year              = coalesce(nullif(p_year, ''), year),
           vol_peri          = coalesce(nullif(p_vol_peri, ''), vol_peri),
           price             = coalesce(nullif(p_price, '')::numeric(12,2), price),
           carrier_code      = coalesce(nullif(p_carrier_code, ''), carrier_code),
           attachment        = coalesce(nullif(p_attachment, ''), attachment),
           shelf_no          = coalesce(nullif(p_shelf_no, ''), shelf_no),
           in_date           = coalesce(nullif(p_in_date, ''), in_date),
           move_batch        = coalesce(nullif(p_move_batch, ''), move_batch),
           batch_no          = coalesce(nullif(p_batch_no, ''), batch_no),
           book_stat_code    = coalesce(nullif(p_book_stat_code, ''), book_stat_code),
           rec_flag_upt_date = coalesce(nullif(p_rec_flag_upt_date, ''), rec_flag_upt_date),
           remark            = coalesce(nullif(p_remark, ''), remark),
           resp_wkr          = coalesce(nullif(p_resp_wkr, ''), resp_wkr),
           dis_location      = coalesce(nullif(p_dis_location, ''), dis_location)
     WHERE prop_no = v_prop;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'ORA-20602: 库中无此财产号 (%)', v_prop;
    END IF;
END;
$$;
COMMENT ON PROCEDURE update00_indi_acct(varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar,
                                        varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar,
                                        varchar, varchar, varchar, varchar, varchar, varchar)
    IS 'Changes a holdings row: 1 prop_no (key), 2 bar_code, 3 call_no, 4 marc_rec_no, 5 cur_loca, 6 year, 7 vol_peri, '
       '8 price, 9 carrier_code, 10 attachment, 11 shelf_no, 12 in_date, 13 move_batch, 14 batch_no, 15 book_stat_code, '
       '16 rec_flag_upt_date, 17 remark, 18 unused, 19 resp_wkr, 20 and 21 unused, 22 dis_location; NULL or empty '
       'leaves a column unchanged; an unknown prop_no raises';

-- The copy's current location, in its circulating row and its holdings row alike; '999999' puts each
-- back at its own holding location.
CREATE OR REPLACE PROCEDURE lt_recover_curloca(
    p_prop_no  varchar,
    p_location varchar)
LANGUAGE plpgsql AS $$
DECLARE
    v_prop  varchar := nullif(p_prop_no, '');
    v_loca  varchar := nullif(p_location, '');
    v_item  boolean;
    v_indi  boolean;
BEGIN
    IF v_prop IS NULL OR v_loca IS NULL THEN
        RAISE EXCEPTION 'ORA-20603: 财产号和所在地不能为空';
    END IF;
    UPDATE item SET cur_loca = CASE WHEN v_loca = '999999' THEN location ELSE v_loca END
     WHERE prop_no = v_prop;
    v_item := FOUND;
    UPDATE indi_acct SET cur_loca = CASE WHEN v_loca = '999999' THEN dis_location ELSE v_loca END
     WHERE prop_no = v_prop;
    v_indi := FOUND;
    IF NOT v_item AND NOT v_indi THEN
        RAISE EXCEPTION 'ORA-20602: 库中无此财产号 (%)', v_prop;
    END IF;
END;
$$;
COMMENT ON PROCEDURE lt_recover_curloca(varchar, varchar)
    IS 'Sets the current location of a copy (item and indi_acct) to the given code, or to its holding location for 999999; an unknown prop_no raises';

-- A whole current-location restore in one call: each copy restored and logged "41006" in turn, inside
-- the caller's transaction. No exception block: a failing row fails the call, and the caller rolls the
-- run back, so a run of any length costs its transaction no more subtransactions than one statement.
CREATE OR REPLACE PROCEDURE lt_recover_curloca_run(
    p_prop_nos      varchar[],
    p_targets       varchar[],
    p_marc_rec_nos  varchar[],
    p_old_names     varchar[],
    p_new_names     varchar[],
    p_wkr_no        varchar,
    p_computer      varchar,
    p_location_name varchar)
LANGUAGE plpgsql AS $$
DECLARE
    v_n integer := coalesce(array_length(p_prop_nos, 1), 0);
BEGIN
    IF coalesce(array_length(p_targets, 1), 0) <> v_n OR coalesce(array_length(p_marc_rec_nos, 1), 0) <> v_n
       OR coalesce(array_length(p_old_names, 1), 0) <> v_n OR coalesce(array_length(p_new_names, 1), 0) <> v_n THEN
        RAISE EXCEPTION 'ORA-20604: 恢复所在地的参数个数不一致';
    END IF;
    FOR i IN 1 .. v_n LOOP
        CALL lt_recover_curloca(p_prop_nos[i], p_targets[i]);
        CALL xt_log_detl('41006', p_wkr_no, p_computer, p_location_name, p_marc_rec_nos[i], p_prop_nos[i], NULL,
                         p_old_names[i], p_new_names[i], NULL);
    END LOOP;
END;
$$;
COMMENT ON PROCEDURE lt_recover_curloca_run(varchar[], varchar[], varchar[], varchar[], varchar[], varchar, varchar, varchar)
    IS 'Restores the current location of each copy (lt_recover_curloca) and logs it "41006" (record, copy, old and new location names), in array order; arrays of unequal length raise';
