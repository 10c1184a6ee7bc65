-- The readers a file search matched: lt_common.getreaderdata runs the base query with each condition
-- and lists the cert_ids found in the connection's own lt_tmp_table (a temporary table, ON COMMIT
-- DELETE ROWS, made by the database layer after every connect), so that no other connection ever
-- sees them and the rows end with the transaction that reads them.
CREATE SCHEMA IF NOT EXISTS lt_common;

CREATE OR REPLACE PROCEDURE lt_common.getreaderdata(strsql text, arraysize integer, condition text[])
LANGUAGE plpgsql
SECURITY INVOKER
AS $$
DECLARE
    n integer := least(coalesce(arraysize, 0), coalesce(array_length(condition, 1), 0));
BEGIN
    DELETE FROM pg_temp.lt_tmp_table;
    FOR i IN 1 .. n LOOP
        EXECUTE 'INSERT INTO pg_temp.lt_tmp_table (text) SELECT cert_id FROM (' || strsql
            || coalesce(condition[i], '') || ') found';
    END LOOP;
END
$$;
