-- Violations, overdue fines, the money account (cash book) and credit points.
-- Red-reversal copies repeat the business keys of violations and fines, so
-- those tables have no unique business key; rows are addressed by rowid.

CREATE TABLE reader_volt_lst (
    rowid             bigserial,
    cert_id           varchar(40)    NOT NULL,
    punish_date       varchar(20)    NOT NULL,
    volt_code         varchar(4),
    prop_no           varchar(30),
    location_f        varchar(10),
    real_fine_amt     numeric(12,2)  DEFAULT 0,
    fine_date         varchar(20),
    bill_no           varchar(100),
    froz_end_date     varchar(10),
    volt_deal_flag    varchar(1)     DEFAULT '0',
    resp_wkr          varchar(10),
    remark            varchar(400),
    real_fine_credit  integer,
    CONSTRAINT pk_reader_volt_lst PRIMARY KEY (rowid)
);
CREATE INDEX reader_volt_lst_cert_idx ON reader_volt_lst (cert_id, punish_date);
CREATE INDEX reader_volt_lst_bill_idx ON reader_volt_lst (bill_no);
COMMENT ON TABLE reader_volt_lst IS 'Violations; volt_deal_flag 0 dealt, 1 suspended, 2 fine due, 3 both, 4/5 uncollected, 6 no reservations, 7 no fetch requests.';

CREATE TABLE exceed_fine_lst (
    rowid           bigserial,
    cert_id         varchar(40)    NOT NULL,
    prop_no         varchar(30)    NOT NULL,
    lend_date       varchar(20)    NOT NULL,
    time_unit       varchar(1),
    ret_date        varchar(20),
    norm_ret_date   varchar(20),
    renew_date      varchar(20),
    renew_times     integer        DEFAULT 0,
    asback_date     varchar(20),
    asback_times    integer        DEFAULT 0,
    rule_no_f       varchar(20),
    location_f      varchar(10),
    real_fine_amt   numeric(12,2)  DEFAULT 0,
    fine_amt        numeric(12,2)  DEFAULT 0,
    bill_no         varchar(100),
    fine_date       varchar(20),
    debt_deal_flag  varchar(1)     DEFAULT '0',
    resp_wkr        varchar(10),
    remark          varchar(400),
    CONSTRAINT pk_exceed_fine_lst PRIMARY KEY (rowid)
);
CREATE INDEX exceed_fine_lst_cert_idx ON exceed_fine_lst (cert_id, prop_no, lend_date);
CREATE INDEX exceed_fine_lst_bill_idx ON exceed_fine_lst (bill_no);
COMMENT ON TABLE exceed_fine_lst IS 'Overdue fines, one per late return; debt_deal_flag 0 open, 1 paid or waived.';

CREATE TABLE deposit_account_lst (
    rowid          bigserial,
    cert_id        varchar(40)    NOT NULL,
    payment_item   varchar(1)     NOT NULL,
    payment_time   varchar(20)    NOT NULL,
    payment_flag   varchar(1)     NOT NULL,
    payment_money  numeric(12,2)  NOT NULL DEFAULT 0,
    payment_type   varchar(1)     NOT NULL,
    bill_no        varchar(100),
    resp_wkr       varchar(10),
    remark         varchar(400),
    CONSTRAINT pk_deposit_account_lst PRIMARY KEY (rowid)
);
CREATE UNIQUE INDEX deposit_account_lst_bill_idx ON deposit_account_lst (bill_no);
CREATE INDEX deposit_account_lst_cert_idx ON deposit_account_lst (cert_id, payment_time);
CREATE INDEX deposit_account_lst_time_idx ON deposit_account_lst (payment_time);
COMMENT ON TABLE deposit_account_lst IS 'Reader money account and cash book; rows only added; bill_no unique where present.';
-- reversal_of, the link of a red reversal to its entry, is added by 101_reversal_link.sql.

CREATE TABLE reader_credit_detl (
    cert_id      varchar(40)   NOT NULL,
    credit_code  varchar(10)   NOT NULL,
    credit_num   integer       NOT NULL DEFAULT 0,
    credit_cont  varchar(200),
    credit_date  varchar(20),
    resp_wkr     varchar(10)
);
CREATE INDEX reader_credit_detl_cert_idx ON reader_credit_detl (cert_id, credit_date);
COMMENT ON TABLE reader_credit_detl IS 'Credit-point movements of readers (signed).';
