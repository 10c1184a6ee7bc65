#!/usr/bin/env python3
"""Demo library generator: writes psql input (COPY blocks) to stdout.

    python3 db/demo/generate.py --seed 1 --scale demo [--today YYYY-MM-DD] [--workstation NAME]

The same seed and date give the same data. Every date is relative to --today
(default: the current date), so overdue loans are overdue by the intended
number of days on the day the database is loaded. --scale large makes the
benchmark library (1,000,000 copies, 200,000 readers, 100,000 open loans).
The named demo cases (README.md) exist at both scales."""

import argparse
import base64
import datetime
import hashlib
import os
import random
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import marcgen  # noqa: E402

# Loan signature key: the same 10-character constant the lending code uses.
LEND_SIGN_KEY = "ZV56LTSIGN"

SCALES = {
    #         titles   copies     readers  open loans  returned loans
    "demo": dict(titles=320, items=1000, readers=200, loans=250, history=1500, popular_copies=0, popular_history=0),
    "large": dict(titles=330000, items=1000000, readers=200000, loans=100000, history=200000,
                  # a course book bought by the hundred and lent all year, as every large library has
                  popular_copies=2000, popular_history=30000,
                  # what the query windows read, at the size of a year at such a library
                  activity=dict(log_per_day=1500, payments_per_day=180, paid_fines=20000, fine_readers=40,
                                reservations=6000, arrivals=1500, fetches=800, fetch_arrivals=400,
                                shelving_jobs=30000)),
}

DESK = "L01"        # the main circulation desk
EAST_DESK = "L11"   # the east campus desk
WORKSTATION = "ZOVIDESK"


# ---------------------------------------------------------------------------
# output


class Out:
    def __init__(self, stream):
        self.w = stream.write

    def sql(self, text):
        self.w(text.rstrip() + "\n")

    def copy(self, table, cols, rows):
        self.w("COPY %s (%s) FROM stdin;\n" % (table, ", ".join(cols)))
        w = self.w
        for r in rows:
            w("\t".join(esc(v) for v in r) + "\n")
        w("\\.\n")


def portrait_png(width=66, height=84):
    """A small photo: a grey head and shoulders on a pale blue ground, as a PNG."""
    import struct
    import zlib
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            head = (x - width / 2) ** 2 + (y - height * 0.36) ** 2 <= (width * 0.2) ** 2
            body = y > height * 0.62 and (x - width / 2) ** 2 + (y - height) ** 2 <= (width * 0.42) ** 2
            row += bytes((90, 90, 110) if head or body else (200, 220, 240))
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b""))


def esc(v):
    if v is None:
        return "\\N"
    if not isinstance(v, str):
        return str(v)
    if "\\" in v or "\t" in v or "\n" in v or "\r" in v:
        v = v.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")
    return v


# ---------------------------------------------------------------------------
# dates


class Clock:
    def __init__(self, today):
        self.today = today

    def d(self, days=0):
        return (self.today + datetime.timedelta(days=days)).isoformat()

    def dt(self, days=0, hms="10:00:00"):
        return self.d(days) + hms


def lend_signature(lend_date, prop_no):
    digest = hashlib.md5((lend_date + LEND_SIGN_KEY + prop_no).encode("gbk")).hexdigest().upper()
    return digest[5:25]


def md5_upper(text):
    return hashlib.md5(text.encode("gbk")).hexdigest().upper()


# ---------------------------------------------------------------------------
# fixed tables


RIGHTS = [
    ("4000", "流通模块"), ("4001", "借书"), ("4002", "还书"), ("4003", "续借"), ("4004", "预约"),
    ("4007", "修改读者密码"), ("4016", "优先借阅到书及委托申请提醒"), ("4021", "PDA借阅设置"),
    ("4024", "免交超期违约金"), ("4027", "借阅其他校区书刊"), ("4028", "归还其他馆书刊"),
    ("4034", "单框流通"), ("4035", "临时延期"), ("4038", "红冲对账"), ("4039", "闭馆还书"),
    ("4040", "流通参数设置"), ("4043", "更改交款方式"), ("4044", "增加违章"), ("4045", "修改违章停借日期"),
    ("4046", "修改违章罚款金额"), ("4047", "删除违章"), ("4048", "违章交款"), ("4050", "超期违约金处理"),
    ("4051", "超期违约金交款"), ("4063", "流通记录导入"), ("4064", "流通记录恢复"), ("4065", "流通记录清理"),
    ("4073", "单册调拨"), ("4074", "条码更换"), ("4095", "当前所在地重置"),
    ("4097", "查看读者隐私字段"),
]
RIGHT_REMARKS = {"4097": "查看身份证号、电话、email、移动电话等隐私信息"}

# Operation types of other modules of the library system; the desk's own come with db/codes.sql.
LOG_TYPES = [
    ("30001", "馆藏登记", "馆藏地", "书刊状态", None),
]

# location, name, campus, short name, lend/ret desks, fine list, group, branch. A desk's own fine list
# names the collections whose fines it settles (the fine dialog reads the desk's row); a collection's
# fine list is not read for fines, and 02's names only L01 although L11 settles its fines too.
LOCATIONS = [
    (DESK, "总馆流通总台", "1", "总台", DESK, DESK, "01,02,03", "G01", "B1"),
    (EAST_DESK, "东校区流通台", "2", "东台", EAST_DESK, EAST_DESK, "11,02", "G02", "B2"),
    ("01", "中文图书借阅室", "1", "中文借阅", DESK, DESK, DESK, "G01", "B1"),
    ("02", "外文图书借阅室", "1", "外文借阅", DESK + "," + EAST_DESK, DESK + "," + EAST_DESK, DESK, "G01", "B1"),
    ("03", "期刊阅览室", "1", "期刊阅览", DESK, DESK, DESK, "G01", "B1"),
    ("11", "东校区图书借阅室", "2", "东区借阅", EAST_DESK, EAST_DESK, EAST_DESK, "G02", "B2"),
    ("21", "赠书室", "04", "赠书", DESK, DESK, DESK, "G01", "B1"),
]

# code, name, check validity, max loans, max debt, max reservations, keep days,
# deposit base, deposit ratio, union flag
READER_TYPES = [
    ("01", "本科生", "1", 10, "10.00", 3, 7, "0.00", "0", "0"),
    ("02", "研究生", "1", 15, "20.00", 5, 7, "0.00", "0", "0"),
    ("03", "教师", "1", 30, "50.00", 10, 10, "0.00", "0", "0"),
    ("04", "校外读者", "1", 5, "10.00", 2, 7, "100.00", "1.5", "0"),
    ("05", "区域流通读者", "1", 5, "10.00", 0, 7, "0.00", "0", "1"),
]
TYPE_LIMIT = {t[0]: t[3] for t in READER_TYPES}

# rule_no, name, unit, term, limit per type, max per location, reserve, renew, max renew,
# renew before, first renew, add renew, keep days, fine free, first fine days, first price,
# other price, keep on shelf, fetch keep days
RULES = [
    ("0000000001", "普通图书", "D", 30, 10, 20, "1", "1", 2, 10, 30, 15, 7, 0, 30, "0.10", "0.20", 0, 5),
    ("0000000002", "教师借阅", "D", 90, 30, 40, "1", "1", 3, 15, 60, 30, 10, 0, 30, "0.10", "0.20", 0, 5),
    ("0000000003", "短期借阅", "H", 4, 2, 2, "0", "0", 0, 0, 0, 0, 1, 0, 24, "0.50", "0.50", 0, 1),
    ("0000000004", "外文图书", "D", 15, 5, 10, "1", "1", 1, 5, 15, 0, 7, 0, 30, "0.20", "0.30", 1, 5),
    ("COPY000001", "复印外借", "D", 1, 2, 2, "0", "0", 0, 0, 0, 0, 0, 0, 30, "1.00", "1.00", 0, 0),
]

WEEK = ["SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"]


# ---------------------------------------------------------------------------


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--scale", choices=sorted(SCALES), default="demo")
    ap.add_argument("--today", help="generation date YYYY-MM-DD (default: today)")
    ap.add_argument("--workstation", default="", help="host name of the desk workstation")
    ap.add_argument("--regional", action="store_true",
                    help="switch regional circulation on: library code QY001, the view qylt_lend_lst_all and "
                         "loans of D0021 in another library of the union")
    a = ap.parse_args()
    today = datetime.date.fromisoformat(a.today) if a.today else datetime.date.today()
    out = Out(sys.stdout)
    Generator(out, a.seed, SCALES[a.scale], Clock(today), a.workstation.strip().upper(), a.regional).run()
    sys.stdout.flush()


