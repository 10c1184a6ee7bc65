// The reader information panel: positions, value formatting, the sheet and its layout; the field
// settings file; the field chooser.
#include "controls/flexgrid.h"
#include "dbfixture.h"
#include "desk/frmAdmAuth.h"
#include "desk/upcalls.h"
#include "dialogs/frmSimDelay.h"
#include "controls/spreadsheet.h"
#include "desk/basZE1Main.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "desk/frmSetInfoShow.h"
#include "modalscript.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/forms.h"

#include <QApplication>
#include <QScrollBar>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QScreen>
#include <QSet>
#include <QEvent>
#include <QStringEncoder>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace basZE1Main;

namespace {
// Empties the 40 entries of the three parallel field tables. They are globals that outlive a test,
// so the panel fixture calls this on the way in and out, and a test that rebuilds the panel with
// fewer entries must call it first, or the old entries stay on the panel.
void clearFieldTables()
{
    for (int n = 0; n < 40; ++n) {
        gstrRedrFieldCap[n].clear();
        gstrRedrFieldCol[n].clear();
        gstrRedrFieldFlag[n].clear();
    }
}

// Fills index n of the three parallel tables, which together describe one field. The flags are "0"
// for a hidden field or "1RxCy" for one shown at row x, column y. The source text is UTF-8, hence
// fromUtf8 for the Chinese captions. n is not checked and must stay below the 40 entries that
// clearFieldTables resets.
void setEntry(int n, const char *caption, const char *code, const char *flags)
{
    gstrRedrFieldCap[n] = QString::fromUtf8(caption);
    gstrRedrFieldCol[n] = QString::fromUtf8(code);
    gstrRedrFieldFlag[n] = QString::fromUtf8(flags);
}

// Gives an empty array both for a file that cannot be opened and for an empty one, so a caller
// that cares about the difference checks for the file itself.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the text in the GBK encoding of the settings file. The file is opened without the Text
// flag, so "\r\n" in the text reaches the disk as it stands. A failed ASSERT leaves only this
// helper; the calling test goes on.
void writeGbk(const QString &path, const QString &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringEncoder("GBK").encode(text));
}
}

// Pins down how "1RxCy" is read. R must come before C and both must be capitals, otherwise row and
// column are 0. Blanks between digits are skipped ("1R 1 2C 3" gives 12 and 3), a fraction rounds
// with halves going to the even number (2.5 gives 2, 3.5 gives 4), a part that is no number gives
// 0 for that part alone, and text after the number is dropped. The leading digit plays no part
// here: "0R1C1" still gives 1 and 1.
TEST(ReaderPanel, ParseFieldPos)
{
    const struct {
        const char *flags;
        int row, col;
    } cases[] = {
        {"1R3C2", 3, 2},  {"1R2C3", 2, 3},   {"1R12C1", 12, 1}, {"1", 0, 0},        {"1C2R3", 0, 0},
        {"1R3", 0, 0},    {"1r3c2", 0, 0},   {"1R 1 2C 3", 12, 3}, {"1R2.5C3", 2, 3}, {"1R3.5C1", 4, 1},
        {"1RxC2", 0, 2},  {"0R1C1", 1, 1},   {"1R2C3x", 2, 3},
    };
    for (const auto &c : cases) {
        const RedrInfoField f = frmCircMain::ParseFieldPos(QStringLiteral("NAME"), QStringLiteral("姓名"),
                                                           QString::fromUtf8(c.flags));
        EXPECT_EQ(f.Row, c.row) << c.flags;
        EXPECT_EQ(f.Col, c.col) << c.flags;
        EXPECT_EQ(f.Code, QStringLiteral("NAME"));
        EXPECT_EQ(f.Caption, QStringLiteral("姓名"));
        EXPECT_TRUE(f.Value.isEmpty());
    }
}

// Feeds single values through FormatRedrValue. Type, lending grade and department codes are looked
// up in the global code tables, with the code in column 0 and the name in column 1, so these
// tables are filled here first. A code that is not found is shown as it is: D1 becomes 物理系, D9
// stays D9.
TEST(ReaderPanel, ValueFormatting)
{
    basCodeFunc::gvarReaderType = QueryResult(1, 15);
    basCodeFunc::gvarReaderType.set(2, 0, QStringLiteral("01"));
    basCodeFunc::gvarReaderType.set(2, 1, QStringLiteral("本科生"));
    basCodeFunc::gvarLendGrd = QueryResult(1, 2);
    basCodeFunc::gvarLendGrd.set(2, 0, QStringLiteral("A"));
    basCodeFunc::gvarLendGrd.set(2, 1, QStringLiteral("普通"));
    basCodeFunc::gvarDept = QueryResult(1, 2);
    basCodeFunc::gvarDept.set(2, 0, QStringLiteral("D1"));
    basCodeFunc::gvarDept.set(2, 1, QStringLiteral("物理系"));
    // Rules worth knowing: only a capital M gives 男, everything else, the empty value too, gives
    // 女. Masked fields show one asterisk per character, so an 11-digit mobile number gives 11 of
    // them and an empty value gives none. Amounts get two decimals and 元.
    const struct {
        const char *code, *value, *shown;  // shown nullptr: the cell keeps its text
    } cases[] = {
        {"SEX", "M", "男"}, {"SEX", "F", "女"}, {"SEX", "m", "女"}, {"SEX", "", "女"},
        {"REDR_TYPE_CODE", "01", "本科生"}, {"REDR_TYPE_CODE", "99", "99"},
        {"LEND_GRD", "A", "普通"}, {"LEND_GRD", "Z", "Z"},
        {"R_DEP_ID", "D1", "物理系"}, {"R_DEP_ID", "D9", "D9"},
        {"MOBILE", "13912345678", "***********"}, {"EMAIL", "", ""}, {"PASSWORD", "abc", "***"},
        {"ID_CARD", "11010519491231002X", "******************"}, {"TELE", "1234", "****"},
        {"READER_CERT.CERT_FLAG", "0", "注销"}, {"READER_CERT.CERT_FLAG", "1", "有效"},
        {"READER_CERT.CERT_FLAG", "2", "挂失"}, {"READER_CERT.CERT_FLAG", "3", "停借"},
        {"READER_CERT.CERT_FLAG", "4", nullptr},
        {"VOLT_FLAG", "0", "无"}, {"VOLT_FLAG", "2", "有违章"},
        {"DEBT_FLAG", "12.5", "12.50元"}, {"DEBT_FLAG", "0", "0.00元"},
        {"NAME", "张三", "张三"}, {"sex", "M", "M"},  // codes compare case-sensitively
    };
    for (const auto &c : cases) {
        const auto shown = frmCircMain::FormatRedrValue(QString::fromUtf8(c.code), QString::fromUtf8(c.value));
        if (!c.shown)
            EXPECT_FALSE(shown.has_value()) << c.code << " " << c.value;
        else
            EXPECT_EQ(shown.value_or(QStringLiteral("<kept>")), QString::fromUtf8(c.shown)) << c.code << " " << c.value;
    }
    // The code tables are globals, so they are emptied again before other tests read them. The
    // checks above are EXPECTs, so a failed case does not skip this.
    basCodeFunc::gvarReaderType = QueryResult();
    basCodeFunc::gvarLendGrd = QueryResult();
    basCodeFunc::gvarDept = QueryResult();
}

