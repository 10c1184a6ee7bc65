-- Bibliographic records (ISO 2709 text, directory lengths in GBK bytes),
-- their search index and the index parameters.

CREATE TABLE marc (
    marc_rec_no    varchar(20)   NOT NULL,
    marc_type      varchar(1)    NOT NULL DEFAULT 'C',
    doc_type_code  varchar(2),
    lang_code      varchar(3),
    country_code   varchar(2),
    marc_use_flag  varchar(1)    DEFAULT '3',
    cata_oper      varchar(10),
    cata_date      varchar(10),
    create_oper    varchar(10),
    create_date    varchar(10),
    opac_flag      varchar(1)    DEFAULT '1',
    catalog_level  varchar(1),
    m_call_no      varchar(100),
    m_title        varchar(500),
    m_author       varchar(300),
    m_publisher    varchar(200),
    m_pub_year     varchar(20),
    m_isbn         varchar(100),
    m_classno      varchar(100),
    CONSTRAINT pk_marc PRIMARY KEY (marc_rec_no)
);
COMMENT ON TABLE marc IS 'Bibliographic records: header (C CNMARC, U USMARC) and display summary columns; the text is in marc_data.';

-- Pieces are declared 2000 wide: the client reads plain text when marc03
-- reports a size of at most 2000 and hexadecimal dumps otherwise.
CREATE TABLE marc_data (
    marc_rec_no  varchar(20)    NOT NULL,
    data_serial  integer        NOT NULL DEFAULT 1,
    marc01       varchar(2000),
    marc02       varchar(2000),
    marc03       varchar(2000),
    CONSTRAINT pk_marc_data PRIMARY KEY (marc_rec_no, data_serial),
    CONSTRAINT fk_record_text_ref_marc FOREIGN KEY (marc_rec_no) REFERENCES marc (marc_rec_no)
);
COMMENT ON TABLE marc_data IS 'Record text in pieces: marc01||marc02||marc03 of each row in data_serial order.';

CREATE TABLE asord_marc (
    asord_marc_rec_no  varchar(20)   NOT NULL,
    doc_type_code      varchar(2),
    marc_type          varchar(1),
    lang_code          varchar(3),
    country_code       varchar(2),
    m_call_no          varchar(100),
    m_title            varchar(500),
    m_author           varchar(300),
    m_publisher        varchar(200),
    m_pub_year         varchar(20),
    m_isbn             varchar(100),
    CONSTRAINT pk_asord_marc PRIMARY KEY (asord_marc_rec_no)
);
COMMENT ON TABLE asord_marc IS 'Acquisition-order records of titles not yet catalogued.';

CREATE TABLE marc_idx (
    marc_rec_no     varchar(20)   NOT NULL,
    marc_idx_grp    varchar(2)    NOT NULL,
    marc_idx_cont   varchar(120)  NOT NULL,
    marc_data_code  varchar(8)
);
CREATE INDEX marc_idx_cont_idx ON marc_idx (marc_idx_grp, marc_idx_cont text_pattern_ops);
CREATE INDEX marc_idx_rec_idx ON marc_idx (marc_rec_no);
COMMENT ON TABLE marc_idx IS 'Search terms of records per index group: upper case, blanks normalised, cut to 60 GBK bytes.';

CREATE TABLE marc_idx_para (
    marc_idx_grp       varchar(2)    NOT NULL,
    marc_type_id       varchar(1)    NOT NULL,
    use_type           varchar(1)    NOT NULL,
    marc_idx_grp_name  varchar(60),
    stopword_flag      varchar(1)    DEFAULT '0',
    marc_field         varchar(400),
    CONSTRAINT pk_marc_idx_para PRIMARY KEY (marc_idx_grp, marc_type_id, use_type)
);
COMMENT ON TABLE marc_idx_para IS 'Index groups and display fields per MARC format (0 CNMARC, 1 USMARC, 2/3 authority) and use type.';

CREATE TABLE title_field (
    marc_type_id  varchar(1)    NOT NULL,
    serial        integer       NOT NULL,
    marc_field    varchar(20)   NOT NULL,
    CONSTRAINT pk_title_field PRIMARY KEY (marc_type_id, serial)
);
COMMENT ON TABLE title_field IS 'Field references that make up a record''s title, in order, per format.';

CREATE TABLE stopword (
    stopword_type  varchar(2)     NOT NULL,
    stopword_cont  varchar(4000),
    CONSTRAINT pk_stopword PRIMARY KEY (stopword_type)
);
COMMENT ON TABLE stopword IS 'Stop-word lists, rows 1 to 4 in stopword_type order.';
