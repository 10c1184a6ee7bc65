// Slip texts from the templates under CFG/LT and from the built-in layouts, and the slip sheet.
#include "dbfixture.h"
#include "zovi_testpaths.h"

#include "platform/gbk.h"
#include "printing/slips.h"
#include "runtime/printtable.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

using basLibCommon::PrtTable;
using namespace printing;

namespace {

const QString kLibrary = QStringLiteral("澄枢示范图书馆");
// Has to stay the date part of the server time that SetUp sets, since [单据日期] and [催还日期] are
// expected to print this value.
const QString kToday = QStringLiteral("2026-03-15");

// A table of one or more rows whose column k holds "值k", the kind in its last column.
PrtTable slipTable(const QString &kind, int kindCol, int rows = 1)
{
    PrtTable t;
    t.resize(rows, kindCol);
    for (int r = 1; r <= rows; ++r) {
        // The text names its own column, so an expected "值12" shows which column a placeholder was
        // filled from. Row 0 and column 0 are left unset.
        for (int k = 1; k < kindCol; ++k)
            t.set(r, k, QStringLiteral("值%1").arg(k));
        // The kind is read from the last column of the table, so the bound given to resize decides
        // where it has to go.
        t.set(r, kindCol, kind);
    }
    return t;
}

// Fixture for the slip texts. SetUp pins the server clock and clears the template folder except
// for LT_book.ini and LT_reader.ini; writeTemplate puts up a template, and slip lays out a table
// and returns its first slip. With no template up, that slip is the built-in one, so a test picks
// between the two by calling writeTemplate or not.
class SlipTest : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure inside DbTest::SetUp returns only from that function, so it is
        // checked again before the clock and the template folder are touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        setServerNow(QStringLiteral("2026-03-15 10:00:00"));
        // "LT" is joined on without a separator, so the path from setting 14 must already end in
        // one.
        m_lt = QDir(basLibCommon::LocalPath(basLibCommon::GetSysInfo(14).toString()) + QStringLiteral("LT"));
        // the demo installation's templates: each test puts up what it uses
        for (const QString &f : m_lt.entryList({QStringLiteral("LT_*.ini")}, QDir::Files))
            if (f != QStringLiteral("LT_book.ini") && f != QStringLiteral("LT_reader.ini"))
                m_lt.remove(f);
    }
    // Takes the bytes as they are, for files that must be empty, not GBK or plain noise. The file
    // is closed when f goes out of scope, so a slip laid out after the call reads all of it. A
    // failed open ends only this helper, not the calling test.
    void writeTemplate(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_lt.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Encodes to GBK because templates are decoded from it.
    void writeTemplate(const QString &name, const QString &text) { writeTemplate(name, platform::toGbk(text)); }
    // With one slip to a line, row 1's slip is in cell (1, 1). Going through LaySlips rather than
    // BuiltInSlip keeps the template lookup in play.
    QString slip(const PrtTable &t) { return LaySlips(t, 1).cells.text(1, 1); }

    QDir m_lt;
};

