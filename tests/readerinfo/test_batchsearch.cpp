// The batch reader search: the preset and the query at load, the range, date and list conditions, one
// row per reader and the hand-back; the search from a text file and its scratch table.
#include "press.h"
#include "readerinfofixture.h"

#include "controls/spreadsheet.h"
#include "readerinfo/frmRedrSearch.h"
#include "readerinfo/readerkeys.h"
#include "runtime/basCodeFunc.h"
#include "dialogs/frmDataType.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <libpq-fe.h>

using namespace readerinfo;
using controls::SpreadSheet;

namespace {
class BatchSearchWindow : public testsupport::ReaderInfoTest
{
protected:
    void TearDown() override
    {
        // The window is hidden, not unloaded, by its own buttons, so without this a later test
        // could meet the settings of this one.
        if (frmRedrSearch::exists())
            frmRedrSearch::unload();
        ReaderInfoTest::TearDown();
    }
    // The window loaded with the quick search's kind and text (its modal show closed at once).
    static frmRedrSearch *load(int kind, const QString &text)
    {
        frmRedrSearch *s = frmRedrSearch::instance();
        s->idxCbo = kind;
        s->txtCbo = text;
        // Queued ahead of Open, whose modal show would otherwise find no one to close it.
        platform::seam::queueDialog([](QDialog *d) { d->reject(); });
        s->Open();
        return s;
    }
    // Reads column 3 of the result rows from top to bottom. Rows count from 1, and a result
    // without rows gives an empty list.
    static QStringList certIds(const frmRedrSearch *s)
    {
        QStringList out;
        for (int r = 1; r <= s->spdQueryResult->maxRows(); ++r)
            out << s->spdQueryResult->text(3, r);
        return out;
    }
    // Each call takes a new name, keys1.txt, then keys2.txt, so one test can search several files.
    // The file is closed as f goes out of scope, before the caller can use the path. The open is
    // checked with EXPECT because ASSERT cannot be used in a function that returns a value.
    QString writeFile(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("keys%1.txt").arg(++m_files));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Cancel in the format dialog.
    static void scriptFormatCancel()
    {
        platform::seam::queueDialog([](QDialog *d) {
            auto *f = qobject_cast<frmDataType *>(d);
            ASSERT_NE(f, nullptr);
            f->cmdCancel_Click();
        });
    }
    // The format dialog answered (an empty separator: one value a line), then the file chosen.
    static void scriptFileSearch(const QString &separator, const QString &path)
    {
        // The separator is captured by value: the function runs only when the dialog opens, after
        // this helper has returned.
        platform::seam::queueDialog([separator](QDialog *d) {
            auto *f = qobject_cast<frmDataType *>(d);
            ASSERT_NE(f, nullptr);
            f->optSelect[separator.isEmpty() ? 0 : 1]->setChecked(true);
            f->txtInput->setText(separator);
            f->cmdOK_Click();
        });
        // Must be queued second, since the format is asked for before the file.
        platform::seam::queueDialog([path](QDialog *d) {
            auto *fd = qobject_cast<QFileDialog *>(d);
            ASSERT_NE(fd, nullptr);
            fd->selectFile(path);
            d->accept();
        });
    }
    // Asks both the program's own flag and libpq, so a transaction that only one of them knows of
    // still counts. A broken connection is not PQTRANS_IDLE either and counts as well.
    static bool inTransaction()
    {
        return basLibCommon::gblnInTrans || PQtransactionStatus(basLibCommon::RawConnection()) != PQTRANS_IDLE;
    }

    // The directory and the key files in it are removed when the fixture is destroyed.
    QTemporaryDir m_dir;
    int m_files = 0;
};
}

TEST_F(BatchSearchWindow, PresetRunsTheQueryAtLoadAndAnEmptyPresetDoesNot)
{
    // Set before the load because Open reads it to decide whether the preset is searched at once.
    basLibCommon::gintAutoQuery = 1;
    frmRedrSearch *s = load(3, QStringLiteral("WANG"));
    EXPECT_EQ(frmRedrSearch::gintRedrSearchLoaded, 1);
    // The quick search's kind 3 becomes row 3 of the condition grid, whose cells are addressed as
    // column, then row.
    EXPECT_EQ(s->spdRedrQuery->text(1, 3), QStringLiteral("WANG"));
    EXPECT_TRUE(basLibCommon::gstrSql.contains(QStringLiteral(" AND (READER.name  LIKE 'WANG%')")))
        << basLibCommon::gstrSql.toStdString();
    EXPECT_EQ(s->lblQueryResult->text(), QStringLiteral("0"));
    EXPECT_FALSE(s->spdQueryResult->isEnabled());
    // The query at load uses the request up, so a later load does not query by itself again.
    EXPECT_EQ(basLibCommon::gintAutoQuery, 0);
    EXPECT_FALSE(inTransaction());  // a read-only window leaves the connection as it found it

    // Unloaded so that the second half starts from a new window and not from the fields and result
    // of the first.
    frmRedrSearch::unload();
    basLibCommon::gintAutoQuery = 1;
    basLibCommon::gstrSql.clear();
    s = load(1, QString());
    EXPECT_FALSE(s->cmdQuery->isEnabled());
    // The text was cleared above, so still being empty shows that no statement was built.
    EXPECT_EQ(basLibCommon::gstrSql, QString());
    // With no query run, the request stays set.
    EXPECT_EQ(basLibCommon::gintAutoQuery, 1);
}

