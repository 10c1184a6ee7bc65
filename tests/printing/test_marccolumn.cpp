// MARC subfield columns of the report preview: the reference check, the pop-up, the values by record.
#include "dbfixture.h"
#include "imecommit.h"
#include "modalscript.h"
#include "pdftext.h"
#include "../marc/marcbuild.h"

#include "controls/flexgrid.h"
#include "platform/modal.h"
#include "printing/frmFlexPrint.h"
#include "printing/frmFlexPrtCustom.h"
#include "printing/frmFlexPrtNode.h"
#include "printing/frmPrtABF.h"
#include "printing/gridcommands.h"
#include "printing/marccolumn.h"
#include "printing/printwindows.h"
#include "printing/slips.h"
#include "runtime/marc/basBMFunc.h"
#include "runtime/db.h"
#include "runtime/printtable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using basLibCommon::gvarPrtData;
using basLibCommon::SqlStr;
using controls::FlexGrid;
using printing::frmFlexPrint;
using printing::frmFlexPrtNode;
using namespace marctest;

// The result is 0 for an empty reference, 1 for a sound one and -1 for a malformed one. Only the
// first four characters decide, so 200ab passes, while 2001 fails on its fourth character and 200
// for want of one.
TEST(MarcSpec, CheckTakesThreeDigitsAndALowerCaseCode)
{
    // Full-width digits do not count as digits. The literal with the control character is split in
    // two because the hex escape would otherwise swallow the 0 and the a after it.
    const struct { const char *ref; int result; } cases[] = {
        {"", 0},        {"200a", 1},    {"200ab", 1},   {"001z", 1},    {"200A", -1},   {"2001", -1},
        {"20a", -1},    {"x00a", -1},   {"２００a", -1}, {"200", -1},     {"2\x01" "0a", -1}, {"\t200a", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ref);
        EXPECT_EQ(frmFlexPrtNode::CheckMarcSpec(QString::fromUtf8(c.ref)), c.result);
    }
    // fifty characters whose first four are sound pass and find nothing later
    EXPECT_EQ(frmFlexPrtNode::CheckMarcSpec(QStringLiteral("200a") + QString(46, u'x')), 1);
}

