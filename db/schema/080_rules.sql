-- Circulation rules and the rule choice. Column order of circ_rule is a
-- contract: the desk caches columns 0-36 and reads them by number.

CREATE TABLE circ_rule (
    rule_no              varchar(10)    NOT NULL,
    rule_name            varchar(50),
    time_unit            varchar(1)     DEFAULT 'D',
    norm_term            integer        DEFAULT 0,
    limt_lend_qty        integer        DEFAULT 0,
    max_lend_qty         integer        DEFAULT 0,
    perg_ysno            varchar(1)     DEFAULT '0',
    renew_ysno           varchar(1)     DEFAULT '0',
    max_renew_times      integer        DEFAULT 0,
    renew_bef_exp_days   integer        DEFAULT 0,
    fst_renew_days       integer        DEFAULT 0,
    add_renew_days       integer        DEFAULT 0,
    preg_keep_days       integer        DEFAULT 0,
    min_use_days         integer        DEFAULT 0,
    use_bef_exp_days     integer        DEFAULT 0,
    use_aft_asback_days  integer        DEFAULT 0,
    max_excd_times       integer        DEFAULT 0,
    fst_notice           integer        DEFAULT 0,
    snd_notice           integer        DEFAULT 0,
    thd_notice           integer        DEFAULT 0,
    unfine_ext_days      integer        DEFAULT 0,
    fst_fine_days        integer        DEFAULT 0,
    fst_fine_price       numeric(12,2)  DEFAULT 0,
    other_fine_price     numeric(12,2)  DEFAULT 0,
    tech_fee             numeric(12,2)  DEFAULT 0,
    serv_fee             numeric(12,2)  DEFAULT 0,
    fst_notice_no        varchar(10),
    snd_notice_no        varchar(10),
    thd_notice_no        varchar(10),
    preg_notice_no       varchar(10),
    keep_book_qty        integer        DEFAULT 0,
    renew_calc_flag      varchar(1)     DEFAULT '0',
    rule_flag            varchar(1)     DEFAULT '1',
    reg_day              varchar(10),
    upt_day              varchar(10),
    resp_wkr             varchar(10),
    rele_keep_days       integer        DEFAULT 0,
    rele_flag            varchar(1)     DEFAULT '0',
    CONSTRAINT pk_circ_rule PRIMARY KEY (rule_no)
);
COMMENT ON TABLE circ_rule IS 'Circulation rules: loan period (time_unit D days, H hours), limits, renewals, reservations, fines.';

CREATE TABLE rule_comp (
    no                integer       NOT NULL,
    rule_no           varchar(10)   NOT NULL,
    loca_code_c       varchar(1000),
    circ_type_code_c  varchar(1000),
    redr_type_code_c  varchar(1000),
    r_dep_id          varchar(1000)
);
CREATE INDEX rule_comp_no_idx ON rule_comp (no);
COMMENT ON TABLE rule_comp IS 'Rule choice: patterns over location, circulation type, reader type and department; higher no tried first.';

CREATE TABLE group_rule_comp (
    r_group_id        varchar(1000)  NOT NULL,
    redr_type_code_r  varchar(1000),
    max_lend_qty      integer        DEFAULT 0,
    circ_type_code_r  varchar(1000)
);
COMMENT ON TABLE group_rule_comp IS 'Loan limits over all locations of a location group, per reader-type and circulation-type pattern.';