// Staff type a condition into its cell and press Return once: the edit ends and the query runs.
TEST_F(BatchSearchWindow, ReturnTypedIntoAConditionRunsTheQuery)
{
    frmRedrSearch *s = frmRedrSearch::instance();
    s->idxCbo = 1;
    s->txtCbo.clear();
    QStringList found;
    // The typing has to happen inside the modal show, so it is scripted here. Capturing found by
    // reference is sound because Open returns only after this function has run.
    platform::seam::queueDialog([&found](QDialog *d) {
        auto *w = qobject_cast<frmRedrSearch *>(d);
        ASSERT_NE(w, nullptr);
        // Without an active window QApplication::focusWidget() would not give the cell editor that
        // the keys are sent to.
        QApplication::setActiveWindow(w);
        QTableView *view = w->spdRedrQuery->view();
        view->setFocus();
        // The view's model counts from 0 and takes the row first, while the grid's text() counts
        // from 1 and takes the column first.
        view->setCurrentIndex(view->model()->index(0, 0));  // row 1, the certificate number
        QTest::keyClick(view, Qt::Key_D);                    // the first key opens the cell's editor
        QWidget *editor = QApplication::focusWidget();
        // If the key opened no editor, the focus would still be on the view and the remaining keys
        // would go astray.
        ASSERT_NE(editor, view);
        QTest::keyClicks(editor, QStringLiteral("0002"));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        // Read at once, because the second Return below runs in another mode on the same window.
        found = certIds(w);

        // once only: a range mode with empty bounds answers a single Return with a single box
        platform::seam::clear();
        w->optSel[1]->setChecked(true);
        view->setFocus();
        view->setCurrentIndex(view->model()->index(2, 0));
        // Only the Return matters here. In the range mode each run of the query answers with one
        // box, so a Return handled by both the editor and the grid would leave two.
        QTest::keyClick(view, Qt::Key_W);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    });
    s->Open();
    EXPECT_EQ(found, QStringList{QStringLiteral("D0002")});
    EXPECT_EQ(s->spdRedrQuery->text(1, 1), QStringLiteral("D0002"));
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("条码号或者证件号区间不许为空!")});
}