// Gives each test a desk window with empty field tables and an error log in a temporary folder.
// m_desk and m_sheet are borrowed: the window is a shared instance that TearDown unloads, after
// which both pointers are dead.
class PanelWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearFieldTables();
        platform::seam::clear();
        m_savedLog = basLibCommon::gstrPath[4];
        // The log folder is used as a plain prefix, so the closing separator is part of the value;
        // without it the file would land beside the folder and errorLog would find nothing.
        basLibCommon::gstrPath[4] = m_logs.path() + u'/';
        m_desk = frmCircMain::instance();
        m_sheet = m_desk->spdInfo;
    }
    void TearDown() override
    {
        // The chooser goes before the desk whose panel it lays out. The tables are cleared only
        // after both windows are gone.
        frmSetInfoShow::unload();
        frmCircMain::unload();
        clearFieldTables();
        basLibCommon::gstrPath[4] = m_savedLog;
    }
    // The lines of today's error log.
    QStringList errorLog() const
    {
        // The log's name comes from the client's date, taken through the same ClientNow clock as
        // the code under test and not from the system clock.
        QFile f(m_logs.filePath(basLibCommon::ClientNow().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_Log.log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Each record ends in "\r\n"; SkipEmptyParts drops the empty piece after the last one, so
        // the size of the list is the number of records.
        return QString(QStringDecoder("GBK").decode(f.readAll())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    QTemporaryDir m_logs;
    QString m_savedLog;
    // Translates a panel position into the sheet cell of its value. Each panel column takes a
    // caption, a value and a gap column, and field rows alternate with gap rows, so row 2, column
    // 3 is sheet column 8, sheet row 4. SpreadSheet::text takes the column first, unlike the grids
    // further down.
    QString valueAt(int row, int col) const { return m_sheet->text(3 * col - 1, 2 * row); }
    frmCircMain *m_desk = nullptr;
    controls::SpreadSheet *m_sheet = nullptr;
};

// Entries in entry order, hidden and code-less and unknown codes left out; the sheet gets 3C columns
// and 2R+1 rows, captions with "：", boxed value cells, everything locked.
TEST_F(PanelWindow, BuildsTheSheetFromTheSettings)
{
    // Of the seven entries four survive: MOBILE is hidden, entry 3 has an unknown code and entry 4
    // has none. The positions of the dropped entries do not count for the size either: row 4 comes
    // from VOLT_FLAG and column 3 from DEBT_FLAG.
    setEntry(0, "姓名", "NAME", "1R1C2");
    setEntry(1, "证件号", "CERT_ID", "1R1C1");
    setEntry(2, "手机", "MOBILE", "0");
    setEntry(3, "坏码", "NAME FROM reader --", "1R4C3");
    setEntry(4, "无码", "", "1R3C3");
    setEntry(5, "欠款", "DEBT_FLAG", "1R2C3");
    setEntry(6, "违章", "VOLT_FLAG", "1R4C1");
    m_desk->pRefreshRedrPanel();
    const QVector<RedrInfoField> &f = m_desk->m_udtRedrField;
    // Element 0 is no field: its Row and Col hold the size of the panel. The shown fields start at
    // 1, which makes five elements for four fields.
    ASSERT_EQ(f.size(), 5);
    EXPECT_EQ(f[0].Row, 4);
    EXPECT_EQ(f[0].Col, 3);
    EXPECT_EQ(f[1].Code, QStringLiteral("NAME"));
    EXPECT_EQ(f[2].Code, QStringLiteral("CERT_ID"));
    EXPECT_EQ(f[3].Code, QStringLiteral("DEBT_FLAG"));
    EXPECT_EQ(testsupport::boxTexts(), QStringList());
    const QStringList logged = errorLog();
    // Only the unknown code is reported. The hidden entry and the one without a code are left out
    // without a word.
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().endsWith(QStringLiteral(";读者信息显示设置中的字段无法识别，未显示：坏码(NAME FROM reader --)")))
        << logged.first().toStdString();
    // Three panel columns make 3 * 3 = 9 sheet columns, and four panel rows make 2 * 4 + 1 = 9
    // sheet rows.
    EXPECT_EQ(m_sheet->maxCols(), 9);
    EXPECT_EQ(m_sheet->maxRows(), 9);
    // 1R2C3: sheet row 4, caption column 7, value column 8
    EXPECT_EQ(m_sheet->text(7, 4), QStringLiteral("欠款："));
    EXPECT_EQ(m_sheet->text(4, 2), QStringLiteral("姓名："));
    EXPECT_TRUE(m_sheet->locked(8, 4));
    EXPECT_TRUE(m_sheet->locked(1, 1));
    EXPECT_FALSE(m_desk->vsInfo->isVisibleTo(m_desk));
}

// Letter case does not matter; a code of another table or none known is named in one line of the
// error log, shows no box, and is left out.
TEST_F(PanelWindow, DisplayFileWithMixedCaseAndUnknownTables)
{
    // Entry 1 has blanks around its code and entries 0 and 4 are in lower case; all three must
    // still be recognised. The two unknown ones share a single log line, joined by "、" and spelled
    // as they were entered.
    setEntry(0, "有效期", "reader_cert.End_Date", "1R1C1");
    setEntry(1, "姓名", " Name ", "1R1C2");
    setEntry(2, "价格", "item.price", "1R2C1");
    setEntry(3, "状态", "READER_CERT.nope", "1R2C2");
    setEntry(4, "证件号", "cert_id", "1R3C1");
    m_desk->pRefreshRedrPanel();
    EXPECT_EQ(testsupport::boxTexts(), QStringList());
    const QStringList logged = errorLog();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().endsWith(
        QStringLiteral(";读者信息显示设置中的字段无法识别，未显示：价格(item.price)、状态(READER_CERT.nope)")))
        << logged.first().toStdString();
    const QVector<RedrInfoField> &f = m_desk->m_udtRedrField;
    // The size element plus the three recognised fields.
    ASSERT_EQ(f.size(), 4);
    // one spelling for every comparison the panel makes
    EXPECT_EQ(f[1].Code, QStringLiteral("READER_CERT.END_DATE"));
    EXPECT_EQ(f[2].Code, QStringLiteral("NAME"));
    EXPECT_EQ(f[3].Code, QStringLiteral("CERT_ID"));
}

TEST_F(PanelWindow, NoShownFieldGivesAnEmptySheet)
{
    // With nothing shown the panel size is 0 by 0, so no columns remain but 2 * 0 + 1 = 1 row
    // does. That row is also the last one, which is why it is 90 high below.
    setEntry(0, "姓名", "NAME", "0");
    m_desk->pRefreshRedrPanel();
    EXPECT_EQ(m_sheet->maxCols(), 0);
    EXPECT_EQ(m_sheet->maxRows(), 1);
    // Both calls look for cells that do not exist here and must cope with a list that holds
    // nothing but the size element.
    m_desk->strFormatRedrField(m_desk->m_udtRedrField);  // writes nothing, fails nothing
    m_desk->pShowRedrVoltDebt(3, 0);
    EXPECT_EQ(m_sheet->colWidth(0), 130);
    EXPECT_EQ(m_sheet->rowHeight(1), 90);
}

// Value columns share what the fixed columns leave: (W - 1600C - 100(C+1) - 230) / C; field rows
// (H - 60) / (2R+1) * 2 - 60 rounded, gap rows 60, the last 90.
TEST_F(PanelWindow, LayoutArithmetic)
{
    // Sizes are given in pixels and worked out in twips, 15 to the pixel. First case: 800 pixels
    // are 12000 twips, and (12000 - 4800 - 400 - 230) / 3 = 2190; 244 pixels are 3660 twips, and
    // (3660 - 60) / 9 * 2 - 60 = 740. The second case is the one that needs rounding: 3600 / 11 *
    // 2 - 60 = 594.5, which becomes 595.
    const struct {
        const char *name;
        int C, R, widthPx, heightPx;
        double valueCol, fieldRow;
    } cases[] = {
        {"3 columns, 12000 twips", 3, 4, 800, 244, 2190, 740},
        {"2 columns", 2, 5, 800, 244, (12000 - 3200 - 300 - 230) / 2.0, 595},
        {"1 column", 1, 3, 600, 200, 9000 - 1600 - 200 - 230, 780},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases shrink from 12 to 10 to 3 fields. Without the clearing, entries left from the
        // case before would keep the panel at its old size.
        clearFieldTables();
        int n = 0;
        // Fills every position, so that the largest row and column are exactly R and C. Codes may
        // repeat, since the layout depends on positions alone. The flags text is a temporary that
        // lives until setEntry returns, long enough because setEntry copies it into a QString.
        for (int r = 1; r <= c.R; ++r)
            for (int col = 1; col <= c.C; ++col, ++n)
                setEntry(n, "项", n % 2 ? "NAME" : "CERT_ID", QStringLiteral("1R%1C%2").arg(r).arg(col).toUtf8().constData());
        m_desk->pRefreshRedrPanel();
        // The size must be set between the two calls: the refresh decides how many columns and
        // rows there are, and LayoutReaderInfo then divides the sheet's present size among them.
        m_sheet->setFixedSize(c.widthPx, c.heightPx);
        m_desk->LayoutReaderInfo();
        // Column 0 is the left edge, and from there the widths repeat as gap, caption, value. The
        // gap after the last value, column 3C, is checked after the loop.
        for (int k = 0; k < c.C; ++k) {
            EXPECT_EQ(m_sheet->colWidth(3 * k), 130);
            EXPECT_EQ(m_sheet->colWidth(3 * k + 1), 1650);
            EXPECT_DOUBLE_EQ(m_sheet->colWidth(3 * k + 2), c.valueCol);
        }
        EXPECT_EQ(m_sheet->colWidth(3 * c.C), 130);
        // Even rows hold fields and odd rows are gaps. The last row is odd too, so it has to be
        // tested for first to get its 90.
        for (int r = 1; r <= 2 * c.R + 1; ++r)
            EXPECT_DOUBLE_EQ(m_sheet->rowHeight(r), r == 2 * c.R + 1 ? 90 : r % 2 == 0 ? c.fieldRow : 60) << r;
    }
}

TEST_F(PanelWindow, ValuesAndDebtColour)
{
    setEntry(0, "性别", "SEX", "1R1C1");
    setEntry(1, "违章", "VOLT_FLAG", "1R1C2");
    setEntry(2, "欠款", "DEBT_FLAG", "1R2C1");
    setEntry(3, "手机", "MOBILE", "1R2C2");
    setEntry(4, "姓名", "NAME", "1R3C1");
    setEntry(5, "单位", "DEPT", "1R3C1");  // same cell: the later entry wins
    m_desk->pRefreshRedrPanel();
    EXPECT_EQ(m_sheet->text(1, 6), QStringLiteral("单位："));
    // A copy is filled, so the window's own list keeps its empty values; strFormatRedrField works
    // from the list it is handed.
    QVector<RedrInfoField> f = m_desk->m_udtRedrField;
    const char *values[] = {"", "M", "2", "12.5", "13912345678", "张三", "物理系"};
    // Starts at 1 because element 0 carries the panel size. The empty first text in the array only
    // keeps the two indexes in step.
    for (int i = 1; i < f.size(); ++i)
        f[i].Value = QString::fromUtf8(values[i]);
    m_desk->strFormatRedrField(f);
    EXPECT_EQ(valueAt(1, 1), QStringLiteral("男"));
    EXPECT_EQ(valueAt(1, 2), QStringLiteral("有违章"));
    EXPECT_EQ(valueAt(2, 1), QStringLiteral("12.50元"));
    EXPECT_EQ(valueAt(2, 2), QStringLiteral("***********"));
    EXPECT_EQ(valueAt(3, 1), QStringLiteral("物理系"));

    // The first argument is the debt: 3 is written as 3.00元 in colour 0x0000FF, and 0 as 0.00元 in
    // 0x000000. Cell (2, 4) is the value cell of panel row 2, column 1, where DEBT_FLAG was
    // placed.
    m_desk->pShowRedrVoltDebt(3, 0);
    EXPECT_EQ(valueAt(2, 1), QStringLiteral("3.00元"));
    EXPECT_EQ(m_sheet->foreColor(2, 4), 0x0000FFu);
    m_desk->pShowRedrVoltDebt(0, 0);
    EXPECT_EQ(valueAt(2, 1), QStringLiteral("0.00元"));
    EXPECT_EQ(m_sheet->foreColor(2, 4), 0x000000u);
    // A second argument of 1 turns the violation cell, which read 有违章 until now, into 无.
    m_desk->pShowRedrVoltDebt(0, 1);
    EXPECT_EQ(valueAt(1, 2), QStringLiteral("无"));
    EXPECT_EQ(valueAt(1, 1), QStringLiteral("男"));  // other cells untouched
}

// ---- the settings file and the chooser ------------------------------------------------------------

class FieldFiles : public PanelWindow
{
protected:
    // Adds a configuration folder with an LT subfolder to the panel fixture. The settings file
    // itself is not created, since some tests need it to be missing. gintInfoCol is saved because
    // OK in the chooser changes it for the rest of the program.
    void SetUp() override
    {
        PanelWindow::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_savedCfg = basLibCommon::gstrPath[3];
        basLibCommon::gstrPath[3] = m_dir.path() + QStringLiteral("\\");
        QDir(m_dir.path()).mkdir(QStringLiteral("LT"));
        m_file = m_dir.path() + QStringLiteral("/LT/ze1_readershow.ini");
        m_savedInfoCol = gintInfoCol;
    }
    void TearDown() override
    {
        basLibCommon::gstrPath[3] = m_savedCfg;
        gintInfoCol = m_savedInfoCol;
        PanelWindow::TearDown();
    }
    // n entries with codes, the first `shown` of them shown two per row
    void entries(int n, int shown)
    {
        // One code for each entry, in order, so n must not go above the 16 codes listed here.
        static const char *codes[] = {"CERT_ID", "NAME", "SEX", "DEPT", "R_DEP_ID", "REDR_TYPE_CODE", "LEND_GRD",
                                      "VOLT_FLAG", "DEBT_FLAG", "MOBILE", "EMAIL", "TELE", "ID_CARD", "DUTY",
                                      "POSITION", "ADDRESS"};
        // Entry i goes to row i / 2 + 1, column i % 2 + 1: entry 3 stands at 1R2C2 and entry 9 at
        // 1R5C2. From `shown` on the flags are "0".
        for (int i = 0; i < n; ++i)
            setEntry(i, QStringLiteral("项%1").arg(i).toUtf8().constData(), codes[i],
                     i < shown ? QStringLiteral("1R%1C%2").arg(i / 2 + 1).arg(i % 2 + 1).toUtf8().constData() : "0");
    }
    QTemporaryDir m_dir;
    QString m_savedCfg, m_file;
    int m_savedInfoCol = 2;
};

TEST_F(FieldFiles, ReadRules)
{
    // Each key tests one rule. R001 has a fourth part, which is ignored. R002 is missing, which
    // does not stop the reading. R040 lies beyond the last entry, 39. R003 lacks its flags and
    // ends the reading, so R004 is never stored.
    writeGbk(m_file, QStringLiteral("[读者]\r\nR000=证件号:CERT_ID:1R1C1\r\nR001=姓名:NAME:1R1C2:x\r\nR040=多余:CODE08:1R9C9\r\n"
                                    "R003=欠款:DEBT_FLAG\r\nR004=违章:VOLT_FLAG:1R2C1\r\n"));
    // A marker to prove that the broken entry leaves the old flags alone, although its caption and
    // code have already been stored by then.
    gstrRedrFieldFlag[3] = QStringLiteral("keep");
    EXPECT_EQ(LoadReaderShowIni(), -1);  // R003 has no flags: the reading stops there
    EXPECT_EQ(gstrRedrFieldCap[0], QStringLiteral("证件号"));
    EXPECT_EQ(gstrRedrFieldFlag[1], QStringLiteral("1R1C2"));
    EXPECT_EQ(gstrRedrFieldCap[3], QStringLiteral("欠款"));
    EXPECT_EQ(gstrRedrFieldCol[3], QStringLiteral("DEBT_FLAG"));
    EXPECT_EQ(gstrRedrFieldFlag[3], QStringLiteral("keep"));
    EXPECT_TRUE(gstrRedrFieldCap[4].isEmpty());
}

// Only entries with a known code are written, as caption:code:flags in GBK; other keys of the file
// stay as they were; a missing file is not created.
TEST_F(FieldFiles, WriteRules)
{
    // Entry 1 is hidden but has a known code, so it is written. A blank code and an unknown one
    // are both skipped.
    setEntry(0, "证件号", "CERT_ID", "1R1C1");
    setEntry(1, "姓名", "NAME", "0");
    setEntry(2, "空", "  ", "1R1C2");
    setEntry(3, "坏", "NAME;DROP", "1R1C3");
    // Saving without a settings file counts as success, and still no file appears.
    EXPECT_EQ(frmSetInfoShow::SaveReaderShowSettings(), 0);
    EXPECT_FALSE(QFile::exists(m_file));

    // R002 belongs to the entry whose code is blank, so the save must leave this old line in place
    // and not erase it.
    writeGbk(m_file, QStringLiteral("[读者]\r\nR002=旧:OLD:0\r\n"));
    EXPECT_EQ(frmSetInfoShow::SaveReaderShowSettings(), 0);
    const QByteArray bytes = readBytes(m_file);
    const QString text = QStringDecoder("GBK").decode(bytes);
    // Compared as raw bytes to prove the encoding and the line end; the checks on decoded text
    // below would not show a wrong line end.
    EXPECT_TRUE(bytes.contains(QByteArray(QStringEncoder("GBK").encode(QStringLiteral("R000=证件号:CERT_ID:1R1C1\r\n")))));
    EXPECT_TRUE(text.contains(QStringLiteral("R001=姓名:NAME:0")));
    EXPECT_TRUE(text.contains(QStringLiteral("R002=旧:OLD:0")));
    EXPECT_FALSE(text.contains(QStringLiteral("R003")));

    // The tables still hold what was just saved. Only after clearing them does the reading show
    // that the values come from the file.
    clearFieldTables();
    EXPECT_EQ(LoadReaderShowIni(), 0);
    EXPECT_EQ(gstrRedrFieldCap[0], QStringLiteral("证件号"));
    EXPECT_EQ(gstrRedrFieldFlag[1], QStringLiteral("0"));
}

// A tile is given as index, top, left. Tiles with the same top form a row, and the flags come back
// in reading order, not in the order of the input. In the last case tile 2 stands at the top left,
// so the first flag, 1R1C1, is its flag and not that of tile 0.
TEST(FieldChooser, LayoutFlagsFromTilePositions)
{
    const struct {
        const char *name;
        QVector<frmSetInfoShow::TilePos> tiles;
        QStringList flags;
    } cases[] = {
        {"ten tiles three per row",
         {{0, 0, 0}, {1, 0, 100}, {2, 0, 200}, {3, 50, 0}, {4, 50, 100}, {5, 50, 200}, {6, 100, 0}, {7, 100, 100},
          {8, 100, 200}, {9, 150, 0}},
         {"1R1C1", "1R1C2", "1R1C3", "1R2C1", "1R2C2", "1R2C3", "1R3C1", "1R3C2", "1R3C3", "1R4C1"}},
        {"all in one row", {{0, 0, 0}, {1, 0, 10}, {2, 0, 20}}, {"1R1C1", "1R1C2", "1R1C3"}},
        {"order by top, then left", {{0, 50, 0}, {1, 0, 100}, {2, 0, 0}, {3, 50, 100}},
         {"1R1C1", "1R1C2", "1R2C1", "1R2C2"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(frmSetInfoShow::LayoutFlags(c.tiles), c.flags) << c.name;
}

TEST_F(FieldFiles, ChooserKeepsNineToTwelveFields)
{
    entries(14, 12);
    frmSetInfoShow *dlg = frmSetInfoShow::instance();
    ASSERT_EQ(dlg->lvRedrInfo->count(), 14);
    ASSERT_EQ(dlg->lvSelected->count(), 12);
    // Starts at the maximum of 12. A change of the check mark is handled at once, so on return the
    // tick has already been taken back and the message shown.
    dlg->lvRedrInfo->item(12)->setCheckState(Qt::Checked);
    EXPECT_EQ(dlg->lvRedrInfo->item(12)->checkState(), Qt::Unchecked);
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("超过最大可选显示项目（12个）"));
    // Unticking three leaves exactly the minimum of 9, so the next one, item 3, is refused and
    // gets its tick back.
    for (int i = 0; i < 3; ++i)
        dlg->lvRedrInfo->item(i)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(dlg->lvSelected->count(), 9);
    dlg->lvRedrInfo->item(3)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(dlg->lvRedrInfo->item(3)->checkState(), Qt::Checked);
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("小于最少可选显示项目（9个）"));
    // a field ticked last stands last
    dlg->lvRedrInfo->item(13)->setCheckState(Qt::Checked);
    EXPECT_EQ(dlg->lvSelected->item(dlg->lvSelected->count() - 1)->text(), QStringLiteral("项13"));
}

// 读者信息项设定 from the desk's menu: with 12 fields ticked at one, two or three tiles a row every tile
// stands inside the list, none below its edge; a hand-edited file that shows 15 gives the list a scroll
// bar that reaches every tile without moving any into another row. The dialog opens centred.
TEST_F(FieldFiles, ChooserShowsEveryTileAndOpensCentred)
{
    // 12 is the most the chooser lets a user tick; 15 can only come from the file and is the case
    // that needs a scroll bar.
    for (int ticked : {12, 15}) {
        entries(16, ticked);
        for (int perRow : {2, 1, 3}) {
            SCOPED_TRACE(QStringLiteral("%1 fields, %2 a row").arg(ticked).arg(perRow).toStdString());
            gintInfoCol = perRow;
            QStringList outside;
            QRect frame, screen;
            int rowsShown = 0;
            bool bar = false;
            // Queued before the menu call because the dialog is modal: the callback runs while it
            // is open and closes over the locals, which are checked once the call returns. A
            // failed ASSERT in here leaves only the callback.
            platform::seam::queueDialog([&](QDialog *d) {
                auto *dlg = qobject_cast<frmSetInfoShow *>(d);
                ASSERT_NE(dlg, nullptr);
                // Lets pending layout and show events run, so that the tile rectangles and the
                // frame read below are final.
                QApplication::processEvents();
                QListWidget *tiles = dlg->lvSelected;
                ASSERT_EQ(tiles->count(), ticked);
                bar = tiles->verticalScrollBar()->isVisible();
                // Tiles of one row share their top, so the number of different tops is the number
                // of rows. They are gathered before any scrolling, since visualItemRect is
                // relative to the viewport and shifts with it.
                QSet<int> tops;
                for (int i = 0; i < tiles->count(); ++i)
                    tops << tiles->visualItemRect(tiles->item(i)).top();
                rowsShown = int(tops.size());
                for (int i = 0; i < tiles->count(); ++i) {
                    // With a scroll bar a tile only has to be reachable, so it is scrolled to
                    // first. Without one it must be visible as it stands.
                    if (bar)
                        tiles->scrollToItem(tiles->item(i));
                    if (!tiles->viewport()->rect().contains(tiles->visualItemRect(tiles->item(i))))
                        outside << tiles->item(i)->text();
                }
                frame = dlg->frameGeometry();
                screen = dlg->screen()->geometry();
            });
            m_desk->cmdBar_ItemClick(QStringLiteral("mnuOptionInfo"));
            // Division rounded up: 12 fields at 2 a row make 6 rows, 15 make 8.
            EXPECT_EQ(rowsShown, (ticked + perRow - 1) / perRow);
            EXPECT_EQ(bar, ticked > 12);
            EXPECT_EQ(outside, QStringList()) << "tiles below the list's edge";
            // CenterPosition works in twips, so pixels are multiplied by 15 going in and divided
            // by 15 coming out. The 2 pixels of tolerance below absorb rounding.
            const QPoint at = basLibCommon::CenterPosition(screen.width() * 15, screen.height() * 15,
                                                           frame.width() * 15, frame.height() * 15, 0, 0) / 15;
            EXPECT_NEAR(frame.left(), at.x(), 2);
            EXPECT_NEAR(frame.top(), at.y(), 2);
        }
    }
}

// Apply lays the desk's panel out from the tiles (two per row while gintInfoCol is 2) without saving;
// OK saves, and the next opening shows three per row.
TEST_F(FieldFiles, ApplyThenOk)
{
    gintInfoCol = 2;
    entries(12, 10);
    writeGbk(m_file, QStringLiteral("[读者]\r\n"));
    frmSetInfoShow *dlg = frmSetInfoShow::instance();
    // The flags are derived from where the tiles stand, so the dialog is shown first to have its
    // list laid out.
    dlg->show();
    dlg->cmdApply_Click();
    // Ten tiles, two to a row: entry 3 is second in row 2 and entry 9 second in row 5. Entry 10 is
    // not ticked and gets "0". The desk's size element follows with 5 rows and 2 columns.
    EXPECT_EQ(gstrRedrFieldFlag[0], QStringLiteral("1R1C1"));
    EXPECT_EQ(gstrRedrFieldFlag[3], QStringLiteral("1R2C2"));
    EXPECT_EQ(gstrRedrFieldFlag[9], QStringLiteral("1R5C2"));
    EXPECT_EQ(gstrRedrFieldFlag[10], QStringLiteral("0"));
    EXPECT_EQ(m_desk->m_udtRedrField[0].Col, 2);
    EXPECT_EQ(m_desk->m_udtRedrField[0].Row, 5);
    EXPECT_FALSE(QString(QStringDecoder("GBK").decode(readBytes(m_file))).contains(QStringLiteral("R000")));

    // OK saves the layout still made with two to a row, as 1R5C2 for entry 9 shows, and sets
    // gintInfoCol to 3, which the next dialog uses.
    dlg->cmdOk_Click();
    EXPECT_EQ(gintInfoCol, 3);
    const QString saved = QStringDecoder("GBK").decode(readBytes(m_file));
    EXPECT_TRUE(saved.contains(QStringLiteral("R009=项9:MOBILE:1R5C2"))) << saved.toStdString();
    // Deletion of the closed dialog is only queued, and no event loop runs here to carry it out.
    // Doing it now makes instance() build a new dialog that reads the new gintInfoCol.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dlg = frmSetInfoShow::instance();
    dlg->show();
    dlg->cmdApply_Click();
    // The same ten fields at three to a row: entry 3 moves from the end of row 2 to its start.
    EXPECT_EQ(gstrRedrFieldFlag[3], QStringLiteral("1R2C1"));
    EXPECT_EQ(m_desk->m_udtRedrField[0].Col, 3);
}

// ---- loan grid events ---------------------------------------------------------------------------

class LoanGrid : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or a fatal failure in the base returns only from the base's SetUp, so it has to
        // be asked for here before the window is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        platform::seam::clear();
        basLibCommon::gstrWkrNo = QStringLiteral("ROOT");
        m_desk = frmCircMain::instance();
        m_desk->AttachLoanGrid();
        controls::FlexGrid *g = m_desk->vsLend;
        g->setCols(15);
        g->setRows(3);
        g->setFixedRows(1);
        // the demo loan of P0000002 (barcode 10000002, reader D0002) and a regional loan
        const QStringList own{"1", "10000002", "", "", onDemoDay("2026-11-0210:00:00"), onDemoDay("2026-12-02"), "", "", "", "", "01",
                              "", "", "", "1"};
        // Columns the tests rely on: 1 barcode, 4 loan time, 5 due date, 10 lending rule, 14 the
        // signature mark, where "1" allows an extension and "0" refuses it.
        for (int c = 0; c < 15; ++c)
            g->setText(1, c, own[c]);
        // 区域流通 in the rule column is what sets this row apart as a regional loan.
        g->setText(2, 1, QStringLiteral("R-REMOTE"));
        g->setText(2, 10, QStringLiteral("区域流通"));
        g->setRow(1);
        gstrCurCertId = QStringLiteral("D0002");
        m_desk->m_strRedrName = QStringLiteral("读者");
    }
    void TearDown() override
    {
        frmSimDelay::unload();
        // Tests put lambdas into these hooks that hold references to their own locals, so the
        // hooks must not outlive the test.
        upcalls::Reset();
        frmCircMain::unload();
        DbTest::TearDown();
    }
    frmCircMain *m_desk = nullptr;
};

