-- Staff, rights, workstations and the failed-login counter.

CREATE TABLE lib_worker (
    wkr_no         varchar(10)  NOT NULL,
    wkr_name       varchar(40),
    password       varchar(64),
    wkr_flag       varchar(1)   DEFAULT '1',
    code1          varchar(20),
    code2          varchar(1)   DEFAULT '0',
    wkr_email      varchar(100),
    wkr_tele       varchar(40),
    catalog_level  varchar(1),
    CONSTRAINT pk_lib_worker PRIMARY KEY (wkr_no)
);
COMMENT ON TABLE lib_worker IS 'Staff; password plain or 32-hex MD5 digest (parameter 74); code1 module memberships, code2 "1" may grant overrides.';

CREATE TABLE login_log (
    wkr_no            varchar(10)  NOT NULL,
    error_count       integer      DEFAULT 0,
    limit_login_time  timestamp(0),
    CONSTRAINT pk_login_log PRIMARY KEY (wkr_no)
);
COMMENT ON TABLE login_log IS 'Failed-login counter per worker and the time the account was locked.';

CREATE TABLE loca_comp_lst (
    comp_name  varchar(64)  NOT NULL,
    location   varchar(10)  NOT NULL,
    CONSTRAINT pk_loca_comp_lst PRIMARY KEY (comp_name)
);
COMMENT ON TABLE loca_comp_lst IS 'Workstations (upper-case computer name) and the location of their desk.';

CREATE TABLE user_comp_lst (
    wkr_no     varchar(10)  NOT NULL,
    comp_name  varchar(64)  NOT NULL,
    CONSTRAINT pk_user_comp_lst PRIMARY KEY (wkr_no, comp_name)
);
COMMENT ON TABLE user_comp_lst IS 'Workstations a worker may use.';

CREATE TABLE user_location (
    wkr_no    varchar(10)  NOT NULL,
    location  varchar(10)  NOT NULL,
    CONSTRAINT pk_user_location PRIMARY KEY (wkr_no, location)
);
COMMENT ON TABLE user_location IS 'Locations of a worker.';

CREATE TABLE user_auth_lst (
    wkr_no     varchar(10)  NOT NULL,
    modu_code  varchar(10)  NOT NULL,
    CONSTRAINT pk_user_auth_lst PRIMARY KEY (wkr_no, modu_code)
);
COMMENT ON TABLE user_auth_lst IS 'Rights granted to workers (4000 circulation, 4001 lend, 4002 return, ...).';

CREATE TABLE modu_attr_lst (
    modu_code  varchar(10)  NOT NULL,
    modu_name  varchar(60),
    remark     varchar(200),
    CONSTRAINT pk_modu_attr_lst PRIMARY KEY (modu_code)
);
COMMENT ON TABLE modu_attr_lst IS 'Definitions of the right codes.';