class Generator:
    def __init__(self, out, seed, scale, clock, workstation, regional=False):
        self.out = out
        self.regional = regional
        self.rng = random.Random(seed)
        self.sc = scale
        self.c = clock
        self.ws = workstation

    def run(self):
        o = self.out
        o.sql("SET client_encoding = 'UTF8';")
        o.sql("SET search_path = public, oracle;")
        o.sql("BEGIN;")
        self.codes()
        self.staff()
        self.rules()
        self.calendar()
        self.titles()
        self.readers()
        self.items()
        self.loans()
        self.history()
        self.fines_and_violations()
        self.reservations()
        self.reader_extras()
        self.fine_cases()
        self.holdings_cases()
        self.reservation_cases()
        self.cash_book()
        self.item_window_showcase()
        self.shelf_cases()
        self.placing_cases()
        self.reader_window_showcase()
        self.violation_cases()
        self.compact_shelving()
        self.log_showcase()
        if "activity" in self.sc:
            self.activity(self.sc["activity"])
        if self.regional:
            self.regional_circulation()
        o.sql("COMMIT;")

    # -- code tables -------------------------------------------------------

    def codes(self):
        o, c = self.out, self.c
        o.copy("log_type", ["log_type", "log_name", "data_name1", "data_name2", "data_name3"], LOG_TYPES)
        o.copy("stat_type_code", ["stat_type_code", "stat_type_name"],
               [("01", "按分类统计"), ("02", "按馆藏地统计"), ("03", "按读者类型统计")])
        o.copy("circ_type_code", ["circ_type_code", "circ_type_name", "remark", "code_use_flag"],
               [("01", "普通图书", None, "1"), ("02", "外文图书", None, "1"), ("03", "参考工具书", "不外借", "1"),
                ("04", "短期借阅", "按小时借阅", "1"), ("99", "新书", "新书期过后按分类改为对应流通类型", "1")])
        o.copy("classifica_code", ["cls_id", "cls_name", "marc_field", "code_use_flag"],
               [("1", "中国图书馆分类法", "690a", "1"), ("2", "科图法", "692a", "1")])
        o.copy("circ_type_sort", ["cls_id", "circ_type_code", "class"],
               [("1", "01", "A,B,C,D,E,F,G,H,I,J,K,N,O,P,Q,R,S,T,U,V,X,Z"), ("2", "01", "0-99")])
        o.copy("cls_group", ["grp_code", "grp_name"], [("G1", "社会科学"), ("G2", "自然科学")])
        o.copy("stat_template", ["template_no", "template_name", "cls_id", "grp_code", "class"],
               [("T1", "中图法大类", "1", "G1", "A-K"), ("T1", "中图法大类", "1", "G2", "N-Z")])
        o.copy("doc_type_code", ["doc_type_code", "doc_type_name", "doc_type_prop", "doc_type_sort", "code_use_flag"],
               [("01", "中文图书", "1", 1, "1"), ("02", "外文图书", "1", 2, "1"), ("03", "中文期刊", "2", 3, "1")])
        o.copy("carrier_code", ["carrier_code", "carrier_name", "code_use_flag"],
               [("01", "印刷型", "1"), ("02", "光盘", "1")])
        o.copy("get_mode_code", ["get_mode_code", "get_mode_name", "code_use_flag"],
               [("01", "购买", "1"), ("02", "赠送", "1"), ("03", "交换", "1")])
        o.copy("language_code", ["lang_code", "lang_name", "code_use_flag"],
               [("CHI", "中文", "1"), ("ENG", "英文", "1"), ("JPN", "日文", "1")])
        o.copy("country_code", ["country_code", "country_name", "code_use_flag"],
               [("CN", "中国", "1"), ("US", "美国", "1"), ("GB", "英国", "1")])
        o.copy("department", ["dep_id", "dep_name", "use_flag"],
               [("001", "文学院", "1"), ("002", "计算机学院", "1"), ("003", "物理学院", "1"),
                ("004", "图书馆", "1"), ("009", "原管理学院", "0")])
        o.copy("loca_group", ["group_id", "group_name", "use_flag"], [("G01", "总馆借阅区", "1"), ("G02", "东校区借阅区", "1")])
        o.copy("limit_type", ["limit_type_code", "limit_type_name", "limit_use_flag"], [("01", "担保", "1"), ("02", "限制借阅", "1")])
        o.copy("lend_grd", ["lend_grd", "remark", "code_use_flag"],
               [("1", "一级", "1"), ("2", "二级", "1"), ("3", "三级", "1"), ("4", "四级", "1")])
        o.copy("reader_type", ["redr_type_code", "redr_type_name", "chk_validity_period", "max_lend_qty", "max_debt_amt",
                               "max_preg_qty", "max_preg_days", "deposit_base", "deposit_ratio", "union_circ_flag",
                               "redr_attr_1", "redr_attr_2", "redr_attr_3", "max_rele_qty", "max_rele_days", "remark",
                               "code_use_flag"],
               # teachers may reserve a title while any copy of it is out, however many stand on the shelf
               [t + ("1" if t[0] == "03" else "0", "1", "0", 3, 7, None, "1") for t in READER_TYPES])
        o.copy("violate_code", ["volt_code", "volt_name", "df_type", "df_value", "code_use_flag"],
               [("01", "损坏书刊", "2", "10.00", "1"), ("02", "超期停借", "1", "30", "1"), ("03", "冒用证件", "1", "60", "1"),
                ("04", "违反阅览规则", "2", "5.00", "1"), ("97", "警告", None, None, "1"),
                ("98", "停止委托", "1", "30", "1"), ("99", "停止预约", "1", "30", "1")])
        o.copy("reader_credit_type", ["credit_code", "credit_name", "credit_type", "credit_num", "credit_flag"],
               [("100001", "借书", "1", 1, "1"), ("100002", "续借", "1", 1, "1"), ("100003", "预约", "1", 0, "1"),
                ("900001", "超限借阅", "1", -10, "1"), ("900002", "积分抵扣违约金", "1", 10, "1"),
                ("900006", "违章扣减积分", "1", -5, "1")])
        o.copy("campus", ["campus_code", "campus_name", "take_location", "campus_remark"],
               [("1", "总馆", DESK, None), ("2", "东校区", EAST_DESK, None)])
        o.copy("branch", ["branch_id", "branch_name", "use_flag"], [("B1", "总馆", "1"), ("B2", "东校区分馆", "1")])
        o.copy("location_lst", ["location", "location_name", "location_property", "short_loca_name", "lend_location",
                                "ret_location", "fine_location", "group_id", "branch_id", "loca_use", "preg_flag",
                                "preg_trans_flag", "rele_flag", "rele_trans_flag"],
               [l + ("1", "1", "1" if l[0] in ("01", "02") else "0", "1", "0") for l in LOCATIONS])
        o.copy("location_sort", ["location", "oper_type", "sequence"],
               # the collections circulate too: the desk's check finds their lending desks through type 3
               [(DESK, "3", 1), (EAST_DESK, "3", 2), ("01", "3", 3), ("02", "3", 4), ("03", "3", 5), ("11", "3", 6),
                ("01", "1", 1), ("02", "1", 2), ("03", "1", 3), ("11", "1", 4)])
        o.copy("marc_idx_para", ["marc_idx_grp", "marc_type_id", "use_type", "marc_idx_grp_name", "stopword_flag", "marc_field"],
               [("01", "0", "0", "题名", "1", "200a,225a"), ("02", "0", "0", "责任者", "0", "701a,200f"),
                ("03", "0", "0", "主题词", "0", "606a"), ("04", "0", "0", "分类号", "0", "690a"),
                ("05", "0", "0", "标准号", "0", "010a"),
                ("01", "1", "0", "题名", "1", "245a"), ("02", "1", "0", "责任者", "0", "100a"),
                ("03", "1", "0", "主题词", "0", "650a"), ("04", "1", "0", "分类号", "0", "050a"),
                ("05", "1", "0", "标准号", "0", "020a"),
                ("01", "0", "1", "题名", "0", "200a"), ("02", "0", "1", "题名", "0", "200a"),
                ("03", "0", "1", "责任者", "0", "200f,701a"), ("04", "0", "1", "丛编", "0", "225a,4611200a"),
                ("05", "0", "1", "标准号", "0", "010a"), ("06", "0", "1", "主题词", "0", "606a"),
                ("07", "0", "1", "分类号", "0", "690a"), ("08", "0", "1", "索书号", "0", "690a"),
                ("09", "0", "1", "出版者", "0", "210c"), ("10", "0", "1", "出版地", "0", "210a"),
                ("11", "0", "1", "出版年", "0", "210d"), ("01", "1", "1", "题名", "0", "245a"),
                ("02", "1", "1", "题名", "0", "245a"), ("03", "1", "1", "责任者", "0", "100a,245c"),
                ("04", "1", "1", "丛编", "0", "490a"), ("05", "1", "1", "标准号", "0", "020a"),
                ("06", "1", "1", "主题词", "0", "650a"), ("07", "1", "1", "分类号", "0", "050a"),
                ("08", "1", "1", "索书号", "0", "050a"), ("09", "1", "1", "出版者", "0", "260b"),
                ("10", "1", "1", "出版地", "0", "260a"), ("11", "1", "1", "出版年", "0", "260c")])
        o.copy("title_field", ["marc_type_id", "serial", "marc_field"],
               [("0", 1, "200a"), ("0", 2, "200e"), ("1", 1, "245a"), ("1", 2, "245b")])
        o.copy("stopword", ["stopword_type", "stopword_cont"],
               [("1", "THE,A,AN,OF,AND,IN,ON,TO"), ("2", "的,之,与,和"), ("3", "《》“”"), ("4", "")])
        o.copy("tmp_itemlist", ["itemtype", "itemcontent"],
               [("11", "%d级" % y) for y in range(c.today.year - 4, c.today.year + 1)] +
               [("12", x) for x in ("学生", "教师", "职员", "其他")] +
               [("13", x) for x in ("教授", "副教授", "讲师", "助教")] +
               [("14", x) for x in ("院长", "主任", "科员")] +
               [("15", x) for x in ("文学院", "计算机学院", "物理学院", "图书馆")])
        o.copy("qylt_lib_lst", ["lib_code", "lib_full_name"], [("QY001", "澄枢示范图书馆"), ("QY002", "澄枢市第二图书馆")])
        o.copy("qylt_redr_type_contrast", ["lib_code", "r_redr_type_code", "redr_type_code"], [("QY001", "05", "R1")])
        o.copy("qylt_redr_type", ["redr_type_code", "limt_lend_qty"], [("R1", 8)])

    # -- staff ---------------------------------------------------------------

    def staff(self):
        o = self.out
        # wkr_no, name, password, flag, code1, code2
        workers = [
            ("ROOT", "系统管理员", "root", "1", "1234567", "1"),
            ("0001", "王明", "1111", "1", "4", "0"),
            ("0002", "李华", "2222", "1", "4", "1"),
            ("0003", "赵强", "3333", "1", "4", "0"),
            ("0004", "钱进", "4444", "0", "4", "0"),
            ("0005", "孙丽", "5555", "1", "4", "0"),
            ("0006", "周编目", "6666", "1", "2", "0"),
        ]
        o.copy("lib_worker", ["wkr_no", "wkr_name", "password", "wkr_flag", "code1", "code2", "wkr_email", "wkr_tele",
                              "catalog_level"],
               [w + (None, None, "1") for w in workers])
        codes = [r[0] for r in RIGHTS]
        auth = []
        for w in ("0001", "0002", "0004", "0005"):
            auth += [(w, m) for m in codes]
        auth += [("0003", m) for m in codes if m != "4000"]
        auth += [("0006", "2000")]
        o.copy("user_auth_lst", ["wkr_no", "modu_code"], auth)
        o.copy("modu_attr_lst", ["modu_code", "modu_name", "remark"],
               [(m, n, RIGHT_REMARKS.get(m)) for m, n in RIGHTS] + [("2000", "编目模块", None)])
        comps = [(WORKSTATION, DESK), ("EASTDESK", EAST_DESK), ("CATALOG01", "21")]
        if self.ws and self.ws not in (WORKSTATION, "EASTDESK", "CATALOG01"):
            comps.append((self.ws, DESK))
        o.copy("loca_comp_lst", ["comp_name", "location"], comps)
        uc = []
        for w in ("0001", "0002", "0003", "0004"):
            uc += [(w, comp) for comp, loca in comps if loca in (DESK, EAST_DESK)]
        uc.append(("0005", "EASTDESK"))
        uc.append(("0006", "CATALOG01"))
        o.copy("user_comp_lst", ["wkr_no", "comp_name"], uc)
        ul = []
        for w in ("0001", "0002", "0003", "0004", "0005"):
            ul += [(w, l) for l in (DESK, EAST_DESK, "01", "02", "03", "11")]
        o.copy("user_location", ["wkr_no", "location"], ul)
        o.copy("location_sort_wkr", ["wkr_no", "oper_type", "location"],
               [("0001", "3", DESK), ("0002", "3", DESK), ("0002", "3", EAST_DESK)])

    # -- rules and calendar ------------------------------------------------

    def rules(self):
        o, c = self.out, self.c
        rows = []
        for (no, name, unit, term, limit, maxq, preg, renew, maxr, bef, fst, add, keep, free, fdays, fprice,
             oprice, keepq, relekeep) in RULES:
            rows.append((no, name, unit, term, limit, maxq, preg, renew, maxr, bef, fst, add, keep, 0, 0, 0, 3,
                         7, 14, 21, free, fdays, fprice, oprice, "5.00", "5.00", "01", "02", "03", "2", keepq, "1",
                         "1", c.d(-400), c.d(-30), "ROOT", relekeep, "1" if preg == "1" else "0"))
        o.copy("circ_rule", ["rule_no", "rule_name", "time_unit", "norm_term", "limt_lend_qty", "max_lend_qty", "perg_ysno",
                             "renew_ysno", "max_renew_times", "renew_bef_exp_days", "fst_renew_days", "add_renew_days",
                             "preg_keep_days", "min_use_days", "use_bef_exp_days", "use_aft_asback_days",
                             "max_excd_times", "fst_notice", "snd_notice", "thd_notice", "unfine_ext_days",
                             "fst_fine_days", "fst_fine_price", "other_fine_price", "tech_fee", "serv_fee",
                             "fst_notice_no", "snd_notice_no", "thd_notice_no", "preg_notice_no", "keep_book_qty",
                             "renew_calc_flag", "rule_flag", "reg_day", "upt_day", "resp_wkr", "rele_keep_days",
                             "rele_flag"], rows)
        o.copy("rule_comp", ["no", "rule_no", "loca_code_c", "circ_type_code_c", "redr_type_code_c", "r_dep_id"],
               [(100, "0000000003", "*", "04", "*", "*"), (90, "0000000004", "02", "*", "*", "*"),
                (80, "0000000002", "*", "*", "03", None), (10, "0000000001", "*", "*", "*", "*")])
        o.copy("group_rule_comp", ["r_group_id", "redr_type_code_r", "max_lend_qty", "circ_type_code_r"],
               [("G01", "*", 25, None), ("G02", "*", 10, None)])

    def calendar(self):
        o, c = self.out, self.c
        locs = [l[0] for l in LOCATIONS]
        close = []
        for l in locs:
            close.append((l, c.d(-45), c.d(-43), 0))     # a past closure inside overdue periods
            close.append((l, c.d(20), c.d(22), 0))        # an coming closure that moves due dates
        o.copy("close_day", ["location", "close_bgn_day", "close_end_day", "ext_days"], close)
        ot = []
        for l in locs:
            for w in WEEK:
                if w == "SUN" and l in ("03",):
                    ot.append((l, w, "00:00", "00:00", "00:00"))
                else:
                    ot.append((l, w, "08:00", "14:00", "19:00"))
        o.copy("open_time", ["location", "week", "morn_open_time", "aftn_open_time", "even_open_time"], ot)

    # -- bibliographic records ---------------------------------------------

    def titles(self):
        """Titles 1..SCEN are the named demo titles (fixed roles); the rest are random."""
        o, c, rng = self.out, self.c, self.rng
        n = self.sc["titles"]
        self.tit = []          # per title: (marc_rec_no, call_no, circ_type, lend_grd, cls_id, us, price)
        cls_serial = {}

        def rows_marc():
            for i in range(1, n + 1):
                us = (i % 10 == 6)
                t = marcgen.make_title(rng, "%010d" % i, us, c.today)
                k = cls_serial.get(t.cls, 0) + 1
                cls_serial[t.cls] = k
                call_no = "%s/%d" % (t.cls, k)
                circ = "02" if us else "01"
                grd = "1"
                if i == 4 or i == 5:
                    circ = "99"
                if i == 13:
                    circ = "04"
                if i == 10:
                    grd = "3"
                self.tit.append((t.marc_rec_no, call_no, circ, grd, "1", us, t.price))
                self._marc_text.append(t)
                use = "2" if i == 15 else "3"
                yield (t.marc_rec_no, "U" if us else "C", "02" if us else "01", "ENG" if us else "CHI",
                       "US" if us else "CN", use, "0006", c.d(-500), "0006", c.d(-500), "1", "1",
                       call_no, t.title, t.author, t.publisher, t.year, t.isbn, t.cls)

        self._marc_text = []
        o.copy("marc", ["marc_rec_no", "marc_type", "doc_type_code", "lang_code", "country_code", "marc_use_flag",
                        "cata_oper", "cata_date", "create_oper", "create_date", "opac_flag", "catalog_level",
                        "m_call_no", "m_title", "m_author", "m_publisher", "m_pub_year", "m_isbn", "m_classno"],
               rows_marc())

        def rows_data():
            for t in self._marc_text:
                rec = t.record
                pieces = [rec[k:k + 2000] for k in range(0, len(rec), 2000)]
                serial = 1
                for k in range(0, len(pieces), 3):
                    trio = pieces[k:k + 3] + [None] * (3 - len(pieces[k:k + 3]))
                    yield (t.marc_rec_no, serial, trio[0], trio[1], trio[2])
                    serial += 1

        o.copy("marc_data", ["marc_rec_no", "data_serial", "marc01", "marc02", "marc03"], rows_data())

        def term(text):
            return marcgen.gbk_cut(" ".join(text.upper().split()), 60)

        def rows_idx():
            for t in self._marc_text:
                m = t.marc_rec_no
                yield (m, "01", term(t.title), "245a" if t.us else "200a")
                yield (m, "02", term(t.author), "100a" if t.us else "701a")
                yield (m, "03", term(t.subject), "650a" if t.us else "606a")
                yield (m, "04", term(t.cls), "050a" if t.us else "690a")
                yield (m, "05", t.isbn.replace("-", ""), "020a" if t.us else "010a")

        o.copy("marc_idx", ["marc_rec_no", "marc_idx_grp", "marc_idx_cont", "marc_data_code"], rows_idx())
        # Terms as other cataloguing tools wrote them: a standard number as a hyphenated ISBN-13 and as a
        # plain ISBN-10 (each found by the other form of the number), and a title without its stop words.
        o.copy("marc_idx", ["marc_rec_no", "marc_idx_grp", "marc_idx_cont", "marc_data_code"],
               [("0000000001", "05", "978-7-80088-123-4", "010a"), ("0000000002", "05", "7301123456", "010a"),
                ("0000000076", "01", "HISTORY LIBRARY SCIENCE", "245a")])
        del self._marc_text
        o.copy("call_no_lst", ["call_no", "marc_rec_no", "circ_type_code", "lend_grd", "cls_id"],
               ((t[1], t[0], t[2], t[3], t[4]) for t in self.tit))

    # -- readers -----------------------------------------------------------

    def readers(self):
        """Readers D0001..D0030 are the named demo readers; the rest are ordinary."""
        c, rng = self.c, self.rng
        self.rd = []      # [cert_id, type, grade, credit, ...] dict per reader
        scen_types = {3: "01", 14: "01", 15: "01", 21: "05", 23: "01", 24: "04", 26: "02", 27: "03", 28: "02"}
        for i in range(1, self.sc["readers"] + 1):
            scen = i <= 30
            cert_id = "D%04d" % i if scen else "S%06d" % i
            rtype = scen_types.get(i) if scen else rng.choice(["01", "01", "01", "02", "02", "03", "04"])
            if rtype is None:
                rtype = "01"
            r = dict(i=i, cert_id=cert_id, type=rtype, grade="1" if i == 23 else "2", credit=0, debt=0.0, volt=0,
                     redr_flag="1", del_day=None, password=None, loans=0, deposit="0.00",
                     card="R%07d" % i)
            if i == 14:
                r["credit"] = 50
            if i == 8:
                r["redr_flag"], r["del_day"] = "0", c.d(-100)
            if i == 18:
                r["password"] = "123456"
            if i == 24:
                r["deposit"] = "100.00"
            if not scen:
                r["credit"] = rng.randrange(0, 40)
            self.rd.append(r)
        self.rd_by_id = {r["cert_id"]: r for r in self.rd}

    def write_readers(self):
        o, c, rng = self.out, self.c, self.rng
        deps = ["001", "002", "003", "004"]
        depname = {"001": "文学院", "002": "计算机学院", "003": "物理学院", "004": "图书馆"}

        def rows():
            for r in self.rd:
                i = r["i"]
                sex = "M" if i % 2 else "F"
                name = marcgen.CN_SURNAMES[i % 20] + marcgen.CN_GIVEN[(i * 7) % len(marcgen.CN_GIVEN)]
                dep = deps[i % 4]
                pwd = r["password"]
                code07 = None
                if pwd:
                    code07 = base64.b64encode(pwd.encode("gbk")).decode("ascii").replace("=", "\x1d")
                yield (r["cert_id"], name, "1101011990%02d%02d%04d" % (i % 12 + 1, i % 28 + 1, i % 10000), sex,
                       "%d-%02d-%02d" % (1975 + i % 30, i % 12 + 1, i % 28 + 1), r["type"], r["grade"],
                       depname[dep], dep, "本科", "学生" if r["type"] in ("01", "02") else "教师", None, None,
                       "澄枢市大学路%d号" % (i % 300 + 1), "100000", None, "139%08d" % i,
                       "reader%d@example.edu" % i, r["volt"], "%.2f" % r["debt"], r["loans"] + 5, r["loans"],
                       r["redr_flag"], c.d(-800 - i % 300), r["del_day"], r["deposit"], "0.00", pwd,
                       r["credit"], r["credit"] + 20, "%d级" % (c.today.year - i % 4), None, None, None, None,
                       "K%06d" % i, code07, r["card"], None, None, "0", None, None)

        o.copy("reader", ["cert_id", "name", "id_card", "sex", "birthday", "redr_type_code", "lend_grd", "dept",
                          "r_dep_id", "education", "occupation", "duty", "position", "address", "postcode", "tele",
                          "mobile", "email", "volt_flag", "debt_flag", "total_lend_qty", "year_lend_qty", "redr_flag",
                          "redr_reg_day", "redr_del_day", "deposit", "obligate", "password", "credit_num",
                          "credit_total_num", "code01", "code02", "code03", "code04", "code05", "code06", "code07",
                          "code08", "phone_cert_code", "phone_cert_time", "rele_send_flag", "rele_send_addr",
                          "remark"], rows())

        def cards():
            for r in self.rd:
                i = r["i"]
                bgn, end, flag = c.d(-700), c.d(400), "1"
                if i in (3, 4):
                    end = c.d(-30)
                if i == 6:
                    flag = "0"
                if i == 7:
                    flag = "3"
                if i == 5:
                    yield (r["card"], r["cert_id"], "2", bgn, end, c.dt(-700, "09:00:00"), "5.00", "0001")
                    yield ("R9%06d" % i, r["cert_id"], "1", c.d(-19), end, c.dt(-19, "09:00:00"), "5.00", "0001")
                    continue
                yield (r["card"], r["cert_id"], flag, bgn, end, c.dt(-700, "09:00:00"), "5.00", "0001")

        o.copy("reader_cert", ["redr_cert_id", "cert_id", "cert_flag", "bgn_date", "end_date", "oper_date", "charge",
                               "resp_wkr"], cards())
        o.copy("cert_loss", ["redr_cert_id", "lose_date", "solv_date", "cert_lose_flag", "resp_wkr", "remark"],
               [("R0000005", c.dt(-20, "15:30:00"), None, "1", "0001", "读者报失")])

    # -- copies ------------------------------------------------------------

    def items(self):
        """Copies of the named titles have fixed roles (README.md); the other copies are spread
        over the other titles, mostly lendable on the shelf."""
        c, rng = self.c, self.rng
        n_items = self.sc["items"]
        n_titles = len(self.tit)
        self.it = []   # per copy: list [prop_no, bar_code, title index, location, stat, flag, attachment, price, in_date]
        # title index (0-based), location, state, attachment, price override, in_date days
        fixed = [
            (0, "01", "41", None, None, -300),   # 10000001 on the shelf
            (0, "01", "41", None, None, -300),   # 10000002 on loan to D0002, overdue
            (0, "01", "41", None, None, -300),   # 10000003 held for D0016's reservation
            (0, "01", "41", None, None, -300),   # 10000004 on the shelf
            (1, "01", "41", None, None, -300),   # 10000005 on loan to D0027 (recalled)
            (1, "01", "41", None, None, -300),   # 10000006 on loan to D0027; D0029 reserves the title
            (2, "01", "42", None, None, -300),   # 10000007 not lendable
            (2, "03", "43", None, None, -300),   # 10000008 reading room only
            (2, "01", "38", None, None, -300),   # 10000009 lost
            (2, "01", "3C", None, None, -300),   # 10000010 lending stopped
            (2, "01", "17", None, None, -300),   # 10000011 in processing
            (2, "01", "34", None, None, -300),   # 10000012 damaged, written off
            (3, "01", "41", None, None, -5),     # 10000013 new book, in new-book period
            (3, "01", "41", None, None, -5),     # 10000014 new book
            (4, "01", "41", None, None, -60),    # 10000015 new-book type past the period
            (5, "11", "41", None, None, -300),   # 10000016 east campus copy
            (5, "11", "41", None, None, -300),   # 10000017 east campus copy, in transport
            (6, "01", "41", None, "380.00", -300),  # 10000018 expensive copy
            (7, "99999", "41", None, None, -10),    # 10000019 no location assigned yet
            (8, "01", "41", "光盘1张", None, -300),   # 10000020 with attachment
            (9, "01", "41", None, None, -300),   # 10000021 title of lending grade 3
            (10, "01", "41", None, None, -300),  # 10000022 fetched for D0017 (flag 3)
            (11, "01", "41", None, None, -300),  # 10000023 title with D0030's open fetch request
            (12, "01", "41", None, None, -300),  # 10000024 short loan, on loan to D0026 (overdue hours)
            (12, "01", "41", None, None, -300),  # 10000025 short loan on the shelf
            (13, "02", "41", None, None, -300),  # 10000026 keep-on-shelf title at 02, on loan
            (13, "02", "41", None, None, -300),  # 10000027 last shelf copy of that title
            (14, "01", "41", None, None, -300),  # 10000028 title still to be catalogued, on loan to D0012
            (15, "02", "41", None, None, -300),  # 10000029 USMARC title
            (16, "01", "3C", None, None, -300),  # 10000030 abnormal state, on loan to D0019
        ]
        for k, (ti, loca, stat, att, price, ind) in enumerate(fixed):
            self.it.append([None, None, ti, loca, stat, "0", att, price or self.tit[ti][6], c.d(ind)])
        first_bulk_title = 17
        self.popular_title = first_bulk_title
        popular_from = n_items - self.sc["popular_copies"]
        for k in range(len(fixed), n_items):
            ti = first_bulk_title + (k * 7919) % (n_titles - first_bulk_title)
            if k >= popular_from:
                ti = first_bulk_title
            us = self.tit[ti][5]
            x = rng.random()
            if x < 0.02:
                loca = "11"
            elif us:
                loca = "02"
            else:
                loca = "01"
            y = rng.random()
            stat = "41" if y < 0.93 else ("42" if y < 0.96 else ("43" if y < 0.98 else "17"))
            if stat == "43":
                loca = "03"
            self.it.append([None, None, ti, loca, stat, "0", None, self.tit[ti][6], c.d(-rng.randrange(30, 2000))])
        for k, it in enumerate(self.it):
            it[0] = "P%07d" % (k + 1)
            it[1] = "%08d" % (10000001 + k)

    def write_items(self):
        o, c = self.out, self.c

        def rows():
            for it in self.it:
                t = self.tit[it[2]]
                yield (it[0], it[1], t[1], t[0], it[3], it[3], it[4], it[5], it[6], it[7], it[8], 3, 12,
                       None, None, None, None, "01", it[8], "0006")

        o.copy("item", ["prop_no", "bar_code", "call_no", "marc_rec_no", "location", "cur_loca", "book_stat_code",
                        "book_lend_flag", "attachment", "price", "in_date", "year_circ_times", "total_circ_times",
                        "fst_use_date", "last_use_date", "year", "vol_peri", "carrier_code", "rec_flag_upt_date",
                        "resp_wkr"], rows())
        # holdings rows mirror the copies; the shelf address follows the accession number
        o.sql("""INSERT INTO indi_acct (prop_no, bar_code, call_no, marc_rec_no, dis_location, cur_loca, book_stat_code,
                 price, carrier_code, attachment, shelf_no, in_date, rec_flag_upt_date, resp_wkr)
                 SELECT prop_no, bar_code, call_no, marc_rec_no, location, cur_loca, book_stat_code, price, carrier_code,
                        attachment, 'A' || substr(prop_no, 2, 2) || '-' || substr(prop_no, 4, 2) || '-' || substr(prop_no, 6),
                        in_date, rec_flag_upt_date, resp_wkr FROM item;""")
        o.sql("UPDATE indi_acct SET batch_no = 'WL000001' WHERE prop_no = 'P0000017';")
        o.copy("transport_batch", ["batch_no", "source_campus", "target_campus", "batch_type", "batch_flag"],
               [("WL000001", "2", "1", "1", "0")])
        o.copy("transport_detl", ["batch_no", "prop_no", "book_flag", "send_date", "send_oper", "send_loca", "rece_date",
                                  "rece_oper", "rece_loca"],
               [("WL000001", "P0000017", "0", c.d(-1), "0002", EAST_DESK, None, None, None)])

    # -- loans -------------------------------------------------------------

    def rule_for(self, it, reader):
        circ = self.tit[it[2]][2]
        if circ == "04":
            return RULES[2]
        if it[3] == "02":
            return RULES[3]
        if reader["type"] == "03":
            return RULES[1]
        return RULES[0]

    def add_loan(self, it, reader, lend_days, hms="10:00:00", due_override=None, renew_times=0, asback=0,
                 bad_sign=False):
        c = self.c
        rule = self.rule_for(it, reader)
        lend_date = c.dt(lend_days, hms)
        if rule[2] == "H":
            t = datetime.datetime.fromisoformat(c.d(lend_days) + "T" + hms) + datetime.timedelta(hours=rule[3])
            due = t.strftime("%Y-%m-%d%H:%M:%S")
        else:
            due = c.d(lend_days + rule[3] + renew_times * rule[10])
        if due_override is not None:
            due = due_override
        sign = lend_signature(lend_date, it[0])
        if bad_sign:
            sign = "0" * 20
        it[5] = "1"
        reader["loans"] += 1
        renew_date = c.d(lend_days + 20) if renew_times else None
        asback_date = c.d(-3) if asback else None
        self.loan_rows.append((it[0], reader["cert_id"], lend_date, due, renew_date, renew_times, asback_date, asback,
                               it[6], "0001", rule[0], sign, "0", it[3]))
        t = self.tit[it[2]]
        self.hist_open.append((reader["cert_id"], it[0], t[1], t[0], t[4], it[3], lend_date, None, None, 0,
                               renew_date, renew_times, asback_date, asback, "0001", None, DESK, None, it[6],
                               "0", "0", "0", rule[0], "0"))

    def loans(self):
        c, rng = self.c, self.rng
        self.loan_rows = []
        self.hist_open = []
        it = self.it
        R = self.rd_by_id
        # named loans (item index is barcode - 10000001)
        self.add_loan(it[1], R["D0002"], -40)                      # overdue by 10 days
        self.add_loan(it[4], R["D0027"], -60, asback=1)            # recalled
        self.add_loan(it[5], R["D0027"], -20)
        self.add_loan(it[23], R["D0026"], -1, "10:00:00")          # hour loan, overdue by hours
        self.add_loan(it[25], R["D0015"], -5)
        self.add_loan(it[27], R["D0012"], -3)
        self.add_loan(it[29], R["D0019"], -8)
        # the copy is held for D0016's reservation, fetched for D0017: the return that found his request
        # lent it to him as the hand-over loan, to be collected at the desk
        it[2][5] = "2"
        self.add_loan(it[21], R["D0017"], -1, "11:00:00")
        self.hist_open[-1] = self.hist_open[-1][:20] + ("1",) + self.hist_open[-1][21:]
        it[21][5] = "3"
        shelf = [x for x in it[30:] if x[4] == "41" and x[5] == "0" and x[3] in ("01", "02")]
        rng.shuffle(shelf)
        pool = iter(shelf)

        def lend(reader, days, **kw):
            self.add_loan(next(pool), reader, days, **kw)

        for d in (-3, -25):
            lend(R["D0002"], d)
        lend(R["D0003"], -10)                                     # expired card with a loan
        for k in range(9):
            lend(R["D0014"], -k - 1)                              # at the loan limit (10)
        while R["D0014"]["loans"] < TYPE_LIMIT["01"]:
            lend(R["D0014"], -15)
        while R["D0015"]["loans"] < TYPE_LIMIT["01"]:
            lend(R["D0015"], -12)
        lend(R["D0022"], -6, bad_sign=True)                       # signature does not match
        lend(R["D0028"], -50, renew_times=2)                      # renewed to the maximum... (rule 1: 2)
        # D0024: deposit 100 x 1.5 = 150; two copies near the ceiling
        for _ in range(2):
            x = next(pool)
            x[7] = "65.00"
            self.add_loan(x, R["D0024"], -4)
        lend(R["D0001"], -2)
        # ordinary readers: loans spread over the last two months, about 15% overdue
        ordinary = [r for r in self.rd if r["i"] > 30]
        target = self.sc["loans"]
        tries = 0
        while len(self.loan_rows) < target and tries < target * 3:
            tries += 1
            r = rng.choice(ordinary)
            if r["loans"] >= TYPE_LIMIT[r["type"]] - 1:
                continue
            try:
                x = next(pool)
            except StopIteration:
                break
            overdue = rng.random() < 0.15
            rule = self.rule_for(x, r)
            days = -(rule[3] + rng.randrange(1, 60)) if overdue else -rng.randrange(0, max(1, rule[3] - 1))
            self.add_loan(x, r, days)

    # -- history -----------------------------------------------------------

    def history(self):
        """Returned loans, some of them late. The late ones of D0011 and D0012 keep open fines."""
        o, c, rng = self.out, self.c, self.rng
        self.write_readers()
        self.write_items()
        o.copy("lend_lst", ["prop_no", "cert_id", "lend_date", "norm_ret_date", "renew_date", "renew_times",
                            "asback_date", "asback_times", "attachment", "resp_wkr", "rule_no_f", "lend_flag",
                            "pda_flag", "location_f"], self.loan_rows)
        cols = ["cert_id_f", "prop_no_f", "call_no", "marc_rec_no_f", "cls_id", "location_f", "lend_date", "ret_date",
                "norm_ret_date", "excd_days", "renew_date", "renew_times", "asback_date", "asback_times", "resp_wkr",
                "ret_wkr", "code1", "code2", "attachment", "preg_flag", "rele_flag", "copy_flag", "rule_no_f",
                "pda_flag"]
        o.copy("lend_hist", cols, self.hist_open)
        self.late = []   # (reader, prop_no, lend_date, ret_date, due, days, location, rule)
        R = self.rd_by_id
        rows = []

        def returned(r, x, lend_days, keep_days, rule=None):
            rule = rule or self.rule_for(x, r)
            t = self.tit[x[2]]
            lend_date = c.dt(lend_days, "09:%02d:%02d" % (rng.randrange(60), rng.randrange(60)))
            ret = c.dt(lend_days + keep_days, "16:%02d:%02d" % (rng.randrange(60), rng.randrange(60)))
            due = c.d(lend_days + rule[3])
            late = max(0, keep_days - rule[3])
            rows.append((r["cert_id"], x[0], t[1], t[0], t[4], x[3], lend_date, ret, due, late, None, 0, None, 0,
                         "0001", "0002", DESK, DESK, None, "0", "0", "0", rule[0], "0"))
            if late:
                self.late.append((r, x, lend_date, ret, due, late, rule))

        lendable = [x for x in self.it[30:] if x[4] == "41" and x[3] in ("01", "02")]
        # named late returns with open fines: D0011 (15.00 + 10.00), D0012 (3.50)
        returned(R["D0011"], lendable[0], -120, 80, RULES[0])
        returned(R["D0011"], lendable[1], -100, 60, RULES[0])
        returned(R["D0012"], lendable[2], -70, 55, RULES[0])
        ordinary = [r for r in self.rd if r["i"] > 30]
        for k in range(self.sc["history"]):
            r = rng.choice(ordinary)
            x = rng.choice(lendable)
            term = self.rule_for(x, r)[3]
            keep = rng.randrange(1, term + 1) if rng.random() < 0.9 else term + rng.randrange(1, 40)
            returned(r, x, -rng.randrange(60, 365), keep)
        popular = [x for x in lendable if x[2] == self.popular_title]
        for k in range(self.sc["popular_history"] if popular else 0):
            r = rng.choice(ordinary)
            x = rng.choice(popular)
            term = self.rule_for(x, r)[3]
            keep = rng.randrange(1, term + 1) if rng.random() < 0.9 else term + rng.randrange(1, 40)
            returned(r, x, -rng.randrange(1, 1000), keep)
        o.copy("lend_hist", cols, rows)

    # -- fines, violations and money ------------------------------------------

    def fines_and_violations(self):
        o, c, rng = self.out, self.c, self.rng
        R = self.rd_by_id
        fines, money, volts, credits = [], [], [], []
        bill_seq = [0]

        def bill(days):
            bill_seq[0] += 1
            return "0001%s%06d" % (c.d(days).replace("-", ""), bill_seq[0])

        open_amounts = {"D0011": ["15.00", "10.00"], "D0012": ["3.50"]}
        for (r, x, lend_date, ret, due, late, rule) in self.late:
            amount = open_amounts.get(r["cert_id"])
            if amount:
                fine = amount.pop(0)
                r["debt"] += float(fine)
                fines.append((r["cert_id"], x[0], lend_date, "D", ret, due, None, 0, None, 0, rule[0], x[3],
                              "0.00", fine, None, None, "0", None, None))
                continue
            fine = "%.2f" % (min(late, rule[14]) * float(rule[15]) + max(0, late - rule[14]) * float(rule[16]))
            if float(fine) <= 0:
                continue
            paid_at = ret
            bill_seq[0] += 1
            b = "0002%s%06d" % (ret[:10].replace("-", ""), bill_seq[0])
            waived = rng.random() < 0.1
            fines.append((r["cert_id"], x[0], lend_date, "D", ret, due, None, 0, None, 0, rule[0], x[3],
                          "0.00" if waived else fine, fine, b, paid_at, "1", "0002", None))
            money.append((r["cert_id"], "6" if waived else "5", paid_at, "1", "0.00" if waived else fine,
                          "0", b, "0002", None))

        # violations: ended suspension (D0009), running and ended (D0010), fine due (D0013),
        # reservations stopped (D0025), dealt with (D0001)
        def volt(cid, days, code, fine, fine_date, bill_no, froz, flag, remark, prop=None, loca=None, credit=None):
            volts.append((cid, c.dt(days, "11:00:00"), code, prop, loca, fine, fine_date, bill_no, froz, flag, "0001",
                          remark, credit))
            if flag in ("1", "2", "3"):
                R[cid]["volt"] += 1

        volt("D0009", -31, "02", "0.00", None, None, c.d(-1), "1", "停借30天")
        volt("D0010", -60, "02", "0.00", None, None, c.d(-30), "1", "停借30天")
        volt("D0010", -5, "03", "0.00", None, None, c.d(10), "1", "冒用证件,停借15天")
        volt("D0013", -7, "01", "20.00", None, None, None, "2", "损坏书刊", self.it[0][0], "01")
        volt("D0025", -3, "99", "0.00", None, None, c.d(27), "6", "停止预约")
        b = bill(-40)
        volt("D0001", -40, "04", "5.00", c.dt(-40, "11:05:00"), b, None, "0", "违反阅览规则")
        money.append(("D0001", "2", c.dt(-40, "11:05:00"), "1", "5.00", "0", b, "0001", None))
        money.append(("D0024", "0", c.dt(-300, "10:00:00"), "1", "100.00", "0", bill(-300), "0001", "押金"))
        credits.append(("D0014", "100001", 1, "借书", c.dt(-2), "0001"))
        credits.append(("D0014", "100001", 1, "借书", c.dt(-1), "0001"))

        o.copy("exceed_fine_lst", ["cert_id", "prop_no", "lend_date", "time_unit", "ret_date", "norm_ret_date",
                                   "renew_date", "renew_times", "asback_date", "asback_times", "rule_no_f",
                                   "location_f", "real_fine_amt", "fine_amt", "bill_no", "fine_date",
                                   "debt_deal_flag", "resp_wkr", "remark"], fines)
        o.copy("reader_volt_lst", ["cert_id", "punish_date", "volt_code", "prop_no", "location_f", "real_fine_amt",
                                   "fine_date", "bill_no", "froz_end_date", "volt_deal_flag", "resp_wkr", "remark",
                                   "real_fine_credit"], volts)
        o.copy("deposit_account_lst", ["cert_id", "payment_item", "payment_time", "payment_flag", "payment_money",
                                       "payment_type", "bill_no", "resp_wkr", "remark"], money)
        o.copy("reader_credit_detl", ["cert_id", "credit_code", "credit_num", "credit_cont", "credit_date",
                                      "resp_wkr"], credits)
        o.copy("lost_recoup_lst", ["prop_no", "cert_id", "location_f", "recoup_date", "src_price", "tech_fee",
                                   "serv_fee", "real_recoup_amt", "bill_no", "recoup_type", "recoup_flag",
                                   "resp_wkr", "remark"],
               [(self.it[8][0], "D0020", "01", c.dt(-2, "10:00:00"), self.it[8][7], "5.00", "5.00", "0.00", None,
                 "4", "0", "0001", "赔书预处理")])
        # counters the loading compares with the rows above
        o.sql("UPDATE reader r SET volt_flag = v.n FROM (SELECT cert_id, count(*) AS n FROM reader_volt_lst "
              "WHERE volt_deal_flag > '0' AND volt_deal_flag < '4' GROUP BY cert_id) v WHERE r.cert_id = v.cert_id;")
        o.sql("UPDATE reader r SET debt_flag = f.s FROM (SELECT cert_id, sum(fine_amt) AS s FROM exceed_fine_lst "
              "WHERE debt_deal_flag = '0' GROUP BY cert_id) f WHERE r.cert_id = f.cert_id;")

    # -- reservations and fetch requests -------------------------------------

    def reservations(self):
        o, c = self.out, self.c
        it, tit = self.it, self.tit
        t0, t1, t10, t11 = tit[0], tit[1], tit[10], tit[11]
        o.copy("preg_lst", ["preg_no", "call_no", "location", "cert_id", "preg_date", "preg_end_date",
                            "preg_keep_days", "preg_notice_no", "take_location", "preg_send_addr", "preg_flag"],
               [(1, t0[1], "01", "D0016", c.dt(-6, "09:30:00"), c.d(24), 7, 2, DESK, None, "1"),
                (1, t1[1], "01", "D0029", c.dt(-4, "14:00:00"), c.d(26), 7, 2, DESK, None, "0"),
                (2, t1[1], "01", "D0001", c.dt(-2, "14:00:00"), c.d(28), 7, 2, DESK, None, "0")])
        o.copy("preg_arri_lst", ["prop_no", "call_no_f", "location_f", "cert_id", "preg_arri_date", "noti_send_date",
                                 "keep_end_date", "preg_keep_days", "take_location", "preg_send_addr",
                                 "preg_arri_flag", "take_flag", "pregarri_deal_flag", "resp_wkr"],
               [(it[2][0], t0[1], "01", "D0016", c.dt(-1, "16:00:00"), c.d(-1), c.d(6), 7, DESK, None, None, "0",
                 "0", "0001")])
        o.copy("relegate_lst", ["relegate_no", "call_no", "location", "cert_id", "relegate_date", "relegate_end_date",
                                "relegate_keep_days", "relegate_location", "rele_key_no", "rele_send_addr",
                                "relegate_flag"],
               [(1, t10[1], "01", "D0017", c.dt(-3, "10:00:00"), c.d(27), 5, DESK, "WT000001", None, "1"),
                (1, t11[1], "01", "D0030", c.dt(-2, "10:00:00"), c.d(28), 5, DESK, "WT000002", None, "0")])
        o.copy("relegate_arri_lst", ["cert_id", "prop_no", "call_no", "relegate_arri_date", "relegate_noti_date",
                                     "relegate_keep_end_date", "relegate_keep_days", "relegate_lend_date",
                                     "relegate_ret_date", "relegate_location", "relegate_find_location",
                                     "relegate_ret_location", "relegate_end_flag", "resp_wkr", "relegate_date",
                                     "rele_key_no", "rele_send_addr"],
               [("D0017", it[21][0], t10[1], c.dt(-1, "11:00:00"), c.d(-1), c.d(4), 5, None, None, DESK, DESK,
                 None, "1", "0001", c.dt(-3, "10:00:00"), "WT000001", None)])

    # -- cases of the overdue-fine dialog ---------------------------------------

    def fine_cases(self):
        """Readers D0031..D0035 and their open fines. Written after everything else and without the
        seeded generator, so that every row above stays as it was."""
        o, c = self.out, self.c
        # ten points a jiao: the code stores a deduction, so the rate is negative
        o.sql("UPDATE reader_credit_type SET credit_num = -10 WHERE credit_code = '900002';")
        # D0011's second fine was lent at the east campus: this desk may not settle it
        o.sql("UPDATE exceed_fine_lst SET location_f = '11' WHERE cert_id = 'D0011' AND fine_amt = 10.00;")

        # cert_id, name, debt_flag, credit points, prepayment
        readers = [("D0031", "韩冬", "6.00", 120, "30.00"),   # stored debt differs from the open fine (4.00)
                   ("D0032", "曹雪", "2.50", 0, "0.00"),      # stored debt, no open fine
                   ("D0033", "邓林", "1.20", 30, "5.00"),     # the loan has two history rows with one ret_date
                   ("D0034", "范舟", "3.00", 0, "0.00"),      # a fine on an hour rule
                   ("D0035", "石磊", "2.00", 15, "12.50")]    # the rule of the loan is not in circ_rule
        o.sql("CREATE TEMP TABLE fine_reader_tmp AS SELECT * FROM reader WHERE cert_id = 'D0012';")
        o.sql("CREATE TEMP TABLE fine_cert_tmp AS SELECT * FROM reader_cert WHERE cert_id = 'D0012';")
        for cert, name, debt, credit, ob in readers:
            card = "R8" + cert[1:].rjust(6, "0")
            o.sql("UPDATE fine_reader_tmp SET cert_id = '%s', name = '%s', id_card = '1101011990%s', code08 = '%s', "
                  "debt_flag = %s, volt_flag = 0, credit_num = %d, credit_total_num = %d, obligate = %s;"
                  % (cert, name, cert[1:] + "0000", card, debt, credit, credit, ob))
            o.sql("INSERT INTO reader SELECT * FROM fine_reader_tmp;")
            o.sql("UPDATE fine_cert_tmp SET redr_cert_id = '%s', cert_id = '%s';" % (card, cert))
            o.sql("INSERT INTO reader_cert SELECT * FROM fine_cert_tmp;")
        o.sql("DROP TABLE fine_reader_tmp, fine_cert_tmp;")

        spare = [x for x in self.it[30:] if x[3] == "01" and x[4] == "41" and x[5] == "0"]
        spare = spare[-4:]
        short = self.it[24]      # 10000025, the short-loan copy on the shelf
        hist, fines = [], []

        def late(cert, x, lend_days, keep_days, rule, fine, rule_no=None, unit="D", hms_ret="16:00:00", copies=1):
            t = self.tit[x[2]]
            rule_no = rule_no or rule[0]
            lend_date = c.dt(lend_days, "09:00:00")
            if unit == "H":
                lend_date = c.dt(lend_days, "10:00:00")
                due = c.dt(lend_days, "14:00:00")
                ret = c.dt(lend_days, "20:00:00")
                excess = 6
            else:
                due = c.d(lend_days + rule[3])
                ret = c.dt(lend_days + keep_days, hms_ret)
                excess = keep_days - rule[3]
            for _ in range(copies):
                hist.append((cert, x[0], t[1], t[0], t[4], x[3], lend_date, ret, due, excess, None, 0, None, 0,
                             "0001", "0002", DESK, DESK, None, "0", "0", "0", rule_no, "0"))
            fines.append((cert, x[0], lend_date, unit, ret, due, None, 0, None, 0, rule_no, x[3], "0.00", fine,
                          None, None, "0", None, None))

        late("D0031", spare[0], -90, 50, RULES[0], "4.00")
        late("D0033", spare[1], -80, 42, RULES[0], "1.20", copies=2)
        late("D0034", short, -3, 0, RULES[2], "3.00", unit="H")
        late("D0035", spare[2], -75, 40, RULES[0], "2.00", rule_no="0000000099")
        o.copy("lend_hist", ["cert_id_f", "prop_no_f", "call_no", "marc_rec_no_f", "cls_id", "location_f", "lend_date",
                             "ret_date", "norm_ret_date", "excd_days", "renew_date", "renew_times", "asback_date",
                             "asback_times", "resp_wkr", "ret_wkr", "code1", "code2", "attachment", "preg_flag",
                             "rele_flag", "copy_flag", "rule_no_f", "pda_flag"], hist)
        o.copy("exceed_fine_lst", ["cert_id", "prop_no", "lend_date", "time_unit", "ret_date", "norm_ret_date",
                                   "renew_date", "renew_times", "asback_date", "asback_times", "rule_no_f",
                                   "location_f", "real_fine_amt", "fine_amt", "bill_no", "fine_date",
                                   "debt_deal_flag", "resp_wkr", "remark"], fines)

    def holdings_cases(self):
        """Holdings oddities for the barcode replacement, and today's returns for the current-location
        restore: two workers, copies of 01 and 02, one copy returned twice; their current location is
        the desk that took them back."""
        o, c = self.out, self.c
        t0 = self.tit[0]
        o.copy("indi_acct", ["prop_no", "bar_code", "call_no", "marc_rec_no", "dis_location", "cur_loca",
                             "book_stat_code", "in_date", "resp_wkr"],
               [("P9000001", "90000001", t0[1], t0[0], "01", "01", "41", c.d(-30), "0006")])
        o.copy("item", ["prop_no", "bar_code", "call_no", "marc_rec_no", "location", "cur_loca", "book_stat_code",
                        "book_lend_flag", "in_date", "resp_wkr"],
               [("P9000002", "90000002", None, "9999999999", "01", "01", "41", "0", c.d(-30), "0006")])
        o.copy("indi_acct", ["prop_no", "bar_code", "call_no", "marc_rec_no", "dis_location", "cur_loca",
                             "book_stat_code", "in_date", "resp_wkr"],
               [("P9000002", "90000002", None, "9999999999", "01", "01", "41", c.d(-30), "0006")])
        shelf = [x for x in self.it[30:] if x[4] == "41" and x[5] == "0"]
        a, b = [x for x in shelf if x[3] == "01"][-2:]
        cc, d = [x for x in shelf if x[3] == "02"][-2:]
        ordinary = [r for r in self.rd if r["i"] > 30]
        rows = []
        # copy, reader, lent (day, time), returned (today), worker, desk
        for x, r, lend, lend_hms, ret, wkr, desk in [
                (a, ordinary[0], -10, "09:00:00", "08:30:00", "0001", DESK),
                (b, ordinary[1], -5, "15:00:00", "10:15:00", "0002", DESK),
                (cc, ordinary[2], -7, "11:00:00", "13:40:00", "0001", EAST_DESK),
                (d, ordinary[3], -3, "16:00:00", "17:20:00", "0002", EAST_DESK),
                (a, ordinary[4], 0, "12:00:00", "20:05:00", "0001", DESK)]:
            rule = self.rule_for(x, r)
            t = self.tit[x[2]]
            rows.append((r["cert_id"], x[0], t[1], t[0], t[4], x[3], c.dt(lend, lend_hms), c.dt(0, ret), c.d(lend + rule[3]),
                         0, None, 0, None, 0, "0001", wkr, desk, desk, None, "0", "0", "0", rule[0], "0"))
        o.copy("lend_hist", ["cert_id_f", "prop_no_f", "call_no", "marc_rec_no_f", "cls_id", "location_f", "lend_date",
                             "ret_date", "norm_ret_date", "excd_days", "renew_date", "renew_times", "asback_date",
                             "asback_times", "resp_wkr", "ret_wkr", "code1", "code2", "attachment", "preg_flag",
                             "rele_flag", "copy_flag", "rule_no_f", "pda_flag"], rows)
        for x, desk in ((a, DESK), (b, DESK), (cc, EAST_DESK), (d, EAST_DESK)):
            for table in ("item", "indi_acct"):
                o.sql("UPDATE %s SET cur_loca = '%s' WHERE prop_no = '%s';" % (table, desk, x[0]))

    def reservation_cases(self):
        """Readers D0036..D0041, and copies of titles nobody else uses, for the hand-overs at return.
        Written after everything else and without the seeded generator."""
        o, c = self.out, self.c
        readers = [("D0036", "冯雨", "0.00", "0"),    # reserves, but his only card is cancelled
                   ("D0037", "卫东", "0.00", "1"),    # reservation expired yesterday; collects a fetched copy
                   ("D0038", "蒋青", "0.00", "1"),    # reservation picked up at the east campus
                   ("D0039", "沈宁", "12.00", "1"),   # first fetch request, an open fine over his debt limit
                   ("D0040", "韦晨", "0.00", "1"),    # second fetch request; reserves the hour-rule title
                   ("D0041", "杨帆", "0.00", "1")]    # the loans that come back
        o.sql("CREATE TEMP TABLE rc_reader_tmp AS SELECT * FROM reader WHERE cert_id = 'D0012';")
        o.sql("CREATE TEMP TABLE rc_cert_tmp AS SELECT * FROM reader_cert WHERE cert_id = 'D0012';")
        for cert, name, debt, card_flag in readers:
            card = "R8" + cert[1:].rjust(6, "0")
            o.sql("UPDATE rc_reader_tmp SET cert_id = '%s', name = '%s', id_card = '1101011991%s', code08 = '%s', "
                  "debt_flag = %s, volt_flag = 0, credit_num = 0, credit_total_num = 0, obligate = 0;"
                  % (cert, name, cert[1:] + "0000", card, debt))
            o.sql("INSERT INTO reader SELECT * FROM rc_reader_tmp;")
            o.sql("UPDATE rc_cert_tmp SET redr_cert_id = '%s', cert_id = '%s', cert_flag = '%s';" % (card, cert, card_flag))
            o.sql("INSERT INTO reader_cert SELECT * FROM rc_cert_tmp;")
        o.sql("DROP TABLE rc_reader_tmp, rc_cert_tmp;")
        who = {cert: dict(cert_id=cert, type="01", loans=0) for cert, _, _, _ in readers}

        # titles whose copies all stand on one shelf, none of them used by the cases above
        used = {x[2] for x in self.it[:30]} | {x[2] for x in self.it if x[5] != "0"}
        by_title = {}
        for x in self.it[30:]:
            by_title.setdefault(x[2], []).append(x)

        def free_title(hour, loca="01", copies=3):
            for ti in sorted(by_title):
                xs = by_title[ti]
                if ti in used or (self.tit[ti][2] == "04") != hour or len(xs) < copies:
                    continue
                if all(x[3] == loca and x[4] == "41" and x[5] == "0" for x in xs):
                    used.add(ti)
                    return xs
            raise RuntimeError("no free title for the reservation cases")

        self.loan_rows, self.hist_open = [], []
        reserved, fetched, handed, hourly = free_title(False), free_title(False), free_title(False), free_title(False, copies=1)
        east = next(x for x in self.it[30:] if x[3] == "11" and x[4] == "41" and x[5] == "0" and x[2] not in used)
        self.add_loan(reserved[0], who["D0041"], -5)
        self.add_loan(fetched[0], who["D0041"], -4)
        self.add_loan(east, who["D0041"], -3)
        # lent under the hour rule: due four hours after the lend
        self.add_loan(hourly[0], who["D0041"], 0, "09:00:00")
        hour_rule = RULES[2]
        self.loan_rows[-1] = self.loan_rows[-1][:3] + (c.d(0) + "13:00:00",) + self.loan_rows[-1][4:10] + \
            (hour_rule[0],) + self.loan_rows[-1][11:]
        self.hist_open[-1] = self.hist_open[-1][:22] + (hour_rule[0],) + self.hist_open[-1][23:]
        self.add_loan(handed[0], who["D0037"], -1, "11:00:00")
        handed[0][5] = "3"
        self.hist_open[-1] = self.hist_open[-1][:20] + ("1",) + self.hist_open[-1][21:]
        o.copy("lend_lst", ["prop_no", "cert_id", "lend_date", "norm_ret_date", "renew_date", "renew_times",
                            "asback_date", "asback_times", "attachment", "resp_wkr", "rule_no_f", "lend_flag",
                            "pda_flag", "location_f"], self.loan_rows)
        o.copy("lend_hist", ["cert_id_f", "prop_no_f", "call_no", "marc_rec_no_f", "cls_id", "location_f", "lend_date",
                             "ret_date", "norm_ret_date", "excd_days", "renew_date", "renew_times", "asback_date",
                             "asback_times", "resp_wkr", "ret_wkr", "code1", "code2", "attachment", "preg_flag",
                             "rele_flag", "copy_flag", "rule_no_f", "pda_flag"], self.hist_open)
        for x in (reserved[0], fetched[0], east, hourly[0], handed[0]):
            o.sql("UPDATE item SET book_lend_flag = '%s' WHERE prop_no = '%s';" % (x[5], x[0]))
        o.sql("UPDATE reader SET total_lend_qty = total_lend_qty + 4 WHERE cert_id = 'D0041';")

        t_res, t_fet, t_hand, t_hour = (self.tit[xs[0][2]][1] for xs in (reserved, fetched, handed, hourly))
        o.copy("preg_lst", ["preg_no", "call_no", "location", "cert_id", "preg_date", "preg_end_date",
                            "preg_keep_days", "preg_notice_no", "take_location", "preg_send_addr", "preg_flag"],
               [(1, t_res, "01", "D0037", c.dt(-20, "09:00:00"), c.d(-1), 7, 2, DESK, None, "0"),
                (2, t_res, "01", "D0036", c.dt(-6, "09:00:00"), c.d(20), 7, 2, DESK, None, "0"),
                (3, t_res, "01", "D0038", c.dt(-5, "09:00:00"), c.d(25), 3, 2, EAST_DESK, None, "0"),
                (1, t_hour, "01", "D0040", c.dt(-2, "15:00:00"), c.d(10), 2, 2, DESK, None, "0")])
        o.copy("relegate_lst", ["relegate_no", "call_no", "location", "cert_id", "relegate_date", "relegate_end_date",
                                "relegate_keep_days", "relegate_location", "rele_key_no", "rele_send_addr",
                                "relegate_flag"],
               [(1, t_fet, "01", "D0039", c.dt(-3, "09:00:00"), c.d(27), 5, DESK, "WT000011", None, "0"),
                (2, t_fet, "01", "D0040", c.dt(-3, "10:00:00"), c.d(27), 5, DESK, "WT000012", None, "0"),
                (3, t_fet, "01", "D0037", c.dt(-2, "10:00:00"), c.d(28), 5, EAST_DESK, "WT000013", "东区宿舍", "0"),
                (1, t_hand, "01", "D0037", c.dt(-3, "09:00:00"), c.d(27), 5, DESK, "WT000014", None, "1"),
                (1, t_hand, "01", "D0040", c.dt(-2, "09:00:00"), c.d(28), 5, DESK, "WT000015", None, "0")])
        o.copy("relegate_arri_lst", ["cert_id", "prop_no", "call_no", "relegate_arri_date", "relegate_noti_date",
                                     "relegate_keep_end_date", "relegate_keep_days", "relegate_lend_date",
                                     "relegate_ret_date", "relegate_location", "relegate_find_location",
                                     "relegate_ret_location", "relegate_end_flag", "resp_wkr", "relegate_date",
                                     "rele_key_no", "rele_send_addr"],
               [("D0037", handed[0][0], t_hand, c.dt(-1, "11:00:00"), c.d(-1), c.d(4), 5, None, None, DESK, DESK,
                 None, "1", "0001", c.dt(-3, "09:00:00"), "WT000014", None)])
        # D0039's open fine, from a loan of the fetched copy's title returned late
        late = handed[1]
        t = self.tit[late[2]]
        rule = RULES[0]
        lend_date, ret, due = c.dt(-70, "09:00:00"), c.dt(-10, "16:00:00"), c.d(-70 + rule[3])
        o.copy("lend_hist", ["cert_id_f", "prop_no_f", "call_no", "marc_rec_no_f", "cls_id", "location_f", "lend_date",
                             "ret_date", "norm_ret_date", "excd_days", "renew_date", "renew_times", "asback_date",
                             "asback_times", "resp_wkr", "ret_wkr", "code1", "code2", "attachment", "preg_flag",
                             "rele_flag", "copy_flag", "rule_no_f", "pda_flag"],
               [("D0039", late[0], t[1], t[0], t[4], late[3], lend_date, ret, due, 30, None, 0, None, 0, "0001", "0002",
                 DESK, DESK, None, "0", "0", "0", rule[0], "0")])
        o.copy("exceed_fine_lst", ["cert_id", "prop_no", "lend_date", "time_unit", "ret_date", "norm_ret_date",
                                   "renew_date", "renew_times", "asback_date", "asback_times", "rule_no_f",
                                   "location_f", "real_fine_amt", "fine_amt", "bill_no", "fine_date",
                                   "debt_deal_flag", "resp_wkr", "remark"],
               [("D0039", late[0], lend_date, "D", ret, due, None, 0, None, 0, rule[0], late[3], "0.00", "12.00",
                 None, None, "0", None, None)])
        self.case_copies = dict(reserved=reserved[0][1], fetched=fetched[0][1], east=east[1], hourly=hourly[0][1],
                                handed=handed[0][1])

    def item_window_showcase(self):
        """One title on which every tab of the item information window has rows. Fixed values only (no
        draw from the seeded generator), copies and batches in ranges of their own, and only readers
        without a named role."""
        o, c = self.out, self.c
        m, cn = "0000900001", "I247.5/Z9001"
        long_note = ("展示" * 300) + ("x" * 500)
        fields = [("001", m), ("009", "SHOWCASE"),
                  ("010", "  " + marcgen.sub("a", "978-7-5000-9001-3") + marcgen.sub("d", "CNY36.00")),
                  ("200", "1 " + marcgen.sub("a", "书刊信息展示") + marcgen.sub("f", "林远著")),
                  ("210", "  " + marcgen.sub("a", "澄城") + marcgen.sub("c", "澄枢出版社") + marcgen.sub("d", "2020")),
                  ("300", "  " + marcgen.sub("a", long_note)),
                  ("690", "  " + marcgen.sub("a", "I247.5") + marcgen.sub("v", "5")),
                  ("701", " 0" + marcgen.sub("a", "林远") + marcgen.sub("4", "著"))]
        rec = marcgen.iso2709("nam0 ", fields, False)
        o.copy("marc", ["marc_rec_no", "marc_type", "doc_type_code", "lang_code", "country_code", "marc_use_flag",
                        "cata_oper", "cata_date", "create_oper", "create_date", "opac_flag", "catalog_level",
                        "m_call_no", "m_title", "m_author", "m_publisher", "m_pub_year", "m_isbn", "m_classno"],
               [(m, "C", "01", "CHI", "CN", "3", "0006", c.d(-200), "0006", c.d(-200), "1", "1", cn, "书刊信息展示",
                 "林远", "澄枢出版社", "2020", "978-7-5000-9001-3", "I247.5")])
        pieces = [rec[k:k + 2000] for k in range(0, len(rec), 2000)]
        data = []
        for k in range(0, len(pieces), 3):
            trio = pieces[k:k + 3] + [None] * (3 - len(pieces[k:k + 3]))
            data.append((m, k // 3 + 1, trio[0], trio[1], trio[2]))
        o.copy("marc_data", ["marc_rec_no", "data_serial", "marc01", "marc02", "marc03"], data)
        o.copy("marc_idx", ["marc_rec_no", "marc_idx_grp", "marc_idx_cont", "marc_data_code"],
               [(m, "01", "书刊信息展示", "200a"), (m, "02", "林远", "701a")])
        o.copy("call_no_lst", ["call_no", "marc_rec_no", "circ_type_code", "lend_grd", "cls_id", "year_circ_times",
                               "total_circ_times"], [(cn, m, "01", "1", "1", 6, 21)])
        # copy, barcode, location, state, lent, year and total loans
        copies = [("P9100001", "91000001", "01", "41", "1", 3, 9), ("P9100002", "91000002", "01", "41", "0", 2, 7),
                  ("P9100003", "91000003", "02", "41", "0", 1, 5), ("P9100004", "91000004", "01", "11", "0", 0, 0),
                  ("P9100005", "91000005", "01", "12", "0", 0, 0), ("P9100006", "91000006", "01", "17", "0", 0, 0),
                  ("P9100007", "91000007", "01", "15", "0", 0, 0)]
        o.copy("item", ["prop_no", "bar_code", "call_no", "marc_rec_no", "location", "cur_loca", "book_stat_code",
                        "book_lend_flag", "price", "in_date", "year_circ_times", "total_circ_times", "fst_use_date",
                        "last_use_date", "year", "vol_peri", "carrier_code", "rec_flag_upt_date", "resp_wkr"],
               [(p, b, cn, m, loc, loc, st, lent, "36.00", c.d(-200), y, t, c.d(-190) if t else None,
                 c.d(-3) if t else None, "2020", None, "01", c.d(-200), "0006")
                for p, b, loc, st, lent, y, t in copies])
        o.copy("indi_acct", ["prop_no", "bar_code", "call_no", "marc_rec_no", "dis_location", "cur_loca",
                             "book_stat_code", "price", "carrier_code", "shelf_no", "in_date", "rec_flag_upt_date",
                             "resp_wkr", "year"],
               [(p, b, cn, m, loc, loc, st, "36.00", "01", "A91-00-00%s" % p[-1], c.d(-200), c.d(-200), "0006", "2020")
                for p, b, loc, st, lent, y, t in copies]
               + [("P9100008", "91000008", cn, m, "02", "02", "41", "36.00", "01", "A91-00-008", c.d(-200),
                   c.d(-200), "0006", "2020")])
        ordinary = [r for r in self.rd if r["i"] > 30]
        r1, r2, r3 = ordinary[-1]["cert_id"], ordinary[-2]["cert_id"], ordinary[-3]["cert_id"]
        rule = RULES[0][0]
        o.copy("lend_lst", ["prop_no", "cert_id", "lend_date", "norm_ret_date", "renew_date", "renew_times",
                            "asback_date", "asback_times", "attachment", "resp_wkr", "rule_no_f", "lend_flag",
                            "pda_flag", "location_f"],
               [("P9100001", r1, c.dt(-40), c.d(-10), None, 0, None, 0, None, "0001", rule, lend_signature(c.dt(-40), "P9100001"),
                 "1", "01")])
        hist_cols = ["cert_id_f", "prop_no_f", "call_no", "marc_rec_no_f", "cls_id", "location_f", "lend_date",
                     "ret_date", "norm_ret_date", "excd_days", "renew_date", "renew_times", "asback_date",
                     "asback_times", "resp_wkr", "ret_wkr", "code1", "code2", "attachment", "preg_flag", "rele_flag",
                     "copy_flag", "rule_no_f", "pda_flag"]
        o.copy("lend_hist", hist_cols,
               [(r1, "P9100001", cn, m, "1", "01", c.dt(-40), None, c.d(-10), 0, None, 0, None, 0, "0001", None, DESK,
                 None, None, "0", "0", "0", rule, "1"),
                (r2, "P9100002", cn, m, "1", "01", c.dt(-100), c.dt(-60), c.d(-70), 10, None, 0, None, 0, "0001",
                 "0002", DESK, DESK, None, "0", "0", "0", rule, "0"),
                (r3, "P9100003", cn, m, "1", "02", c.dt(-90), c.dt(-70), c.d(-60), 0, None, 0, None, 0, "0001",
                 "0001", DESK, EAST_DESK, None, "0", "0", "0", rule, "1")])
        o.copy("lend_hist_bak", hist_cols,
               [("D0001", "P9100002", cn, m, "1", "01", c.dt(-800), c.dt(-760), c.d(-770), 10, None, 0, None, 0,
                 "0001", "0001", DESK, DESK, None, "0", "0", "0", rule, "0"),
                ("D0001", "P9100003", cn, m, "1", "02", c.dt(-700), c.dt(-690), c.d(-670), 0, None, 0, None, 0,
                 "0001", "0001", DESK, DESK, None, "0", "0", "0", rule, "1")])
        o.copy("lost_recoup_lst", ["prop_no", "cert_id", "location_f", "recoup_date", "src_price", "tech_fee",
                                   "serv_fee", "real_recoup_amt", "bill_no", "recoup_type", "recoup_flag", "resp_wkr",
                                   "remark"],
               [("P9100002", r2, "01", c.dt(-50 + k), "36.00", "5.00", "5.00", "46.00", None, str(k + 1), "1", "0001",
                 None) for k in range(4)])
        o.copy("reader_volt_lst", ["cert_id", "punish_date", "volt_code", "prop_no", "location_f", "real_fine_amt",
                                   "fine_date", "bill_no", "froz_end_date", "volt_deal_flag", "resp_wkr", "remark",
                                   "real_fine_credit"],
               [(r2, c.dt(-30), "01", "P9100002", "01", "0.00", None, None, None, "1", "0001", None, None),
                (r2, c.dt(-29), "01", "P9100002", "01", "0.00", None, None, None, "6", "0001", None, None),
                (r3, c.dt(-28), "01", "P9100003", "01", "0.00", None, None, None, "9", "0001", None, None)])
        o.sql("UPDATE reader SET volt_flag = coalesce(volt_flag, 0) + 1, debt_flag = coalesce(debt_flag, 0) + 1.00 WHERE cert_id = '%s';" % r2)
        o.copy("deal_batch_lst", ["deal_batch_no", "deal_stat_flag"], [("CL910001", "0"), ("CL910002", "1")])
        o.copy("deal_log", ["prop_no", "deal_type_code", "deal_batch_no", "log_date", "source_state", "fee",
                            "book_target", "resp_wkr", "remark"],
               [("P9100002", "%02d" % k, "CL910001" if k % 2 else "CL910002", c.d(-20 + k), "41", "1.50", None,
                 "0001", None) for k in range(1, 7)])
        o.copy("goto_batch", ["batch_no", "dst_loca", "remark"], [("DB910001", "02", "调往东区"), ("DB910002", "01", None)])
        o.copy("goto_detl", ["batch_no", "prop_no", "deal_date", "src_loca", "src_book_stat", "dst_book_stat", "wkr_no"],
               [("DB910001", "P9100003", c.d(-150), "01", "41", "41", "0001"),
                ("DB910002", "P9100008", c.d(-140), "02", "41", "41", "0001")])
        o.copy("transport_batch", ["batch_no", "source_campus", "target_campus", "batch_type", "batch_flag"],
               [("WL910001", "1", "2", "1", "1"), ("WL910002", "2", "1", "4", "0")])
        o.copy("transport_detl", ["batch_no", "prop_no", "book_flag", "send_date", "send_oper", "send_loca", "rece_date",
                                  "rece_oper", "rece_loca"],
               [("WL910001", "P9100003", "1", c.d(-160), "0001", DESK, c.d(-159), "0002", EAST_DESK),
                ("WL910002", "P9100003", "0", c.d(-2), "0002", EAST_DESK, None, None, None)])
        o.copy("exceed_fine_lst", ["cert_id", "prop_no", "lend_date", "time_unit", "ret_date", "norm_ret_date",
                                   "renew_date", "renew_times", "asback_date", "asback_times", "rule_no_f",
                                   "location_f", "real_fine_amt", "fine_amt", "bill_no", "fine_date",
                                   "debt_deal_flag", "resp_wkr", "remark"],
               [(r2, "P9100002", c.dt(-100), "D", c.dt(-60), c.d(-70), None, 0, None, 0, rule, "01", "0.00", "1.00",
                 None, None, "0", "0001", None),
                (r3, "P9100003", c.dt(-90), "D", c.dt(-70), c.d(-60), None, 0, None, 0, rule, "02", "1.00", "1.00",
                 "PJ910001", c.dt(-70), "1", "0001", None),
                (r3, "P9100003", c.dt(-90), "D", c.dt(-70), c.d(-60), None, 0, None, 0, rule, "02", "-5.00", "0.00",
                 "PJ910002", c.dt(-65), "1", "0001", "退款"),
                (r1, "P9100001", c.dt(-300), "D", c.dt(-250), c.d(-260), None, 0, None, 0, rule, "01", "0.00", "2.00",
                 None, None, "1", "0001", "借阅历史已清理")])
        o.copy("preg_lst", ["preg_no", "call_no", "location", "cert_id", "preg_date", "preg_end_date",
                            "preg_keep_days", "preg_notice_no", "take_location", "preg_send_addr", "preg_flag"],
               [(1, cn, "01", r2, c.dt(-30), c.d(-1), 7, 2, DESK, None, "0"),
                (2, cn, "01", r3, c.dt(-20), c.d(0), 7, 2, DESK, None, "0"),
                (3, cn, "01", r1, c.dt(-15), c.d(5), 7, 2, DESK, None, "1"),
                (4, cn, "01", r2, c.dt(-10), c.d(-5), 7, 2, DESK, None, "2"),
                (5, cn, "01", r3, c.dt(-9), c.d(-5), 7, 2, DESK, None, "4")])
        o.copy("preg_arri_lst", ["prop_no", "call_no_f", "location_f", "cert_id", "preg_arri_date", "noti_send_date",
                                 "keep_end_date", "preg_keep_days", "take_location", "preg_send_addr",
                                 "preg_arri_flag", "take_flag", "pregarri_deal_flag", "resp_wkr"],
               [("P9100002", cn, "01", r1, c.dt(-12), c.d(-12), c.d(-5), 7, DESK, None, None, None, "0", "0001"),
                ("P9100003", cn, "02", r3, c.dt(-11), c.d(-11), c.d(-4), 7, DESK, None, None, "1", "1", "0001")])
        o.copy("relegate_lst", ["relegate_no", "call_no", "location", "cert_id", "relegate_date", "relegate_end_date",
                                "relegate_keep_days", "relegate_location", "rele_key_no", "rele_send_addr",
                                "relegate_flag"],
               [(1, cn, "01", r2, c.dt(-8), c.d(-1), 5, DESK, "WT910001", None, "0"),
                (2, cn, "01", r3, c.dt(-7), c.d(20), 5, DESK, "WT910002", None, "1"),
                (3, cn, "01", r1, c.dt(-6), c.d(20), 5, DESK, "WT910003", None, "4")])
        o.copy("relegate_arri_lst", ["cert_id", "prop_no", "call_no", "relegate_arri_date", "relegate_noti_date",
                                     "relegate_keep_end_date", "relegate_keep_days", "relegate_lend_date",
                                     "relegate_ret_date", "relegate_location", "relegate_find_location",
                                     "relegate_ret_location", "relegate_end_flag", "resp_wkr", "relegate_date",
                                     "rele_key_no", "rele_send_addr"],
               [(r3, "P9100003", cn, c.dt(-6), c.d(-6), c.d(-1), 5, c.d(-5), c.d(-2), DESK, "02", DESK, "4", "0001",
                 c.dt(-7), "WT910002", None)])

    def shelf_cases(self):
        """D0001's open reservations for reservation mode, and every state of the four request tables on
        two titles of their own (I247.5/Z9002, I247.5/Z9003) for the reservation shelf. Fixed values only,
        readers D0042/D0043 and copies 99200001 ... 99200008 of their own."""
        o, c = self.out, self.c
        titles = [("0000900002", "I247.5/Z9002", "预约书架展示", "沈默著", "澄枢出版社", "2021", "978-7-5000-9002-0"),
                  ("0000900003", "I247.5/Z9003", "委托书架展示", "韩青编", "东湖出版社", "2019", "978-7-5000-9003-7")]
        for m, cn, title, author, publisher, year, isbn in titles:
            fields = [("001", m), ("010", "  " + marcgen.sub("a", isbn)),
                      ("200", "1 " + marcgen.sub("a", title) + marcgen.sub("f", author)),
                      ("210", "  " + marcgen.sub("a", "澄城") + marcgen.sub("c", publisher) + marcgen.sub("d", year)),
                      ("690", "  " + marcgen.sub("a", "I247.5") + marcgen.sub("v", "5"))]
            rec = marcgen.iso2709("nam0 ", fields, False)
            o.copy("marc", ["marc_rec_no", "marc_type", "doc_type_code", "lang_code", "country_code", "marc_use_flag",
                            "cata_oper", "cata_date", "create_oper", "create_date", "opac_flag", "catalog_level",
                            "m_call_no", "m_title", "m_author", "m_publisher", "m_pub_year", "m_isbn", "m_classno"],
                   [(m, "C", "01", "CHI", "CN", "3", "0006", c.d(-200), "0006", c.d(-200), "1", "1", cn, title,
                     author, publisher, year, isbn, "I247.5")])
            o.copy("marc_data", ["marc_rec_no", "data_serial", "marc01", "marc02", "marc03"], [(m, 1, rec, None, None)])
            o.copy("call_no_lst", ["call_no", "marc_rec_no", "circ_type_code", "lend_grd", "cls_id"],
                   [(cn, m, "01", "1", "1")])
        z2, z3 = titles[0][1], titles[1][1]
        # copy, title, location, lent flag, logistics batch
        copies = [("P9200001", z2, "01", "2", None), ("P9200002", z2, "01", "2", None),
                  ("P9200003", z2, "01", "2", "WL920001"), ("P9200004", z2, "02", "0", None),
                  ("P9200005", z3, "01", "0", None), ("P9200006", z3, "01", "0", "WL920002"),
                  ("P9200007", z3, "01", "0", None), ("P9200008", z3, "02", "0", None)]
        recno = {t[1]: t[0] for t in titles}
        o.copy("item", ["prop_no", "bar_code", "call_no", "marc_rec_no", "location", "cur_loca", "book_stat_code",
                        "book_lend_flag", "price", "in_date", "year_circ_times", "total_circ_times", "year",
                        "carrier_code", "rec_flag_upt_date", "resp_wkr"],
               [(p, "9" + p[1:], cn, recno[cn], loc, loc, "41", lent, "30.00", c.d(-100), 0, 0, "2021", "01",
                 c.d(-100), "0006") for p, cn, loc, lent, _ in copies])
        o.copy("indi_acct", ["prop_no", "bar_code", "call_no", "marc_rec_no", "dis_location", "cur_loca",
                             "book_stat_code", "price", "carrier_code", "shelf_no", "in_date", "rec_flag_upt_date",
                             "resp_wkr", "year", "move_batch", "batch_no"],
               [(p, "9" + p[1:], cn, recno[cn], loc, loc, "41", "30.00", "01", "A92-00-00%s" % p[-1], c.d(-100),
                 c.d(-100), "0006", "2021", "JJ920001" if batch else None, batch) for p, cn, loc, _, batch in copies])
        o.copy("transport_batch", ["batch_no", "source_campus", "target_campus", "batch_type", "batch_flag"],
               [("WL920001", "2", "1", "1", "0"), ("WL920002", "2", "1", "1", "1")])
        o.copy("transport_detl", ["batch_no", "prop_no", "book_flag", "send_date", "send_oper", "send_loca", "rece_date",
                                  "rece_oper", "rece_loca"],
               [("WL920001", "P9200003", "0", c.d(-2), "0002", EAST_DESK, None, None, None),
                ("WL920002", "P9200006", "1", c.d(-4), "0002", EAST_DESK, c.d(-3), "0001", DESK)])

        o.sql("CREATE TEMP TABLE sc_reader_tmp AS SELECT * FROM reader WHERE cert_id = 'D0012';")
        o.sql("CREATE TEMP TABLE sc_cert_tmp AS SELECT * FROM reader_cert WHERE cert_id = 'D0012';")
        for cert, name, mobile in (("D0042", "严冬", "13900000042"), ("D0043", "华夏", "13900000043")):
            o.sql("UPDATE sc_reader_tmp SET cert_id = '%s', name = '%s', id_card = '1101011992%s', code08 = 'R8%s', "
                  "mobile = '%s', debt_flag = 0, volt_flag = 0, credit_num = 0, credit_total_num = 0, obligate = 0;"
                  % (cert, name, cert[1:] + "0000", cert[1:].rjust(6, "0"), mobile))
            o.sql("INSERT INTO reader SELECT * FROM sc_reader_tmp;")
            o.sql("UPDATE sc_cert_tmp SET redr_cert_id = 'R8%s', cert_id = '%s', cert_flag = '1';"
                  % (cert[1:].rjust(6, "0"), cert))
            o.sql("INSERT INTO reader_cert SELECT * FROM sc_cert_tmp;")
        o.sql("DROP TABLE sc_reader_tmp, sc_cert_tmp;")

        late = "23:59:59"
        o.copy("preg_lst", ["preg_no", "call_no", "location", "cert_id", "preg_date", "preg_end_date",
                            "preg_keep_days", "preg_notice_no", "take_location", "preg_send_addr", "preg_flag"],
               [(1, z2, "01", "D0001", c.dt(-10, "09:00:00"), c.d(-1), 7, 2, DESK, None, "0"),   # expired: red
                (1, z3, "01", "D0001", c.dt(-5, "10:00:00"), c.d(0), 7, 2, EAST_DESK, "东区宿舍3号楼", "0"),
                (2, z3, "01", "D0042", c.dt(-1, late), c.d(20), 7, 2, DESK, None, "0"),
                (3, z3, "01", "D0043", c.dt(-1, "08:00:00"), c.d(20), 7, 2, DESK, None, "0"),
                (1, z3, "02", "D0042", c.dt(-3, "09:00:00"), c.d(10), 7, 2, DESK, None, "2"),
                (4, z3, "01", "DX0404", c.dt(-1, "09:00:00"), c.d(20), 7, 2, DESK, None, "0")])  # no reader row
        o.copy("preg_arri_lst", ["prop_no", "call_no_f", "location_f", "cert_id", "preg_arri_date", "noti_send_date",
                                 "keep_end_date", "preg_keep_days", "take_location", "preg_send_addr",
                                 "preg_arri_flag", "take_flag", "pregarri_deal_flag", "resp_wkr"],
               [("P9200001", z2, "01", "D0042", c.dt(-1, late), c.d(-1), c.d(6), 7, DESK, None, None, "0", "0", "0001"),
                ("P9200002", z2, "01", "D0042", c.dt(-2, "10:00:00"), c.d(-2), c.d(-1), 7, EAST_DESK, "东区宿舍3号楼",
                 None, "1", "0", "0001"),
                ("P9200003", z2, "01", "D0043", c.dt(-2, "11:00:00"), c.d(-2), c.d(5), 7, DESK, None, None, "0", "0",
                 "OPAC"),
                ("P9200005", z3, "01", "D0042", c.dt(-3, "10:00:00"), c.d(-3), c.d(4), 7, DESK, None, None, "0", "1",
                 "0001"),
                ("P9200006", z3, "01", "D0043", c.dt(-3, "11:00:00"), c.d(-3), c.d(4), 7, DESK, None, None, "1", "2",
                 "OPAC"),
                ("P9299999", z3, "01", "D0042", c.dt(-2, "12:00:00"), c.d(-2), c.d(5), 7, DESK, None, None, "0", "0",
                 "0001")])  # no holdings row
        o.copy("relegate_lst", ["relegate_no", "call_no", "location", "cert_id", "relegate_date", "relegate_end_date",
                                "relegate_keep_days", "relegate_location", "rele_key_no", "rele_send_addr",
                                "relegate_flag"],
               [(k + 1, z3, "01", "D0042" if k % 2 == 0 else "D0043", c.dt(-1 - k // 3, late if k == 0 else "09:%02d:00" % k),
                 c.d(20), 5, DESK, "WT92%04d" % (k + 1), "东区宿舍3号楼" if k == 1 else None, str(k))
                for k in range(6)])
        # fetched copies in every end state
        ends = [("P9200007", "1", "01"), ("P9200008", "2", "02"), ("P9200007", "3", "01"), ("P9200004", "4", "02"),
                ("P9200004", "5", "02"), ("P9200007", "6", "01"), ("P9200008", "7", "02"), ("P9200004", "8", "01")]
        o.copy("relegate_arri_lst", ["cert_id", "prop_no", "call_no", "relegate_arri_date", "relegate_noti_date",
                                     "relegate_keep_end_date", "relegate_keep_days", "relegate_lend_date",
                                     "relegate_ret_date", "relegate_location", "relegate_find_location",
                                     "relegate_ret_location", "relegate_end_flag", "resp_wkr", "relegate_date",
                                     "rele_key_no", "rele_send_addr"],
               [("D0043" if k % 2 else "D0042", p, z2 if p == "P9200004" else z3,
                 c.dt(-1 - k // 4, late if k == 0 else "14:%02d:00" % k), c.d(-1 - k // 4), c.d(4), 5,
                 None, None, DESK, find, None, end, "0001", c.dt(-6), "WT93%04d" % (k + 1), None)
                for k, (p, end, find) in enumerate(ends)])
    def placing_cases(self):
        """A title to reserve with copies at three locations (01, 01, 02, 11, 11; one at 01 and one at 11
        on loan), a record with two call numbers, a reader with a delivery address and one at his number of
        reservations. Fixed values only, in ranges of their own."""
        o, c = self.out, self.c
        titles = [("0000900004", "预约地点演示", "周行", "978-7-5000-9004-5", ["I247.5/Z9004"]),
                  ("0000900005", "两个索书号", "吴言", "978-7-5000-9005-2", ["I247.5/Z9005", "I247.5/Z9005-2"])]
        o.copy("marc", ["marc_rec_no", "marc_type", "doc_type_code", "lang_code", "country_code", "marc_use_flag",
                        "cata_oper", "cata_date", "create_oper", "create_date", "opac_flag", "catalog_level",
                        "m_call_no", "m_title", "m_author", "m_publisher", "m_pub_year", "m_isbn", "m_classno"],
               [(m, "C", "01", "CHI", "CN", "3", "0006", c.d(-100), "0006", c.d(-100), "1", "1", calls[0], title,
                 author, "澄枢出版社", "2021", isbn, "I247.5") for m, title, author, isbn, calls in titles])
        for m, title, author, isbn, _ in titles:
            fields = [("001", m), ("010", "  " + marcgen.sub("a", isbn)),
                      ("200", "1 " + marcgen.sub("a", title) + marcgen.sub("f", author + "著")),
                      ("210", "  " + marcgen.sub("a", "澄城") + marcgen.sub("c", "澄枢出版社") + marcgen.sub("d", "2021")),
                      ("690", "  " + marcgen.sub("a", "I247.5")), ("701", " 0" + marcgen.sub("a", author))]
            o.copy("marc_data", ["marc_rec_no", "data_serial", "marc01", "marc02", "marc03"],
                   [(m, 1, marcgen.iso2709("nam0 ", fields, False), None, None)])
        o.copy("marc_idx", ["marc_rec_no", "marc_idx_grp", "marc_idx_cont", "marc_data_code"],
               [row for m, title, author, isbn, _ in titles
                for row in ((m, "01", title, "200a"), (m, "02", author, "701a"), (m, "05", isbn, "010a"))])
        o.copy("call_no_lst", ["call_no", "marc_rec_no", "circ_type_code", "lend_grd", "cls_id", "year_circ_times",
                               "total_circ_times"],
               [(cn, m, "01", "1", "1", 0, 0) for m, _, _, _, calls in titles for cn in calls])
        cn, m = titles[0][4][0], titles[0][0]
        # copy, barcode, call number, record, location, lent
        copies = [("P9300001", "93000001", cn, m, "01", "0"), ("P9300002", "93000002", cn, m, "01", "1"),
                  ("P9300003", "93000003", cn, m, "02", "0"), ("P9300004", "93000004", cn, m, "11", "0"),
                  ("P9300005", "93000005", cn, m, "11", "1"),
                  ("P9300006", "93000006", "I247.5/Z9005", "0000900005", "01", "0"),
                  ("P9300007", "93000007", "I247.5/Z9005-2", "0000900005", "01", "0")]
        o.copy("item", ["prop_no", "bar_code", "call_no", "marc_rec_no", "location", "cur_loca", "book_stat_code",
                        "book_lend_flag", "price", "in_date", "year_circ_times", "total_circ_times", "year",
                        "carrier_code", "rec_flag_upt_date", "resp_wkr"],
               [(p, b, n, r, loc, loc, "41", lent, "28.00", c.d(-100), 0, 0, "2021", "01", c.d(-100), "0006")
                for p, b, n, r, loc, lent in copies])
        o.copy("indi_acct", ["prop_no", "bar_code", "call_no", "marc_rec_no", "dis_location", "cur_loca",
                             "book_stat_code", "price", "carrier_code", "shelf_no", "in_date", "rec_flag_upt_date",
                             "resp_wkr", "year"],
               [(p, b, n, r, loc, loc, "41", "28.00", "01", "A93-00-00%s" % p[-1], c.d(-100), c.d(-100), "0006", "2021")
                for p, b, n, r, loc, lent in copies])
        o.sql("CREATE TEMP TABLE pc_reader_tmp AS SELECT * FROM reader WHERE cert_id = 'D0012';")
        o.sql("CREATE TEMP TABLE pc_cert_tmp AS SELECT * FROM reader_cert WHERE cert_id = 'D0012';")
        # D0044 has the title's two loans and a delivery address; D0045 (type 04) holds his two reservations
        for cert, name, rtype, addr, loans in (("D0044", "郑远", "01", "东区宿舍5号楼302", 2), ("D0045", "秦岚", "04", None, 0)):
            card = "R8" + cert[1:].rjust(6, "0")
            o.sql("UPDATE pc_reader_tmp SET cert_id = '%s', name = '%s', id_card = '1101011992%s', code08 = '%s', "
                  "redr_type_code = '%s', rele_send_flag = '%s', rele_send_addr = %s, debt_flag = 0, volt_flag = 0, "
                  "credit_num = 0, credit_total_num = 0, obligate = 0, total_lend_qty = %d;"
                  % (cert, name, cert[1:] + "0000", card, rtype, "1" if addr else "0",
                     "'%s'" % addr if addr else "NULL", loans))
            o.sql("INSERT INTO reader SELECT * FROM pc_reader_tmp;")
            o.sql("UPDATE pc_cert_tmp SET redr_cert_id = '%s', cert_id = '%s', cert_flag = '1';" % (card, cert))
            o.sql("INSERT INTO reader_cert SELECT * FROM pc_cert_tmp;")
        o.sql("DROP TABLE pc_reader_tmp, pc_cert_tmp;")
        rule = RULES[0][0]
        lent = [(p, loc) for p, b, n, r, loc, flag in copies if flag == "1"]
        o.copy("lend_lst", ["prop_no", "cert_id", "lend_date", "norm_ret_date", "renew_date", "renew_times",
                            "asback_date", "asback_times", "attachment", "resp_wkr", "rule_no_f", "lend_flag",
                            "pda_flag", "location_f"],
               [(p, "D0044", c.dt(-3), c.d(27), None, 0, None, 0, None, "0001", rule,
                 lend_signature(c.dt(-3), p), "0", loc) for p, loc in lent])
        o.copy("lend_hist", ["cert_id_f", "prop_no_f", "call_no", "marc_rec_no_f", "cls_id", "location_f", "lend_date",
                             "ret_date", "norm_ret_date", "excd_days", "renew_date", "renew_times", "asback_date",
                             "asback_times", "resp_wkr", "ret_wkr", "code1", "code2", "attachment", "preg_flag",
                             "rele_flag", "copy_flag", "rule_no_f", "pda_flag"],
               [("D0044", p, cn, m, "1", loc, c.dt(-3), None, None, 0, None, 0, None, 0, "0001", None, DESK, None,
                 None, "0", "0", "0", rule, "0") for p, loc in lent])
        o.copy("preg_lst", ["preg_no", "call_no", "location", "cert_id", "preg_date", "preg_end_date",
                            "preg_keep_days", "preg_notice_no", "take_location", "preg_send_addr", "preg_flag"],
               [(1, "I247.5/Z9005", "01", "D0045", c.dt(-4), c.d(20), 7, 2, DESK, None, "0"),
                (1, "I247.5/Z9005-2", "01", "D0045", c.dt(-4), c.d(20), 7, 2, DESK, None, "0")])
    def reader_window_showcase(self):
        """The reader window's own cases: D0001's photo, and D0046, a reader of the universal-card
        centre ("number-library code" in code02). Fixed values only, appended after all other rows."""
        o = self.out
        o.sql("INSERT INTO reader_portrait (p_cert_id, rearder_portrait) VALUES ('D0001', decode('%s', 'hex'));"
              % portrait_png().hex())
        o.sql("CREATE TEMP TABLE showcase_reader_tmp AS SELECT * FROM reader WHERE cert_id = 'D0012';")
        o.sql("CREATE TEMP TABLE showcase_cert_tmp AS SELECT * FROM reader_cert WHERE cert_id = 'D0012';")
        o.sql("UPDATE showcase_reader_tmp SET cert_id = 'D0046', name = '阮晴', id_card = '110101199004200046', "
              "code02 = 'U0000046-ZV002', code08 = 'R8000046', debt_flag = 0, volt_flag = 0, credit_num = 0, "
              "credit_total_num = 0, obligate = 0;")
        o.sql("INSERT INTO reader SELECT * FROM showcase_reader_tmp;")
        o.sql("UPDATE showcase_cert_tmp SET redr_cert_id = 'R8000046', cert_id = 'D0046';")
        o.sql("INSERT INTO reader_cert SELECT * FROM showcase_cert_tmp;")
        o.sql("DROP TABLE showcase_reader_tmp, showcase_cert_tmp;")
        c = self.c
        # the account, older than the cash book's cases: both flags, items 9 and A and one the tab has no
        # text for
        o.copy("deposit_account_lst", ["cert_id", "payment_item", "payment_time", "payment_flag", "payment_money",
                                       "payment_type", "bill_no", "resp_wkr", "remark"],
               [("D0046", "9", c.dt(-1003, "10:00:00"), "1", "50.00", "0", "RW0001", "0001", "预付款"),
                ("D0046", "A", c.dt(-1002, "10:00:00"), "1", "-20.00", "1", "RW0002", "0001", "加工费冲正"),
                ("D0046", "9", c.dt(-1001, "10:00:00"), "0", "10.00", "2", "RW0003", "0001", "预付款扣除"),
                ("D0046", "Q", c.dt(-1000, "10:00:00"), "1", "1.00", "0", "RW0004", "0001", "未知项目")])
        # restrictions: running, finished, and one whose other reader is not on file
        o.copy("reader_limit", ["cert_id", "f_cert_id", "limit_flag", "limit_type_code", "limit_bgn_date",
                                "limit_end_date", "oper_wkr", "end_wkr", "remark", "oper_date"],
               [("D0046", "D0027", "1", "01", c.d(-60), c.d(300), "0001", None, "教师担保", c.dt(-60)),
                ("D0046", "D0001", "0", "02", c.d(-400), c.d(-35), "0001", "0002", "限制借阅", c.dt(-35)),
                ("D0046", "D9999", "1", "01", c.d(-10), c.d(355), "0001", None, "担保人已注销", c.dt(-10))])
        # credit points of a type of their own on both sides of the two-year range, and one whose code has
        # no type
        o.copy("reader_credit_type", ["credit_code", "credit_name", "credit_type", "credit_num", "credit_flag"],
               [("RW4201", "读者窗口展示", "1", 0, "0")])
        o.copy("reader_credit_detl", ["cert_id", "credit_code", "credit_num", "credit_cont", "credit_date", "resp_wkr"],
               [("D0046", "RW4201", -10, "抵扣", c.dt(-20, "09:00:00"), "0001"),
                ("D0046", "RW4201", 5, "两年内", c.dt(-729, "09:00:00"), "0001"),
                ("D0046", "RW4201", 7, "两年以前", c.dt(-800, "09:00:00"), "0001"),
                ("D0046", "NOTYPE", 3, "无积分类型", c.dt(-15, "09:00:00"), "0001")])
        # reservations and fetch requests at a location of their own, so no queue of the desk moves
        title = self.tit[40][1]
        o.copy("preg_lst", ["preg_no", "call_no", "location", "cert_id", "preg_date", "preg_end_date",
                            "preg_keep_days", "preg_notice_no", "take_location", "preg_send_addr", "preg_flag"],
               [(901, title, "Z9", "S000050", c.dt(-12), c.d(5), 7, 0, "01", None, "2"),
                (902, title, "Z9", "D0046", c.dt(-11), c.d(5), 7, 0, "01", None, "0"),
                (903, title, "Z8", "D0046", c.dt(-30), c.d(-1), 7, 0, "01", None, "0")])
        o.copy("relegate_lst", ["relegate_no", "call_no", "location", "cert_id", "relegate_date", "relegate_end_date",
                                "relegate_keep_days", "relegate_location", "rele_send_addr", "relegate_flag"],
               [(901, title, "Z9", "D0046", c.dt(-9), c.d(5), 7, "01", None, "0"),
                (902, title, "Z8", "D0046", c.dt(-40), c.d(-20), 7, "01", None, "4")])
        # arrivals and fetched copies on copies withdrawn from circulation
        o.sql("INSERT INTO preg_arri_lst (prop_no, cert_id, preg_arri_date, noti_send_date, keep_end_date, "
              "preg_keep_days, take_location, take_flag, pregarri_deal_flag, resp_wkr) "
              "SELECT prop_no, 'D0046', '%s', '%s', '%s', 7, '01', k.take, k.deal, '0001' FROM "
              "(SELECT prop_no, row_number() OVER (ORDER BY prop_no) n FROM item WHERE book_stat_code = '43') i "
              "JOIN (VALUES (1, '0', '0'), (2, '1', '1')) k(n, take, deal) ON k.n = i.n;"
              % (c.dt(-10), c.d(-10), c.d(-3)))
        o.sql("INSERT INTO relegate_arri_lst (cert_id, prop_no, relegate_arri_date, relegate_noti_date, "
              "relegate_keep_end_date, relegate_keep_days, relegate_location, relegate_find_location, "
              "relegate_end_flag, resp_wkr) "
              "SELECT 'D0046', prop_no, '%s', '%s', '%s', 7, '01', '02', k.flag, '0001' FROM "
              "(SELECT prop_no, row_number() OVER (ORDER BY prop_no) n FROM item WHERE book_stat_code = '43') i "
              "JOIN (VALUES (3, '1'), (4, '3'), (5, '4'), (6, '9')) k(n, flag) ON k.n = i.n;"
              % (c.dt(-8), c.d(-8), c.d(-1)))
        # two shelves of three titles and an empty one
        o.copy("virtual_shelf_class", ["class_id", "class_name", "user_id"],
               [("RW42A", "专业书", "D0046"), ("RW42B", "休闲读物", "D0046"), ("RW42C", "空书架", "D0046")])
        o.sql("INSERT INTO virtual_shelf_book (class_id, m_title, m_author, m_publisher, m_pub_year, m_call_no, "
              "m_isbn, in_date) SELECT CASE WHEN n <= 3 THEN 'RW42A' ELSE 'RW42B' END, m_title, m_author, "
              "m_publisher, m_pub_year, m_call_no, m_isbn, '%s' FROM (SELECT marc.*, row_number() OVER "
              "(ORDER BY marc_rec_no) n FROM marc WHERE marc_rec_no BETWEEN '0000000011' AND '0000000016') x;"
              % c.d(-50))
        # suggestions and recommendations in each state
        o.copy("suggest", ["cert_id", "m_title", "m_author", "m_publisher", "sug_date", "repeat_flag", "reason",
                           "order_flag", "dc_reply_flag"],
               [("D0046", "数据库系统概念", "西尔伯沙茨", "机械工业出版社", c.d(-90), 0, None, "0", 1),
                ("D0046", "算法导论", "科尔曼", "机械工业出版社", c.d(-80), 0, None, "0", 0),
                ("D0046", "编译原理", "阿霍", "机械工业出版社", c.d(-70), 1, "已有馆藏", "0", 0),
                ("D0046", "深入理解计算机系统", "布莱恩特", "机械工业出版社", c.d(-60), 0, None, "1", 0)])
        o.copy("recm_doc", ["cert_id", "m_title", "m_author", "m_publisher", "recm_date", "repeat_flag", "reason",
                            "order_reply_flag", "dc_reply_flag"],
               [("D0046", "信息检索导论", "曼宁", "人民邮电出版社", c.d(-50), 0, None, "2", 0),
                ("D0046", "图书馆学概论", "吴慰慈", "高等教育出版社", c.d(-40), 0, "书商缺货", "3", 0),
                ("D0046", "目录学", "佚名", None, c.d(-30), 0, None, "4", 0)])
        # visits and in-library uses
        o.copy("reader_stat", ["cert_id", "read_date_time", "location_f", "resp_wkr"],
               [("D0046", c.dt(-5, "09:10:00"), "01", "0001"), ("D0046", c.dt(-2, "14:00:00"), "02", "0002")])
        o.copy("reader_book_stat", ["cert_id", "prop_no", "date_time", "location_f", "resp_wkr"],
               [("D0046", "P0000031", c.dt(-5, "09:30:00"), "01", "0001")])
        # a desk worker without the password change, the private fields and the red reversal
        o.sql("INSERT INTO lib_worker (wkr_no, wkr_name, password, wkr_flag, code1, code2, catalog_level) "
              "VALUES ('0007', '吴柜台', '7777', '1', '4', '0', '1');")
        o.sql("INSERT INTO user_auth_lst (wkr_no, modu_code) SELECT '0007', modu_code FROM user_auth_lst "
              "WHERE wkr_no = '0001' AND modu_code NOT IN ('4007', '4097', '4038');")
        for table, cols in (("user_comp_lst", "comp_name"), ("user_location", "location")):
            o.sql("INSERT INTO %s (wkr_no, %s) SELECT '0007', %s FROM %s WHERE wkr_no = '0001';"
                  % (table, cols, cols, table))

    def log_showcase(self):
        """The log windows' own cases: loans of today and yesterday of a title of their own (copies
        P9400001 ... at 01 and 02, readers D0047 and D0049), operation-log rows of the last ten days and
        workload counters of 0001. Today's returns lie before 08:00, outside the current-location
        restore's default period; the log rows use only types no other case counts."""
        o, c = self.out, self.c
        m, cn, title, author, isbn = "0000900006", "I247.5/Z9006", "借还日志样书", "方舟", "978-7-5000-9006-9"
        o.copy("marc", ["marc_rec_no", "marc_type", "doc_type_code", "lang_code", "country_code", "marc_use_flag",
                        "cata_oper", "cata_date", "create_oper", "create_date", "opac_flag", "catalog_level",
                        "m_call_no", "m_title", "m_author", "m_publisher", "m_pub_year", "m_isbn", "m_classno"],
               [(m, "C", "01", "CHI", "CN", "3", "0006", c.d(-100), "0006", c.d(-100), "1", "1", cn, title, author,
                 "澄枢出版社", "2022", isbn, "I247.5")])
        fields = [("001", m), ("010", "  " + marcgen.sub("a", isbn)),
                  ("200", "1 " + marcgen.sub("a", title) + marcgen.sub("f", author + "著")),
                  ("210", "  " + marcgen.sub("a", "澄城") + marcgen.sub("c", "澄枢出版社") + marcgen.sub("d", "2022")),
                  ("690", "  " + marcgen.sub("a", "I247.5")), ("701", " 0" + marcgen.sub("a", author))]
        o.copy("marc_data", ["marc_rec_no", "data_serial", "marc01", "marc02", "marc03"],
               [(m, 1, marcgen.iso2709("nam0 ", fields, False), None, None)])
        o.copy("marc_idx", ["marc_rec_no", "marc_idx_grp", "marc_idx_cont", "marc_data_code"],
               [(m, "01", title, "200a"), (m, "02", author, "701a"), (m, "05", isbn, "010a")])
        o.copy("call_no_lst", ["call_no", "marc_rec_no", "circ_type_code", "lend_grd", "cls_id", "year_circ_times",
                               "total_circ_times"], [(cn, m, "01", "1", "1", 5, 5)])
        rules = {"01": RULES[0], "02": RULES[3]}
        # copy, location, reader, lent by, lend day and time, returned (time today, by whom) or None, flags
        loans = [("P9400001", "01", "D0047", "0001", -1, "09:20:00", ("07:40:00", "0002"), "100"),
                 ("P9400002", "02", "D0047", "0002", -1, "14:05:00", None, "010"),
                 ("P9400003", "01", "D0049", "0001", 0, "07:10:00", ("07:55:00", "0001"), "001"),
                 ("P9400004", "02", "D0049", "0001", 0, "09:40:00", None, "110"),
                 ("P9400005", "01", "D0047", "0002", 0, "10:30:00", None, "000")]
        lent = {l[0] for l in loans if l[6] is None}
        copies = [(p, "9" + p[1:], loc) for p, loc in
                  (("P9400001", "01"), ("P9400002", "02"), ("P9400003", "01"), ("P9400004", "02"),
                   ("P9400005", "01"), ("P9400006", "02"))]
        o.copy("item", ["prop_no", "bar_code", "call_no", "marc_rec_no", "location", "cur_loca", "book_stat_code",
                        "book_lend_flag", "price", "in_date", "year_circ_times", "total_circ_times", "year",
                        "carrier_code", "rec_flag_upt_date", "resp_wkr"],
               [(p, b, cn, m, loc, loc, "41", "1" if p in lent else "0", "32.00", c.d(-100), 1, 1, "2022", "01",
                 c.d(-100), "0006") for p, b, loc in copies])
        o.copy("indi_acct", ["prop_no", "bar_code", "call_no", "marc_rec_no", "dis_location", "cur_loca",
                             "book_stat_code", "price", "carrier_code", "shelf_no", "in_date", "rec_flag_upt_date",
                             "resp_wkr", "year"],
               [(p, b, cn, m, loc, loc, "41", "32.00", "01", "A94-00-00%s" % p[-1], c.d(-100), c.d(-100), "0006", "2022")
                for p, b, loc in copies])
        o.sql("CREATE TEMP TABLE ls_reader_tmp AS SELECT * FROM reader WHERE cert_id = 'D0012';")
        o.sql("CREATE TEMP TABLE ls_cert_tmp AS SELECT * FROM reader_cert WHERE cert_id = 'D0012';")
        for cert, name in (("D0047", "柯远山"), ("D0049", "岑晓")):
            card = "R8" + cert[1:].rjust(6, "0")
            total = sum(1 for l in loans if l[2] == cert)
            o.sql("UPDATE ls_reader_tmp SET cert_id = '%s', name = '%s', id_card = '1101011993%s', code08 = '%s', "
                  "redr_type_code = '01', debt_flag = 0, volt_flag = 0, credit_num = 0, credit_total_num = 0, "
                  "obligate = 0, total_lend_qty = %d;" % (cert, name, cert[1:] + "0000", card, total))
            o.sql("INSERT INTO reader SELECT * FROM ls_reader_tmp;")
            o.sql("UPDATE ls_cert_tmp SET redr_cert_id = '%s', cert_id = '%s', cert_flag = '1';" % (card, cert))
            o.sql("INSERT INTO reader_cert SELECT * FROM ls_cert_tmp;")
        o.sql("DROP TABLE ls_reader_tmp, ls_cert_tmp;")
        open_rows, hist = [], []
        for p, loc, cert, wkr, day, hms, ret, flags in loans:
            rule = rules[loc]
            lend_date = c.dt(day, hms)
            due = c.d(day + rule[3])
            if ret is None:
                open_rows.append((p, cert, lend_date, due, None, 0, None, 0, None, wkr, rule[0],
                                  lend_signature(lend_date, p), "0", loc))
                hist.append((cert, p, cn, m, "1", loc, lend_date, None, None, 0, None, 0, None, 0, wkr, None, DESK,
                             None, None, flags[0], flags[1], flags[2], rule[0], "0"))
            else:
                hist.append((cert, p, cn, m, "1", loc, lend_date, c.dt(0, ret[0]), due, 0, None, 0, None, 0, wkr,
                             ret[1], DESK, EAST_DESK, None, flags[0], flags[1], flags[2], rule[0], "0"))
        o.copy("lend_lst", ["prop_no", "cert_id", "lend_date", "norm_ret_date", "renew_date", "renew_times",
                            "asback_date", "asback_times", "attachment", "resp_wkr", "rule_no_f", "lend_flag",
                            "pda_flag", "location_f"], open_rows)
        o.copy("lend_hist", ["cert_id_f", "prop_no_f", "call_no", "marc_rec_no_f", "cls_id", "location_f", "lend_date",
                             "ret_date", "norm_ret_date", "excd_days", "renew_date", "renew_times", "asback_date",
                             "asback_times", "resp_wkr", "ret_wkr", "code1", "code2", "attachment", "preg_flag",
                             "rele_flag", "copy_flag", "rule_no_f", "pda_flag"], hist)

        # the operation log: day, time, type, worker, workstation, copy, record, card, data 1-3
        east, main = "东校区流通台", "总馆流通总台"
        rows = []

        def log(day, hms, typ, wkr, comp, prop=None, marc=None, cert=None, d1=None, d2=None, d3=None):
            place = None if comp is None else east if comp == "EASTDESK" else main
            rows.append((c.d(day), hms, typ, wkr, comp, place, marc, prop, cert,
                         d1, d2, d3))

        for day in range(-9, 1):
            log(day, "08:01:%02d" % (-day), "60042", "0002", "ZOVIDESK" if day % 2 else "EASTDESK", d1="zovi")
            log(day, "17:30:%02d" % (-day), "60043", "0002", "ZOVIDESK" if day % 2 else "EASTDESK")
        for k, (p, loc, cert, wkr, day, hms, ret, flags) in enumerate(loans):
            if ret is None or day < 0:  # a due date put off later on the day of the loan
                log(day, "16:%02d:00" % k, "41005", wkr, "ZOVIDESK", p, m, cert, c.d(day + 30), c.d(day + 37))
        log(-8, "09:00:00", "41004", "OPAC", None, None, m, "D0047", "中文图书借阅室")
        log(-6, "10:12:00", "41004", "SELF", None, None, m, "D0049", "外文图书借阅室")
        log(0, "08:30:00", "41005", "SMS", None, "P9400002", m, "D0047", c.d(14), c.d(21))
        log(0, "10:00:00", "41005", "SMS", None, "P9400004", m, "D0049", c.d(14), c.d(21))
        log(-3, "12:00:00", "41005", "SELF", None, "P9499999", m, "D0047", c.d(3), c.d(10))
        log(-7, "15:20:00", "41004", "0001", "ZOVIDESK", None, m, "D0005", "中文图书借阅室")
        log(-7, "15:25:00", "41004", "0002", "EASTDESK", None, m, "D0005", "外文图书借阅室")
        log(-2, "18:00:00", "42044", "0001", "ZOVIDESK", d1="2", d2="LTOFF_%s.txt" % c.d(-2).replace("-", ""))
        log(-2, "18:05:00", "42045", "0002", "ZOVIDESK", d1="流通数据恢复（成功/失败：2/0）")
        log(-1, "18:10:00", "42046", "0001", "EASTDESK", d1="清理日志记录成功")
        log(-9, "10:00:00", "30001", "0002", "ZOVIDESK", "P9400006", m, None, "外文图书借阅室", "41")
        log(-9, "10:01:00", "30001", "0002", "ZOVIDESK", "P9400005", m, None, "中文图书借阅室", "41")
        log(0, "07:00:00", "45099", "0001", "ZOVIDESK", "P9400001", m)  # a type without a log_type row
        o.copy("log_detl", ["log_date", "log_time", "log_type", "wkr_no", "computer", "location_name", "marc_rec_no",
                            "prop_no", "cert_id", "data1", "data2", "data3"], rows)

        # 0001's workload: today, earlier this month, earlier this year and last year; 309 is not a desk
        # job and 499 has no job_type row
        today = c.today
        days = [today]
        if today.day > 1:
            days.append(today.replace(day=1))
        if today.month > 1:
            days.append(today.replace(month=1, day=15))
        days.append(today.replace(year=today.year - 1, day=min(today.day, 28)))
        work = []
        for n, d in enumerate(days):
            for job, kind, vol, amount in (("401", 3, 4, "0.00"), ("402", 2, 3, "0.00"), ("403", 1, 2, "0.00"),
                                           ("415", 0, 1, "1.50")):
                work.append(("0001", job, d.isoformat(), kind + n, vol + n, amount))
        work.append(("0001", "309", days[-1].isoformat(), 1, 1, "0.00"))
        work.append(("0001", "499", today.isoformat(), 1, 1, "0.00"))
        o.copy("wkr_job_qty", ["wkr_no_f", "job_type", "oper_date", "kind", "volume", "amount"], work)
    def violation_cases(self):
        """Readers D0071..D0074 and their violations in every state. Fixed values only (no draw from the
        seeded generator), written after everything else so that every row above stays as it was."""
        o, c = self.out, self.c
        # cert_id, name, credit points, prepayment
        readers = [("D0071", "严峻", 0, "0.00"),    # every state; suspensions ending yesterday, today, tomorrow
                   ("D0072", "柏青", 30, "0.00"),   # a paid suspension and a penalty with points deducted
                   ("D0073", "江河", 0, "10.00"),   # prepayment and a penalty due
                   ("D0074", "白雪", 0, "8.00")]    # prepayment and no violation at all
        o.sql("CREATE TEMP TABLE volt_reader_tmp AS SELECT * FROM reader WHERE cert_id = 'D0012';")
        o.sql("CREATE TEMP TABLE volt_cert_tmp AS SELECT * FROM reader_cert WHERE cert_id = 'D0012';")
        for cert, name, credit, ob in readers:
            card = "R8" + cert[1:].rjust(6, "0")
            o.sql("UPDATE volt_reader_tmp SET cert_id = '%s', name = '%s', id_card = '1101011990%s', code08 = '%s', "
                  "debt_flag = 0, volt_flag = 0, credit_num = %d, credit_total_num = %d, obligate = %s;"
                  % (cert, name, cert[1:] + "0000", card, credit, credit, ob))
            o.sql("INSERT INTO reader SELECT * FROM volt_reader_tmp;")
            o.sql("UPDATE volt_cert_tmp SET redr_cert_id = '%s', cert_id = '%s';" % (card, cert))
            o.sql("INSERT INTO reader_cert SELECT * FROM volt_cert_tmp;")
        o.sql("DROP TABLE volt_reader_tmp, volt_cert_tmp;")

        def volt(cid, days, code, fine, froz, flag, remark, fine_date=None, bill=None, credit=None):
            return (cid, c.dt(days, "10:00:00"), code, None, None, fine, fine_date, bill, froz, flag, "0001", remark,
                    credit)
        volts = [volt("D0071", -20, "03", "10.00", c.d(-1), "3", "冒用证件,罚款并停借"),
                 volt("D0071", -19, "02", "0.00", c.d(0), "1", "停借到今天"),
                 volt("D0071", -18, "02", "0.00", c.d(1), "1", "停借到明天"),
                 volt("D0071", -17, "99", "0.00", c.d(0), "6", "停止预约到今天"),
                 volt("D0071", -16, "99", "0.00", c.d(1), "6", "停止预约到明天"),
                 volt("D0071", -15, "98", "0.00", c.d(-2), "7", "停止委托已到期"),
                 volt("D0071", -14, "01", "5.00", None, "2", "损坏书刊"),
                 volt("D0071", -13, "97", "0.00", None, "4", "预约到书未取"),
                 volt("D0071", -12, "97", "0.00", None, "5", "委托到书未取"),
                 volt("D0071", -11, "04", "5.00", None, "0", "违反阅览规则", c.dt(-11, "10:05:00"), "VT0071001"),
                 volt("D0072", -10, "02", "20.00", c.d(20), "1", "罚款已交,停借中", c.dt(-10, "10:05:00"),
                      "VT0072001"),
                 volt("D0072", -9, "01", "10.00", None, "2", "损坏书刊,扣积分", credit=-5),
                 volt("D0073", -8, "01", "4.00", None, "2", "损坏书刊")]
        o.copy("reader_volt_lst", ["cert_id", "punish_date", "volt_code", "prop_no", "location_f", "real_fine_amt",
                                   "fine_date", "bill_no", "froz_end_date", "volt_deal_flag", "resp_wkr", "remark",
                                   "real_fine_credit"], volts)
        o.copy("deposit_account_lst", ["cert_id", "payment_item", "payment_time", "payment_flag", "payment_money",
                                       "payment_type", "bill_no", "resp_wkr", "remark"],
               [("D0071", "2", c.dt(-11, "10:05:00"), "1", "5.00", "0", "VT0071001", "0001", "违反阅览规则"),
                ("D0072", "2", c.dt(-10, "10:05:00"), "1", "20.00", "0", "VT0072001", "0001", "罚款已交,停借中")])
        o.copy("reader_credit_detl", ["cert_id", "credit_code", "credit_num", "credit_cont", "credit_date", "resp_wkr"],
               [("D0072", "900006", -5, "损坏书刊", c.dt(-9, "10:00:00"), "0001")])
        o.sql("UPDATE reader r SET volt_flag = v.n FROM (SELECT cert_id, count(*) AS n FROM reader_volt_lst "
              "WHERE volt_deal_flag > '0' AND volt_deal_flag < '4' AND cert_id IN ('D0071', 'D0072', 'D0073') "
              "GROUP BY cert_id) v WHERE r.cert_id = v.cert_id;")

    def compact_shelving(self):
        """The compact store: one title (I247.5/Z9008) whose copies 99800001 ... 99800009 were returned
        early today (before 08:00, the returns other windows count start later) in every state the put-back window sorts, requests of the compact-shelving queue in every
        state today and ten days ago, and two locations out of use whose group or branch is out of use
        (for the location chooser). Fixed values only; reader D0048 of its own."""
        o, c = self.out, self.c
        m, cn = "0000900008", "I247.5/Z9008"
        fields = [("001", m), ("010", "  " + marcgen.sub("a", "978-7-5000-9008-2")),
                  ("200", "1 " + marcgen.sub("a", "密集库展示") + marcgen.sub("f", "程远著")),
                  ("210", "  " + marcgen.sub("a", "澄城") + marcgen.sub("c", "澄枢出版社") + marcgen.sub("d", "2018")),
                  ("690", "  " + marcgen.sub("a", "I247.5") + marcgen.sub("v", "5"))]
        rec = marcgen.iso2709("nam0 ", fields, False)
        o.copy("marc", ["marc_rec_no", "marc_type", "doc_type_code", "lang_code", "country_code", "marc_use_flag",
                        "cata_oper", "cata_date", "create_oper", "create_date", "opac_flag", "catalog_level",
                        "m_call_no", "m_title", "m_author", "m_publisher", "m_pub_year", "m_isbn", "m_classno"],
               [(m, "C", "01", "CHI", "CN", "3", "0006", c.d(-300), "0006", c.d(-300), "1", "1", cn, "密集库展示",
                 "程远", "澄枢出版社", "2018", "978-7-5000-9008-2", "I247.5")])
        o.copy("marc_data", ["marc_rec_no", "data_serial", "marc01", "marc02", "marc03"], [(m, 1, rec, None, None)])
        o.copy("marc_idx", ["marc_rec_no", "marc_idx_grp", "marc_idx_cont", "marc_data_code"],
               [(m, "01", "密集库展示", "200a"), (m, "02", "程远", "701a"), (m, "05", "978-7-5000-9008-2", "010a")])
        o.copy("call_no_lst", ["call_no", "marc_rec_no", "circ_type_code", "lend_grd", "cls_id"], [(cn, m, "01", "1", "1")])
        # copy, state, lent flag, shelf number, return times today
        copies = [("P9800001", "41", "0", "M01-01-001", ["06:00:00"]),               # shelved
                  ("P9800002", "41", "0", "M01-01-002", ["06:10:00"]),               # shelved
                  ("P9800003", "3C", "0", "M01-01-003", ["06:20:00"]),               # 停借: put back
                  ("P9800004", "3B", "0", "M01-01-004", ["06:30:00"]),               # not found by the search
                  ("P9800005", "41", "2", "M01-01-005", ["06:40:00"]),               # held for D0048
                  ("P9800006", "41", "3", "M01-01-006", ["06:50:00"]),               # lent on a fetch request
                  ("P9800007", "41", "1", "M01-01-007", ["06:05:00"]),               # lent again since
                  ("P9800008", "41", "0", "M01-01-008", ["06:15:00", "07:15:00"]),   # returned twice
                  ("P9800009", "41", "0", None, ["07:30:00"])]                       # no shelf number
        o.copy("item", ["prop_no", "bar_code", "call_no", "marc_rec_no", "location", "cur_loca", "book_stat_code",
                        "book_lend_flag", "price", "in_date", "year_circ_times", "total_circ_times", "year",
                        "carrier_code", "rec_flag_upt_date", "resp_wkr"],
               [(p, "9" + p[1:], cn, m, "01", "01", st, lent, "30.00", c.d(-300), len(rt), len(rt), "2018", "01",
                 c.d(-300), "0006") for p, st, lent, shelf, rt in copies])
        o.copy("indi_acct", ["prop_no", "bar_code", "call_no", "marc_rec_no", "dis_location", "cur_loca",
                             "book_stat_code", "price", "carrier_code", "shelf_no", "in_date", "rec_flag_upt_date",
                             "resp_wkr", "year"],
               [(p, "9" + p[1:], cn, m, "01", "01", st, "30.00", "01", shelf, c.d(-300), c.d(-300), "0006", "2018")
                for p, st, lent, shelf, rt in copies])
        o.sql("CREATE TEMP TABLE dense_reader_tmp AS SELECT * FROM reader WHERE cert_id = 'D0012';")
        o.sql("CREATE TEMP TABLE dense_cert_tmp AS SELECT * FROM reader_cert WHERE cert_id = 'D0012';")
        o.sql("UPDATE dense_reader_tmp SET cert_id = 'D0048', name = '程密', id_card = '110101199200480000', "
              "code08 = 'R8000048', mobile = '13900000048', debt_flag = 0, volt_flag = 0, credit_num = 0, "
              "credit_total_num = 0, obligate = 0;")
        o.sql("INSERT INTO reader SELECT * FROM dense_reader_tmp;")
        o.sql("UPDATE dense_cert_tmp SET redr_cert_id = 'R8000048', cert_id = 'D0048', cert_flag = '1';")
        o.sql("INSERT INTO reader_cert SELECT * FROM dense_cert_tmp;")
        o.sql("DROP TABLE dense_reader_tmp, dense_cert_tmp;")
        rule = RULES[0][0]
        o.copy("lend_lst", ["prop_no", "cert_id", "lend_date", "norm_ret_date", "renew_date", "renew_times",
                            "asback_date", "asback_times", "attachment", "resp_wkr", "rule_no_f", "lend_flag",
                            "pda_flag", "location_f"],
               [(p, "D0048", c.dt(0, "11:00:00"), c.d(30), None, 0, None, 0, None, "0001", rule,
                 lend_signature(c.dt(0, "11:00:00"), p), "0", "01") for p in ("P9800006", "P9800007")])
        o.copy("preg_arri_lst", ["prop_no", "call_no_f", "location_f", "cert_id", "preg_arri_date", "noti_send_date",
                                 "keep_end_date", "preg_keep_days", "take_location", "preg_send_addr",
                                 "preg_arri_flag", "take_flag", "pregarri_deal_flag", "resp_wkr"],
               [("P9800005", cn, "01", "D0048", c.dt(0, "06:40:00"), c.d(0), c.d(7), 7, DESK, None, None, "0", "0",
                 "0001")])
        hist = []
        for p, st, lent, shelf, rt in copies:
            for t in rt:
                hist.append(("D0048", p, cn, m, "1", "01", c.dt(-5, t), c.dt(0, t), c.d(25), 0, "0001", "0001",
                             DESK, DESK, "0", "0", "0", rule, "0"))
        o.copy("lend_hist", ["cert_id_f", "prop_no_f", "call_no", "marc_rec_no_f", "cls_id", "location_f", "lend_date",
                             "ret_date", "norm_ret_date", "excd_days", "resp_wkr", "ret_wkr", "code1", "code2",
                             "preg_flag", "rele_flag", "copy_flag", "rule_no_f", "pda_flag"], hist + [
                            ("D0048", p, cn, m, "1", "01", c.dt(0, "11:00:00"), None, c.d(30), 0, "0001", None, DESK,
                             None, "0", "0", "0", rule, "0") for p in ("P9800006", "P9800007")])
        # the queue: both kinds in every state today, an unknown state and kind, and rows ten days ago
        queue = [("0", "3", "M01-01-001", 0, "09:01:00"), ("0", "7", "M01-01-002", 0, "09:02:00"),
                 ("0", "8", "M01-01-003", 0, "09:03:00"), ("0", "9", "M01-01-005", 0, "09:04:00"),
                 ("0", "A", "M01-01-006", 0, "09:05:00"), ("1", "3", "M01-01-001", 0, "10:01:00"),
                 ("1", "7", "M01-01-002", 0, "10:02:00"), ("1", "8", "M01-01-003", 0, "10:03:00"),
                 ("1", "9", "M01-01-008", 0, "10:04:00"), ("1", "A", "M01-01-008", 0, "10:05:00"),
                 ("1", "X", "M01-01-007", 0, "10:06:00"), ("2", "3", "M01-01-007", 0, "10:07:00"),
                 ("0", "8", "M01-01-001", -10, "09:00:00"), ("1", "8", "M01-01-002", -10, "09:30:00")]
        rows = []
        for k, (kind, status, addr, day, t) in enumerate(queue):
            stamp = c.dt(day, t)   # "yyyy-mm-ddhh:mm:ss"
            p = "P98000%02d" % int(addr[-1])
            rows.append((stamp[:10].replace("-", "") + t.replace(":", "") + "%04d" % (k + 1), "9" + p[1:],
                         "密集库展示", "程远", cn, addr, "0001", kind, stamp[:10] + " " + t, status,
                         "回库队列" if kind == "1" else "开架队列"))
        o.copy("job_queue", ["id", "barcode", "maintitle", "author", "callnos", "addr", "u_id", "i_type", "op_time",
                             "status", "hh_remark"], rows)
        o.copy("loca_group", ["group_id", "group_name", "use_flag"], [("G09", "停用借阅区", "0")])
        o.copy("branch", ["branch_id", "branch_name", "use_flag"], [("B9", "停用分馆", "0")])
        o.copy("location_lst", ["location", "location_name", "location_property", "short_loca_name", "group_id",
                                "branch_id", "loca_use"],
               [("31", "旧书库", "1", "旧书库", "G09", "B1", "0"), ("32", "分馆旧藏", "2", "分馆旧藏", "G02", "B9", "0")])

    # -- a year at a large library (large scale only) --------------------------

    def activity(self, a):
        """What the query windows read, at a large library's rates: two years of the operation log,
        workload counters and payments, paid overdue fines and readers with 50 to 80 open ones,
        reservations and copies on the reservation shelf, fetch requests and compact-shelving requests.
        Written last, from a generator of its own, so that every row above stays as it was."""
        o, c = self.out, self.c
        rng = random.Random(self.rng.getrandbits(64))
        rng_choice, rng_random, randrange = rng.choice, rng.random, rng.randrange
        readers = [r for r in self.rd if r["i"] > 1000 and r["debt"] == 0 and r["volt"] == 0]
        shelf = [x for x in self.it[30:] if x[4] == "41" and x[5] == "0" and x[3] in ("01", "02")]
        rng.shuffle(shelf)
        shelf_pool = iter(shelf)
        lendable = [x for x in self.it[30:] if x[4] == "41" and x[3] in ("01", "02")]
        workers = ["0001"] * 5 + ["0002"] * 4 + ["0003"] * 2 + ["0005"]
        place = {WORKSTATION: "总馆流通总台", "EASTDESK": "东校区流通台"}
        loca_name = {"01": "中文图书借阅室", "02": "外文图书借阅室"}

        def at(day, secs):
            return c.dt(day, "%02d:%02d:%02d" % (secs // 3600, secs // 60 % 60, secs % 60))

        def desk_of(wkr):
            return "EASTDESK" if wkr == "0005" or (wkr == "0003" and rng_random() < 0.5) else WORKSTATION

        # the operation log: lends, returns and renewals mostly, the desk's other work and the services'
        kinds = (["41001"] * 35 + ["41002"] * 35 + ["41003"] * 14 + ["41004"] * 4 + ["42015"] * 3 + ["42014"] * 2
                 + ["41005"] * 2 + ["42009", "42010"] + ["60042", "60043"])
        log = []
        for day in range(-730, 1):
            n = int(a["log_per_day"] * (0.8 + 0.4 * rng_random()))
            for secs in sorted(randrange(8 * 3600, 21 * 3600) for _ in range(n)):
                typ = rng_choice(kinds)
                hms = "%02d:%02d:%02d" % (secs // 3600, secs // 60 % 60, secs % 60)
                if typ in ("60042", "60043"):
                    wkr = rng_choice(workers)
                    comp = desk_of(wkr)
                    log.append((c.d(day), hms, typ, wkr, comp, place[comp], None, None, None, None, None, None))
                    continue
                x = rng_choice(lendable)
                t = self.tit[x[2]]
                cert = rng_choice(readers)["cert_id"]
                wkr = rng_choice(workers) if rng_random() < 0.9 else rng_choice(("SELF", "OPAC", "SMS"))
                comp = desk_of(wkr) if wkr[0] == "0" else None
                d1 = d2 = d3 = None
                if typ in ("41001", "41003"):
                    d1, d2 = c.d(day + 30), RULES[0][0]
                elif typ == "41002":
                    late = randrange(1, 40) if rng_random() < 0.1 else 0
                    d1, d2 = str(late), "%.2f" % (late * 0.1)
                elif typ == "41005":
                    d1, d2 = c.d(day + 10), c.d(day + 17)
                elif typ in ("41004", "42014", "42015"):
                    d1 = loca_name[x[3]]
                    d2 = None if typ == "41004" else t[1]
                elif typ == "42009":
                    d1, d2 = "违反阅览规则", "交款"
                elif typ == "42010":
                    d1, d2, d3 = "违反阅览规则", "已处理", "5.00"
                log.append((c.d(day), hms, typ, wkr, comp, place.get(comp), t[0], x[0], cert, d1, d2, d3))
        o.copy("log_detl", ["log_date", "log_time", "log_type", "wkr_no", "computer", "location_name", "marc_rec_no",
                            "prop_no", "cert_id", "data1", "data2", "data3"], log)
        del log

        # workload counters of the desk staff; 0001's days of the log windows' own case are left to it
        today = c.today
        kept = {today, today.replace(day=1), today.replace(month=1, day=15),
                today.replace(year=today.year - 1, day=min(today.day, 28))}
        work = []
        for day in range(-730, 1):
            d = today + datetime.timedelta(days=day)
            for wkr in ("0001", "0002", "0003", "0005"):
                if wkr == "0001" and d in kept:
                    continue
                for job, mean in (("401", 120), ("402", 120), ("403", 40), ("404", 10), ("414", 2), ("415", 8),
                                  ("419", 1)):
                    vol = randrange(mean // 2, mean * 3 // 2 + 2)
                    amount = "%.2f" % (vol * 0.8) if job in ("414", "415") else "0.00"
                    work.append((wkr, job, d.isoformat(), max(1, vol * 9 // 10), vol, amount))
        o.copy("wkr_job_qty", ["wkr_no_f", "job_type", "oper_date", "kind", "volume", "amount"], work)

        # returned loans with their fines: paid ones with their payment, and readers with 50 to 80 open ones
        hist, fines, money = [], [], []
        seen = set()
        bill_no = [0]

        def late_return(r, x, lend_day, late_days):
            rule = self.rule_for(x, r)
            if rule[2] != "D":
                return None
            t = self.tit[x[2]]
            lend = at(lend_day, randrange(9 * 3600, 20 * 3600))
            ret = at(lend_day + rule[3] + late_days, randrange(9 * 3600, 20 * 3600))
            if lend_day + rule[3] + late_days > 0 or (r["cert_id"], x[0], lend) in seen:
                return None
            seen.add((r["cert_id"], x[0], lend))
            due = c.d(lend_day + rule[3])
            hist.append((r["cert_id"], x[0], t[1], t[0], t[4], x[3], lend, ret, due, late_days, None, 0, None, 0,
                         rng_choice(workers), rng_choice(workers), DESK, DESK, None, "0", "0", "0", rule[0], "0"))
            fine = "%.2f" % (min(late_days, rule[14]) * float(rule[15])
                             + max(0, late_days - rule[14]) * float(rule[16]))
            return rule, lend, ret, due, fine

        def payment(cert, item, when, amount, ptype="0", flag="1", remark=None):
            bill_no[0] += 1
            b = "BK%s%07d" % (when[:10].replace("-", ""), bill_no[0])
            money.append((cert, item, when, flag, amount, ptype, b, rng_choice(workers), remark))
            return b

        while len(fines) < a["paid_fines"]:
            r, x = rng_choice(readers), rng_choice(lendable)
            f = late_return(r, x, -randrange(60, 760), randrange(1, 60))
            if f is None:
                continue
            rule, lend, ret, due, fine = f
            b = payment(r["cert_id"], "5", ret, fine)
            fines.append((r["cert_id"], x[0], lend, "D", ret, due, None, 0, None, 0, rule[0], x[3], fine, fine, b, ret,
                          "1", money[-1][7], None))
        debtors = rng.sample(readers, a["fine_readers"])
        for r in debtors:
            want = randrange(50, 81)
            n = 0
            while n < want:
                x = rng_choice(lendable)
                lend_day = -randrange(80, 700)
                f = late_return(r, x, lend_day, randrange(1, min(60, -lend_day - 31)))
                if f is None:
                    continue
                rule, lend, ret, due, fine = f
                fines.append((r["cert_id"], x[0], lend, "D", ret, due, None, 0, None, 0, rule[0], x[3], "0.00", fine,
                              None, None, "0", None, None))
                n += 1
        o.copy("lend_hist", ["cert_id_f", "prop_no_f", "call_no", "marc_rec_no_f", "cls_id", "location_f", "lend_date",
                             "ret_date", "norm_ret_date", "excd_days", "renew_date", "renew_times", "asback_date",
                             "asback_times", "resp_wkr", "ret_wkr", "code1", "code2", "attachment", "preg_flag",
                             "rele_flag", "copy_flag", "rule_no_f", "pda_flag"], hist)
        o.copy("exceed_fine_lst", ["cert_id", "prop_no", "lend_date", "time_unit", "ret_date", "norm_ret_date",
                                   "renew_date", "renew_times", "asback_date", "asback_times", "rule_no_f",
                                   "location_f", "real_fine_amt", "fine_amt", "bill_no", "fine_date",
                                   "debt_deal_flag", "resp_wkr", "remark"], fines)
        o.sql("UPDATE reader r SET debt_flag = f.s FROM (SELECT cert_id, sum(fine_amt) AS s FROM exceed_fine_lst "
              "WHERE debt_deal_flag = '0' AND cert_id IN (%s) GROUP BY cert_id) f WHERE r.cert_id = f.cert_id;"
              % ", ".join("'%s'" % r["cert_id"] for r in debtors))
        del hist, fines

        # the cash book's other payments: deposits and their refunds, cards, violations, prepayments, copies
        items = (["0"] * 8 + ["1"] * 4 + ["2"] * 6 + ["3", "4", "7"] + ["8"] * 10 + ["6"] + ["9", "A", "B"])
        for day in range(-730, 1):
            n = int(a["payments_per_day"] * (0.7 + 0.6 * rng_random()))
            for secs in sorted(randrange(8 * 3600, 21 * 3600) for _ in range(n)):
                item = rng_choice(items)
                flag = "0" if item in ("0", "8") and rng_random() < 0.2 else "1"
                amount = {"0": "100.00", "1": "10.00", "6": "0.00"}.get(item, "%d.%d0" % (randrange(1, 60), randrange(10)))
                ptype = "0" if rng_random() < 0.7 else str(randrange(1, 8))
                payment(rng_choice(readers)["cert_id"], item, at(day, secs), amount, ptype, flag)
        o.copy("deposit_account_lst", ["cert_id", "payment_item", "payment_time", "payment_flag", "payment_money",
                                       "payment_type", "bill_no", "resp_wkr", "remark"], money)
        del money

        # reservations of the last two months (those over a month old met or cancelled), copies on the
        # reservation shelf of the last ten days, fetch requests and fetched copies
        preg_no, pregs, met = {}, [], []
        for k in range(a["reservations"]):
            x, r = rng_choice(lendable), rng_choice(readers)
            cn = self.tit[x[2]][1]
            key = (cn, x[3])
            preg_no[key] = preg_no.get(key, 0) + 1
            day = -randrange(0, 60)
            flag = "0" if day > -30 else rng_choice("12")
            pregs.append((preg_no[key], cn, x[3], r["cert_id"], at(day, randrange(8 * 3600, 22 * 3600)), c.d(day + 30),
                          7, 2, DESK if rng_random() < 0.8 else EAST_DESK, None, flag))
            if flag == "1":
                # a met reservation's copy came back for the reader a week later and was collected
                met.append((x[0], cn, x[3], r["cert_id"], at(day + 7, 10 * 3600), c.d(day + 7), c.d(day + 14), 7,
                            pregs[-1][8], None, None, "1", "1", workers[k % len(workers)]))
        o.copy("preg_lst", ["preg_no", "call_no", "location", "cert_id", "preg_date", "preg_end_date",
                            "preg_keep_days", "preg_notice_no", "take_location", "preg_send_addr", "preg_flag"], pregs)
        held, arrivals = [], met
        for k in range(a["arrivals"]):
            x, r = next(shelf_pool), rng_choice(readers)
            day = -randrange(0, 10)
            held.append((x[0], "2"))
            arrivals.append((x[0], self.tit[x[2]][1], x[3], r["cert_id"], at(day, randrange(8 * 3600, 21 * 3600)),
                             c.d(day), c.d(day + 7), 7, DESK if rng_random() < 0.8 else EAST_DESK, None, None, "0", "0",
                             "OPAC" if rng_random() < 0.1 else rng_choice(workers)))
        o.copy("preg_arri_lst", ["prop_no", "call_no_f", "location_f", "cert_id", "preg_arri_date", "noti_send_date",
                                 "keep_end_date", "preg_keep_days", "take_location", "preg_send_addr",
                                 "preg_arri_flag", "take_flag", "pregarri_deal_flag", "resp_wkr"], arrivals)
        rele_no, reles = {}, []
        for k in range(a["fetches"]):
            x, r = rng_choice(lendable), rng_choice(readers)
            cn = self.tit[x[2]][1]
            rele_no[(cn, x[3])] = rele_no.get((cn, x[3]), 0) + 1
            day = -randrange(0, 30)
            reles.append((rele_no[(cn, x[3])], cn, x[3], r["cert_id"], at(day, randrange(8 * 3600, 22 * 3600)),
                          c.d(day + 30), 5, DESK, "WT5%07d" % (k + 1), None, "0" if day > -7 else "1"))
        o.copy("relegate_lst", ["relegate_no", "call_no", "location", "cert_id", "relegate_date", "relegate_end_date",
                                "relegate_keep_days", "relegate_location", "rele_key_no", "rele_send_addr",
                                "relegate_flag"], reles)
        fetched = []
        for k in range(a["fetch_arrivals"]):
            x, r = next(shelf_pool), rng_choice(readers)
            day = -randrange(0, 7)
            held.append((x[0], "3"))
            fetched.append((r["cert_id"], x[0], self.tit[x[2]][1], at(day, randrange(8 * 3600, 21 * 3600)), c.d(day),
                            c.d(day + 5), 5, None, None, DESK, x[3], None, "1", rng_choice(workers), c.dt(day - 2),
                            "WT6%07d" % (k + 1), None))
        o.copy("relegate_arri_lst", ["cert_id", "prop_no", "call_no", "relegate_arri_date", "relegate_noti_date",
                                     "relegate_keep_end_date", "relegate_keep_days", "relegate_lend_date",
                                     "relegate_ret_date", "relegate_location", "relegate_find_location",
                                     "relegate_ret_location", "relegate_end_flag", "resp_wkr", "relegate_date",
                                     "rele_key_no", "rele_send_addr"], fetched)
        o.sql("CREATE TEMP TABLE held_tmp (prop_no varchar(30), flag varchar(1));")
        o.copy("held_tmp", ["prop_no", "flag"], held)
        o.sql("UPDATE item SET book_lend_flag = h.flag FROM held_tmp h WHERE item.prop_no = h.prop_no;")
        o.sql("DROP TABLE held_tmp;")

        # a year of the compact store's requests, nearly all done
        jobs = []
        for k in range(a["shelving_jobs"]):
            x = rng_choice(lendable)
            day, secs = -randrange(0, 365), randrange(8 * 3600, 21 * 3600)
            when = at(day, secs)
            status = "8" if day < 0 or rng_random() < 0.6 else rng_choice("379A")
            jobs.append(("%s%06d" % (when[:10].replace("-", "") + when[10:].replace(":", ""), k + 1), x[0],
                         "M%02d-%02d-%03d" % (randrange(1, 20), randrange(1, 30), randrange(1, 200)),
                         rng_choice(workers), rng_choice("01"), when[:10] + " " + when[10:], status))
        o.sql("CREATE TEMP TABLE job_tmp (id numeric(20), prop_no varchar(30), addr varchar(60), u_id varchar(10), "
              "i_type varchar(1), op_time timestamp(0), status varchar(1));")
        o.copy("job_tmp", ["id", "prop_no", "addr", "u_id", "i_type", "op_time", "status"], jobs)
        o.sql("INSERT INTO job_queue (id, barcode, maintitle, author, callnos, addr, u_id, i_type, op_time, status, "
              "hh_remark) SELECT j.id, i.bar_code, m.m_title, m.m_author, i.call_no, j.addr, j.u_id, j.i_type, "
              "j.op_time, j.status, CASE j.i_type WHEN '1' THEN '回库队列' ELSE '开架队列' END "
              "FROM job_tmp j JOIN item i ON i.prop_no = j.prop_no JOIN marc m ON m.marc_rec_no = i.marc_rec_no;")
        o.sql("DROP TABLE job_tmp;")

    def regional_circulation(self):
        # Only with --regional, after everything else, so that the default output stays as it was.
        o, c = self.out, self.c
        o.sql("UPDATE sys_comm_para SET sys_para_value = 'QY001' WHERE sys_para_code = '60';")
        o.sql("CREATE VIEW qylt_lend_lst_all AS SELECT * FROM qylt.qylt_lend_lst_all;")
        o.copy("qylt.qylt_lend_lst_all",
               ["cert_id", "prop_no", "lend_date", "norm_ret_date", "marc_rec_no", "bar_code", "call_no", "location_name",
                "attachment", "price", "renew_times", "m_title", "m_author", "m_publisher", "lib_code_book",
                "lib_code_reader"],
               [("D0021", "QY2-0000001", c.dt(-20), c.d(10), "QY20000001", "QY200001", "I247.5/12", "第二图书馆借阅室",
                 None, "28.00", 0, "江城旧事", "林远", "澄枢出版社", "QY002", "QY001"),
                ("D0021", "QY2-0000002", c.dt(-5), c.d(25), "QY20000002", "QY200002", "TP312/88", "第二图书馆借阅室",
                 "光盘1张", "45.00", 1, "程序设计基础", "周宁", "澄枢大学出版社", "QY002", "QY001")])

    def reader_extras(self):
        o, c = self.out, self.c
        o.copy("reader_limit", ["cert_id", "f_cert_id", "limit_flag", "limit_type_code", "limit_bgn_date",
                                "limit_end_date", "oper_wkr", "end_wkr", "remark", "oper_date"],
               [("D0024", "D0027", "1", "01", c.d(-300), c.d(65), "0001", None, "教师担保", c.dt(-300))])
        o.copy("virtual_shelf_class", ["class_id", "class_name", "user_id"], [("VS0001", "我的书架", "D0001")])
        t = self.tit[0]
        o.copy("virtual_shelf_book", ["class_id", "m_title", "m_author", "m_publisher", "m_pub_year", "m_call_no",
                                      "m_isbn", "in_date"], [("VS0001", "演示书目", "佚名", None, None, t[1], None,
                                                              c.d(-10))])
        o.copy("suggest", ["cert_id", "m_title", "m_author", "m_publisher", "sug_date", "repeat_flag", "reason",
                           "order_flag", "dc_reply_flag"],
               [("D0001", "数据库系统概论", "王珊", "高等教育出版社", c.d(-15), 0, None, "0", 0)])
        o.copy("reader_stat", ["cert_id", "read_date_time", "location_f", "resp_wkr"],
               [("D0001", c.dt(-1, "08:30:00"), DESK, "SELF")])

    def cash_book(self):
        """Payments for the cash book: every item and pay type today, earlier months and years, credits,
        unknown codes, D0005 (two cards), and one reader's day that sums to an income of 90.00."""
        o, c = self.out, self.c
        rows, seq = [], [0]

        def pay(cid, item, days, hms, flag, amount, ptype, wkr, remark=None):
            seq[0] += 1
            rows.append((cid, item, c.dt(days, hms), flag, amount, ptype, "CB%s%04d" % (c.d(days).replace("-", ""),
                         seq[0]), wkr, remark))

        # every item and every pay type today, by 0001 and 0002
        for n, item in enumerate("0123456789AB"):
            pay("S000041", item, 0, "09:%02d:00" % n, "1", "%d.50" % (n + 1), str(n % 8), "0001" if n % 2 else "0002")
        pay("S000041", "0", 0, "10:00:00", "0", "20.00", "0", "0001", "退押金")
        pay("S000041", "5", 0, "10:01:00", "0", "-3.00", "1", "0002", "红冲")
        pay("S000041", "8", 0, "10:02:00", "0", "1.00", "2", "0001", "预付款退回")
        pay("S000041", "Z", 0, "10:03:00", "1", "4.00", "0", "0001", "未知项目")
        pay("S000041", "8", 0, "10:04:00", "1", "6.00", "9", "0001", "未知交款方式")
        pay("S000041", "8", 0, "10:05:00", "2", "7.00", "0", "0002", "未知标志")
        # D0005, whose two cards both begin with "R"
        pay("D0005", "1", 0, "11:00:00", "1", "10.00", "0", "0001", "补证")
        pay("D0005", "5", -2, "11:00:00", "1", "2.40", "0", "0002")
        # earlier months and years
        for days in (-35, -70, -400, -800):
            pay("S000042", "5", days, "15:00:00", "1", "1.20", "0", "0001")
            pay("S000042", "0", days, "15:10:00", "1", "50.00", "1", "0002", "押金")
        # one reader's day: 95.00 deposit, 3.00 waived, 2.00 prepaid, 5.00 refunded: an income of 90.00
        pay("S000043", "0", -3, "09:00:00", "1", "95.00", "0", "0001")
        pay("S000043", "6", -3, "09:10:00", "1", "3.00", "0", "0001")
        pay("S000043", "2", -3, "09:20:00", "1", "2.00", "2", "0001")
        pay("S000043", "0", -3, "09:30:00", "0", "5.00", "0", "0001")
        o.copy("deposit_account_lst", ["cert_id", "payment_item", "payment_time", "payment_flag", "payment_money",
                                       "payment_type", "bill_no", "resp_wkr", "remark"], rows)
        self.bill_details()

    def bill_details(self):
        """Bills whose fines, violations or compensations the cash book opens and reverses, all of
        readers S000044 to S000046 on the day before yesterday (bills "RV..."), in items and states of
        their own: the readers' debts and open violations stay as they are."""
        o, c = self.out, self.c
        day = c.d(-2).replace("-", "")
        money, fines, volts, recoups = [], [], [], []

        def pay(cid, item, hms, amount, bill, ptype="0", flag="1"):
            money.append((cid, item, c.dt(-2, hms), flag, amount, ptype, bill, "0001", None))

        def fine(cid, x, amount, bill, due=None):
            it = self.it[x]
            fines.append((cid, it[0], c.dt(-40, "10:%02d:00" % (x % 60)), "D", c.dt(-3, "16:00:00"), c.d(-10), None, 0,
                          None, 0, "0000000001", it[3], amount, due or amount, bill, c.dt(-2, "10:00:00"), "1",
                          "0001", None))

        def volt(cid, minute, code, amount, bill, x):
            it = self.it[x]
            volts.append((cid, c.dt(-2, "11:%02d:00" % minute), code, it[0], it[3], amount, c.dt(-2, "11:30:00"), bill,
                          None, "0", "0001", None, None))

        def recoup(cid, x, amount, bill, rtype, remark=None):
            it = self.it[x]
            recoups.append((it[0], cid, it[3], c.dt(-2, "14:00:00"), it[7], "5.00", "3.00", amount, bill, rtype, "1",
                            "0001", remark))

        b = "RV%s01" % day    # three fines of 3.00, 3.00 and 4.00
        pay("S000044", "5", "10:00:00", "10.00", b)
        for x, amount in ((40, "3.00"), (41, "3.00"), (42, "4.00")):
            fine("S000044", x, amount, b)
        b = "RV%s02" % day    # fines that sum to 0
        pay("S000044", "5", "10:05:00", "2.00", b)
        fine("S000044", 43, "0.00", b)
        fine("S000044", 44, "0.00", b)
        b = "RV%s03" % day    # one fine of 3.00, and one whose copy has left the library
        pay("S000044", "5", "10:10:00", "3.00", b)
        fine("S000044", 45, "3.00", b)
        fines.append(("S000044", "GONE0001", c.dt(-40, "10:00:00"), "D", c.dt(-3, "16:00:00"), c.d(-10), None, 0, None,
                      0, "0000000001", "01", "1.50", "1.50", b, c.dt(-2, "10:00:00"), "1", "0001", None))
        pay("S000044", "5", "10:15:00", "6.00", "RV%s04E" % day)   # a bill ending in E: HCRV...04
        pay("S000044", "5", "10:20:00", "6.00", "RV%s05C" % day)   # ending in C: not reversible
        pay("S000044", "5", "10:25:00", "5.00", "HC20240105101010")   # a reversal's own row
        pay("S000044", "5", "10:30:00", "4.00", "RV%s06" % day)    # its HC number is taken
        pay("S000044", "8", "10:31:00", "1.00", "HCRV%s06" % day)
        pay("S000044", "5", "10:35:00", "7.00", "RV%s07" % day)    # no fine rows
        pay("S000044", "6", "10:40:00", "0.00", "RV%s08" % day)    # waived
        fine("S000044", 46, "0.00", "RV%s08" % day, due="2.50")
        b = "RV%s11" % day    # two violations
        pay("S000045", "2", "11:30:00", "15.00", b)
        volt("S000045", 1, "01", "10.00", b, 47)
        volt("S000045", 2, "04", "5.00", b, 48)
        b = "RV%s12" % day    # one violation
        pay("S000045", "2", "11:35:00", "2.50", b)
        volt("S000045", 3, "04", "2.50", b, 49)
        for item, rtype, x in (("3", "2", 50), ("4", "3", 51), ("7", "1", 52)):
            b = "RV%s2%s" % (day, item)
            pay("S000046", item, "14:0%s:00" % item, "25.00", b + "B")
            recoup("S000046", x, "25.00", b, rtype)
        recoup("S000046", 53, "30.00", "RV%s23" % day, "2", "第二行")
        o.copy("exceed_fine_lst", ["cert_id", "prop_no", "lend_date", "time_unit", "ret_date", "norm_ret_date",
                                   "renew_date", "renew_times", "asback_date", "asback_times", "rule_no_f",
                                   "location_f", "real_fine_amt", "fine_amt", "bill_no", "fine_date",
                                   "debt_deal_flag", "resp_wkr", "remark"], fines)
        o.copy("reader_volt_lst", ["cert_id", "punish_date", "volt_code", "prop_no", "location_f", "real_fine_amt",
                                   "fine_date", "bill_no", "froz_end_date", "volt_deal_flag", "resp_wkr", "remark",
                                   "real_fine_credit"], volts)
        o.copy("lost_recoup_lst", ["prop_no", "cert_id", "location_f", "recoup_date", "src_price", "tech_fee",
                                   "serv_fee", "real_recoup_amt", "bill_no", "recoup_type", "recoup_flag",
                                   "resp_wkr", "remark"], recoups)
        o.copy("deposit_account_lst", ["cert_id", "payment_item", "payment_time", "payment_flag", "payment_money",
                                       "payment_type", "bill_no", "resp_wkr", "remark"], money)


if __name__ == "__main__":
    main()