TEST_F(BatchSearchWindow, RangesAndDatesAreCheckedBeforeAnyQuery)
{
    frmRedrSearch *s = load(0, QString());
    struct Case {
        int mode;
        const char *from, *to, *message, *clause;
    };
    // A case has either a message, when the bounds are refused, or a clause the statement must
    // contain. A1 to A100 is refused since 2 and 4 characters differ; R0000001 to R0000003 passes
    // and also limits the length to 8, so that shorter or longer numbers sorting between the
    // bounds stay out.
    const Case cases[] = {
        {1, "A1", "A100", "条码号或者证件号起止长度不一致!", nullptr},
        {1, "", "A100", "条码号或者证件号区间不许为空!", nullptr},
        {1, "R0000001", "R0000003", nullptr, " AND length(READER_CERT.redr_cert_id) = 8"},
        {2, "D0001", "D0003", nullptr, " AND READER.cert_id<='D0003'"},
        {3, "2024-1-5", "abc", "时间输入错误!", nullptr},
        {4, "2024-1-5", "2024/12/31", nullptr, " AND reader.redr_reg_day<='2024-12-31'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        platform::seam::clear();
        s->optSel[c.mode]->setChecked(true);
        // The number ranges of modes 1 and 2 share one pair of boxes, the date ranges of modes 3
        // and 4 the other.
        QLineEdit *from = c.mode <= 2 ? s->txtFrom : s->txtFromDate, *to = c.mode <= 2 ? s->txtTo : s->txtToDate;
        from->setText(QString::fromUtf8(c.from));
        to->setText(QString::fromUtf8(c.to));
        // BuildQuery checks the bounds and returns the statement without listing anything; an
        // empty string means refused, with the reason already shown in a box.
        const QString sql = s->BuildQuery();
        if (c.message) {
            EXPECT_EQ(sql, QString());
            EXPECT_EQ(testsupport::boxTexts(), QStringList{QString::fromUtf8(c.message)});
        } else {
            EXPECT_TRUE(sql.contains(QString::fromLatin1(c.clause))) << sql.toStdString();
            EXPECT_EQ(testsupport::boxTexts(), QStringList());
        }
    }
    // the date typed loosely is written back in full, also when the other box is refused
    EXPECT_EQ(s->txtFromDate->text(), QStringLiteral("2024-01-05"));

    s->optSel[1]->setChecked(true);
    s->txtFrom->setText(QStringLiteral("R0000001"));
    s->txtTo->setText(QStringLiteral("R0000003"));
    s->cmdQuery_Click();
    // Both ends belong to the range, so three card numbers give three readers.
    EXPECT_EQ(certIds(s), (QStringList{"D0001", "D0002", "D0003"}));
}

TEST_F(BatchSearchWindow, ListConditionsQuotesAndOneRowPerReader)
{
    // D0001 gets a stopped card beside his valid one
    exec(QStringLiteral("insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date, oper_date) "
                        "select 'R7000001', cert_id, '3', bgn_date, end_date, oper_date from reader_cert "
                        "where redr_cert_id = 'R0000001'"));
    frmRedrSearch *s = load(1, QStringLiteral("D0001"));
    SpreadSheet *g = s->spdRedrQuery;
    const QStringList types = g->comboItems(1, 5);
    // The last entry stands for any type. The index set below is taken from the list's length and
    // relies on this order.
    ASSERT_EQ(types.last(), QStringLiteral("[不定]"));
    // One entry for each loaded reader type plus the one for any type.
    EXPECT_EQ(types.size(), basCodeFunc::gvarReaderType.recordCount() + 1);
    g->setComboIndex(1, 5, int(types.size()) - 1);  // any type: no clause
    g->setComboIndex(1, 13, 3);                       // 停借 3
    const QString sql = s->BuildQuery();
    EXPECT_FALSE(sql.contains(QStringLiteral("redr_type_code  =")));
    EXPECT_TRUE(sql.contains(QStringLiteral(" AND (READER_cert.cert_flag  = '3' )"))) << sql.toStdString();

    // Index -1 takes the status choice back; left at 停借 it would restrict the search to the
    // stopped card and prove nothing about two cards giving one row.
    g->setComboIndex(1, 13, -1);
    s->optAllMatch->setChecked(true);
    s->cmdQuery_Click();
    ASSERT_EQ(certIds(s), QStringList{QStringLiteral("D0001")});
    // Of the two cards the row shows R7000001, the stopped one, and its state and barcode are what
    // the row and OK work with.
    EXPECT_EQ(s->spdQueryResult->text(2, 1), QStringLiteral("R7000001"));
    EXPECT_EQ(s->spdQueryResult->text(12, 1), QStringLiteral("停借"));
    EXPECT_FALSE(s->spdQueryResult->checked(1, 1));
    EXPECT_FALSE(s->cmdOK->isEnabled());
    // Selecting by program is followed by the click handler called by hand, after which OK is
    // enabled; before it the button was still disabled.
    s->spdQueryResult->setRowSelected(1, true);
    s->spdQueryResult_Click(2, 1);
    ASSERT_TRUE(s->cmdOK->isEnabled());
    s->cmdOK_Click();
    EXPECT_TRUE(s->m_blnIfSelect);
    EXPECT_EQ(s->m_strRedrID, QStringLiteral("D0001"));
    EXPECT_EQ(s->m_strRedrBarcode, QStringLiteral("R7000001"));
    // The handed-back flag is not the stored one: the card's 3 comes back as 1.
    EXPECT_EQ(s->m_strCertFlag, QStringLiteral("1"));

    // a quote stays inside its own condition; "%" of a front match matches every value
    s->optFrontMatch->setChecked(true);
    g->setText(1, 1, QString());
    g->setText(1, 3, QStringLiteral("O'NEIL"));
    s->cmdQuery_Click();
    EXPECT_EQ(testsupport::boxTexts(), QStringList());
    // The quote has to reach the server as part of the value. A quote that ended the string early
    // would show up as an error box above instead of an empty result.
    EXPECT_EQ(s->lblQueryResult->text(), QStringLiteral("0"));
    EXPECT_FALSE(s->cmdSelectAll->isEnabled());
    g->setText(1, 3, QString());
    g->setText(1, 1, QStringLiteral("D000%"));
    s->cmdQuery_Click();
    EXPECT_EQ(s->lblQueryResult->text(), QStringLiteral("9"));
    s->cmdSelectAll_Click();
    EXPECT_EQ(s->spdQueryResult->selectedRowCount(), 9);
    s->cmdOK_Click();
    // With nine rows selected OK still hands back a single reader, the first.
    EXPECT_EQ(s->m_strRedrID, QStringLiteral("D0001"));
}

namespace {
// These encoders write no byte-order mark of their own, so the cases that want one put its two
// bytes in front.
QByteArray utf16le(const QString &text) { return QStringEncoder(QStringConverter::Utf16LE).encode(text); }
QByteArray utf16be(const QString &text) { return QStringEncoder(QStringConverter::Utf16BE).encode(text); }
}

// Needs no database and no window: ReadReaderKeys takes a path and a separator and returns the
// values.
TEST(ReaderKeyFile, ValuesOfLinesAndSeparators)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QByteArray bytes;
        QString separator;
        QStringList values;
    };
    const QByteArray gbkName = QStringEncoder("GBK").encode(QStringLiteral("王a"));
    // The values come back upper-cased, without blanks at either end and without empty ones: "
    // b002 " gives B002, and "A1,a2, ,A3" gives A1, A2 and A3. A line end closes a value even when
    // a separator is set, so "A1,A2", a line break and "A3" are three values.
    const Case cases[] = {
        {"lines, an empty one and blanks", "A001\r\n\r\n b002 \r\n", {}, {"A001", "B002"}},
        {"lines ended by LF or CR alone", "a1\nA2\rA3", {}, {"A1", "A2", "A3"}},
        {"a tab is no blank", "\tA1\t\r\n", {}, {"\tA1\t"}},
        {"comma, a blank value, no final comma", "A1,a2, ,A3\r\n", QStringLiteral(","), {"A1", "A2", "A3"}},
        {"values over two lines", "A1,A2\r\nA3", QStringLiteral(","), {"A1", "A2", "A3"}},
        {"a separator of two characters", "A1||A2||a3||", QStringLiteral("||"), {"A1", "A2", "A3"}},
        {"a tab separator", "A1\tA2\r\n", QStringLiteral("\t"), {"A1", "A2"}},
        {"GBK text", gbkName + "\r\n", {}, {QStringLiteral("王A")}},
        {"UTF-8 marked", "\xEF\xBB\xBF" + QStringLiteral("王a\r\nb1").toUtf8(), {}, {QStringLiteral("王A"), "B1"}},
        {"UTF-8 marked, separated", "\xEF\xBB\xBF" "a1,A2", QStringLiteral(","), {"A1", "A2"}},
        {"UTF-8 unmarked, plain letters", "a1\r\nA2", {}, {"A1", "A2"}},
        {"UTF-16 marked, little end first", QByteArray("\xFF\xFE", 2) + utf16le(QStringLiteral("王a\r\nb1")), {},
         {QStringLiteral("王A"), "B1"}},
        {"UTF-16 marked, big end first", QByteArray("\xFE\xFF", 2) + utf16be(QStringLiteral("a1,王")),
         QStringLiteral(","), {"A1", QStringLiteral("王")}},
        {"an empty file", "", QStringLiteral(","), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("k.txt"));
        QFile f(path);
        // All cases write the same file name, so each open has to empty it; otherwise a short case
        // would keep the tail of a longer one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        // Closed before the read, so that the buffered bytes are in the file.
        f.close();
        EXPECT_EQ(ReadReaderKeys(path, c.separator), c.values);
    }
    // A file that cannot be opened gives an empty list, the same as an empty file.
    EXPECT_EQ(ReadReaderKeys(dir.filePath(QStringLiteral("missing.txt")), {}), QStringList());
    {
        // a binary file reads as some values, none holding a NUL the server would refuse
        const QString bin = dir.filePath(QStringLiteral("bin.txt"));
        QFile f(bin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The length is given because the bytes begin with a NUL, at which a plain string would
        // end. The FF FE stands behind that NUL and so is no mark at the start, and ten bytes stop
        // at the last CR, which ends the second line alone.
        f.write(QByteArray("\x00\xff\xfe" "AB\x00\r\n\x81\r\n", 10));  // "\xfeAB" would be one escape
        f.close();
        const QStringList values = ReadReaderKeys(bin, {});
        ASSERT_EQ(values.size(), 2);
        for (const QString &v : values)
            EXPECT_FALSE(v.contains(QChar(0)));
    }

    // a large file is read in pieces, and the read ends when asked to
    const QString big = dir.filePath(QStringLiteral("big.txt"));
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Every line is 10 bytes, for example R0000042 and its line end for i = 42, which makes
    // 200,000 bytes in all.
    for (int i = 0; i < 20000; ++i)
        f.write(QByteArray("R") + QByteArray::number(i).rightJustified(7, '0') + "\r\n");
    f.close();
    EXPECT_EQ(ReadReaderKeys(big, {}).size(), 20000);
    int asked = 0;
    // The function is asked as the read goes on; it agrees the first time and refuses the second.
    // The values read by then are kept and returned, hence more than none and fewer than 20000.
    const QStringList some = ReadReaderKeys(big, {}, [&asked] { return ++asked < 2; });
    EXPECT_GT(some.size(), 0);
    EXPECT_LT(some.size(), 20000);
}

