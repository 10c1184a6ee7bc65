-- The server clock. Tests fix it per session with SET circ.now = 'yyyy-mm-dd hh24:mi:ss'.
-- The time of the statement, not of the transaction: a dialog may hold its transaction open for
-- minutes, and what it stores at the end is dated then.
CREATE OR REPLACE FUNCTION sys_now() RETURNS timestamp
LANGUAGE sql STABLE AS $$
    SELECT coalesce(nullif(current_setting('circ.now', true), '')::timestamp, statement_timestamp()::timestamp(0))
$$;
COMMENT ON FUNCTION sys_now() IS 'The server''s current date and time; circ.now overrides it for tests';

-- The date "yyyy-mm-dd" directly followed by the time "hh:mm:ss": 18 characters.
CREATE OR REPLACE PROCEDURE SYS_GetServerDate(INOUT svrdate varchar)
LANGUAGE plpgsql AS $$
BEGIN
    svrdate := to_char(sys_now(), 'yyyy-mm-ddhh24:mi:ss');
END;
$$;
COMMENT ON PROCEDURE SYS_GetServerDate(varchar) IS 'Server date and time as one 18-character text';
