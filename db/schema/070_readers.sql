-- Readers, their cards, losses, limits, portraits, the universal-card upload
-- queue, regional circulation and the reader information tables.

CREATE TABLE reader (
    cert_id           varchar(40)    NOT NULL,
    name              varchar(60),
    id_card           varchar(30),
    sex               varchar(1),
    birthday          varchar(10),
    redr_type_code    varchar(4),
    lend_grd          varchar(4),
    dept              varchar(100),
    r_dep_id          varchar(10),
    education         varchar(30),
    occupation        varchar(30),
    duty              varchar(30),
    position          varchar(30),
    address           varchar(200),
    postcode          varchar(10),
    tele              varchar(40),
    mobile            varchar(40),
    email             varchar(100),
    volt_flag         integer        DEFAULT 0,
    debt_flag         numeric(12,2)  DEFAULT 0,
    total_lend_qty    integer        DEFAULT 0,
    year_lend_qty     integer        DEFAULT 0,
    redr_flag         varchar(1)     DEFAULT '1',
    redr_reg_day      varchar(10),
    redr_del_day      varchar(10),
    deposit           numeric(12,2)  DEFAULT 0,
    obligate          numeric(12,2)  DEFAULT 0,
    password          varchar(64),
    credit_num        integer        DEFAULT 0,
    credit_total_num  integer        DEFAULT 0,
    code01            varchar(60),
    code02            varchar(60),
    code03            varchar(60),
    code04            varchar(60),
    code05            varchar(60),
    code06            varchar(60),
    code07            varchar(100),
    code08            varchar(60),
    phone_cert_code   varchar(60),
    phone_cert_time   varchar(20),
    rele_send_flag    varchar(1)     DEFAULT '0',
    rele_send_addr    varchar(200),
    remark            varchar(400),
    CONSTRAINT pk_reader PRIMARY KEY (cert_id)
);
CREATE INDEX reader_name_idx ON reader (name);
CREATE INDEX reader_id_card_idx ON reader (id_card);
CREATE INDEX reader_code06_idx ON reader (code06);
COMMENT ON TABLE reader IS 'Readers; volt_flag counts open violations, debt_flag unpaid overdue fines, obligate the prepayment balance.';

CREATE TABLE reader_cert (
    redr_cert_id  varchar(40)    NOT NULL,
    cert_id       varchar(40)    NOT NULL,
    cert_flag     varchar(1)     DEFAULT '1',
    bgn_date      varchar(10),
    end_date      varchar(10),
    oper_date     varchar(20),
    charge        numeric(12,2)  DEFAULT 0,
    resp_wkr      varchar(10),
    CONSTRAINT pk_reader_cert PRIMARY KEY (redr_cert_id),
    CONSTRAINT fk_reader_cert_ref_reader FOREIGN KEY (cert_id) REFERENCES reader (cert_id)
);
CREATE INDEX reader_cert_cert_idx ON reader_cert (cert_id);
COMMENT ON TABLE reader_cert IS 'Reader cards by barcode; cert_flag 0 cancelled, 1 valid, 2 lost, 3 stopped.';

CREATE TABLE cert_loss (
    redr_cert_id    varchar(40)  NOT NULL,
    lose_date       varchar(20),
    solv_date       varchar(20),
    cert_lose_flag  varchar(1)   DEFAULT '1',
    resp_wkr        varchar(10),
    remark          varchar(200)
);
CREATE INDEX cert_loss_cert_idx ON cert_loss (redr_cert_id);
COMMENT ON TABLE cert_loss IS 'Card loss reports; cert_lose_flag 1 while the loss is in force.';

CREATE TABLE reader_portrait (
    p_cert_id         varchar(40)  NOT NULL,
    rearder_portrait  bytea,
    CONSTRAINT pk_reader_portrait PRIMARY KEY (p_cert_id)
);
COMMENT ON TABLE reader_portrait IS 'Reader photos (image bytes); the column name is spelled so.';

CREATE TABLE reader_limit (
    cert_id          varchar(40)  NOT NULL,
    f_cert_id        varchar(40),
    limit_flag       varchar(1)   DEFAULT '1',
    limit_type_code  varchar(4),
    limit_bgn_date   varchar(10),
    limit_end_date   varchar(10),
    oper_wkr         varchar(10),
    end_wkr          varchar(10),
    remark           varchar(200),
    oper_date        varchar(20)
);
CREATE INDEX reader_limit_cert_idx ON reader_limit (cert_id);
COMMENT ON TABLE reader_limit IS 'Limits between two readers (e.g. guarantees); limit_flag 1 in effect.';

-- Rows are re-sent and deleted one by one, so each has a key of its own.
CREATE TABLE lt_up_error (
    rowid         bigserial,
    error_id      varchar(1)     NOT NULL,
    error_string  varchar(4000),
    error_date    varchar(20),
    CONSTRAINT pk_lt_up_error PRIMARY KEY (rowid)
);
CREATE INDEX lt_up_error_kind_idx ON lt_up_error (error_id, error_date);
COMMENT ON TABLE lt_up_error IS 'Universal-card transactions waiting for upload: 1 loan, 2 return, 3 fine settlement.';

CREATE TABLE qylt_lib_lst (
    lib_code       varchar(20)  NOT NULL,
    lib_full_name  varchar(100),
    CONSTRAINT pk_qylt_lib_lst PRIMARY KEY (lib_code)
);
COMMENT ON TABLE qylt_lib_lst IS 'Libraries of the regional union.';

