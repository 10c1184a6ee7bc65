"""Bibliographic records for the demo library: CNMARC and USMARC in ISO 2709.

Directory lengths and offsets count the bytes of the record text in GBK, the
way the desk parses them."""

FT = "\x1e"  # field terminator
RT = "\x1d"  # record terminator
SF = "\x1f"  # subfield delimiter

CN_TITLE_A = ["中国", "现代", "古代", "世界", "城市", "乡村", "数字", "网络", "海洋", "山川",
              "经济", "社会", "文化", "历史", "哲学", "艺术", "科学", "工程", "数据", "智能"]
CN_TITLE_B = ["发展", "研究", "概论", "简史", "导论", "原理", "方法", "实践", "问题", "探索",
              "教程", "手册", "文集", "思想", "变迁", "结构", "设计", "分析", "评论", "记忆"]
CN_TITLE_C = ["", "", "", "新编", "第二版", "修订版", "上册", "下册", "入门", "精要"]
CN_SURNAMES = ["王", "李", "张", "刘", "陈", "杨", "黄", "赵", "周", "吴", "徐", "孙", "马", "朱", "胡",
               "郭", "何", "林", "罗", "高"]
CN_GIVEN = ["伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟", "涛",
            "明", "超", "秀英", "华", "建国", "志强", "文博", "晓东", "海燕"]
CN_PUBLISHERS = [("北京", "人民出版社"), ("北京", "商务印书馆"), ("北京", "中华书局"), ("上海", "上海古籍出版社"),
                 ("北京", "科学出版社"), ("北京", "清华大学出版社"), ("北京", "高等教育出版社"),
                 ("南京", "江苏人民出版社"), ("杭州", "浙江大学出版社"), ("广州", "广东人民出版社")]
CN_CLASSES = ["A81", "B21", "C91", "D61", "F12", "G25", "H31", "I247.5", "I207.22", "J21", "K20",
              "K825.6", "N09", "O13", "O4", "P5", "Q94", "R2", "S5", "TP312", "TP18", "TU2", "U4", "X2"]
CN_SUBJECTS = ["小说", "散文", "历史研究", "经济发展", "计算机程序", "人工智能", "城市规划", "中国文学",
               "物理学", "数学分析", "环境保护", "教育研究", "图书馆学", "艺术史", "哲学思想"]
CN_SERIES = ["当代学术丛书", "大学教材系列", "文史知识文库", "科学前沿丛书", "名家文集"]

EN_WORDS_A = ["Modern", "Introduction to", "Principles of", "A History of", "Essays on", "Advanced",
              "Foundations of", "Readings in", "Studies in", "Handbook of"]
EN_WORDS_B = ["Economics", "Physics", "Literature", "Computing", "Philosophy", "Linguistics", "Statistics",
              "Architecture", "Biology", "Library Science", "Chemistry", "Sociology"]
EN_SURNAMES = ["Smith", "Johnson", "Brown", "Taylor", "Miller", "Wilson", "Moore", "Clark", "Lewis", "Walker"]
EN_GIVEN = ["John", "Mary", "David", "Susan", "Peter", "Anne", "Robert", "Linda", "James", "Helen"]
EN_PUBLISHERS = [("New York", "Springer"), ("Oxford", "Oxford University Press"), ("Cambridge", "Cambridge University Press"),
                 ("Boston", "MIT Press"), ("London", "Routledge")]
EN_CLASSES = ["H31", "O4", "TP3", "I561", "B1", "F0", "G25"]


def isbn13(rng, group="7"):
    body = "978" + group + "".join(str(rng.randrange(10)) for _ in range(12 - 3 - len(group)))
    s = sum(int(c) * (1 if i % 2 == 0 else 3) for i, c in enumerate(body))
    check = (10 - s % 10) % 10
    digits = body + str(check)
    return "%s-%s-%s-%s-%s" % (digits[:3], digits[3:3 + len(group)], digits[3 + len(group):8], digits[8:12], digits[12])


def sub(code, value):
    return SF + code + value


