-- What must hold between loans, their history, the copies, the reservations, the fines and the cash
-- book after any mix of desk transactions. One row per check with the number of rows that break it; every count must be 0.
-- psql -X -q -f bench/invariants.sql (-v verbose=1 lists up to ten offending rows per check).
\pset footer off
WITH one_location AS (
  SELECT coalesce((SELECT abs(trim(sys_para_value)::numeric) <= 0.5 FROM sys_comm_para
                    WHERE sys_para_code = '37' AND trim(sys_para_value) ~ '^[-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)$'),
                  true) AS one)
SELECT check_name, violations
  FROM (
    -- lend_lst's key makes a second loan impossible; counted anyway, a dropped key would show here
    SELECT 1 AS n, 'one open loan per copy' AS check_name, count(*) AS violations
      FROM (SELECT prop_no FROM lend_lst GROUP BY prop_no HAVING count(*) > 1) x
    UNION ALL
    SELECT 2, 'every open loan has exactly one open history row', count(*)
      FROM lend_lst l
     WHERE (SELECT count(*) FROM lend_hist h
             WHERE h.prop_no_f = l.prop_no AND h.cert_id_f = l.cert_id AND h.lend_date = l.lend_date
               AND h.ret_date IS NULL) <> 1
    UNION ALL
    SELECT 3, 'every open history row belongs to an open loan', count(*)
      FROM lend_hist h
     WHERE h.ret_date IS NULL
       AND NOT EXISTS (SELECT 1 FROM lend_lst l
                        WHERE l.prop_no = h.prop_no_f AND l.cert_id = h.cert_id_f AND l.lend_date = h.lend_date)
    UNION ALL
    SELECT 4, 'a copy on loan is flagged lent', count(*)
      FROM lend_lst l JOIN item i ON i.prop_no = l.prop_no
     WHERE i.book_lend_flag IS DISTINCT FROM '1'
    UNION ALL
    SELECT 5, 'a copy flagged lent is on loan', count(*)
      FROM item i
     WHERE i.book_lend_flag = '1'
       AND NOT EXISTS (SELECT 1 FROM lend_lst l WHERE l.prop_no = i.prop_no)
    UNION ALL
    SELECT 6, 'every overdue fine matches a return', count(*)
      FROM exceed_fine_lst f
     WHERE NOT EXISTS (SELECT 1 FROM lend_hist h
                        WHERE h.prop_no_f = f.prop_no AND h.cert_id_f = f.cert_id AND h.lend_date = f.lend_date
                          AND h.ret_date IS NOT NULL AND h.ret_date = f.ret_date)
    UNION ALL
    SELECT 7, 'one overdue fine per return', count(*)
      FROM (SELECT 1 FROM exceed_fine_lst f
             GROUP BY f.cert_id, f.prop_no, f.lend_date, f.ret_date HAVING count(*) > 1) x
    UNION ALL
    -- the server marks the reservation served and writes its arrival row in one statement
    SELECT 8, 'one arrival row per served reservation', count(*)
      FROM (SELECT cert_id, call_no, location, count(*) AS n FROM preg_lst WHERE preg_flag = '1'
             GROUP BY 1, 2, 3) p
      FULL JOIN (SELECT cert_id, call_no_f AS call_no, location_f AS location, count(*) AS n FROM preg_arri_lst
                  GROUP BY 1, 2, 3) a USING (cert_id, call_no, location)
     WHERE p.n IS DISTINCT FROM a.n
    UNION ALL
    SELECT 9, 'no copy held for two readers', count(*)
      FROM (SELECT prop_no FROM preg_arri_lst WHERE pregarri_deal_flag = '0'
             GROUP BY prop_no HAVING count(*) > 1) x
    UNION ALL
    -- a fine payment's cash-book row (item 5) and the fines closed under its bill number
    SELECT 10, 'every payment row has its bill number once and its fines closed', count(*)
      FROM deposit_account_lst d
     WHERE d.payment_item = '5'
       AND (d.bill_no IS NULL
            OR (SELECT count(*) FROM deposit_account_lst o WHERE o.bill_no = d.bill_no) > 1
            OR NOT EXISTS (SELECT 1 FROM exceed_fine_lst f WHERE f.bill_no = d.bill_no)
            OR EXISTS (SELECT 1 FROM exceed_fine_lst f WHERE f.bill_no = d.bill_no AND f.debt_deal_flag <> '1'))
    UNION ALL
    -- per worker (one per desk) and day, what the closed fines took against the cash book's fine page
    -- as its window sums it: debit rows (flag 1) less credit rows (flag 0), amounts without their sign
    SELECT 11, 'the day''s fine payments per desk equal the cash book''s totals', count(*)
      FROM (SELECT resp_wkr, left(fine_date, 10) AS day, sum(real_fine_amt) AS paid
              FROM exceed_fine_lst WHERE debt_deal_flag = '1' GROUP BY 1, 2) f
      FULL JOIN (SELECT resp_wkr, left(payment_time, 10) AS day,
                        sum(CASE payment_flag WHEN '1' THEN abs(payment_money) WHEN '0' THEN -abs(payment_money)
                            ELSE 0 END) AS booked
                   FROM deposit_account_lst WHERE payment_item = '5' GROUP BY 1, 2) c USING (resp_wkr, day)
     WHERE coalesce(f.paid, 0) <> coalesce(c.booked, 0)
    UNION ALL
    -- a fine is paid (its bill on the fine page, item 5) or waived (its bill a waiver, item 6), not both
    SELECT 12, 'no fine both settled and waived', count(*)
      FROM (SELECT f.cert_id, f.prop_no, f.lend_date
              FROM exceed_fine_lst f JOIN deposit_account_lst d ON d.bill_no = f.bill_no
             WHERE f.debt_deal_flag = '1' AND d.payment_item IN ('5', '6')
             GROUP BY 1, 2, 3 HAVING count(DISTINCT d.payment_item) > 1) x
    UNION ALL
    -- where parameter 37 keeps a title to one location at a time (0, or no number) the location is left out
    SELECT 13, 'one open reservation per reader, title and location', count(*)
      FROM (SELECT p.cert_id, p.call_no, CASE WHEN m.one THEN '' ELSE p.location END
              FROM preg_lst p, one_location m WHERE p.preg_flag = '0'
             GROUP BY 1, 2, 3 HAVING count(*) > 1) x
    UNION ALL
    -- "到书" promises a copy on the hold shelf, or one the reader has since borrowed; an arrival removed
    -- or cancelled under it leaves a hold that is not there
    SELECT 14, 'every arrived reservation has its copy waiting or lent', count(*)
      FROM preg_lst p
     WHERE p.preg_flag = '1'
       AND NOT EXISTS (SELECT 1 FROM preg_arri_lst a
                        WHERE a.cert_id = p.cert_id AND a.call_no_f = p.call_no AND a.location_f = p.location
                          AND a.pregarri_deal_flag IN ('0', '1'))
  ) checks
 ORDER BY n;