CREATE TABLE qylt_redr_type_contrast (
    lib_code          varchar(20)  NOT NULL,
    r_redr_type_code  varchar(4)   NOT NULL,
    redr_type_code    varchar(4)   NOT NULL,
    CONSTRAINT pk_qylt_redr_type_contrast PRIMARY KEY (lib_code, r_redr_type_code)
);
COMMENT ON TABLE qylt_redr_type_contrast IS 'Local reader type of a library -> regional reader type.';

CREATE TABLE qylt_redr_type (
    redr_type_code  varchar(4)  NOT NULL,
    limt_lend_qty   integer     DEFAULT 0,
    CONSTRAINT pk_qylt_redr_type PRIMARY KEY (redr_type_code)
);
COMMENT ON TABLE qylt_redr_type IS 'Regional reader types and their region-wide loan limit.';

-- The regional loans are fed from outside. They live in a schema of their
-- own: a site (or a test) turns regional circulation on by creating the view
-- public.qylt_lend_lst_all over this table; without the view the desk keeps
-- regional features off, which is the demo default.
CREATE SCHEMA qylt;
COMMENT ON SCHEMA qylt IS 'Regional circulation data fed from outside; not on the search path.';
CREATE TABLE qylt.qylt_lend_lst_all (
    cert_id          varchar(40)    NOT NULL,
    prop_no          varchar(30)    NOT NULL,
    lend_date        varchar(20),
    norm_ret_date    varchar(20),
    marc_rec_no      varchar(20),
    bar_code         varchar(40),
    call_no          varchar(60),
    location_name    varchar(100),
    attachment       varchar(200),
    price            numeric(12,2),
    renew_times      integer        DEFAULT 0,
    m_title          varchar(500),
    m_author         varchar(300),
    m_publisher      varchar(200),
    lib_code_book    varchar(20),
    lib_code_reader  varchar(20)
);
COMMENT ON TABLE qylt.qylt_lend_lst_all IS 'Current loans of the regional union (source of the view public.qylt_lend_lst_all).';

CREATE TABLE virtual_shelf_class (
    class_id    varchar(20)   NOT NULL,
    class_name  varchar(100),
    user_id     varchar(40),
    CONSTRAINT pk_virtual_shelf_class PRIMARY KEY (class_id)
);
COMMENT ON TABLE virtual_shelf_class IS 'Readers'' own virtual shelves (user_id is the cert_id).';
CREATE INDEX virtual_shelf_class_user_idx ON virtual_shelf_class (user_id);

CREATE TABLE virtual_shelf_book (
    class_id     varchar(20)   NOT NULL,
    m_title      varchar(500),
    m_author     varchar(300),
    m_publisher  varchar(200),
    m_pub_year   varchar(20),
    m_call_no    varchar(100),
    m_isbn       varchar(100),
    in_date      varchar(10)
);
CREATE INDEX virtual_shelf_book_class_idx ON virtual_shelf_book (class_id);
COMMENT ON TABLE virtual_shelf_book IS 'Titles on a reader''s virtual shelf.';

CREATE TABLE suggest (
    cert_id        varchar(40)   NOT NULL,
    m_title        varchar(500),
    m_author       varchar(300),
    m_publisher    varchar(200),
    sug_date       varchar(20),
    repeat_flag    integer       DEFAULT 0,
    reason         varchar(400),
    order_flag     varchar(1)    DEFAULT '0',
    dc_reply_flag  integer       DEFAULT 0
);
CREATE INDEX suggest_cert_idx ON suggest (cert_id);
COMMENT ON TABLE suggest IS 'Purchase suggestions of readers.';

CREATE TABLE recm_doc (
    cert_id           varchar(40)   NOT NULL,
    m_title           varchar(500),
    m_author          varchar(300),
    m_publisher       varchar(200),
    recm_date         varchar(20),
    repeat_flag       integer       DEFAULT 0,
    reason            varchar(400),
    order_reply_flag  varchar(1)    DEFAULT '0',
    dc_reply_flag     integer       DEFAULT 0
);
CREATE INDEX recm_doc_cert_idx ON recm_doc (cert_id);
COMMENT ON TABLE recm_doc IS 'Reader recommendations (same layout as suggest).';

CREATE TABLE reader_stat (
    cert_id         varchar(40)  NOT NULL,
    read_date_time  varchar(20),
    location_f      varchar(10),
    resp_wkr        varchar(10)
);
CREATE INDEX reader_stat_cert_idx ON reader_stat (cert_id);
COMMENT ON TABLE reader_stat IS 'Library visits, one row per visit.';

CREATE TABLE reader_book_stat (
    cert_id     varchar(40)  NOT NULL,
    prop_no     varchar(30),
    date_time   varchar(20),
    location_f  varchar(10),
    resp_wkr    varchar(10)
);
CREATE INDEX reader_book_stat_cert_idx ON reader_book_stat (cert_id);
COMMENT ON TABLE reader_book_stat IS 'In-library uses of copies.';

-- Each session shadows this table with a temporary one of the same name
-- (ON COMMIT DELETE ROWS, created at connect); this one stays empty so that
-- a query over it before any fill lists nobody.
CREATE TABLE lt_tmp_table (
    text  varchar(1800)
);
COMMENT ON TABLE lt_tmp_table IS 'Reader numbers matched by a file search (filled by lt_common.getreaderdata).';