TEST_F(BatchSearchWindow, FileOfCardBarcodesListsItsReadersOnceAndLeavesNoScratchRows)
{
    frmRedrSearch *s = load(0, QString());
    s->optSel[5]->setChecked(true);
    // The file mode takes its values from the file alone, so the condition grid and its query
    // button are shut off.
    EXPECT_FALSE(s->spdRedrQuery->isEnabled());
    EXPECT_FALSE(s->cmdQuery->isEnabled());
    // Option 1 reads the file's values as card barcodes, option 0 as cert_ids; the barcodes are
    // preset.
    ASSERT_TRUE(s->optOut[1]->isChecked());

    // Four lines for two readers: the second card comes first, X'9 belongs to nobody and carries a
    // quote, and r0000001 repeats a card in lower case.
    scriptFileSearch({}, writeFile("R0000002\r\nR0000001\r\nX'9\r\nr0000001\r\n"));
    s->cmdFile_Click();
    EXPECT_EQ(testsupport::boxTexts(), QStringList());
    // The list follows the cert_ids, not the order of the file, and the repeated card adds no
    // second row.
    EXPECT_EQ(certIds(s), (QStringList{"D0001", "D0002"}));
    EXPECT_FALSE(inTransaction());
    QueryResult left;
    ASSERT_EQ(basLibCommon::DbSelect(QStringLiteral("select count(*)::text from lt_tmp_table"), left), 0);
    // Row 2 is the first record of a QueryResult. The count is taken on the search's own
    // connection, where rows left behind would show.
    EXPECT_EQ(left.text(2, 0), QStringLiteral("0"));

    // the rows exist only inside the search's transaction, and only for its own connection
    basLibCommon::DbBeginTrans();
    // SearchReaderData is called directly inside a transaction begun here, so the scratch rows can
    // be looked at before the commit ends them. The last argument names the column the values are
    // compared with.
    ASSERT_EQ(SearchReaderData(QStringLiteral(" SELECT READER.cert_id  FROM READER, READER_CERT "
                                              " WHERE READER.cert_id = READER_CERT.cert_id "),
                               {QStringLiteral("D0003"), QStringLiteral("D0004")}, QStringLiteral(" READER.cert_id = ")),
              0);
    QueryResult inside;
    ASSERT_EQ(basLibCommon::DbSelect(QStringLiteral("select text from lt_tmp_table order by text"), inside), 0);
    EXPECT_EQ(inside.recordCount(), 2);
    // A second connection counts the same table name while the first still holds two rows, and
    // must see none of them.
    PGresult *seen = PQexec(otherDesk(), "select count(*) from lt_tmp_table");
    EXPECT_EQ(QByteArray(PQgetvalue(seen, 0, 0)), QByteArray("0"));
    // Cleared only after the value was copied into the QByteArray, since PQgetvalue points into
    // the result.
    PQclear(seen);
    ASSERT_EQ(basLibCommon::DbCommitTrans(), 0);

    // Cancel in the format dialog: the query still runs, over an empty table
    scriptFormatCancel();
    s->cmdFile_Click();
    // The two readers listed before must be gone: a cancelled search does not leave the old result
    // standing.
    EXPECT_EQ(s->lblQueryResult->text(), QStringLiteral("0"));
    EXPECT_FALSE(inTransaction());

    // cert_ids, comma-separated, with a line break
    s->optOut[0]->setChecked(true);
    // The comma and the line break both separate, and d0003 is upper-cased, so the file holds
    // three cert_ids.
    scriptFileSearch(QStringLiteral(","), writeFile("d0003,D0004\r\nD0006"));
    s->cmdFile_Click();
    EXPECT_EQ(certIds(s), (QStringList{"D0003", "D0004", "D0006"}));

    // a file of nothing: no call, nobody listed
    scriptFileSearch({}, writeFile(" \r\n"));
    s->cmdFile_Click();
    // A single blank is trimmed to nothing, so no values are left to search for, and this is not
    // reported as an error.
    EXPECT_EQ(s->lblQueryResult->text(), QStringLiteral("0"));
    EXPECT_EQ(testsupport::boxTexts(), QStringList());
}

