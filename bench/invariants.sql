-- What must hold between loans, their history, the copies and the fines after any mix of desk
-- transactions. One row per check with the number of rows that break it; every count must be 0.
-- psql -X -q -f bench/invariants.sql (-v verbose=1 lists up to ten offending rows per check).
\pset footer off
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
\endif