// The first spec is the text between the dollar sign and the semicolon, the second the text from
// the semicolon to the full stop. Blanks inside are kept. Without the dollar sign the first is
// empty, without the semicolon the second is, and a missing full stop costs nothing.
TEST(MarcSpec, ContentRowSplitsIntoTheTwoSpecs)
{
    const struct { const char *content, *cn, *us; } cases[] = {
        {"$200a;245a.", "200a", "245a"}, {"$200a;.", "200a", ""},  {"$;245a.", "", "245a"},
        {" $ 200a;245a .", " 200a", "245a "}, {"$200a", "200a", ""}, {"$200a;245a", "200a", "245a"},
        {"200a;245a.", "", "245a"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        const printing::MarcRefPair p = printing::SplitMarcContent(QString::fromUtf8(c.content));
        EXPECT_EQ(p.cn, QString::fromUtf8(c.cn));
        EXPECT_EQ(p.us, QString::fromUtf8(c.us));
    }
}

namespace {

// The pop-up over cell (1, 1) of a bare grid: the two boxes typed, Enter in txtCN, the error box (if
// any) answered with answer.
struct PopupRun {
    // closed follows the dialog's finished signal, while stayedOpen is taken right after the Enter
    // key, before the helper itself closes a pop-up that is still open.
    bool accepted = false, closed = false, stayedOpen = false;
    // content is the grid cell after the pop-up has gone; cnAfter is what txtCN held right after
    // Enter, which tells an emptied box from one left alone.
    QString content, cnAfter;
    QStringList boxes;
};

// ShowNote blocks until the pop-up closes, so the typing is queued beforehand and runs while the
// dialog is up. The answer is 1 for OK and 2 for Cancel in the error box.
PopupRun enterInPopup(const QString &cn, const QString &us, int answer)
{
    platform::seam::clear();
    FlexGrid grid;
    grid.setRows(3);
    grid.setCols(3);
    PopupRun run;
    frmFlexPrtNode node;
    // The handler writes into run, which is declared before node and therefore outlives it.
    QObject::connect(&node, &QDialog::finished, [&run] { run.closed = true; });
    node.txtCN->setText(cn);
    node.txtUS->setText(us);
    platform::seam::queueDialog([&](QDialog *) {
        // The error box opens inside the key press below, so its answer has to be waiting already.
        platform::seam::queueBoxAnswer(answer);
        QTest::keyClick(node.txtCN, Qt::Key_Return);
        run.cnAfter = node.txtCN->text();
        run.stayedOpen = !run.closed;
        if (run.stayedOpen)
            node.reject();    // what the operator would do next; not under test
    });
    node.ShowNote(&grid, 1, 1);
    run.accepted = node.accepted();
    run.content = grid.text(1, 1);
    run.boxes = testsupport::boxTexts();
    // A sound pair shows no error box and leaves the queued answer unused; without clearing, it
    // would answer a box of a later run. The box texts are copied first because this drops them
    // too.
    platform::seam::clear();
    return run;
}
}

// Either reference may be empty but not both, and one malformed half refuses the pair even when
// the other half is sound.
TEST(MarcPopup, EnterAcceptsOnlyASoundPairAndTheErrorBoxLetsRetypeOrClose)
{
    const struct { const char *cn, *us; bool accepted; } cases[] = {
        {"200a", "245a", true}, {"200a", "", true},  {"", "245a", true},     {"200a", "24a", false},
        {"2a", "245a", false},  {"20a", "", false},  {"20a", "2001", false}, {"", "", false},
        {"", "245A", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1|%2").arg(c.cn, c.us).toStdString());
        const QString cn = QString::fromUtf8(c.cn), us = QString::fromUtf8(c.us);
        const PopupRun ok = enterInPopup(cn, us, 1);
        EXPECT_EQ(ok.accepted, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(ok.content, QStringLiteral("$") + cn + ";" + us + ".");
            EXPECT_TRUE(ok.boxes.isEmpty());
            // A refused pair goes on to be run twice, once for each answer to the error box.
            continue;
        }
        // OK empties the box pressed in and keeps the pop-up open; Cancel closes it; nothing is written
        EXPECT_EQ(ok.boxes, QStringList({"Marc子字段格式错误!"}));
        // The single expected text also shows that a pair with both halves wrong, such as 20a and
        // 2001, gives one error box and not two.
        EXPECT_TRUE(ok.stayedOpen);
        EXPECT_EQ(ok.cnAfter, QString());
        EXPECT_EQ(ok.content, QString());
        const PopupRun cancel = enterInPopup(cn, us, 2);
        EXPECT_FALSE(cancel.stayedOpen);
        EXPECT_FALSE(cancel.accepted);
        EXPECT_EQ(cancel.cnAfter, cn);
        EXPECT_EQ(cancel.content, QString());
    }
    // a set-up cell marked "NewField" takes the bare pair text, blanks kept
    FlexGrid grid;
    grid.setRows(3);
    grid.setCols(3);
    // The mark is the cell's data, not its text, so the text starts out empty and only the pop-up
    // fills it.
    grid.setCell(FlexGrid::CellData, 2, 1, 2, 1, QStringLiteral("NewField"));
    frmFlexPrtNode node;
    node.txtCN->setText(QStringLiteral(" 200a"));
    platform::seam::queueDialog([&](QDialog *) { QTest::keyClick(node.txtCN, Qt::Key_Return); });
    node.ShowNote(&grid, 2, 1);
    EXPECT_EQ(grid.text(2, 1), QStringLiteral(" 200a;."));
    // The pair went to the marked cell alone; row 1, where an ordinary grid keeps its references,
    // must stay untouched.
    EXPECT_EQ(grid.text(1, 1), QString());
}

namespace {

class MarcColumnTest : public testsupport::DbTest
{
protected:
    // m_strApp and m_iAddOrder are static and would carry over from an earlier test, so they are
    // reset before each one.
    void SetUp() override
    {
        DbTest::SetUp();
        platform::seam::clear();
        frmFlexPrint::m_strApp.clear();
        frmFlexPrint::m_iAddOrder = 0;
    }
    // The report window goes first and pending events run while the database fixture still stands;
    // the base class tears down last.
    void TearDown() override
    {
        if (frmFlexPrint::exists())
            frmFlexPrint::unload();
        QApplication::processEvents();
        platform::seam::clear();
        DbTest::TearDown();
    }

    // A record needs both rows: marc holds the type that chooses between the two references,
    // marc_data the ISO 2709 text the values are cut from.
    void insertRecord(const QString &recNo, const QString &type, const QString &text)
    {
        exec(QStringLiteral("INSERT INTO marc (marc_rec_no, marc_type, doc_type_code) VALUES (%1, %2, '01')")
                 .arg(SqlStr(recNo), SqlStr(type)));
        exec(QStringLiteral("INSERT INTO marc_data VALUES (%1, 1, %2, NULL, NULL)").arg(SqlStr(recNo), SqlStr(text)));
    }

    // A report of records: column 0 the keys, column 1 the key again under "记录号".
    frmFlexPrint *openReport(const QStringList &keys)
    {
        // The bounds are the highest indexes, not counts: row 0 holds headings and keys[i] goes to
        // row i + 1. In the grid the same record is at row i + 2, because grid row 1 holds the
        // MARC references.
        gvarPrtData.resize(int(keys.size()), 1);
        gvarPrtData.set(0, 1, QStringLiteral("记录号"));
        for (int i = 0; i < keys.size(); ++i) {
            gvarPrtData.set(i + 1, 0, keys[i]);
            gvarPrtData.set(i + 1, 1, keys[i]);
        }
        frmFlexPrint *w =
            printing::LoadReport({.table = gvarPrtData, .name = QStringLiteral("书目清单"), .simple = false});
        w->lblInfo(0)->setText(QStringLiteral("书目清单"));
        w->show();
        QApplication::processEvents();
        return w;
    }

    // 新增Marc子字段 at column col with the pop-up scripted by typing.
    void addMarcColumn(frmFlexPrint *w, int col, const QString &cn, const QString &us)
    {
        // The script is queued before the command that opens the pop-up, since that command does
        // not return until the pop-up closes. The two texts are captured by value.
        platform::seam::queueDialog([cn, us](QDialog *d) {
            auto *node = qobject_cast<frmFlexPrtNode *>(d);
            ASSERT_NE(node, nullptr);
            QTest::keyClicks(node->txtCN, cn);
            QTest::keyClicks(node->txtUS, us);
            QTest::keyClick(node->txtUS, Qt::Key_Return);
        });
        // The column is set directly in place of a right press on the heading. The new column
        // takes this index and the one that stood there moves right.
        w->gridCommands->m_iMouseCol = col;
        w->gridCommands->menuNewCol_Click(0);
    }
    // Rows 0 and 1 are the heading and the reference, so entry i of the result belongs to keys[i].
    QStringList column(FlexGrid *g, int c)
    {
        QStringList out;
        for (int r = 2; r < g->rows(); ++r)
            out << g->text(r, c);
        return out;
    }
};
}

// The pop-up's two boxes take subfield codes: with the Chinese input method on they take none, so the
// codes the method commits all the same arrive whole and the column is made from them.
TEST_F(MarcColumnTest, ThePopupsBoxesTakeSubfieldCodesWithoutTheInputMethod)
{
    insertRecord(QStringLiteral("R1"), QStringLiteral("C"),
                 iso2709({{"001", "R1"}, {"200", "1 " + sub('a', "中文题名")}}));
    frmFlexPrint *w = openReport({"R1"});
    QList<bool> takes;
    QStringList arrived;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *node = qobject_cast<frmFlexPrtNode *>(d);
        ASSERT_NE(node, nullptr);
        // A box receives the focus only in an active window, and both input method helpers act on
        // the focused object.
        QApplication::setActiveWindow(node);
        for (const auto &[box, code] : {std::pair{node->txtCN, QStringLiteral("200a")}, {node->txtUS, QStringLiteral("245a")}}) {
            box->setFocus();
            QApplication::processEvents();
            ASSERT_EQ(QGuiApplication::focusObject(), box);
            // This is asked while the box has the focus, because the answer is about the focused
            // object and not about the dialog.
            takes << testsupport::focusTakesInputMethod();
            testsupport::imeCommit(code);
            arrived << box->text();
        }
        QTest::keyClick(node->txtUS, Qt::Key_Return);
    });
    w->gridCommands->m_iMouseCol = 1;
    w->gridCommands->menuNewCol_Click(0);
    EXPECT_EQ(takes, QList<bool>({false, false}));
    EXPECT_EQ(arrived, QStringList({"200a", "245a"}));
    EXPECT_EQ(w->grdOrder->text(1, 1), QStringLiteral("$200a;245a."));
    EXPECT_EQ(column(w->grdOrder, 1), QStringList({"中文题名"}));
}