// A file of card barcodes saved by an editor as GBK, UTF-8 with or without a byte-order mark, or as
// "Unicode": every reader of the file is found, the first line's too.
TEST_F(BatchSearchWindow, KeyFilesInEveryEncodingFindEveryReader)
{
    frmRedrSearch *s = load(0, QString());
    s->optSel[5]->setChecked(true);
    ASSERT_TRUE(s->optOut[1]->isChecked());
    const QString text = QStringLiteral("R0000002\r\nR0000001\r\n");
    // The same two lines in four encodings. A byte-order mark left on the first value would turn
    // R0000002 into an unknown card and lose D0002.
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"GBK", QStringEncoder("GBK").encode(text)},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + text.toUtf8()},
        {"UTF-8 without a mark", text.toUtf8()},
        {"UTF-16 with a mark", QByteArray("\xFF\xFE", 2) + utf16le(text)},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        platform::seam::clear();
        scriptFileSearch({}, writeFile(f.bytes));
        // Goes through the button, unlike a direct call of the handler: click() does nothing on a
        // disabled button, so this also needs the button to be enabled again after each search.
        s->cmdFile->click();
        EXPECT_EQ(testsupport::boxTexts(), QStringList());
        EXPECT_EQ(certIds(s), (QStringList{"D0001", "D0002"}));
    }
}

