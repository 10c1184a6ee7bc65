-- Reservations (preg_*) and fetch requests (relegate_*).

CREATE TABLE preg_lst (
    preg_no         integer       NOT NULL,
    call_no         varchar(60)   NOT NULL,
    location        varchar(10)   NOT NULL,
    cert_id         varchar(40)   NOT NULL,
    preg_date       varchar(20),
    preg_end_date   varchar(10),
    preg_keep_days  integer       DEFAULT 0,
    preg_notice_no  integer       DEFAULT 0,
    take_location   varchar(10),
    preg_send_addr  varchar(200),
    preg_flag       varchar(1)    DEFAULT '0'
);
CREATE INDEX preg_lst_call_idx ON preg_lst (call_no, location, preg_no);
CREATE INDEX preg_lst_cert_idx ON preg_lst (cert_id);
COMMENT ON TABLE preg_lst IS 'Reservations queued per call number and location; preg_flag 0 open, 1 arrived, 2/3/5 cancelled.';

CREATE TABLE preg_arri_lst (
    prop_no             varchar(30)   NOT NULL,
    call_no_f           varchar(60),
    location_f          varchar(10),
    cert_id             varchar(40)   NOT NULL,
    preg_arri_date      varchar(20),
    noti_send_date      varchar(10),
    keep_end_date       varchar(10),
    preg_keep_days      integer       DEFAULT 0,
    take_location       varchar(10),
    preg_send_addr      varchar(200),
    preg_arri_flag      varchar(1),
    take_flag           varchar(1)    DEFAULT '0',
    pregarri_deal_flag  varchar(1)    DEFAULT '0',
    resp_wkr            varchar(10)
);
CREATE INDEX preg_arri_lst_cert_idx ON preg_arri_lst (cert_id);
CREATE INDEX preg_arri_lst_prop_idx ON preg_arri_lst (prop_no);
COMMENT ON TABLE preg_arri_lst IS 'Copies held for reservations; pregarri_deal_flag 0 waiting, 1 lent, 2 cancelled.';

CREATE TABLE relegate_lst (
    relegate_no         integer       NOT NULL,
    call_no             varchar(60)   NOT NULL,
    location            varchar(10)   NOT NULL,
    cert_id             varchar(40)   NOT NULL,
    relegate_date       varchar(20),
    relegate_end_date   varchar(10),
    relegate_keep_days  integer       DEFAULT 0,
    relegate_location   varchar(10),
    rele_key_no         varchar(30),
    rele_send_addr      varchar(200),
    relegate_flag       varchar(1)    DEFAULT '0'
);
CREATE INDEX relegate_lst_call_idx ON relegate_lst (call_no, location, relegate_no);
CREATE INDEX relegate_lst_cert_idx ON relegate_lst (cert_id);
COMMENT ON TABLE relegate_lst IS 'Fetch requests queued per call number and location; relegate_flag 0 open, 1 served, 2-5 cancelled.';

CREATE TABLE relegate_arri_lst (
    cert_id                 varchar(40)   NOT NULL,
    prop_no                 varchar(30)   NOT NULL,
    call_no                 varchar(60),
    relegate_arri_date      varchar(20),
    relegate_noti_date      varchar(10),
    relegate_keep_end_date  varchar(10),
    relegate_keep_days      integer       DEFAULT 0,
    relegate_lend_date      varchar(10),
    relegate_ret_date       varchar(10),
    relegate_location       varchar(10),
    relegate_find_location  varchar(10),
    relegate_ret_location   varchar(10),
    relegate_end_flag       varchar(1)    DEFAULT '1',
    resp_wkr                varchar(10),
    relegate_date           varchar(20),
    rele_key_no             varchar(30),
    rele_send_addr          varchar(200)
);
CREATE INDEX relegate_arri_lst_cert_idx ON relegate_arri_lst (cert_id, prop_no);
CREATE INDEX relegate_arri_lst_prop_idx ON relegate_arri_lst (prop_no);
COMMENT ON TABLE relegate_arri_lst IS 'Fetched copies; relegate_end_flag 1 charged, 2 handed over, 3 lent, 4 returned, 5 stacks, 6 re-charged, 7 expired, 8 other branch.';