// The tip depends on the mode and, in mode 2, also on gintReNew: the renewal tip appears only
// while that is 0. In modes 0 and 4 it has no say in the cases tried here.
TEST_F(LoanGrid, TooltipTellsWhatTheModeOffers)
{
    const struct {
        int mode, reNew;
        const char *tip;
    } cases[] = {
        {0, 0, "双击相应借阅记录可进行单本临时延期；\r\n单击鼠标右键可查看相应图书信息"},
        {4, 1, "双击相应借阅记录可进行单本临时延期；\r\n单击鼠标右键可查看相应图书信息"},
        {2, 0, "双击相应借阅记录可进行续借"},
        {2, 1, ""}, {1, 0, ""}, {3, 0, ""},
    };
    for (const auto &c : cases) {
        m_desk->m_intStatus = c.mode;
        gintReNew = c.reNew;
        m_desk->vsLend_MouseMove();
        EXPECT_EQ(m_desk->vsLend->toolTipText(), QString::fromUtf8(c.tip)) << c.mode << "/" << c.reNew;
    }
    // Only the header row is left, so even mode 0 has no loan to offer anything for.
    m_desk->vsLend->setRows(1);
    m_desk->m_intStatus = 0;
    m_desk->vsLend_MouseMove();
    EXPECT_EQ(m_desk->vsLend->toolTipText(), QString());
}

