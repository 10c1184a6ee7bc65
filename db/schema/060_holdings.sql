-- Titles on the shelf: call numbers, copies (item) and their holdings rows
-- (indi_acct), transport, maintenance and the compact-shelving queue.

CREATE TABLE call_no_lst (
    call_no           varchar(60)  NOT NULL,
    marc_rec_no       varchar(20)  NOT NULL,
    circ_type_code    varchar(4),
    lend_grd          varchar(4),
    cls_id            varchar(4),
    year_circ_times   integer      DEFAULT 0,
    total_circ_times  integer      DEFAULT 0,
    year_read_times   integer      DEFAULT 0,
    total_read_times  integer      DEFAULT 0,
    year_preg_times   integer      DEFAULT 0,
    total_preg_times  integer      DEFAULT 0,
    CONSTRAINT pk_call_no_lst PRIMARY KEY (call_no),
    CONSTRAINT fk_call_no_lst_ref_marc FOREIGN KEY (marc_rec_no) REFERENCES marc (marc_rec_no)
);
CREATE INDEX call_no_lst_marc_idx ON call_no_lst (marc_rec_no);
COMMENT ON TABLE call_no_lst IS 'Call numbers (titles on the shelf) with circulation type, lending grade and class scheme.';

CREATE TABLE item (
    prop_no            varchar(30)    NOT NULL,
    bar_code           varchar(40)    NOT NULL,
    call_no            varchar(60),
    marc_rec_no        varchar(20),
    location           varchar(10),
    cur_loca           varchar(10),
    book_stat_code     varchar(2),
    book_lend_flag     varchar(1)     DEFAULT '0',
    attachment         varchar(200),
    price              numeric(12,2),
    in_date            varchar(10),
    year_circ_times    integer        DEFAULT 0,
    total_circ_times   integer        DEFAULT 0,
    fst_use_date       varchar(10),
    last_use_date      varchar(10),
    year               varchar(20),
    vol_peri           varchar(40),
    carrier_code       varchar(4),
    rec_flag_upt_date  varchar(10),
    resp_wkr           varchar(10),
    CONSTRAINT pk_item PRIMARY KEY (prop_no),
    CONSTRAINT item_bar_code_key UNIQUE (bar_code),
    CONSTRAINT fk_item_ref_call_no_lst FOREIGN KEY (call_no) REFERENCES call_no_lst (call_no)
);
CREATE INDEX item_call_no_idx ON item (call_no, location);
CREATE INDEX item_marc_idx ON item (marc_rec_no);
COMMENT ON TABLE item IS 'Copies in circulation; book_stat_code "41" lendable, book_lend_flag 0 shelf, 1 on loan, 2 held for a reservation, 3 fetched, 4/5 inter-library.';

CREATE TABLE indi_acct (
    prop_no            varchar(30)    NOT NULL,
    bar_code           varchar(40)    NOT NULL,
    call_no            varchar(60),
    marc_rec_no        varchar(20),
    dis_location       varchar(10),
    cur_loca           varchar(10),
    year               varchar(20),
    vol_peri           varchar(40),
    book_stat_code     varchar(2),
    price              numeric(12,2),
    carrier_code       varchar(4),
    attachment         varchar(200),
    shelf_no           varchar(40),
    in_date            varchar(10),
    rec_flag_upt_date  varchar(10),
    resp_wkr           varchar(10),
    remark             varchar(200),
    move_batch         varchar(30),
    batch_no           varchar(30),
    CONSTRAINT pk_indi_acct PRIMARY KEY (prop_no)
);
CREATE UNIQUE INDEX indi_barcode_idx ON indi_acct (bar_code);
CREATE INDEX indi_acct_call_no_idx ON indi_acct (call_no);
CREATE INDEX indi_acct_marc_idx ON indi_acct (marc_rec_no);
COMMENT ON TABLE indi_acct IS 'Holdings row of each copy (same prop_no and bar_code as item); shelf_no is the compact-shelving address.';

CREATE TABLE transport_batch (
    batch_no       varchar(30)  NOT NULL,
    source_campus  varchar(10),
    target_campus  varchar(10),
    batch_type     varchar(1),
    batch_flag     varchar(1)   DEFAULT '0',
    CONSTRAINT pk_transport_batch PRIMARY KEY (batch_no)
);
COMMENT ON TABLE transport_batch IS 'Transport batches between campuses (1 new books, 2 reservations, 3 fetch requests, 4 returns).';

CREATE TABLE transport_detl (
    batch_no   varchar(30)  NOT NULL,
    prop_no    varchar(30)  NOT NULL,
    book_flag  varchar(1)   DEFAULT '0',
    send_date  varchar(10),
    send_oper  varchar(10),
    send_loca  varchar(10),
    rece_date  varchar(10),
    rece_oper  varchar(10),
    rece_loca  varchar(10),
    CONSTRAINT pk_transport_detl PRIMARY KEY (batch_no, prop_no)
);
COMMENT ON TABLE transport_detl IS 'Copies of a transport batch; book_flag 0 not received, other received.';

CREATE TABLE deal_batch_lst (
    deal_batch_no   varchar(30)  NOT NULL,
    deal_stat_flag  varchar(1)   DEFAULT '0',
    CONSTRAINT pk_deal_batch_lst PRIMARY KEY (deal_batch_no)
);
COMMENT ON TABLE deal_batch_lst IS 'Maintenance batches; deal_stat_flag 0 in progress.';

CREATE TABLE deal_log (
    prop_no         varchar(30)    NOT NULL,
    deal_type_code  varchar(2),
    deal_batch_no   varchar(30),
    log_date        varchar(10),
    source_state    varchar(2),
    fee             numeric(12,2),
    book_target     varchar(200),
    resp_wkr        varchar(10),
    remark          varchar(200)
);
CREATE INDEX deal_log_prop_idx ON deal_log (prop_no);
COMMENT ON TABLE deal_log IS 'Maintenance steps of copies (01 repair, 02 re-check, 03 weeding, 04 gift, 05 exchange).';

CREATE TABLE goto_batch (
    batch_no  varchar(30)  NOT NULL,
    dst_loca  varchar(10),
    remark    varchar(200),
    CONSTRAINT pk_goto_batch PRIMARY KEY (batch_no)
);
COMMENT ON TABLE goto_batch IS 'Transfer batches and their target location.';

CREATE TABLE goto_detl (
    batch_no       varchar(30)  NOT NULL,
    prop_no        varchar(30)  NOT NULL,
    deal_date      varchar(10),
    src_loca       varchar(10),
    src_book_stat  varchar(2),
    dst_book_stat  varchar(2),
    wkr_no         varchar(10)
);
CREATE INDEX goto_detl_prop_idx ON goto_detl (prop_no);
COMMENT ON TABLE goto_detl IS 'Copies of a transfer batch with states before and after.';

CREATE TABLE job_queue (
    id         numeric(20)   NOT NULL,
    barcode    varchar(40),
    maintitle  varchar(500),
    author     varchar(300),
    callnos    varchar(60),
    addr       varchar(40),
    u_id       varchar(10),
    i_type     varchar(1),
    op_time    timestamp(0),
    status     varchar(1)    DEFAULT '3',
    hh_remark  varchar(20),
    CONSTRAINT pk_job_queue PRIMARY KEY (id)
);
COMMENT ON TABLE job_queue IS 'Compact-shelving requests (i_type 0 open shelf, 1 put back; status 3 requested, 7 running, 8 done, 9 fault, A cancelled).';