\if :{?verbose}
\echo 'loans without exactly one open history row:'
SELECT l.prop_no, l.cert_id, l.lend_date FROM lend_lst l
 WHERE (SELECT count(*) FROM lend_hist h WHERE h.prop_no_f = l.prop_no AND h.cert_id_f = l.cert_id
           AND h.lend_date = l.lend_date AND h.ret_date IS NULL) <> 1 LIMIT 10;
\echo 'open history rows without their loan:'
SELECT h.rowid, h.prop_no_f, h.cert_id_f, h.lend_date FROM lend_hist h
 WHERE h.ret_date IS NULL AND NOT EXISTS (SELECT 1 FROM lend_lst l WHERE l.prop_no = h.prop_no_f
           AND l.cert_id = h.cert_id_f AND l.lend_date = h.lend_date) LIMIT 10;
\echo 'copies whose flag disagrees with their loan:'
SELECT i.prop_no, i.book_lend_flag, l.cert_id FROM item i LEFT JOIN lend_lst l ON l.prop_no = i.prop_no
 WHERE (l.prop_no IS NOT NULL AND i.book_lend_flag IS DISTINCT FROM '1')
    OR (l.prop_no IS NULL AND i.book_lend_flag = '1') LIMIT 10;
\echo 'fines without their return:'
SELECT f.rowid, f.prop_no, f.cert_id, f.lend_date, f.ret_date FROM exceed_fine_lst f
 WHERE NOT EXISTS (SELECT 1 FROM lend_hist h WHERE h.prop_no_f = f.prop_no AND h.cert_id_f = f.cert_id
           AND h.lend_date = f.lend_date AND h.ret_date IS NOT NULL AND h.ret_date = f.ret_date) LIMIT 10;
