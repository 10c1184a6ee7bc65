-- Locations, desks, calendars.

CREATE TABLE location_lst (
    location           varchar(10)   NOT NULL,
    location_name      varchar(100),
    location_property  varchar(10),
    short_loca_name    varchar(40),
    loca_use           varchar(1)    DEFAULT '1',
    lend_location      varchar(1000),
    ret_location       varchar(1000),
    fine_location      varchar(1000),
    group_id           varchar(10),
    branch_id          varchar(10),
    preg_flag          varchar(1)    DEFAULT '0',
    preg_trans_flag    varchar(1)    DEFAULT '0',
    rele_flag          varchar(1)    DEFAULT '0',
    rele_trans_flag    varchar(1)    DEFAULT '0',
    CONSTRAINT pk_location_lst PRIMARY KEY (location)
);
COMMENT ON TABLE location_lst IS 'Locations and desks; a location''s lend/ret_location list the desks that lend and take back its copies, a desk''s own fine_location the locations whose fines it settles; "99999" means not yet assigned.';

CREATE TABLE location_sort (
    location  varchar(10)  NOT NULL,
    oper_type varchar(4)   NOT NULL,
    sequence  integer      DEFAULT 0,
    CONSTRAINT pk_location_sort PRIMARY KEY (location, oper_type)
);
COMMENT ON TABLE location_sort IS 'Ordered locations per operation type ("3" = circulation desk).';

CREATE TABLE location_sort_wkr (
    wkr_no     varchar(10)  NOT NULL,
    oper_type  varchar(4)   NOT NULL,
    location   varchar(10)  NOT NULL,
    CONSTRAINT pk_location_sort_wkr PRIMARY KEY (wkr_no, oper_type, location)
);
COMMENT ON TABLE location_sort_wkr IS 'Locations assigned to a worker per operation type.';

CREATE TABLE close_day (
    location       varchar(10)  NOT NULL,
    close_bgn_day  varchar(10)  NOT NULL,
    close_end_day  varchar(10),
    ext_days       integer      DEFAULT 0
);
CREATE INDEX close_day_loca_idx ON close_day (location, close_bgn_day);
COMMENT ON TABLE close_day IS 'Closed periods per location, days as "yyyy-mm-dd" texts; ext_days added after the period.';

CREATE TABLE open_time (
    location        varchar(10)  NOT NULL,
    week            varchar(3)   NOT NULL,
    morn_open_time  varchar(5),
    aftn_open_time  varchar(5),
    even_open_time  varchar(5),
    CONSTRAINT pk_open_time PRIMARY KEY (location, week)
);
COMMENT ON TABLE open_time IS 'Opening times "hh:mm" per weekday (SUN..SAT) and location; all three "00:00" is a closed weekday.';
