-- Oracle's dump(expr, 16) of a national-character text: the value's UTF-16 code units, high byte
-- first, written "Typ=1 Len=n: b1,b2,..." in hexadecimal (base 16) or decimal (any other base).
-- The desk reads MARC text through it when the text columns are stored wide; NULL and the empty
-- text (NULL on Oracle) answer "NULL".
CREATE OR REPLACE FUNCTION public.dump(val text, fmt integer) RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN val IS NULL OR val = '' THEN 'NULL' ELSE (
        SELECT 'Typ=1 Len=' || count(*) || ': '
               || string_agg(CASE WHEN fmt = 16 THEN to_hex(b.v) ELSE b.v::text END, ',' ORDER BY c.i, u.j, b.k)
          FROM string_to_table(val, NULL) WITH ORDINALITY AS c(ch, i)
         CROSS JOIN LATERAL (SELECT ascii(c.ch)) AS p(cp)
         CROSS JOIN LATERAL unnest(CASE WHEN p.cp > 65535
                                        THEN ARRAY[55296 + ((p.cp - 65536) >> 10), 56320 + ((p.cp - 65536) & 1023)]
                                        ELSE ARRAY[p.cp] END) WITH ORDINALITY AS u(unit, j)
         CROSS JOIN LATERAL (VALUES (1, u.unit >> 8), (2, u.unit & 255)) AS b(k, v))
    END
$$;
COMMENT ON FUNCTION public.dump(text, integer) IS 'Oracle-style dump of a text as UTF-16 bytes: Typ=1 Len=n: b1,b2,...';
