-- Code tables cached by the desk at login. Codes and flags are short texts
-- compared as texts; code_use_flag '1' marks a row in use.

CREATE TABLE stat_type_code (
    stat_type_code  varchar(10)  NOT NULL,
    stat_type_name  varchar(60),
    CONSTRAINT pk_stat_type_code PRIMARY KEY (stat_type_code)
);
COMMENT ON TABLE stat_type_code IS 'Statistics type codes.';

CREATE TABLE circ_type_code (
    circ_type_code  varchar(4)   NOT NULL,
    circ_type_name  varchar(60),
    remark          varchar(200),
    code_use_flag   varchar(1)   DEFAULT '1',
    CONSTRAINT pk_circ_type_code PRIMARY KEY (circ_type_code)
);
COMMENT ON TABLE circ_type_code IS 'Circulation types of titles; "99" is the new-book type that expires after parameter 35 days.';

CREATE TABLE classifica_code (
    cls_id         varchar(4)   NOT NULL,
    cls_name       varchar(60),
    marc_field     varchar(20),
    code_use_flag  varchar(1)   DEFAULT '1',
    CONSTRAINT pk_classifica_code PRIMARY KEY (cls_id)
);
COMMENT ON TABLE classifica_code IS 'Classification schemes and the MARC field that holds the class number.';

CREATE TABLE circ_type_sort (
    cls_id          varchar(4)    NOT NULL,
    circ_type_code  varchar(4)    NOT NULL,
    class           varchar(400),
    CONSTRAINT pk_circ_type_sort PRIMARY KEY (cls_id, circ_type_code)
);
COMMENT ON TABLE circ_type_sort IS 'Circulation type of a class: comma list of numeric ranges ("10-20") and class prefixes.';

CREATE TABLE cls_group (
    grp_code  varchar(10)  NOT NULL,
    grp_name  varchar(60),
    CONSTRAINT pk_cls_group PRIMARY KEY (grp_code)
);
COMMENT ON TABLE cls_group IS 'Class groups for statistics.';

CREATE TABLE stat_template (
    template_no    varchar(10)  NOT NULL,
    template_name  varchar(60),
    cls_id         varchar(4),
    grp_code       varchar(10),
    class          varchar(400)
);
COMMENT ON TABLE stat_template IS 'Statistics templates (one row per template line; the cache selects distinct number, name, scheme).';

CREATE TABLE doc_type_code (
    doc_type_code  varchar(2)   NOT NULL,
    doc_type_name  varchar(60),
    doc_type_prop  varchar(10),
    doc_type_sort  integer,
    code_use_flag  varchar(1)   DEFAULT '1',
    CONSTRAINT pk_doc_type_code PRIMARY KEY (doc_type_code)
);
COMMENT ON TABLE doc_type_code IS 'Document types of bibliographic records.';

CREATE TABLE carrier_code (
    carrier_code   varchar(4)   NOT NULL,
    carrier_name   varchar(60),
    code_use_flag  varchar(1)   DEFAULT '1',
    CONSTRAINT pk_carrier_code PRIMARY KEY (carrier_code)
);
COMMENT ON TABLE carrier_code IS 'Carrier (medium) codes of copies.';

CREATE TABLE get_mode_code (
    get_mode_code  varchar(4)   NOT NULL,
    get_mode_name  varchar(60),
    code_use_flag  varchar(1)   DEFAULT '1',
    CONSTRAINT pk_get_mode_code PRIMARY KEY (get_mode_code)
);
COMMENT ON TABLE get_mode_code IS 'Acquisition methods.';

CREATE TABLE language_code (
    lang_code      varchar(3)   NOT NULL,
    lang_name      varchar(60),
    code_use_flag  varchar(1)   DEFAULT '1',
    CONSTRAINT pk_language_code PRIMARY KEY (lang_code)
);
COMMENT ON TABLE language_code IS 'Language codes, stored upper case.';

CREATE TABLE country_code (
    country_code   varchar(2)   NOT NULL,
    country_name   varchar(60),
    code_use_flag  varchar(1)   DEFAULT '1',
    CONSTRAINT pk_country_code PRIMARY KEY (country_code)
);
COMMENT ON TABLE country_code IS 'Country codes, stored upper case.';