// A golden file that cannot be opened comes back as empty bytes, which the caller has to rule out
// before comparing.
QByteArray golden(const QString &name)
{
    QFile f(QStringLiteral(ZOVI_SOURCE_DIR "/tests/printing/golden/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}

TEST_F(SlipTest, BuiltInSlipsOfEveryFamilyMatchTheirGoldenFiles)
{
    struct Case {
        const char *file;
        QString kind;
        int kindCol;
        // Overrides for cells that need particular values; left empty where the "值k" cells will
        // do. Calling an empty std::function throws, hence the check before the call below.
        std::function<void(PrtTable &)> cells;
    };
    const Case cases[] = {
        {"RedrAsback", SlipKind::RedrAsback, 17, {}},
        {"OverAsback", SlipKind::OverAsback, 16, {}},
        {"RetAsback", SlipKind::RetAsback, 16, {}},
        {"ExceedFine", SlipKind::ExceedFine, 17, {}},
        {"Volt", SlipKind::Volt, 17, {}},
        {"Lend", SlipKind::Lend, 12, {}},
        {"Ret", SlipKind::Ret, 14, [](PrtTable &t) { t.set(1, RetCol::OverDays, QStringLiteral("5天")); }},
        {"money", SlipKind::Money, 12,
         [](PrtTable &t) {
             t.set(1, MoneyCol::Debit, QStringLiteral("12"));
             t.set(1, MoneyCol::Credit, 0.0);
         }},
        {"print", SlipKind::Print, 12,
         [](PrtTable &t) {
             t.set(1, PrintCol::Debit, QStringLiteral("12.5"));
             t.set(1, PrintCol::Credit, QStringLiteral("2"));
         }},
        {"reg", SlipKind::Reg, 9, [](PrtTable &t) { t.set(1, 4, QStringLiteral("5")); }},
        {"loss2", QStringLiteral("遗失"), 22,
         [](PrtTable &t) {
             // Column 14 is the way, 18 the total, and 19, 16, 17 and 20 its parts: 10 + 2 + 1 + 0
             // makes 13, stored with a minus sign.
             t.set(1, 14, QStringLiteral("2"));
             t.set(1, 18, -13.0);
             t.set(1, 19, QStringLiteral("10"));
             t.set(1, 16, QStringLiteral("2"));
             t.set(1, 17, 1.0);
             t.set(1, 20, QStringLiteral("0"));
         }},
        {"loss5", QStringLiteral("遗失"), 22,
         [](PrtTable &t) {
             // The same amounts as in the case above but with way 5. Columns 14, 17 and 18 change
             // between text and number, so both forms of a value are read.
             t.set(1, 14, 5.0);
             t.set(1, 18, QStringLiteral("-13"));
             t.set(1, 19, QStringLiteral("10"));
             t.set(1, 16, QStringLiteral("2"));
             t.set(1, 17, QStringLiteral("1"));
             t.set(1, 20, QStringLiteral("0"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        PrtTable t = slipTable(c.kind, c.kindCol);
        if (c.cells)
            c.cells(t);
        const QByteArray expected = golden(QStringLiteral("builtin_%1.txt").arg(QLatin1String(c.file)));
        ASSERT_FALSE(expected.isEmpty());
        // Comparing GBK bytes makes line ends and blanks count as well as the words.
        EXPECT_EQ(platform::toGbk(slip(t)), expected);
    }
}

TEST_F(SlipTest, TemplateValues)
{
    struct Case {
        const char *name;
        QString kind;
        int kindCol;
        QString file, text;
        QVector<std::pair<int, QVariant>> cells;
        QString expected;
    };
    // An invalid QVariant: a cell that holds nothing at all, as opposed to one holding an empty
    // string.
    const QVariant none;
    // In the detail case the last digit is the amount: 2 in column 16 gives "加工费12" and 1 in
    // column 17 gives "加工费21". In the title case [题名] brings in "论[经手人]" and the result is
    // "论0001", so a placeholder that arrives inside a cell is still filled when its turn comes
    // later.
    const Case cases[] = {
        {"days leading number", SlipKind::Ret, 14, "LT_PrtRet.ini", "[超期天数]", {{11, QStringLiteral("5天")}}, "5"},
        {"days of nothing", SlipKind::Ret, 14, "LT_PrtRet.ini", "[超期天数]", {{11, QStringLiteral("")}}, "0"},
        {"return worker", SlipKind::Ret, 14, "LT_PrtRet.ini", "[经手人]|[附件]", {{13, QStringLiteral("0001")}}, "0001|值12"},
        {"print debit", SlipKind::Print, 12, "LT_PrtPrint.ini", "[金额]", {{5, 10.5}, {6, QStringLiteral("")}}, "10.50"},
        {"print credit", SlipKind::Print, 12, "LT_PrtPrint.ini", "[金额]", {{5, QStringLiteral("")}, {6, 2.0}}, "-2.00"},
        {"money", SlipKind::Money, 12, "LT_PrtMoney.ini", "[金额]|[读者条码]|", {{5, 12.0}, {6, QStringLiteral("0")}}, "12.00||"},
        {"money half away", SlipKind::Money, 12, "LT_PrtMoney.ini", "[金额]", {{5, QStringLiteral("0.005")}, {6, none}}, "0.01"},
        {"reg not a number", SlipKind::Reg, 9, "LT_PrtReg.ini", "[金额]", {{4, QStringLiteral("abc")}}, "abc"},
        {"way as text", QStringLiteral("x"), 22, "LT_PrtRecp.ini", "[方式]", {{14, QStringLiteral("2")}, {18, 0.0}}, "方式：赔款"},
        {"way as number", QStringLiteral("x"), 22, "LT_PrtRecp.ini", "[方式]", {{14, 2.0}, {18, 0.0}}, "方式：赔款"},
        {"way unknown", QStringLiteral("x"), 22, "LT_PrtRecp.ini", "<[方式]>", {{14, QStringLiteral("5")}, {18, 0.0}}, "<>"},
        {"total", QStringLiteral("x"), 22, "LT_PrtRecp.ini", "[总额]", {{18, -30.0}}, "30"},
        {"total in text", QStringLiteral("x"), 22, "LT_PrtRecp.ini", "[总额]", {{18, QStringLiteral("-2.5")}}, "2.5"},
        {"detail", QStringLiteral("x"), 22, "LT_PrtRecp.ini", "[明细]",
         {{18, 0.0}, {19, QStringLiteral("10")}, {16, QStringLiteral("2")}, {17, QStringLiteral("1")}, {20, QStringLiteral("0")}},
         "10 + 加工费12 + 加工费21 + 超期额0"},
        {"worker twice", SlipKind::Lend, 12, "LT_PrtLend.ini", "[经手人]-[经手人]", {{11, QStringLiteral("0001")}}, "0001-0001"},
        {"unknown name kept", SlipKind::Lend, 12, "LT_PrtLend.ini", "[书名][姓名]", {}, "[书名]值2"},
        {"title holding a later placeholder", SlipKind::Lend, 12, "LT_PrtLend.ini", "[题名]",
         {{6, QStringLiteral("论[经手人]")}, {11, QStringLiteral("0001")}}, "论0001"},
        {"library and date", SlipKind::Lend, 12, "LT_PrtLend.ini", "[图书馆] [单据日期]\r\n", {}, kLibrary + " " + kToday + "\r\n"},
        {"overdue reminder file", SlipKind::OverAsback, 16, "LT_ExceedAsb.ini", "超期[姓名]", {}, "超期值1"},
        {"due reminder file", SlipKind::RetAsback, 16, "LT_RetAsb.ini", "到期[证件号][催还日期]", {}, "到期值10" + kToday},
        {"lone bracket", SlipKind::Lend, 12, "LT_PrtLend.ini", "[", {}, "["},
        {"double brackets", SlipKind::Lend, 12, "LT_PrtLend.ini", "[[姓名]]", {}, "[值2]"},
        {"cells with breaks and brackets", SlipKind::Lend, 12, "LT_PrtLend.ini", "[题名]",
         {{6, QStringLiteral("a\r\n\tb【c】")}}, "a\r\n\tb【c】"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PrtTable t = slipTable(c.kind, c.kindCol);
        for (const auto &[col, value] : c.cells)
            t.set(1, col, value);
        writeTemplate(c.file, c.text);
        EXPECT_EQ(slip(t), c.expected);
        // If the next write failed, writeTemplate would return without stopping this loop; with
        // the old file gone, the built-in slip would show up instead of the previous case's
        // template.
        m_lt.remove(c.file);
    }
}

// The reversal's row carries no reader barcode: a table wider than the kind's twelve columns (the
// kind then in column 13, or something else there) must not put its column 13 on the receipt.
TEST_F(SlipTest, MoneyReceiptsPrintNoReaderBarcodeWhateverTheTableWidth)
{
    writeTemplate(QStringLiteral("LT_PrtMoney.ini"), QStringLiteral("<[读者条码]>"));
    // At 12 there is no column 13, at 13 it holds the kind, and at 14 it holds "值13". A receipt
    // that took a barcode from there would print one of the last two.
    for (int kindCol : {12, 13, 14}) {
        SCOPED_TRACE(kindCol);
        PrtTable t = slipTable(SlipKind::Money, kindCol);
        // The "值k" text is no amount, and a money row whose debit is not a number cannot be laid
        // out.
        t.set(1, MoneyCol::Debit, 12.0);
        t.set(1, MoneyCol::Credit, 0.0);
        // The angle brackets keep the filled text from being empty; an empty result would bring
        // the built-in slip and hide what became of the placeholder.
        EXPECT_EQ(slip(t), QStringLiteral("<>"));
        EXPECT_TRUE(BuiltInSlip(t, 1).contains(QStringLiteral("【读者条码】：\r\n")));
    }
}

TEST_F(SlipTest, WhenTheTemplateGivesNothingTheBuiltInSlipIsPrinted)
{
    PrtTable t = slipTable(SlipKind::Lend, 12);
    // A blank name lets a template made of [姓名] alone come out empty further down.
    t.set(1, LendCol::Name, QString());
    const QString builtIn = BuiltInSlip(t, 1);
    ASSERT_TRUE(builtIn.contains(QStringLiteral("读者借阅单")));
    EXPECT_EQ(slip(t), builtIn);                       // no template yet

    writeTemplate(QStringLiteral("LT_PrtLend.ini"), QStringLiteral("[姓名]"));
    EXPECT_EQ(slip(t), builtIn);                       // filled, it comes out empty
    writeTemplate(QStringLiteral("LT_PrtLend.ini"), QByteArray());
    EXPECT_EQ(slip(t), builtIn);                       // an empty file
    writeTemplate(QStringLiteral("LT_PrtLend.ini"), QStringLiteral("借:[条码号]"));
    EXPECT_EQ(slip(t), QStringLiteral("借:值5"));      // written between two prints: used at once
    // The file has to go first, as a folder cannot be made at a path already in use.
    m_lt.remove(QStringLiteral("LT_PrtLend.ini"));

    ASSERT_TRUE(m_lt.mkdir(QStringLiteral("LT_PrtLend.ini")));
    EXPECT_EQ(slip(t), builtIn);                       // a folder of that name is no template
    m_lt.rmdir(QStringLiteral("LT_PrtLend.ini"));

    // a reminder kind whose own file is missing falls back, the other's file is not used
    writeTemplate(QStringLiteral("LT_ExceedAsb.ini"), QStringLiteral("超期"));
    const PrtTable due = slipTable(SlipKind::RetAsback, 16);
    EXPECT_EQ(slip(due), BuiltInSlip(due, 1));
}

TEST_F(SlipTest, TemplatesAreDecodedAsGbkWhateverTheyHold)
{
    const PrtTable t = slipTable(SlipKind::Lend, 12);
    // The same words in the wrong encoding. The expected text is the whole file decoded as GBK, so
    // the encoding is not detected and the garbled placeholder is not filled.
    const QByteArray utf8 = QStringLiteral("姓名：[姓名]").toUtf8();
    writeTemplate(QStringLiteral("LT_PrtLend.ini"), utf8);
    EXPECT_EQ(slip(t), platform::fromGbk(utf8));

    QByteArray noise(5 * 1024 * 1024, '\0');
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator gen(7);
    for (char &b : noise)
        b = char(gen.bounded(256));
    writeTemplate(QStringLiteral("LT_PrtLend.ini"), noise);
    const QString text = slip(t);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.contains(QStringLiteral("[姓名]")));
}

// A template that exists but cannot be read is an error, whereas a missing one falls back to the
// built-in slip.
TEST_F(SlipTest, AnUnreadableTemplateFailsTheSlip)
{
    const QString path = m_lt.filePath(QStringLiteral("LT_PrtLend.ini"));
    if (geteuid() == 0) {
        // root opens any file: a file whose first read fails stands in for it
        ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), path));
    } else {
        writeTemplate(QStringLiteral("LT_PrtLend.ini"), QStringLiteral("[姓名]"));
        // With no permission bits even the owner cannot open the file. A later SetUp can still
        // remove it, as deleting needs rights on the folder and not on the file.
        QFile::setPermissions(path, QFileDevice::Permissions());
    }
    EXPECT_THROW(LaySlips(slipTable(SlipKind::Lend, 12), 1), SlipError);
}

TEST_F(SlipTest, SheetPlacesSlipsOneOrTwoToALine)
{
    const PrtTable t = slipTable(SlipKind::Lend, 12, 3);
    const SlipSheet one = LaySlips(t, 1);
    EXPECT_EQ(one.lines, 3);
    EXPECT_EQ(one.perLine, 1);
    EXPECT_EQ(one.cells.rowBound(), 3) << "the sheet's bounds are its lines";
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(one.cells.text(r, 1), BuiltInSlip(t, r));

    // Slips fill a line from left to right before the next line starts: three slips give two
    // lines, with slip 3 at (2, 1) and (2, 2) left over.
    const SlipSheet two = LaySlips(t, 2);
    EXPECT_EQ(two.lines, 2);
    EXPECT_EQ(two.perLine, 2);
    EXPECT_EQ(two.cells.colBound(), 2);
    EXPECT_EQ(two.cells.rowBound(), 2) << "two to a line: no empty line after the last";
    EXPECT_EQ(two.cells.text(1, 1), one.cells.text(1, 1));
    EXPECT_EQ(two.cells.text(1, 2), one.cells.text(2, 1));
    EXPECT_EQ(two.cells.text(2, 1), one.cells.text(3, 1));
    // The cell left over holds an empty string rather than an unset value, which is why at() is
    // compared here and not text().
    EXPECT_EQ(two.cells.at(2, 2), QVariant(QStringLiteral("")));
    // Reading past the last line gives empty text and does not fail.
    EXPECT_EQ(two.cells.text(3, 1), QString());

    // below 1 counts as 1, above 2 as 2
    EXPECT_EQ(LaySlips(t, 0).perLine, 1);
    EXPECT_EQ(LaySlips(t, 3).perLine, 2);
}

TEST_F(SlipTest, OnlyRowOnesKindCountsAndUnknownKindsAreLossSlips)
{
    // At width 14 the kind sits in column 14 although lending rows normally end at 12. Row 2 names
    // another kind and must still come out as a lending slip.
    PrtTable mixed = slipTable(SlipKind::Lend, 14, 2);
    mixed.set(2, 14, SlipKind::Ret);
    const SlipSheet sheet = LaySlips(mixed, 1);
    EXPECT_TRUE(sheet.cells.text(2, 1).contains(QStringLiteral("读者借阅单")));

    // Kinds are matched exactly: lower-case "lend" is not taken for SlipKind::Lend.
    for (const QString &kind : {QStringLiteral("lend"), QString(), QStringLiteral("Unknown")}) {
        SCOPED_TRACE(kind.toStdString());
        PrtTable t = slipTable(kind, 22);
        // A loss slip reads its total from column 18, where slipTable has put text that is no
        // amount.
        t.set(1, 18, 0.0);
        EXPECT_TRUE(slip(t).contains(QStringLiteral("遗失赔偿单")));
    }
}

TEST_F(SlipTest, RowsThatCannotBeLaidOutFailTheWholeSheet)
{
    // The bounds count from 0, so this table has row 0 but no row to make a slip from.
    PrtTable headerOnly;
    headerOnly.resize(0, 12);
    EXPECT_THROW(LaySlips(headerOnly, 1), SlipError);

    PrtTable money = slipTable(SlipKind::Money, 12, 2);
    money.set(2, MoneyCol::Debit, QStringLiteral("abc"));
    EXPECT_THROW(LaySlips(money, 1), SlipError);
    money.set(2, MoneyCol::Debit, QStringLiteral(""));
    EXPECT_THROW(LaySlips(money, 1), SlipError);

    // a row shorter than its kind reads, through the template and through the built-in layout
    const PrtTable shortRet = slipTable(SlipKind::Ret, 12);
    EXPECT_THROW(LaySlips(shortRet, 1), SlipError);
    // The template asks only for the name, yet the sheet still fails: a row needs its full width
    // whatever its template uses.
    writeTemplate(QStringLiteral("LT_PrtRet.ini"), QStringLiteral("[姓名]"));
    EXPECT_THROW(LaySlips(shortRet, 1), SlipError);

    // Only column 0 exists, which leaves no column from 1 on for data or kind.
    PrtTable oneColumn;
    oneColumn.resize(1, 0);
    EXPECT_THROW(LaySlips(oneColumn, 1), SlipError);
}

// The demo installation's templates: every bracket is a placeholder of its family, so nothing
// bracketed is left once filled.
TEST_F(SlipTest, DemoTemplatesLeaveNoPlaceholderUnfilled)
{
    const struct { const char *file; QString kind; int kindCol; } demos[] = {
        {"LT_PrtLend.ini", SlipKind::Lend, 12},
        {"LT_PrtMoney.ini", SlipKind::Money, 12},
        {"LT_PrtPrint.ini", SlipKind::Print, 12},
        {"LT_ExceedFine.ini", SlipKind::ExceedFine, 17},
    };
    for (const auto &d : demos) {
        SCOPED_TRACE(d.file);
        // Read from the source tree because SetUp has removed the installed copies.
        QFile demo(QStringLiteral(ZOVI_SOURCE_DIR "/site/CFG/LT/") + QLatin1String(d.file));
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
        const QByteArray bytes = demo.readAll();
        // Fails if the templates were checked out with their line ends converted.
        EXPECT_TRUE(bytes.contains("\r\n"));
        writeTemplate(QLatin1String(d.file), bytes);
        PrtTable t = slipTable(d.kind, d.kindCol);
        // Columns 5 and 6 are the debit and credit of the money and print kinds and must be
        // numbers; for the other kinds they are just text.
        t.set(1, 5, QStringLiteral("3"));
        t.set(1, 6, QStringLiteral("1"));
        const QString text = slip(t);
        // Cells from slipTable hold no brackets, so one found here can only come from the
        // template.
        EXPECT_FALSE(text.contains(u'[')) << text.toStdString();
        EXPECT_TRUE(text.contains(kLibrary));
        EXPECT_TRUE(text.contains(kToday));
    }
}
