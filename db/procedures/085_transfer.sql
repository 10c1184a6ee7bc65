-- Writes of a copy's transfer to another location: its circulating row, its current loan and its
-- waiting reservation arrivals. All run inside the caller's transaction; an empty text argument
-- counts as NULL, and NULL leaves its column as it is.

CREATE OR REPLACE PROCEDURE update01_item(
    p_prop_no            varchar,   --  1 the copy (key, never changed)
    p_bar_code           varchar,   --  2
    p_call_no            varchar,   --  3
    p_location           varchar,   --  4
    p_marc_rec_no        varchar,   --  5
    p_cur_loca           varchar,   --  6
    p_book_stat_code     varchar,   --  7
    p_book_lend_flag     varchar,   --  8
    p_attachment         varchar,   --  9
    p_price              varchar,   -- 10 a number as text
    p_in_date            varchar,   -- 11
    p_year_circ_times    varchar,   -- 12 a whole number as text
    p_total_circ_times   varchar,   -- 13 a whole number as text
    p_fst_use_date       varchar,   -- 14
    p_last_use_date      varchar,   -- 15
    p_year               varchar,   -- 16
    p_rec_flag_upt_date  varchar,   -- 17
    p_vol_peri           varchar,   -- 18
    p_carrier_code       varchar,   -- 19
    p_unused20           varchar,
    p_unused21           varchar,
    p_resp_wkr           varchar)   -- 22
LANGUAGE plpgsql AS $$
DECLARE
    v_prop varchar := nullif(p_prop_no, '');
BEGIN
    IF v_prop IS NULL THEN
        RAISE EXCEPTION 'ORA-20601: 财产号不能为空';
    END IF;
    UPDATE item
       SET bar_code          = coalesce(nullif(p_bar_code, ''), bar_code),
           call_no           = coalesce(nullif(p_call_no, ''), call_no),
           location          = coalesce(nullif(p_location, ''), location),
           marc_rec_no       = coalesce(nullif(p_marc_rec_no, ''), marc_rec_no),
           cur_loca          = coalesce(nullif(p_cur_loca, ''), cur_loca),
           book_stat_code    = coalesce(nullif(p_book_stat_code, ''), book_stat_code),
           book_lend_flag    = coalesce(nullif(p_book_lend_flag, ''), book_lend_flag),
           attachment        = coalesce(nullif(p_attachment, ''), attachment),
           price             = coalesce(nullif(p_price, '')::numeric(12,2), price),
           in_date           = coalesce(nullif(p_in_date, ''), in_date),
           year_circ_times   = coalesce(nullif(p_year_circ_times, '')::integer, year_circ_times),
           total_circ_times  = coalesce(nullif(p_total_circ_times, '')::integer, total_circ_times),
           fst_use_date      = coalesce(nullif(p_fst_use_date, ''), fst_use_date),
           last_use_date     = coalesce(nullif(p_last_use_date, ''), last_use_date),
           year              = coalesce(nullif(p_year, ''), year),
           rec_flag_upt_date = coalesce(nullif(p_rec_flag_upt_date, ''), rec_flag_upt_date),
           vol_peri          = coalesce(nullif(p_vol_peri, ''), vol_peri),
           carrier_code      = coalesce(nullif(p_carrier_code, ''), carrier_code),
           resp_wkr          = coalesce(nullif(p_resp_wkr, ''), resp_wkr)
     WHERE prop_no = v_prop;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'ORA-20602: 库中无此财产号 (%)', v_prop;
    END IF;
END;
$$;
COMMENT ON PROCEDURE update01_item(varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar,
                                   varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar,
                                   varchar, varchar, varchar, varchar, varchar, varchar)
    IS 'Changes a circulating copy: 1 prop_no (key), 2 bar_code, 3 call_no, 4 location, 5 marc_rec_no, 6 cur_loca, '
       '7 book_stat_code, 8 book_lend_flag, 9 attachment, 10 price, 11 in_date, 12 year_circ_times, 13 total_circ_times, '
       '14 fst_use_date, 15 last_use_date, 16 year, 17 rec_flag_upt_date, 18 vol_peri, 19 carrier_code, 20 and 21 unused, '
       '22 resp_wkr; NULL or empty leaves a column unchanged; an unknown prop_no raises';

-- The holding location recorded on the copy's current loan; a copy not on loan changes nothing.
CREATE OR REPLACE PROCEDURE LT_UPD_lend_lst_loca(
    p_prop_no  varchar,
    p_location varchar)
LANGUAGE plpgsql AS $$
BEGIN
    IF nullif(p_prop_no, '') IS NULL OR nullif(p_location, '') IS NULL THEN
        RAISE EXCEPTION 'ORA-20603: 财产号和馆藏地不能为空';
    END IF;
    UPDATE lend_lst SET location_f = p_location WHERE prop_no = p_prop_no;
END;
$$;
COMMENT ON PROCEDURE LT_UPD_lend_lst_loca(varchar, varchar)
    IS 'Sets lend_lst.location_f of the copy''s current loan; none: nothing';

-- Only the copy's waiting arrivals go: lent or cancelled ones are the reservation history.
CREATE OR REPLACE PROCEDURE LT_DEL_preg_arri_lst(
    p_prop_no varchar)
LANGUAGE plpgsql AS $$
BEGIN
    IF nullif(p_prop_no, '') IS NULL THEN
        RAISE EXCEPTION 'ORA-20601: 财产号不能为空';
    END IF;
    DELETE FROM preg_arri_lst WHERE prop_no = p_prop_no AND pregarri_deal_flag = '0';
END;
$$;
COMMENT ON PROCEDURE LT_DEL_preg_arri_lst(varchar)
    IS 'Removes the copy''s waiting reservation arrivals (pregarri_deal_flag 0); the others stay';
