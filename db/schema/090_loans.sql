-- Current loans, loan history, lost-copy compensation and the recovery
-- staging table.

CREATE TABLE lend_lst (
    prop_no        varchar(30)   NOT NULL,
    cert_id        varchar(40)   NOT NULL,
    lend_date      varchar(20)   NOT NULL,
    norm_ret_date  varchar(20),
    renew_date     varchar(20),
    renew_times    integer       DEFAULT 0,
    asback_date    varchar(20),
    asback_times   integer       DEFAULT 0,
    attachment     varchar(200),
    resp_wkr       varchar(10),
    rule_no_f      varchar(20),
    lend_flag      varchar(20),
    pda_flag       varchar(1)    DEFAULT '0',
    location_f     varchar(10),
    CONSTRAINT pk_lend_lst PRIMARY KEY (prop_no),
    CONSTRAINT fk_lend_lst_ref_item FOREIGN KEY (prop_no) REFERENCES item (prop_no),
    CONSTRAINT fk_lend_lst_ref_reader FOREIGN KEY (cert_id) REFERENCES reader (cert_id)
);
CREATE INDEX lend_lst_cert_idx ON lend_lst (cert_id);
COMMENT ON TABLE lend_lst IS 'Current loans, one per copy; norm_ret_date "yyyy-mm-dd" (day rules) or "yyyy-mm-ddhh:mm:ss" (hour rules); location_f the holding location.';

CREATE TABLE lend_hist (
    rowid          bigserial,
    cert_id_f      varchar(40)    NOT NULL,
    prop_no_f      varchar(30)    NOT NULL,
    call_no        varchar(60),
    marc_rec_no_f  varchar(20),
    cls_id         varchar(4),
    location_f     varchar(10),
    lend_date      varchar(20)    NOT NULL,
    ret_date       varchar(20),
    norm_ret_date  varchar(20),
    excd_days      integer        DEFAULT 0,
    renew_date     varchar(20),
    renew_times    integer        DEFAULT 0,
    asback_date    varchar(20),
    asback_times   integer        DEFAULT 0,
    resp_wkr       varchar(10),
    ret_wkr        varchar(10),
    code1          varchar(10),
    code2          varchar(10),
    attachment     varchar(200),
    preg_flag      varchar(1)     DEFAULT '0',
    rele_flag      varchar(1)     DEFAULT '0',
    copy_flag      varchar(1)     DEFAULT '0',
    rule_no_f      varchar(20),
    pda_flag       varchar(1)     DEFAULT '0',
    CONSTRAINT pk_lend_hist PRIMARY KEY (rowid)
);
CREATE INDEX lend_hist_cert_idx ON lend_hist (cert_id_f, prop_no_f);
CREATE INDEX lend_hist_prop_idx ON lend_hist (prop_no_f, lend_date);
CREATE INDEX lend_hist_lend_date_idx ON lend_hist (lend_date);
CREATE INDEX lend_hist_ret_date_idx ON lend_hist (ret_date);
COMMENT ON TABLE lend_hist IS 'One row per loan, written at lending with ret_date NULL and completed by the return.';

CREATE TABLE lend_hist_bak (
    cert_id_f      varchar(40)    NOT NULL,
    prop_no_f      varchar(30)    NOT NULL,
    call_no        varchar(60),
    marc_rec_no_f  varchar(20),
    cls_id         varchar(4),
    location_f     varchar(10),
    lend_date      varchar(20)    NOT NULL,
    ret_date       varchar(20),
    norm_ret_date  varchar(20),
    excd_days      integer        DEFAULT 0,
    renew_date     varchar(20),
    renew_times    integer        DEFAULT 0,
    asback_date    varchar(20),
    asback_times   integer        DEFAULT 0,
    resp_wkr       varchar(10),
    ret_wkr        varchar(10),
    code1          varchar(10),
    code2          varchar(10),
    attachment     varchar(200),
    preg_flag      varchar(1)     DEFAULT '0',
    rele_flag      varchar(1)     DEFAULT '0',
    copy_flag      varchar(1)     DEFAULT '0',
    rule_no_f      varchar(20),
    pda_flag       varchar(1)     DEFAULT '0'
);
CREATE INDEX lend_hist_bak_cert_idx ON lend_hist_bak (cert_id_f);
CREATE INDEX lend_hist_bak_prop_idx ON lend_hist_bak (prop_no_f);
COMMENT ON TABLE lend_hist_bak IS 'Backup of old returned loans, in the layout of lend_hist; filled outside the desk.';

CREATE TABLE lost_recoup_lst (
    prop_no          varchar(30)    NOT NULL,
    cert_id          varchar(40)    NOT NULL,
    location_f       varchar(10),
    recoup_date      varchar(20),
    src_price        numeric(12,2)  DEFAULT 0,
    tech_fee         numeric(12,2)  DEFAULT 0,
    serv_fee         numeric(12,2)  DEFAULT 0,
    real_recoup_amt  numeric(12,2)  DEFAULT 0,
    bill_no          varchar(100),
    recoup_type      varchar(1),
    recoup_flag      varchar(1),
    resp_wkr         varchar(10),
    remark           varchar(200)
);
CREATE INDEX lost_recoup_lst_cert_idx ON lost_recoup_lst (cert_id, prop_no);
CREATE INDEX lost_recoup_lst_bill_idx ON lost_recoup_lst (bill_no);
COMMENT ON TABLE lost_recoup_lst IS 'Lost-copy compensation: recoup_type 1 copy, 2 money, 3 refund, 4 loss registered in advance.';

CREATE TABLE circ_recover (
    circ_id       varchar(30)    NOT NULL,
    circ_type     varchar(10),
    circ_time     varchar(20),
    circ_redr_id  varchar(40),
    circ_book_id  varchar(40),
    circ_loca     varchar(10),
    circ_wkr      varchar(10),
    circ_remark   varchar(1000),
    circ_check    varchar(1)     NOT NULL DEFAULT '0',
    circ_flag     varchar(1)     NOT NULL DEFAULT '0',
    CONSTRAINT pk_circ_recover PRIMARY KEY (circ_id)
);
CREATE INDEX circ_recover_time_idx ON circ_recover (circ_time);
-- the replay looks for the staged return of a loan by copy and time
CREATE INDEX circ_recover_book_idx ON circ_recover (circ_book_id, circ_time);
COMMENT ON TABLE circ_recover IS 'Staged lines of online/offline circulation logs for recovery (L, R, OL, OR).';