\echo 'served reservations and arrival rows that do not pair up (reader, title, location, served, arrivals):'
SELECT cert_id, call_no, location, p.n AS served, a.n AS arrivals
  FROM (SELECT cert_id, call_no, location, count(*) AS n FROM preg_lst WHERE preg_flag = '1' GROUP BY 1, 2, 3) p
  FULL JOIN (SELECT cert_id, call_no_f AS call_no, location_f AS location, count(*) AS n FROM preg_arri_lst
              GROUP BY 1, 2, 3) a USING (cert_id, call_no, location)
 WHERE p.n IS DISTINCT FROM a.n LIMIT 10;
\echo 'copies held for more than one reader:'
SELECT prop_no, string_agg(cert_id, ',') FROM preg_arri_lst WHERE pregarri_deal_flag = '0'
 GROUP BY prop_no HAVING count(*) > 1 LIMIT 10;
\echo 'fine payments whose bill is repeated, has no fine or leaves a fine open:'
SELECT d.bill_no, d.cert_id, d.payment_money, d.resp_wkr FROM deposit_account_lst d
 WHERE d.payment_item = '5'
   AND (d.bill_no IS NULL OR (SELECT count(*) FROM deposit_account_lst o WHERE o.bill_no = d.bill_no) > 1
        OR NOT EXISTS (SELECT 1 FROM exceed_fine_lst f WHERE f.bill_no = d.bill_no)
        OR EXISTS (SELECT 1 FROM exceed_fine_lst f WHERE f.bill_no = d.bill_no AND f.debt_deal_flag <> '1')) LIMIT 10;
\echo 'workers and days whose fines and cash book differ:'
SELECT resp_wkr, day, f.paid, c.booked
  FROM (SELECT resp_wkr, left(fine_date, 10) AS day, sum(real_fine_amt) AS paid
          FROM exceed_fine_lst WHERE debt_deal_flag = '1' GROUP BY 1, 2) f
  FULL JOIN (SELECT resp_wkr, left(payment_time, 10) AS day,
                    sum(CASE payment_flag WHEN '1' THEN abs(payment_money) WHEN '0' THEN -abs(payment_money)
                        ELSE 0 END) AS booked
               FROM deposit_account_lst WHERE payment_item = '5' GROUP BY 1, 2) c USING (resp_wkr, day)
 WHERE coalesce(f.paid, 0) <> coalesce(c.booked, 0) LIMIT 10;
\echo 'readers with two open reservations of a title (at one location unless one location a title):'
WITH one_location AS (
  SELECT coalesce((SELECT abs(trim(sys_para_value)::numeric) <= 0.5 FROM sys_comm_para
                    WHERE sys_para_code = '37' AND trim(sys_para_value) ~ '^[-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)$'),
                  true) AS one)
SELECT p.cert_id, p.call_no, string_agg(p.location || ':' || p.preg_no, ',' ORDER BY p.location, p.preg_no)
  FROM preg_lst p, one_location m WHERE p.preg_flag = '0'
 GROUP BY p.cert_id, p.call_no, CASE WHEN m.one THEN '' ELSE p.location END HAVING count(*) > 1 LIMIT 10;
\echo 'arrived reservations without a waiting or lent copy:'
SELECT p.cert_id, p.call_no, p.location, p.preg_no FROM preg_lst p
 WHERE p.preg_flag = '1'
   AND NOT EXISTS (SELECT 1 FROM preg_arri_lst a WHERE a.cert_id = p.cert_id AND a.call_no_f = p.call_no
                      AND a.location_f = p.location AND a.pregarri_deal_flag IN ('0', '1')) LIMIT 10;
\echo 'fines both paid and waived:'
SELECT f.cert_id, f.prop_no, f.lend_date, string_agg(f.bill_no || ':' || d.payment_item, ',')
  FROM exceed_fine_lst f JOIN deposit_account_lst d ON d.bill_no = f.bill_no
 WHERE f.debt_deal_flag = '1' AND d.payment_item IN ('5', '6')
 GROUP BY 1, 2, 3 HAVING count(DISTINCT d.payment_item) > 1 LIMIT 10;
\endif