// The right button opens the item window on the row's record with its barcode in the quick search; not
// on the regional row, not with the left button.
TEST_F(LoanGrid, RightButtonOpensTheItemWindowOnTheRowsCopy)
{
    // The hook replaces the real item window and records its arguments. Button 2 is the right one,
    // button 1 the left.
    QVector<upcalls::ItemWindowArgs> opened;
    upcalls::Get().iteminfo.ShowBookInfo = [&](frmCircMain *, const upcalls::ItemWindowArgs &item) { opened << item; };
    m_desk->m_intStatus = 0;
    m_desk->vsLend->setRow(2);
    m_desk->vsLend_MouseDown(2);
    m_desk->vsLend->setRow(1);
    m_desk->vsLend_MouseDown(1);
    EXPECT_TRUE(opened.isEmpty());
    m_desk->vsLend_MouseDown(2);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].marcRecNo, scalar(QStringLiteral("SELECT marc_rec_no FROM item WHERE bar_code = '10000002'")));
    // Guards the comparison above, which would also hold if both sides were empty.
    EXPECT_FALSE(opened[0].marcRecNo.isEmpty());
    EXPECT_EQ(opened[0].searchKind, QStringLiteral("条码号"));
    EXPECT_EQ(opened[0].searchText, QStringLiteral("10000002"));
}