TEST_F(BatchSearchWindow, CardStateColumnAndTheFlagOKHandsBack)
{
    // The state shown and the flag handed back follow different rules: 3 is shown as 停借 but handed
    // back as 1, and an unknown flag such as 7 counts as valid in both.
    const struct {
        const char *flag;
        const char *shown;
        const char *handedBack;
    } cases[] = {{"0", "注销", "0"}, {"2", "挂失", "2"}, {"3", "停借", "1"}, {"1", "有效", "1"}, {"7", "有效", "1"}};
    frmRedrSearch *s = load(1, QStringLiteral("D0001"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flag);
        exec(QStringLiteral("update reader_cert set cert_flag = '%1' where redr_cert_id = 'R0000001'").arg(QLatin1String(c.flag)));
        // Queried again for each flag, because the row keeps the state it was filled with.
        s->cmdQuery_Click();
        ASSERT_EQ(certIds(s), QStringList{QStringLiteral("D0001")});
        EXPECT_EQ(s->spdQueryResult->text(12, 1), QString::fromUtf8(c.shown));
        s->spdQueryResult->setRowSelected(1, true);
        // The new result has no chosen row, so selecting and clicking are repeated before each OK.
        s->spdQueryResult_Click(2, 1);
        s->cmdOK_Click();
        EXPECT_EQ(s->m_strCertFlag, QLatin1String(c.handedBack));
    }
}

TEST_F(BatchSearchWindow, AModeClickedDuringAFileReadChangesNothing)
{
    frmRedrSearch *s = load(0, QString());
    s->optSel[5]->setChecked(true);
    // The load has closed the window, and the mouse clicks below need it on the screen.
    s->show();
    QByteArray lines;
    // Each round adds 20 bytes, so the loop stops at 204,800, enough for the read to be done in
    // pieces with events handled in between.
    while (lines.size() < 200 * 1024)
        lines += "R0000002\r\nR0000001\r\n";
    scriptFileSearch({}, writeFile(lines));
    // Starts as true so that the check below also fails if the timer never fires during the read.
    bool enabledDuring = true;
    // A timer of 0 runs as soon as events are handled, which here happens within cmdFile_Click;
    // the captured locals are still alive then.
    QTimer::singleShot(0, s, [&] {
        enabledDuring = s->optSel[0]->isEnabled() || s->optOut[0]->isEnabled();
        QTest::mouseClick(s->optSel[0], Qt::LeftButton);
        QTest::mouseClick(s->optOut[0], Qt::LeftButton);
    });
    s->cmdFile_Click();
    EXPECT_FALSE(enabledDuring);
    // Both clicks fell on disabled buttons. Had the mode or the key kind changed halfway, the
    // file's barcodes could have been searched as something else.
    EXPECT_TRUE(s->optSel[5]->isChecked());
    EXPECT_TRUE(s->optOut[1]->isChecked());
    EXPECT_EQ(certIds(s), (QStringList{"D0001", "D0002"}));
    // The buttons must come back once the read is over, or the window would be stuck in the file
    // mode.
    EXPECT_TRUE(s->optSel[0]->isEnabled());
    EXPECT_EQ(testsupport::boxTexts(), QStringList());
}

