-- System tables: message texts, parameters, operation log, workload counters,
-- saved statistics and the Oracle dictionary view the client probes at connect.

CREATE TABLE msg_mst (
    msg_id       varchar(6)   NOT NULL,
    msg_content  varchar(400),
    CONSTRAINT pk_msg_mst PRIMARY KEY (msg_id)
);
COMMENT ON TABLE msg_mst IS 'Message texts by six-character id (type letter, area, three digits); may hold %S and \N.';

CREATE TABLE sys_comm_para (
    sys_para_code   varchar(30)  NOT NULL,
    sys_para_descr  varchar(200),
    sys_para_value  varchar(400),
    CONSTRAINT pk_sys_comm_para PRIMARY KEY (sys_para_code)
);
COMMENT ON TABLE sys_comm_para IS 'System parameters by number ("1".."99") or by name (QR_ADDR, PWD_NUM, ...), values as text.';

-- The client reads the server version from here at every connect.
CREATE VIEW nls_database_parameters (parameter, value) AS
    VALUES ('NLS_RDBMS_VERSION'::varchar(30), '10.2.0.1.0'::varchar(64)),
           ('NLS_CHARACTERSET', 'AL32UTF8'),
           ('NLS_LANGUAGE', 'SIMPLIFIED CHINESE');
COMMENT ON VIEW nls_database_parameters IS 'Oracle-style database parameters; only NLS_RDBMS_VERSION is read.';

CREATE TABLE log_type (
    log_type    varchar(10)  NOT NULL,
    log_name    varchar(60),
    data_name1  varchar(40),
    data_name2  varchar(40),
    data_name3  varchar(40),
    CONSTRAINT pk_log_type PRIMARY KEY (log_type)
);
COMMENT ON TABLE log_type IS 'Operation codes of the operation log; first digit is the business area.';

CREATE TABLE log_detl (
    rowid          bigserial,
    log_date       varchar(10)  NOT NULL,
    log_time       varchar(8)   NOT NULL,
    log_type       varchar(10)  NOT NULL,
    wkr_no         varchar(10),
    computer       varchar(64),
    location_name  varchar(100),
    marc_rec_no    varchar(20),
    prop_no        varchar(30),
    cert_id        varchar(40),
    data1          varchar(200),
    data2          varchar(200),
    data3          varchar(200),
    CONSTRAINT pk_log_detl PRIMARY KEY (rowid)
);
CREATE INDEX log_detl_date_idx ON log_detl (log_date, log_time);
COMMENT ON TABLE log_detl IS 'Operation log, one row per logged operation; date and time set by xt_log_detl.';

CREATE TABLE job_type (
    job_type  varchar(10)  NOT NULL,
    job_name  varchar(60),
    CONSTRAINT pk_job_type PRIMARY KEY (job_type)
);
COMMENT ON TABLE job_type IS 'Workload counter codes (4xx circulation).';

CREATE TABLE wkr_job_qty (
    wkr_no_f   varchar(10)    NOT NULL,
    job_type   varchar(10)    NOT NULL,
    oper_date  varchar(20)    NOT NULL,
    kind       integer        NOT NULL DEFAULT 0,
    volume     integer        NOT NULL DEFAULT 0,
    amount     numeric(12,2)  NOT NULL DEFAULT 0
);
CREATE INDEX wkr_job_qty_wkr_idx ON wkr_job_qty (wkr_no_f, oper_date);
COMMENT ON TABLE wkr_job_qty IS 'Staff workload counters; oper_date begins with "yyyy-mm-dd" and is set by XT_wkr_job_qty.';

CREATE TABLE stat_result (
    result_no    varchar(10)  NOT NULL,
    datetime     varchar(19),
    app          varchar(100),
    addorder     varchar(4),
    simpleprint  varchar(4),
    label0       varchar(400),
    label1       varchar(400),
    label2       varchar(400),
    label3       varchar(400),
    label4       varchar(400),
    label5       varchar(400),
    label6       varchar(400),
    colcount     integer,
    rowcount     integer,
    CONSTRAINT pk_stat_result PRIMARY KEY (result_no)
);
COMMENT ON TABLE stat_result IS 'Header of a saved statistics result; result_no is ten digits, max + 1.';

CREATE TABLE stat_result_detl (
    result_no  varchar(10)  NOT NULL,
    row_no     integer      NOT NULL,
    row_text   text,
    CONSTRAINT pk_stat_result_detl PRIMARY KEY (result_no, row_no),
    CONSTRAINT fk_stat_result_detl_ref_stat_result FOREIGN KEY (result_no) REFERENCES stat_result (result_no)
);
COMMENT ON TABLE stat_result_detl IS 'Grid rows of a saved statistics result, cells joined by "|+|"; written by insert_stat_result_detl.';

CREATE TABLE tmp_itemlist (
    itemtype     varchar(4)    NOT NULL,
    itemcontent  varchar(100)  NOT NULL
);
CREATE INDEX tmp_itemlist_type_idx ON tmp_itemlist (itemtype, itemcontent);
COMMENT ON TABLE tmp_itemlist IS 'Pick lists of reader fields: 11 grade group, 12 occupation, 13 duty, 14 position, 15 department.';