TEST_F(LoanGrid, ClickShowsTheLoanInTheBookPanel)
{
    // Changed in the database only, not in the grid, so the panel can show these values only if
    // the click reads the loan again.
    exec("update lend_lst set pda_flag = '1', attachment = '光盘1张' where prop_no = 'P0000002'");
    m_desk->vsLend_Click();
    // FlexGrid::text takes the row first: the values stand in column 2, with the barcode in row 1,
    // the call number in row 3 and the attachment in row 9.
    EXPECT_EQ(m_desk->vsBook->text(1, 2), QStringLiteral("10000002"));
    EXPECT_EQ(m_desk->vsBook->text(3, 2), scalar("select call_no from item where prop_no = 'P0000002'"));
    EXPECT_EQ(m_desk->vsBook->text(9, 2), QStringLiteral("光盘1张"));
    EXPECT_TRUE(m_desk->m_blnPdaLend);
    // Equal cache keys mean the very same image, so no pixels need comparing.
    EXPECT_EQ(m_desk->imgBook->pixmap().cacheKey(), m_desk->imgPDA.cacheKey());

    // a regional loan changes nothing
    m_desk->vsLend->setRow(2);
    m_desk->vsLend_Click();
    EXPECT_EQ(m_desk->vsBook->text(1, 2), QStringLiteral("10000002"));
    EXPECT_TRUE(m_desk->m_blnPdaLend);
}