// Types C and X are expected to use the first reference and U, c and u the second. Within a record
// the value is the first occurrence of the subfield that is not empty, across repeated fields.
TEST_F(MarcColumnTest, ValuesFollowTheMarcTypeAndTheFirstNonEmptyOccurrence)
{
    // Each record carries both titles, so the one that appears shows which reference was used and
    // not merely which field was present.
    const QString both = iso2709({{"001", "R"}, {"200", "1 " + sub('a', "中文题名")}, {"245", "10" + sub('a', "English title")}});
    // The digit at the end keeps the keys for C and c, and for U and u, different by more than
    // letter case.
    for (const char *type : {"C", "U", "c", "u", "X"})
        insertRecord(QStringLiteral("R%1%2").arg(QLatin1String(type)).arg(QChar(type[0]).isUpper() ? "1" : "2"),
                     QString::fromLatin1(type), both);
    // The first field 200 has an empty subfield a, so the search must go on to the second field
    // and stop at its first a, without reaching the third title.
    insertRecord(QStringLiteral("REP"), QStringLiteral("C"),
                 iso2709({{"001", "REP"},
                          {"200", "1 " + sub('a', "") + sub('f', "著者")},
                          {"200", "1 " + sub('a', "第二个") + sub('a', "第三个")}}));
    // a directory that claims a field much longer than the text
    QString broken = iso2709({{"001", "BAD"}, {"200", "1 " + sub('a', "坏记录")}});
    // The leader takes 24 characters and each directory entry 12: a tag of 3, a length of 4 and a
    // start of 5. The second entry begins at 36 and its length at 39; checking the tag proves the
    // offset before the length is overwritten.
    ASSERT_EQ(broken.mid(24 + 12, 3), QStringLiteral("200"));
    broken.replace(24 + 12 + 3, 4, QStringLiteral("0999"));
    insertRecord(QStringLiteral("BAD"), QStringLiteral("C"), broken);

    // The last three keys must each give an empty cell and no message: a damaged record, a key
    // with no record and an empty key.
    const QStringList keys = {"RC1", "RU1", "Rc2", "Ru2", "RX1", "REP", "BAD", "NONE", ""};
    frmFlexPrint *w = openReport(keys);
    FlexGrid *g = w->grdOrder;
    // a pointer the caller set stays through the damaged record
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The leading blank stays in the stored reference, yet the values below are those of 200a.
    addMarcColumn(w, 1, QStringLiteral(" 200a"), QStringLiteral("245a"));
    // Override cursors form a stack, so one restore too many while filling the column would have
    // removed the caller's pointer.
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    // The whole stack is emptied so that no pointer leaks into a later test.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    ASSERT_EQ(g->text(1, 1), QStringLiteral("$ 200a;245a."));
    EXPECT_EQ(g->text(0, 1), QStringLiteral("新增Marc子字段"));
    EXPECT_EQ(g->text(1, 2), QStringLiteral("记录号"));
    EXPECT_EQ(column(g, 1), QStringList({"中文题名", "English title", "English title", "English title", "中文题名",
                                         "第二个", "", "", ""}));
    EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << testsupport::boxTexts().join('|').toStdString();

    // a control field comes whole whatever the code; a USMARC reference alone leaves CNMARC rows empty
    addMarcColumn(w, 1, QStringLiteral("001a"), QString());
    // Each new column is again inserted at 1, so column 1 is the latest. The shared text has R in
    // its field 001, not the record's key, and the second row is empty because its type uses the
    // blank second reference.
    EXPECT_EQ(column(g, 1).mid(0, 2), QStringList({"R", ""}));
    EXPECT_EQ(column(g, 1).at(5), QStringLiteral("REP"));
    addMarcColumn(w, 1, QString(), QStringLiteral("245a"));
    EXPECT_EQ(column(g, 1).mid(0, 2), QStringList({"", "English title"}));
}