TEST_F(BatchSearchWindow, ReaderWindowsSearchButtonByKeysHandsTheChosenReaderBack)
{
    frmRedrInfo *w = open(QStringLiteral("D0001"));
    // The lookup box is emptied so that its text does not go into the batch search as a preset
    // condition beside the name set below.
    w->txtQuery->clear();
    const QString name = scalar(QStringLiteral("select name from reader where cert_id = 'D0002'"));
    platform::seam::queueDialog([name](QDialog *d) {
        auto *s = qobject_cast<frmRedrSearch *>(d);
        ASSERT_NE(s, nullptr);
        s->spdRedrQuery->setText(1, 3, name);
        // The key goes to the view with no cell editor open, and Return runs the query from there
        // too.
        QTest::keyClick(s->spdRedrQuery->view(), Qt::Key_Return);
        ASSERT_GE(s->spdQueryResult->maxRows(), 1);
        const QStringList ids = [s] {
            QStringList out;
            for (int r = 1; r <= s->spdQueryResult->maxRows(); ++r)
                out << s->spdQueryResult->text(3, r);
            return out;
        }();
        // Several readers may bear the name, so the row is looked up by its cert_id. indexOf
        // counts from 0 and the rows from 1; a missing reader gives -1 + 1 = 0 and fails the next
        // check.
        const int row = int(ids.indexOf(QStringLiteral("D0002"))) + 1;
        ASSERT_GE(row, 1);
        s->spdQueryResult->setRowSelected(row, true);
        s->spdQueryResult_Click(1, row);
        s->cmdOK->click();
    });
    // 查询 reached by Tab from the lookup box and pressed by Return, as staff without a mouse do
    w->show();
    QApplication::setActiveWindow(w);
    w->txtQuery->setFocus();
    // At most 40 Tabs, so a button that cannot be reached by keys fails the check below and does
    // not loop for ever.
    for (int i = 0; i < 40 && QApplication::focusWidget() != w->tbSearch; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w->tbSearch);
    QTest::keyClick(w->tbSearch, Qt::Key_Return);
    EXPECT_EQ(w->m_strCertId, QStringLiteral("D0002")) << testsupport::boxTexts().join(u'|').toStdString();
    EXPECT_EQ(listed(w), QStringList{QStringLiteral("D0002")});
    EXPECT_EQ(w->vsRedr->text(3, 2), QStringLiteral("D0002"));
    EXPECT_EQ(w->selectedKey(), QStringLiteral("LendInfo"));
    // The reader chosen in the search becomes the window's current one, but the cert_id the window
    // was opened with is left as it was.
    EXPECT_EQ(basZE1Main::gstrSeekCertId, QStringLiteral("D0001"));
    EXPECT_EQ(frmRedrSearch::gintRedrSearchLoaded, 1);  // hidden by OK, still loaded
}

TEST_F(BatchSearchWindow, ALostConnectionDuringAFileSearchIsReportedOnce)
{
    frmRedrSearch *s = load(0, QString());
    s->optSel[5]->setChecked(true);
    const QString file = writeFile("R0000001\r\n");
    // The server ends the session of the window's own connection, named by its process id. The
    // client learns of it only with its next statement, which is one of the file search.
    exec(QStringLiteral("select pg_terminate_backend(%1)").arg(PQbackendPID(basLibCommon::RawConnection())));
    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);  // reconnect
    scriptFileSearch({}, file);
    s->cmdFile_Click();
    // Exactly the question and the success message: the statements of the search that fail after
    // the loss must not add boxes of their own.
    EXPECT_EQ(testsupport::boxTexts(),
              (QStringList{QStringLiteral("网络非正常中断，重新连接数据库？"), QStringLiteral("数据库连接成功！")}));
    EXPECT_FALSE(inTransaction());
    // The interrupted search is not repeated after the reconnect; it ends with nobody listed, and
    // staff start it again.
    EXPECT_EQ(s->lblQueryResult->text(), QStringLiteral("0"));

    platform::seam::clear();
    // The same file on the new connection finds its reader, so the reconnect also has to leave the
    // session ready for the scratch table.
    scriptFileSearch({}, file);
    s->cmdFile_Click();
    EXPECT_EQ(certIds(s), QStringList{QStringLiteral("D0001")});
    EXPECT_EQ(testsupport::boxTexts(), QStringList());
}