CREATE TABLE department (
    dep_id    varchar(10)  NOT NULL,
    dep_name  varchar(100),
    use_flag  varchar(1)   DEFAULT '1',
    CONSTRAINT pk_department PRIMARY KEY (dep_id)
);
COMMENT ON TABLE department IS 'Reader departments (reader.r_dep_id).';

CREATE TABLE loca_group (
    group_id    varchar(10)  NOT NULL,
    group_name  varchar(60),
    use_flag    varchar(1)   DEFAULT '1',
    CONSTRAINT pk_loca_group PRIMARY KEY (group_id)
);
COMMENT ON TABLE loca_group IS 'Location groups for the group loan limits.';

CREATE TABLE limit_type (
    limit_type_code  varchar(4)   NOT NULL,
    limit_type_name  varchar(60),
    limit_use_flag   varchar(1)   DEFAULT '1',
    CONSTRAINT pk_limit_type PRIMARY KEY (limit_type_code)
);
COMMENT ON TABLE limit_type IS 'Kinds of reader limits (guarantees and the like).';

CREATE TABLE lend_grd (
    lend_grd       varchar(4)   NOT NULL,
    remark         varchar(60),
    code_use_flag  varchar(1)   DEFAULT '1',
    CONSTRAINT pk_lend_grd PRIMARY KEY (lend_grd)
);
COMMENT ON TABLE lend_grd IS 'Lending grades; a one-digit text, compared as text with the title''s grade.';

CREATE TABLE reader_type (
    redr_type_code       varchar(4)     NOT NULL,
    redr_type_name       varchar(60),
    chk_validity_period  varchar(1)     DEFAULT '1',
    max_lend_qty         integer        DEFAULT 0,
    max_debt_amt         numeric(12,2)  DEFAULT 0,
    max_preg_qty         integer        DEFAULT 0,
    max_preg_days        integer        DEFAULT 0,
    deposit_base         numeric(12,2)  DEFAULT 0,
    deposit_ratio        numeric(8,2)   DEFAULT 0,
    redr_attr_1          varchar(1)     DEFAULT '0',
    redr_attr_2          varchar(1)     DEFAULT '0',
    redr_attr_3          varchar(1)     DEFAULT '0',
    union_circ_flag      varchar(1)     DEFAULT '0',
    max_rele_qty         integer        DEFAULT 0,
    max_rele_days        integer        DEFAULT 0,
    remark               varchar(200),
    code_use_flag        varchar(1)     DEFAULT '1',
    CONSTRAINT pk_reader_type PRIMARY KEY (redr_type_code)
);
COMMENT ON TABLE reader_type IS 'Reader types with their loan, debt, reservation and fetch-request limits.';

CREATE TABLE violate_code (
    volt_code      varchar(4)     NOT NULL,
    volt_name      varchar(60),
    df_type        varchar(1),
    df_value       numeric(12,2),
    code_use_flag  varchar(1)     DEFAULT '1',
    CONSTRAINT pk_violate_code PRIMARY KEY (volt_code)
);
COMMENT ON TABLE violate_code IS 'Violation types; df_type 1 default suspension days, 2 default fine; 99 stops reservations, 98 fetch requests, 97 has no amount.';

CREATE TABLE reader_credit_type (
    credit_code  varchar(10)  NOT NULL,
    credit_name  varchar(60),
    credit_type  varchar(1),
    credit_num   integer      DEFAULT 0,
    credit_flag  varchar(1)   DEFAULT '1',
    CONSTRAINT pk_reader_credit_type PRIMARY KEY (credit_code)
);
COMMENT ON TABLE reader_credit_type IS 'Credit-point actions (100001 lend, 100002 renew, 100003 reserve, 900001 beyond limit, 900002 per 0.1 yuan, 900006 violation).';

CREATE TABLE campus (
    campus_code    varchar(10)  NOT NULL,
    campus_name    varchar(60),
    take_location  varchar(10),
    campus_remark  varchar(200),
    CONSTRAINT pk_campus PRIMARY KEY (campus_code)
);
COMMENT ON TABLE campus IS 'Campuses; location_lst.location_property holds the campus code.';

CREATE TABLE branch (
    branch_id    varchar(10)  NOT NULL,
    branch_name  varchar(60),
    use_flag     varchar(1)   DEFAULT '1',
    CONSTRAINT pk_branch PRIMARY KEY (branch_id)
);
COMMENT ON TABLE branch IS 'Branch libraries (branch mode, parameter 47).';