// The column is inserted before the pop-up opens, so every way of closing without a written pair
// has to take it out again and bring the old column back to its place.
TEST_F(MarcColumnTest, ANewColumnGoesAgainWhenThePopupClosesUnwritten)
{
    frmFlexPrint *w = openReport({"0000000001", "0000000002"});
    FlexGrid *g = w->grdOrder;
    const int cols = g->cols();
    const struct { const char *name; std::function<void(frmFlexPrtNode *)> close; } cases[] = {
        {"Esc", [](frmFlexPrtNode *n) { QTest::keyClick(n->txtCN, Qt::Key_Escape); }},
        {"Cancel in the error box",
         [](frmFlexPrtNode *n) {
             n->txtCN->setText(QStringLiteral("20a"));
             // The malformed reference raises the error box, and answer 2, Cancel, closes the
             // pop-up with it.
             platform::seam::queueBoxAnswer(2);
             QTest::keyClick(n->txtCN, Qt::Key_Return);
         }},
        {"deactivation", [](frmFlexPrtNode *n) { n->Form_Deactivate(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        platform::seam::queueDialog([&](QDialog *d) { c.close(qobject_cast<frmFlexPrtNode *>(d)); });
        w->gridCommands->m_iMouseCol = 1;
        w->gridCommands->menuNewCol_Click(0);
        EXPECT_EQ(g->cols(), cols);
        EXPECT_EQ(g->text(1, 1), QStringLiteral("记录号"));
        // Checking every heading catches a leftover column that ended up somewhere other than
        // index 1.
        for (int k = 0; k < g->cols(); ++k)
            EXPECT_NE(g->text(0, k), QStringLiteral("新增Marc子字段"));
    }
}

TEST_F(MarcColumnTest, HeadingDoubleClickShowsBothSpecsAndRefillsUnderTheSameHeading)
{
    const QStringList keys = {"0000000001", "0000000010", "0000000002"};
    frmFlexPrint *w = openReport(keys);
    FlexGrid *g = w->grdOrder;
    addMarcColumn(w, 1, QStringLiteral("210c"), QStringLiteral("260b"));
    // The heading is changed from the default so that a refill which wrote the default again would
    // be noticed.
    g->setText(0, 1, QStringLiteral("出版者"));
    QString shownCn, shownUs;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *node = qobject_cast<frmFlexPrtNode *>(d);
        shownCn = node->txtCN->text();
        shownUs = node->txtUS->text();
        node->txtCN->setText(QStringLiteral("200a"));
        node->txtUS->setText(QStringLiteral("245a"));
        QTest::keyClick(node->txtCN, Qt::Key_Return);
    });
    // Row 0 of the model is the heading row, so its cell rectangle gives a point the viewport can
    // be clicked at.
    const QPoint heading = g->view()->visualRect(g->view()->model()->index(0, 1)).center();
    QTest::mouseDClick(g->view()->viewport(), Qt::LeftButton, Qt::NoModifier, heading);
    EXPECT_EQ(shownCn, QStringLiteral("210c"));
    EXPECT_EQ(shownUs, QStringLiteral("260b"));
    EXPECT_EQ(g->text(0, 1), QStringLiteral("出版者"));
    EXPECT_EQ(g->text(1, 1), QStringLiteral("$200a;245a."));
    const QueryResult titles = check(QStringLiteral("SELECT marc_rec_no, m_title FROM marc WHERE marc_rec_no IN "
                                                    "('0000000001', '0000000010', '0000000002') ORDER BY 1"));
    ASSERT_EQ(titles.recordCount(), 3);
    // Query records start at row 2 and are sorted 1, 2, 10, whereas the report lists 1, 10, 2;
    // hence rows 2, 4 and 3.
    EXPECT_EQ(column(g, 1), QStringList({titles.text(2, 1), titles.text(4, 1), titles.text(3, 1)}));

    // a double click on a data cell of the column opens nothing
    platform::seam::clear();
    const QPoint data = g->view()->visualRect(g->view()->model()->index(2, 1)).center();
    QTest::mouseDClick(g->view()->viewport(), Qt::LeftButton, Qt::NoModifier, data);
    EXPECT_TRUE(platform::seam::shownDialogs().isEmpty());
}

// The slip window keeps its rows' record numbers as the preview does: an accepted pop-up on its grid
// fills the column there, from the records, and leaves the report preview alone.
TEST_F(MarcColumnTest, SlipWindowFillsItsOwnMarcColumn)
{
    using printing::frmPrtABF;
    // Kind is used as the highest column index, so the barcode and kind cells set below both fit.
    gvarPrtData.resize(2, printing::LendCol::Kind);
    for (int r = 1; r <= 2; ++r) {
        gvarPrtData.set(r, 0, QStringLiteral("000000000%1").arg(r));
        gvarPrtData.set(r, printing::LendCol::Barcode, QStringLiteral("B%1").arg(r));
        gvarPrtData.set(r, printing::LendCol::Kind, printing::SlipKind::Lend);
    }
    frmPrtABF *s = frmPrtABF::instance();
    // The column count is set before Form_Load builds the page; the four rows expected afterwards
    // are the heading, the references and two slips.
    s->m_Cols = 1;
    s->Form_Load();
    s->show();
    QApplication::processEvents();
    FlexGrid *g = s->grdOrder;
    ASSERT_EQ(g->rows(), 4);
    // The fill finds a row's record through its row data, so rows 2 and 3 get the numbers ending
    // in 1 and 2.
    for (int r = 2; r < 4; ++r)
        g->setRowData(r, QStringLiteral("000000000%1").arg(r - 1));
    {
        // The pop-up is a child of the slip window but lives on the stack. The inner block
        // destroys it before the window is unloaded, as a parent would otherwise delete it.
        frmFlexPrtNode node(s);
        platform::seam::queueDialog([&](QDialog *) {
            QTest::keyClicks(node.txtCN, QStringLiteral("200a"));
            QTest::keyClick(node.txtCN, Qt::Key_Return);
        });
        // The call names row 0, the heading, but the reference lands in row 1. The last argument
        // is the window whose column gets filled.
        node.ShowNote(g, 0, 1, s);
    }
    EXPECT_EQ(g->text(1, 1), QStringLiteral("$200a;."));
    EXPECT_EQ(column(g, 1), QStringList({scalar("select m_title from marc where marc_rec_no = '0000000001'"),
                                         scalar("select m_title from marc where marc_rec_no = '0000000002'")}));
    EXPECT_FALSE(frmFlexPrint::exists());
    // TearDown unloads only the report window, so this shared instance has to go here.
    frmPrtABF::unload();
}

// This runs the whole path an operator takes: right press on the heading, menu entry, pop-up,
// filled column, printed page.
TEST_F(MarcColumnTest, ReportOfDemoRecordsGetsATitleColumnThroughThePopupAndPrintsIt)
{
    const QueryResult demo = check(QStringLiteral("SELECT marc_rec_no, marc_type, m_title FROM marc "
                                                  "WHERE marc_rec_no BETWEEN '0000000001' AND '0000000012' ORDER BY 1"));
    ASSERT_EQ(demo.recordCount(), 12);
    QStringList keys;
    // Query records and grid rows both start at 2, so one index serves both in the loops below.
    for (int r = 2; r < demo.recordCount() + 2; ++r)
        keys << demo.text(r, 0);
    frmFlexPrint *w = openReport(keys);
    FlexGrid *g = w->grdOrder;
    auto *cmd = w->gridCommands;
    const QPoint heading = g->view()->visualRect(g->view()->model()->index(0, 1)).center();
    // The command column is not set by hand in this test, so the press on the heading has to
    // supply it.
    QTest::mousePress(g->view()->viewport(), Qt::RightButton, Qt::NoModifier, heading);
    ASSERT_TRUE(cmd->menuGrid->isVisible());
    ASSERT_TRUE(w->menuAddMarc->isVisible());
    platform::seam::queueDialog([](QDialog *d) {
        auto *node = qobject_cast<frmFlexPrtNode *>(d);
        QTest::keyClicks(node->txtCN, QStringLiteral("200a"));
        QTest::keyClicks(node->txtUS, QStringLiteral("245a"));
        // This is the keypad's Enter key, where the other tests press Return.
        QTest::keyClick(node->txtUS, Qt::Key_Enter);
    });
    cmd->menuGrid->hide();
    w->menuAddMarc->trigger();
    bool sawUs = false;
    for (int r = 2; r < demo.recordCount() + 2; ++r) {
        SCOPED_TRACE(qPrintable(demo.text(r, 0)));
        EXPECT_EQ(g->rowData(r).toString(), demo.text(r, 0));
        EXPECT_FALSE(g->text(r, 1).isEmpty());
        // USMARC titles keep their closing punctuation ("Readings in Philosophy /")
        const bool us = demo.text(r, 1) == QLatin1String("U");
        if (us)
            EXPECT_TRUE(g->text(r, 1).startsWith(demo.text(r, 2)));
        else
            EXPECT_EQ(g->text(r, 1), demo.text(r, 2));
        sawUs = sawUs || us;
    }
    // Without a USMARC record among the twelve, the prefix comparison above would never have run.
    EXPECT_TRUE(sawUs);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("titles.pdf"));
    testsupport::queuePrintToPdf(pdf);
    w->menuPrint->trigger();
    // Blanks are removed on both sides because text read back from a PDF need not keep the
    // spacing. Only the first six characters are compared, so a title that is wrapped or cut still
    // matches.
    const QString text = testsupport::pdfPages(pdf).join(QString()).simplified().remove(u' ');
    for (int r : {2, 3, 11}) {
        const QString title = g->text(r, 1).simplified().remove(u' ');
        EXPECT_TRUE(text.contains(title.left(6))) << qPrintable(title);
    }
}