def iso2709(leader_tail, fields, us):
    """fields: list of (tag, data) where data excludes the field terminator.
    leader_tail: the 5 leader characters after the length (status, type, level, ...)."""
    dirs = []
    body = []
    pos = 0
    for tag, data in fields:
        text = data + FT
        n = len(text.encode("gbk"))
        dirs.append("%s%04d%05d" % (tag, n, pos))
        body.append(text)
        pos += n
    directory = "".join(dirs) + FT
    base = 24 + len(directory)
    total = base + pos + 1
    entry = "4500" if us else "450 "
    leader = "%05d%s22%05d%s%s" % (total, leader_tail, base, "   " if us else " " * 3, entry)
    rec = leader + directory + "".join(body) + RT
    assert len(rec.encode("gbk")) == total, "ISO 2709 length mismatch"
    return rec


class Title:
    __slots__ = ("marc_rec_no", "us", "title", "author", "publisher", "place", "year", "isbn",
                 "cls", "subject", "record", "price", "pages")


def make_title(rng, marc_rec_no, us, today):
    t = Title()
    t.marc_rec_no = marc_rec_no
    t.us = us
    t.year = str(rng.randrange(1985, today.year + 1))
    t.pages = str(rng.randrange(80, 900))
    t.price = "%.2f" % (rng.randrange(1500, 12000) / 100.0)
    if us:
        t.title = "%s %s" % (rng.choice(EN_WORDS_A), rng.choice(EN_WORDS_B))
        t.author = "%s, %s" % (rng.choice(EN_SURNAMES), rng.choice(EN_GIVEN))
        t.place, t.publisher = rng.choice(EN_PUBLISHERS)
        t.isbn = isbn13(rng, "0")
        t.cls = rng.choice(EN_CLASSES)
        t.subject = rng.choice(EN_WORDS_B)
    else:
        t.title = rng.choice(CN_TITLE_A) + rng.choice(CN_TITLE_B) + rng.choice(CN_TITLE_C)
        t.author = rng.choice(CN_SURNAMES) + rng.choice(CN_GIVEN)
        t.place, t.publisher = rng.choice(CN_PUBLISHERS)
        t.isbn = isbn13(rng, "7")
        t.cls = rng.choice(CN_CLASSES)
        t.subject = rng.choice(CN_SUBJECTS)
    t.record = us_record(t, today) if us else cn_record(t, rng, today)
    return t


def cn_record(t, rng, today):
    entered = today.strftime("%Y%m%d")
    f100 = entered + "d" + t.year + "    em y0chiy50      ea"
    fields = [
        ("001", t.marc_rec_no),
        ("010", "  " + sub("a", t.isbn) + sub("d", "CNY" + t.price)),
        ("100", "  " + sub("a", f100)),
        ("101", "0 " + sub("a", "chi")),
        ("200", "1 " + sub("a", t.title) + sub("f", t.author + "著")),
        ("210", "  " + sub("a", t.place) + sub("c", t.publisher) + sub("d", t.year)),
        ("215", "  " + sub("a", t.pages + "页") + sub("d", "24cm")),
    ]
    if rng.random() < 0.3:
        series = rng.choice(CN_SERIES)
        fields.append(("225", "2 " + sub("a", series)))
        fields.append(("461", " 0" + sub("1", "2001 " + sub("a", series))))
    fields += [
        ("606", "0 " + sub("a", t.subject) + sub("x", "研究")),
        ("690", "  " + sub("a", t.cls) + sub("v", "5")),
        ("701", " 0" + sub("a", t.author) + sub("4", "著")),
    ]
    return iso2709("nam0 ", fields, False)


def us_record(t, today):
    entered = today.strftime("%y%m%d")
    f008 = entered + "s" + t.year + "nyu           000 0 eng d"
    fields = [
        ("001", t.marc_rec_no),
        ("008", f008),
        ("020", "  " + sub("a", t.isbn.replace("-", ""))),
        ("050", " 4" + sub("a", t.cls)),
        ("100", "1 " + sub("a", t.author + ".")),
        ("245", "10" + sub("a", t.title + " /") + sub("c", t.author + ".")),
        ("260", "  " + sub("a", t.place + " :") + sub("b", t.publisher + ",") + sub("c", t.year + ".")),
        ("300", "  " + sub("a", t.pages + " p. ;") + sub("c", "24 cm.")),
        ("650", " 0" + sub("a", t.subject + ".")),
    ]
    return iso2709("nam  ", fields, True)


def gbk_cut(text, limit):
    """The longest prefix of text whose GBK encoding fits in limit bytes."""
    b = text.encode("gbk")
    if len(b) <= limit:
        return text
    return b[:limit].decode("gbk", errors="ignore")
