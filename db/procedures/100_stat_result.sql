-- One grid row of a saved statistics result. The caller's transaction holds the header and every
-- row: nothing is committed here, and a refused row raises so that the caller rolls the whole
-- result back.
CREATE OR REPLACE PROCEDURE insert_stat_result_detl(p_result_no text, p_row_no integer, p_row_text text)
LANGUAGE plpgsql
AS $$
BEGIN
    IF nullif(p_result_no, '') IS NULL OR p_row_no IS NULL THEN
        RAISE EXCEPTION 'insert_stat_result_detl: result number and row number are required';
    END IF;
    INSERT INTO stat_result_detl (result_no, row_no, row_text)
    VALUES (p_result_no, p_row_no, nullif(p_row_text, ''));
END
$$;