// The server refuses the reader-file call: one box says so, the search's transaction ends, and the
// list that follows names nobody, not the readers of the search before.
TEST_F(BatchSearchWindow, AReaderFileCallTheServerRefusesIsReportedOnceAndListsNobody)
{
    frmRedrSearch *s = load(0, QString());
    s->optSel[5]->setChecked(true);
    const QString file = writeFile("R0000001\r\nR0000002\r\n");
    scriptFileSearch({}, file);
    s->cmdFile_Click();
    // A filled list first, so that an empty one after the refusal cannot be just the state the
    // window started in.
    ASSERT_EQ(certIds(s), (QStringList{"D0001", "D0002"}));

    // The replacement adds D0003 to the scratch table before it raises. If that row outlived the
    // failure, the list would name a reader the file does not hold.
    exec("create or replace procedure lt_common.getreaderdata(strsql text, arraysize integer, condition text[]) "
         "language plpgsql as $$ begin insert into pg_temp.lt_tmp_table (text) values ('D0003'); "
         "raise exception 'reader file refused'; end $$");
    platform::seam::clear();
    scriptFileSearch({}, file);
    s->cmdFile_Click();
    const QStringList shown = testsupport::boxTexts();
    ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
    // 25P02 is PostgreSQL's answer to any statement sent in a transaction that has already failed.
    // Seeing it would mean the search went on after the refusal and showed the follow-up error,
    // not the cause.
    EXPECT_FALSE(shown[0].contains("abort", Qt::CaseInsensitive) || shown[0].contains("25P02")) << shown[0].toStdString();
    EXPECT_EQ(certIds(s), QStringList());
    EXPECT_EQ(s->lblQueryResult->text(), QStringLiteral("0"));
    EXPECT_FALSE(inTransaction());
}

// 查询 by its Alt key takes what is being typed as a click takes it: a lower-case range bound left in
// its box is upper-cased, and a condition whose editor is still open is searched; a condition typed
// with a stray blank loses it as the edit ends.
TEST_F(BatchSearchWindow, AltQTakesTheTextBeingTypedAndAStrayBlankIsTrimmed)
{
    frmRedrSearch *s = frmRedrSearch::instance();
    s->idxCbo = 1;
    s->txtCbo.clear();
    QStringList range, typed;
    QString trimmed;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *w = qobject_cast<frmRedrSearch *>(d);
        ASSERT_NE(w, nullptr);
        QApplication::setActiveWindow(w);
        // Sends Alt+Q to whatever has the focus, as the keyboard would. An ASSERT in here leaves
        // only this function, not the test.
        const auto altQ = [w] {
            QSignalSpy clicked(w->cmdQuery, &QPushButton::clicked);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::AltModifier);
            // Qt animates a button pressed by its shortcut and emits clicked a moment later, so
            // the signal may need waiting for; the spy is set up before the key so that an
            // immediate one is counted as well.
            ASSERT_TRUE(clicked.count() > 0 || clicked.wait(3000)) << "Alt+Q pressed nothing";
            QApplication::processEvents();
        };

        // a card range typed in lower case, the last bound still in its box at Alt+Q
        testsupport::clickBox(w->optSel[1]);
        w->txtFrom->setFocus();
        QTest::keyClicks(w->txtFrom, QStringLiteral("r0000001"));
        // Moving on makes the first box lose the focus, while the second keeps it until Alt+Q, so
        // the two bounds take different ways to their upper-casing.
        w->txtTo->setFocus();
        QTest::keyClicks(w->txtTo, QStringLiteral("r0000003"));
        altQ();
        // Kept now, because the next query replaces the result rows.
        range = certIds(w);
        testsupport::clickBox(w->optSel[0]);

        // a condition typed with a blank after it, left by Tab
        QTableView *view = w->spdRedrQuery->view();
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, 0));
        QTest::keyClick(view, Qt::Key_D);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0003 "));
        // Tab ends the edit without a query; the cell then holds d0003, the blank gone and the
        // case as typed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        trimmed = w->spdRedrQuery->text(1, 1);

        // the same cell typed again, its editor still open at Alt+Q
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, 0));
        // Typing on a filled cell starts afresh: the D replaces d0003 and does not add to it, so
        // the cell reads D0002.
        QTest::keyClick(view, Qt::Key_D);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0002"));
        // The shortcut has to end the open edit before the query reads the grid; otherwise the
        // search would still run with d0003.
        altQ();
        typed = certIds(w);
    });
    s->Open();
    EXPECT_EQ(trimmed, QStringLiteral("d0003"));
    EXPECT_EQ(typed, QStringList{QStringLiteral("D0002")});
    EXPECT_EQ(range, (QStringList{"D0001", "D0002", "D0003"}));
    // The upper-cased bound is also written back to its box, not merely used in the statement.
    EXPECT_EQ(s->txtTo->text(), QStringLiteral("R0000003"));
}