TEST_F(MarcColumnTest, ColumnOverTwoThousandRowsFillsInSeconds)
{
    const QueryResult demo = check(QStringLiteral("SELECT marc_rec_no FROM marc ORDER BY 1 LIMIT 100"));
    ASSERT_GT(demo.recordCount(), 10);
    QStringList keys;
    // The keys repeat from a pool of at most 100 records; with 100, row 100 has the same key as
    // row 0.
    for (int i = 0; i < 2000; ++i)
        keys << demo.text(2 + i % demo.recordCount(), 0);
    frmFlexPrint *w = openReport(keys);
    FlexGrid *g = w->grdOrder;
    // The reference is written straight into row 1 and the column filled by a direct call, so only
    // the filling is timed.
    g->setText(1, 1, QStringLiteral("$001a;001a."));
    QElapsedTimer t;
    t.start();
    w->subShowMarc(1);
    EXPECT_LT(t.elapsed(), 15000);
    // Field 001 is expected to equal the key, so the first and last rows can be checked without
    // another query. Grid row 2001 belongs to keys[1999].
    EXPECT_EQ(g->text(2, 1), keys[0]);
    EXPECT_EQ(g->text(2001, 1), keys[1999]);
    // Any waiting pointer set during the fill must be gone again once it returns.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MarcColumnTest, TwoThousandRowsReadAThousandRecordsATripAndAnEmptySpecReadsNothing)
{
    const QueryResult demo = check(QStringLiteral("SELECT marc_rec_no FROM marc ORDER BY 1 LIMIT 100"));
    ASSERT_GT(demo.recordCount(), 10);
    QStringList keys;
    for (int i = 0; i < 2000; ++i)
        keys << demo.text(2 + i % demo.recordCount(), 0);
    // Index 7 is grid row 9, which is checked to be empty below.
    keys[7] = QStringLiteral("不是记录号");   // a key that is no record number: read alone, an empty cell
    frmFlexPrint *w = openReport(keys);
    FlexGrid *g = w->grdOrder;
    g->setText(1, 1, QStringLiteral("$001a;001a."));
    platform::seam::clear();
    const long trips = basLibCommon::RoundTrips();
    w->subShowMarc(1);
    // Reading row by row would take about 2000 trips. The limit of 6 leaves a little room for the
    // blocks of a thousand and the odd key read alone.
    EXPECT_LE(basLibCommon::RoundTrips() - trips, 6);
    EXPECT_EQ(g->text(2, 1), keys[0]);
    EXPECT_EQ(g->text(2001, 1), keys[1999]);
    EXPECT_EQ(g->text(9, 1), QString());
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());

    // The first pair is empty on both sides. In the second, one reference is too short and the
    // other longer than four characters, and neither may lead to a read.
    for (const QString &refs : {QStringLiteral("$;."), QStringLiteral("$20;245ab.")}) {
        SCOPED_TRACE(refs.toStdString());
        g->setText(1, 1, refs);
        // The counter is read after the reference is set and compared after the fill, so even one
        // statement sent to the database fails the test.
        const long sent = basLibCommon::StatementCount();
        w->subShowMarc(1);
        EXPECT_EQ(basLibCommon::StatementCount(), sent);
        // The cell still held the value of the earlier fill, so this shows that the column is
        // cleared and not just skipped.
        EXPECT_EQ(g->text(2, 1), QString());
    }
}

