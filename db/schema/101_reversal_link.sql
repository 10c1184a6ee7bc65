-- The link of a red reversal's counter-entry to the cash-book entry it reverses, so that the reversals
-- of one entry are summed whatever bill numbers they carry.
--
-- A database made before the link gets the column here, once, with its earlier counter-entries linked
-- by the number the desk proposed for them: "HC" and the entry's bill number (a trailing "E" of that
-- number dropped), the same reader, a negative amount against a positive one. A counter-entry whose
-- entry cannot be told (none fits, or two do) stays unlinked. Safe to run again: once the column is
-- there it changes nothing.
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM pg_attribute
                WHERE attrelid = 'deposit_account_lst'::regclass
                  AND attname = 'reversal_of' AND NOT attisdropped) THEN
        RETURN;
    END IF;

    ALTER TABLE deposit_account_lst ADD COLUMN reversal_of bigint
        CONSTRAINT fk_deposit_account_reversal REFERENCES deposit_account_lst (rowid);
    CREATE INDEX deposit_account_lst_reversal_idx ON deposit_account_lst (reversal_of);
    COMMENT ON COLUMN deposit_account_lst.reversal_of IS
        'A red reversal''s entry: the rowid of the entry it reverses; the reversals of one entry never exceed its amount.';

    UPDATE deposit_account_lst c
       SET reversal_of = m.source
      FROM (SELECT c2.rowid AS counter, min(s.rowid) AS source
              FROM deposit_account_lst c2
              JOIN deposit_account_lst s
                ON s.cert_id = c2.cert_id
               AND s.payment_money > 0
               AND s.bill_no IN (substr(c2.bill_no, 3), substr(c2.bill_no, 3) || 'E')
             WHERE c2.bill_no LIKE 'HC%'
               AND c2.payment_money < 0
             GROUP BY c2.rowid
            HAVING count(*) = 1) m
     WHERE c.rowid = m.counter;
END $$;