// The price as "0.00" shows; a loan whose item row is gone fills every cell empty, the price too.
TEST_F(LoanGrid, ClickOnALoanWithoutItsItemEmptiesThePanel)
{
    exec("update item set price = 12.5 where prop_no = 'P0000002'");
    m_desk->vsLend_Click();
    EXPECT_EQ(m_desk->vsBook->text(8, 2), QStringLiteral("12.50"));

    // A barcode no item has. The panel still holds the previous loan, so the loop below also
    // proves that old values are wiped out.
    m_desk->vsLend->setText(1, 1, QStringLiteral("GONE0001"));
    m_desk->vsLend_Click();
    // Row 5 keeps its "|" separator even when there is nothing on either side of it.
    for (int r = 1; r <= 11; ++r)
        EXPECT_EQ(m_desk->vsBook->text(r, 2), r == 5 ? QStringLiteral("|") : QString()) << "row " << r;
    EXPECT_FALSE(m_desk->m_blnPdaLend);
}

// The temporary extension from a double click in return mode: only column 5 of the row changes.
TEST_F(LoanGrid, DoubleClickExtendsOneLoan)
{
    m_desk->m_intStatus = 1;
    QStringList filled;
    // Runs while the delay dialog is open: it notes the six prefilled boxes, enters a new date in
    // box 2 and presses OK. The answer to the message box must be queued before the click that
    // brings the box up.
    platform::seam::queueDialog([&](QDialog *d) {
        auto *dlg = static_cast<frmSimDelay *>(d);
        for (int i = 0; i < 6; ++i)
            filled << dlg->txtDelay[i]->text();
        dlg->txtDelay[2]->setText(onDemoDay(QStringLiteral("2026-12-24")));
        platform::seam::queueBoxAnswer(1);
        dlg->cmdOK_Click();
    });
    // Taken before the double click, so that afterwards column 5 alone is replaced in the expected
    // row and the other 14 must match unchanged.
    QStringList before;
    for (int c = 0; c < 15; ++c)
        before << m_desk->vsLend->text(1, c);
    m_desk->vsLend_DblClick();
    // The boxes hold loan time, due date, new due date, reader, name and barcode; the new date is
    // prefilled with the present one.
    EXPECT_EQ(filled, (QStringList{onDemoDay("2026-11-0210:00:00"), onDemoDay("2026-12-02"), onDemoDay("2026-12-02"), "D0002", "读者", "10000002"}));
    before[5] = onDemoDay(QStringLiteral("2026-12-24"));
    for (int c = 0; c < 15; ++c)
        EXPECT_EQ(m_desk->vsLend->text(1, c), before[c]) << c;
    // The grid alone would not prove the extension was stored, so the loan record is read as well.
    EXPECT_EQ(scalar("select norm_ret_date from lend_lst where prop_no = 'P0000002'"), onDemoDay(QStringLiteral("2026-12-24")));
}

