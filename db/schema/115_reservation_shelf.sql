-- The reservation shelf lists each table by a range of its date-time text.

CREATE INDEX preg_lst_date_idx ON preg_lst (preg_date);
CREATE INDEX preg_arri_lst_date_idx ON preg_arri_lst (preg_arri_date);
CREATE INDEX relegate_lst_date_idx ON relegate_lst (relegate_date);
CREATE INDEX relegate_arri_lst_date_idx ON relegate_arri_lst (relegate_arri_date);
COMMENT ON INDEX preg_lst_date_idx IS 'The shelf''s date range over reservations.';
COMMENT ON INDEX preg_arri_lst_date_idx IS 'The shelf''s date range over arrivals.';
COMMENT ON INDEX relegate_lst_date_idx IS 'The shelf''s date range over fetch requests.';
COMMENT ON INDEX relegate_arri_lst_date_idx IS 'The shelf''s date range over fetched copies.';