// The column set-up's 自定义Marc子字段 with nothing registered: the real pop-up takes the typed pair and
// the new column shows each record's own title.
TEST_F(MarcColumnTest, ColumnSetupTakesAMarcRowThroughThePopupAndFillsItFromTheRecords)
{
    // Only type C records are taken, because their titles equal m_title exactly; USMARC titles may
    // carry closing punctuation beyond it.
    const QueryResult demo = check(QStringLiteral("SELECT marc_rec_no, m_title FROM marc "
                                                  "WHERE marc_rec_no BETWEEN '0000000001' AND '0000000004' "
                                                  "AND marc_type = 'C' ORDER BY 1"));
    ASSERT_GT(demo.recordCount(), 1);
    QStringList keys;
    for (int r = 2; r < demo.recordCount() + 2; ++r)
        keys << demo.text(r, 0);
    frmFlexPrint *w = openReport(keys);
    printing::frmFlexPrtCustom *custom = printing::frmFlexPrtCustom::instance();
    // The set-up reads the report's present columns first, so that the MARC row is added after
    // them.
    custom->subReadGrid(w->grdOrder);
    platform::seam::queueDialog([](QDialog *d) {
        auto *node = qobject_cast<frmFlexPrtNode *>(d);
        ASSERT_NE(node, nullptr);
        QTest::keyClicks(node->txtCN, QStringLiteral("200a"));
        QTest::keyClicks(node->txtUS, QStringLiteral("245a"));
        QTest::keyClick(node->txtUS, Qt::Key_Return);
    });
    custom->cmdNewMarc_Click();
    FlexGrid *s = custom->grdSetup;
    // The set-up row holds the pair without the dollar sign; the sign appears once the set-up is
    // applied and the reference reaches row 1 of the report grid.
    ASSERT_EQ(s->text(s->rows() - 1, 1), QStringLiteral("200a;245a."));
    // The target has to be set before OK, which rebuilds the columns of that grid.
    custom->setTarget(w->grdOrder);
    custom->cmdOK_Click();

    FlexGrid *g = w->grdOrder;
    // The MARC row was the last in the set-up, so its column is the last in the report.
    const int col = g->cols() - 1;
    EXPECT_EQ(g->text(1, col), QStringLiteral("$200a;245a."));
    for (int r = 2; r < demo.recordCount() + 2; ++r)
        EXPECT_EQ(g->text(r, col), demo.text(r, 1)) << qPrintable(demo.text(r, 0));
    // The set-up window is a shared instance that TearDown does not unload.
    printing::frmFlexPrtCustom::unload();
}