TEST_F(LoanGrid, LoansThatCannotBeExtended)
{
    // the worker without the right is told which right he lacks; the other refusals are silent
    const QString noRight = scalar("select msg_content from msg_mst where msg_id = 'ECM504'").replace(QStringLiteral("%S"), QStringLiteral("4035"));
    // Without this a missing message text would let an empty box pass as the expected one.
    ASSERT_FALSE(noRight.isEmpty());
    // Each case changes one thing in a loan that could otherwise be extended, so a refusal can
    // only come from that change. The background 0xE1E1FF is what marks a copy as fetched.
    const struct {
        const char *name;
        std::function<void(frmCircMain *)> arrange;
        QStringList boxes;
    } cases[] = {
        {"regional loan", [](frmCircMain *d) { d->vsLend->setRow(2); }, {}},
        {"fetched copy", [](frmCircMain *d) { d->vsLend->setCell(controls::FlexGrid::CellBackColor, 1, 1, -1, -1, 0xE1E1FF); }, {}},
        {"signature mismatch", [](frmCircMain *d) { d->vsLend->setText(1, 14, QStringLiteral("0")); }, {}},
        {"reservation mode", [](frmCircMain *d) { d->m_intStatus = 3; }, {}},
        {"no right 4035", [](frmCircMain *) {
             basLibCommon::gstrWkrNo = QStringLiteral("0003");
             basLibCommon::gvarUserAuth = QueryResult();
         }, {noRight}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The common starting state is set before arrange, which may then override the mode or the
        // row.
        platform::seam::clear();
        m_desk->m_intStatus = 0;
        m_desk->vsLend->setRow(1);
        c.arrange(m_desk);
        m_desk->vsLend_DblClick();
        EXPECT_TRUE(platform::seam::shownDialogs().isEmpty());
        EXPECT_EQ(testsupport::boxTexts(), c.boxes);
        // Undoes what a case may have changed in the worker, the mark or the colour. Mode and row
        // need no undoing, as each round sets them anew.
        basLibCommon::gstrWkrNo = QStringLiteral("ROOT");
        m_desk->vsLend->setText(1, 14, QStringLiteral("1"));
        m_desk->vsLend->setCell(controls::FlexGrid::CellBackColor, 1, 1, -1, -1, 0xFFFFFF);
    }
    // a loan added after the reader was loaded has no mark and can be extended
    m_desk->m_intStatus = 0;
    m_desk->vsLend->setText(1, 14, QString());
    m_desk->vsLend_DblClick();
    EXPECT_EQ(platform::seam::shownDialogs(), QStringList{QStringLiteral("frmSimDelay")});
}

TEST_F(LoanGrid, DoubleClickInRenewModeRenewsTheRowsCopy)
{
    QString renewed, which;
    // The two hooks stand for the two ways to renew. Each notes the barcode box during the call,
    // because the box is empty again by the time the double click returns.
    upcalls::Get().returning.RenewBook = [&](frmCircMain *d) {
        which = QStringLiteral("by barcode");
        renewed = d->txtLendBookBarCode->text();
        return 0;
    };
    upcalls::Get().returning.RenewRedrBook = [&](frmCircMain *d) {
        which = QStringLiteral("for the reader");
        renewed = d->txtLendBookBarCode->text();
        return 0;
    };
    m_desk->m_intStatus = 2;
    m_desk->txtLendBookBarCode->setEnabled(true);
    // gintReNew chooses the way: 0 goes through RenewRedrBook, 1 through RenewBook.
    for (int reNew : {0, 1}) {
        gintReNew = reNew;
        // Set on purpose each round, to show that the double click withdraws the authorisation
        // once it has been used.
        frmAdmAuth::instance()->m_blnAdmAuth = true;
        m_desk->vsLend_DblClick();
        EXPECT_EQ(renewed, QStringLiteral("10000002"));
        EXPECT_EQ(which, reNew ? QStringLiteral("by barcode") : QStringLiteral("for the reader"));
        EXPECT_TRUE(m_desk->txtLendBookBarCode->text().isEmpty());
        EXPECT_FALSE(frmAdmAuth::instance()->m_blnAdmAuth);
    }
    // Emptied first, since it still holds the barcode of the last renewal. It stays empty only if
    // neither hook is called.
    renewed.clear();
    m_desk->txtLendBookBarCode->setEnabled(false);  // no reader ready for renewal
    m_desk->vsLend_DblClick();
    EXPECT_TRUE(renewed.isEmpty());
}
