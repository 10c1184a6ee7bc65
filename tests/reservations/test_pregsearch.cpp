// Finding the title to reserve: the statements of the desk cell's count and of the search dialog, the
// dialog's hits, and the desk cell leading to the dialog or straight to the copy choice.
#include "pregdeskfixture.h"
#include "imecommit.h"
#include "keyentry.h"
#include "modalscript.h"
#include "platformqueue.h"
#include "press.h"

#include "app/wiring.h"
#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "dialogs/frmPush.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "circ/deskconfig.h"
#include "platform/modal.h"
#include "platform/sound.h"
#include "reservations/frmBookSeek.h"
#include "reservations/frmPregKeepDays.h"
#include "reservations/frmPregSelect.h"
#include "reservations/pregdesk.h"
#include "reservations/preglist.h"
#include "reservations/pregsearch.h"
#include "reservations/seams.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "runtime/marc/searchterm.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScopeGuard>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

using reservations::BookSeekSql;
using reservations::CountSeekSql;
using reservations::SeekRow;

namespace {

const QString kHead = QStringLiteral(" SELECT distinct call_no_lst.call_no, call_no_lst.marc_rec_no FROM call_no_lst");

class SearchStatements : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | MarcIdxPara;
        DeskTest::SetUp();
    }
    void TearDown() override
    {
        basLibCommon::gblnMarc03Short = false;
        DeskTest::TearDown();
    }
};

TEST_F(SearchStatements, DialogConditionsByKindAndOperator)
{
    struct Row {
        const char *name;
        QVector<SeekRow> rows;
        QString where;  // after " WHERE "; "" for no statement
        QString tables = {};
    };
    const Row cases[] = {
        {"CallNumberFront", {{"91", 0, " ab "}}, "call_no_lst.call_no Like 'AB%' "},
        {"CallNumberAnywhere", {{"91", 1, "ab"}}, "call_no_lst.call_no Like '%AB%' "},
        {"CallNumberExact", {{"91", 2, "o'b"}}, "call_no_lst.call_no = 'O''B' "},
        {"PropertyNumberThroughTheRecord", {{"92", 0, "p92"}},
         "item.prop_no Like 'P92%' AND  item.marc_rec_no = call_no_lst.marc_rec_no ", ", item"},
        // typed "%" and "_" stay wildcards, a typed "\" is escaped to stand for itself
        {"TypedWildCardsStayWildcards", {{"93", 0, "9%_\\"}},
         "item.bar_code Like '9%_\\\\%' AND  item.marc_rec_no = call_no_lst.marc_rec_no ", ", item"},
        // rows 0, 2 and 4: two index groups and a barcode, each tied to the call number's record, item once
        {"IndexGroupsAndBarcode",
         {{"01", 0, "红楼"}, {"", 0, "ignored"}, {"93", 2, "93000001"}, {"", 0, ""}, {"02", 1, "曹 雪芹"}},
         "(idx0.marc_idx_grp = '01' AND  idx0.marc_idx_cont Like '红楼%') AND item.bar_code = '93000001' AND "
         "(idx4.marc_idx_grp = '02' AND  idx4.marc_idx_cont Like '%曹雪芹%') AND  item.marc_rec_no = "
         "call_no_lst.marc_rec_no AND  call_no_lst.marc_rec_no = idx0.marc_rec_no AND  call_no_lst.marc_rec_no = "
         "idx4.marc_rec_no ",
         ", marc_idx idx0, marc_idx idx4, item"},
        {"StopWordAloneAddsNothing", {{"01", 0, "the"}, {"91", 0, "  "}}, ""},
        {"NoKindChosen", {{"", 0, "abc"}}, ""},
    };
    for (const Row &c : cases) {
        QString brief;
        const QString sql = BookSeekSql(c.rows, &brief);
        if (c.where.isEmpty()) {
            EXPECT_EQ(sql, QString()) << c.name;
            continue;
        }
        EXPECT_EQ(sql, kHead + c.tables + QStringLiteral(" WHERE ") + c.where) << c.name;
        EXPECT_EQ(brief, QStringLiteral(" SELECT distinct call_no_lst.marc_rec_no FROM call_no_lst") + c.tables
                             + QStringLiteral(" WHERE ") + c.where)
            << c.name;
    }
}

TEST_F(SearchStatements, ShortIndexFormAndTheCutToTheLongestTerm)
{
    basLibCommon::gblnMarc03Short = true;
    EXPECT_EQ(BookSeekSql({{"02", 0, "曹"}}),
              kHead + QStringLiteral(", marc_idx idx0 WHERE (idx0.marc_idx_grp = '02' AND  idx0.marc_idx_cont Like "
                                     "unistr('\\66F9\\0025')) AND  call_no_lst.marc_rec_no = idx0.marc_rec_no "));
    EXPECT_EQ(CountSeekSql("02", "曹"), QStringLiteral("SELECT distinct marc_rec_no FROM marc_idx WHERE marc_idx_grp = "
                                                      "'02' AND  marc_idx_cont LIKE unistr('\\66F9\\0025')"));
    basLibCommon::gblnMarc03Short = false;
    // 60 GBK bytes: thirty Chinese characters of the thirty-one typed
    const QString typed = QString(31, QChar(0x66F9));
    EXPECT_EQ(CountSeekSql("02", typed), QStringLiteral("SELECT distinct marc_rec_no FROM marc_idx WHERE marc_idx_grp = "
                                                        "'02' AND  marc_idx_cont LIKE '")
                                             + QString(30, QChar(0x66F9)) + QStringLiteral("%'"));
}

TEST_F(SearchStatements, DeskCountByKind)
{
    QString shown;
    EXPECT_EQ(CountSeekSql("91", " i247.5/z9004 "),
              QStringLiteral("SELECT distinct marc_rec_no FROM call_no_lst WHERE call_no LIKE 'I247.5/Z9004%'"));
    EXPECT_EQ(CountSeekSql("92", "p9300001"),
              QStringLiteral("SELECT distinct marc_rec_no FROM indi_acct WHERE prop_no LIKE 'P9300001%'"));
    EXPECT_EQ(CountSeekSql("93", "9300000'1"),
              QStringLiteral("SELECT distinct marc_rec_no FROM indi_acct WHERE bar_code LIKE '9300000''1%'"));
    EXPECT_EQ(CountSeekSql("01", "the"), QString());
    EXPECT_EQ(CountSeekSql("91", "   "), QString());
    // an ISBN-13 of 978 is counted, and shown, as its ISBN-10
    const QString sql = CountSeekSql("05", "9787500090020", &shown);
    EXPECT_EQ(shown, basBMFunc::ConvertISBN("9787500090020"));
    EXPECT_EQ(shown.left(2), QStringLiteral("7-"));
    EXPECT_EQ(sql, QStringLiteral("SELECT distinct marc_rec_no FROM marc_idx WHERE marc_idx_grp = '05' AND  marc_idx_cont "
                                  "LIKE '") + shown + QStringLiteral("%'"));
    // thirteen digits that are no ISBN stay as typed
    CountSeekSql("05", "1234567890123", &shown);
    EXPECT_EQ(shown, QStringLiteral("1234567890123"));
}

// ---- the dialog and the desk cell on the demo library ----------------------------------------------


TEST_F(SeekAtTheDesk, DialogListsEveryCallNumberOfTheRecords)
{
    frmBookSeek *seek = frmBookSeek::instance();
    // row 0 starts on the first kind, row 4 on the fifth; the kinds of the desk's list
    EXPECT_EQ(seek->kindCode(0), QStringLiteral("01"));
    EXPECT_EQ(seek->kindCode(4), QStringLiteral("05"));
    EXPECT_FALSE(seek->cmdOK->isEnabled());

    seek->cboIndex[0]->setCurrentIndex(6);  // 财产号
    seek->cboIndex_Click(0);
    seek->setValue(0, QStringLiteral("p9300006"));
    // the hourglass while the search runs, the normal pointer once the hits are listed
    QList<bool> busy;
    basLibCommon::SetStatementObserver([&busy](const QString &sql) {
        if (sql.startsWith(kHead)) {
            const QCursor *c = QApplication::overrideCursor();
            busy << (c && c->shape() == Qt::WaitCursor);
        }
    });
    seek->intBookSeek();
    basLibCommon::SetStatementObserver({});
    EXPECT_EQ(busy, QList<bool>{true});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(seek->lblRecNum->text(), QStringLiteral("2"));
    ASSERT_EQ(seek->spdBookLst->maxRows(), 2);
    QStringList calls{seek->spdBookLst->text(1, 1), seek->spdBookLst->text(1, 2)};
    calls.sort();
    EXPECT_EQ(calls, (QStringList{"I247.5/Z9005", "I247.5/Z9005-2"}));
    EXPECT_EQ(seek->spdBookLst->text(2, 1), QStringLiteral("两个索书号"));
    EXPECT_EQ(seek->spdBookLst->text(3, 1), QStringLiteral("吴言"));
    EXPECT_EQ(seek->spdBookLst->text(6, 2), QStringLiteral("1"));
    EXPECT_TRUE(seek->cmdOK->isEnabled());
    seek->cmdCancel_Click();
    platform::seam::clear();
    platform::seam::queueDialog([](QDialog *d) {
        auto *again = qobject_cast<frmBookSeek *>(d);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->spdBookLst->maxRows(), 2);
        EXPECT_EQ(again->value(0), QStringLiteral("p9300006"));
        d->reject();
    });
    w->cmdSeekBook_Click();
    EXPECT_EQ(platform::seam::shownDialogs(), QStringList{QStringLiteral("frmBookSeek")});

    // no hit: nothing listed, OK off; no value at all: "EBM003" and nothing run
    seek->setValue(0, QStringLiteral("P99999999"));
    seek->intBookSeek();
    EXPECT_EQ(seek->lblRecNum->text(), QStringLiteral("0"));
    EXPECT_EQ(seek->spdBookLst->maxRows(), 0);
    EXPECT_FALSE(seek->cmdOK->isEnabled());
    for (int i = 0; i < 5; ++i)
        seek->setValue(i, QString());
    seek->intBookSeek();
    EXPECT_EQ(testsupport::boxTexts(), QStringList{basLibCommon::GetMsgText("EBM003")});
    EXPECT_FALSE(seek->cmdSearch->isEnabled());
}

// Enter in a value cell runs the search itself, with its editor open or not; it presses no button and
// leaves the dialog up.
TEST_F(SeekAtTheDesk, EnterInAValueCellSearchesByItselfAndPressesNoButton)
{
    frmBookSeek *seek = frmBookSeek::instance();
    seek->show();
    QApplication::setActiveWindow(seek);
    const auto hide = qScopeGuard([seek] { seek->hide(); });
    const testsupport::ButtonClicks clicks(seek);
    struct Case {
        const char *name;
        const char *text;
        bool editorOpen;
        const char *hits;  // "-": no search ran
    };
    const Case cases[] = {
        {"typed into the open editor", "p9300006", true, "2"},
        {"a cell whose editor is not open", "p9300006", false, "2"},
        {"an empty cell", "", true, "-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::seam::clear();
        for (int i = 0; i < 5; ++i)
            seek->setValue(i, QString());
        seek->cboIndex[0]->setCurrentIndex(6);  // 财产号
        seek->cboIndex_Click(0);
        seek->lblRecNum->setText(QStringLiteral("-"));
        testsupport::enterInValueCell(seek->txtValue[0], QString::fromUtf8(c.text), c.editorOpen,
                                      [seek](const QString &t) { seek->setValue(0, t); });
        EXPECT_EQ(seek->lblRecNum->text(), QString::fromUtf8(c.hits));
        EXPECT_EQ(testsupport::boxTexts(), QStringList());
        EXPECT_TRUE(seek->isVisible());
        EXPECT_EQ(clicks.clicked(), QStringList());
    }
    platform::seam::clear();
}

// Escape while a value is typed hides the dialog as 取消 does, with the value kept for the next opening,
// rather than undoing the value and leaving the dialog up.
TEST_F(SeekAtTheDesk, EscapeInAValueBeingTypedHidesTheDialogAsCancelDoes)
{
    frmBookSeek *seek = frmBookSeek::instance();
    seek->show();
    QApplication::setActiveWindow(seek);
    seek->cmdCancel->setFocus(Qt::OtherFocusReason);
    seek->txtValue[2]->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(editor && seek->txtValue[2]->isAncestorOf(editor));
    // typed as staff type a title: through the input method
    testsupport::imeCommit(QStringLiteral("红楼"), {QStringLiteral("hong"), QStringLiteral("红l"), QStringLiteral("红lou")});
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(seek->isVisible());
    EXPECT_TRUE(frmBookSeek::exists());
    EXPECT_EQ(seek->value(2), QStringLiteral("红楼"));
    EXPECT_EQ(boxes(), std::string());
}

TEST_F(SeekAtTheDesk, CellLeadsToTheDialogOrStraightToTheChoice)
{
    readerOnScreen();
    struct Row {
        const char *kind;
        const char *text;
        QString outcome;  // the dialog that came up, or the box
    };
    const Row rows[] = {
        {"索书号", "I247.5/Z9004", "frmPregSelect:I247.5/Z9004/3"},  // one record, one call number
        {"索书号", "I247.5/Z9005", "frmBookSeek:2"},                 // one record, two call numbers
        {"题名", "预约地点", "frmPregSelect:I247.5/Z9004/3"},
        {"题名", "the", "IBM001"},                                    // a stop word alone
        {"索书号", "NO/SUCH", "IBM001"},
        {"索书号", "", "IBM001"},
    };
    for (const Row &r : rows) {
        platform::seam::clear();
        QStringList seen;
        recordDialog(seen);
        enterInCell(QString::fromUtf8(r.kind), QString::fromUtf8(r.text));
        const QString got = seen.isEmpty() ? testsupport::boxTexts().join(u'|') : seen.join(u'|');
        const QString want = r.outcome == QLatin1String("IBM001") ? basLibCommon::GetMsgText("IBM001") : r.outcome;
        EXPECT_EQ(got, want) << r.text;
        platform::seam::clear();
    }
}

// The dialog's own 确定 hands on the hit the list shows chosen: the first after the search, at once;
// after a click, the row clicked, whatever row the arrow keys framed since; Space chooses the framed row.
TEST_F(SeekAtTheDesk, OkTakesTheHitShownChosen)
{
    readerOnScreen();
    const struct {
        const char *name;
        std::function<void(controls::SpreadSheet &)> choose;
        int hit;  // the row whose call number the choice shows
    } cases[] = {
        {"确定 at once", [](controls::SpreadSheet &) {}, 1},
        {"a click on the second, then Up",
         [](controls::SpreadSheet &s) {
             testsupport::clickCell(s, 1, 2);
             testsupport::keyOnList(s.view(), Qt::Key_Up);
         },
         2},
        {"Down and Space",
         [](controls::SpreadSheet &s) {
             testsupport::keyOnList(s.view(), Qt::Key_Down);
             testsupport::keyOnList(s.view(), Qt::Key_Space);
         },
         2},
        {"a press on the second that slips back to the first",
         [](controls::SpreadSheet &s) { testsupport::pressSlipsTo(s, 1, 2, 1, 1); }, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        platform::seam::clear();
        QString wanted, chosenShown, taken;
        platform::seam::queueDialog([&](QDialog *d) {
            auto *seek = qobject_cast<frmBookSeek *>(d);
            ASSERT_NE(seek, nullptr);
            controls::SpreadSheet &hits = *seek->spdBookLst;
            ASSERT_EQ(hits.maxRows(), 2);
            QApplication::setActiveWindow(seek);
            c.choose(hits);
            for (int r = 1; r <= hits.maxRows(); ++r)
                if (hits.rowSelected(r))
                    chosenShown += hits.text(1, r);
            wanted = hits.text(1, c.hit);
            QTest::mouseClick(seek->cmdOK, Qt::LeftButton);
        });
        platform::seam::queueDialog([&](QDialog *d) {
            auto *p = qobject_cast<frmPregSelect *>(d);
            ASSERT_NE(p, nullptr);
            taken = p->title().callNo;
            d->reject();
        });
        enterInCell(QStringLiteral("索书号"), QStringLiteral("I247.5/Z9005"));
        EXPECT_EQ(platform::seam::shownDialogs(), (QStringList{"frmBookSeek", "frmPregSelect"})) << boxes();
        EXPECT_EQ(chosenShown, wanted);
        EXPECT_EQ(taken, wanted);
    }
}

TEST_F(SeekAtTheDesk, SecondEnterWhileTheFirstRunsIsIgnored)
{
    readerOnScreen();
    platform::seam::clear();
    platform::seam::queueDialog([this](QDialog *d) {
        reservations::txtPregBookCallNo_Enter(w);  // a second Enter while the dialog of the first is up
        d->reject();
    });
    enterInCell(QStringLiteral("索书号"), QStringLiteral("I247.5/Z9005"));
    EXPECT_EQ(platform::seam::shownDialogs(), QStringList{QStringLiteral("frmBookSeek")});
    EXPECT_EQ(boxes(), "");
}

// The title search behind the cell lists its hits letting events run, and the desk is busy meanwhile:
// F4 pressed then for the next reader is refused with a beep, and his card, scanned where the focus is
// (the cell) with its head during the listing and its tail after the search, is refused whole with one
// beep: no second search, nobody else loaded, the cell as it was, and the search went on for the reader
// on screen. At rest the same keys are one code again.
TEST_F(SeekAtTheDesk, ANextReaderScannedAcrossTheEndOfTheHitListIsRefusedWhole)
{
    exec("insert into marc (marc_rec_no) select 'LN' || lpad(g::text, 5, '0') from generate_series(1, 300) g");
    exec("insert into call_no_lst (call_no, marc_rec_no) select 'LN/' || g, 'LN' || lpad(g::text, 5, '0') "
         "from generate_series(1, 300) g");
    exec("insert into marc_idx (marc_rec_no, marc_idx_grp, marc_idx_cont) select 'LN' || lpad(g::text, 5, '0'), "
         "'01', '长夜' || g from generate_series(1, 300) g");
    readerOnScreen();
    const QString readerA = basZE1Main::gstrCurCertId;
    ASSERT_FALSE(readerA.isEmpty());
    const QString cardB = scalar("select min(redr_cert_id) from reader_cert c join reader r on r.cert_id = c.cert_id "
                                 "where r.cert_id like 'S%' and c.cert_flag = '1' and r.cert_id <> '" + readerA + "'");
    ASSERT_FALSE(cardB.isEmpty());
    w->show();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    const int beeps = platform::beepCount();
    platform::seam::clear();
    bool duringFill = false;
    QString readerWhenListed;
    platform::seam::queueDialog([&](QDialog *d) {
        readerWhenListed = basZE1Main::gstrCurCertId + u':' + d->objectName();
        d->reject();
    });
    testsupport::PacedKeys scanner(10);
    QString before;
    // at the search's first turn of the loop: F4 for a new reader, and the head of his card
    QTimer::singleShot(0, w, [&] {
        duringFill = frmBookSeek::exists() && frmBookSeek::instance()->spdBookLst->maxRows() == 300;
        QTest::keyClick(w, Qt::Key_F4);
        before = w->txtPregBookCallNo->text(1, 1);
        scanner.type(testsupport::queuedTarget(w), cardB.left(4));
        QApplication::processEvents();
    });
    enterInCell(QStringLiteral("题名"), QStringLiteral("长夜"));
    scanner.type(testsupport::queuedTarget(w), cardB.mid(4) + QStringLiteral("\r"));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(duringFill) << "the keys came while the hits were listed";
    EXPECT_EQ(readerWhenListed, readerA + QStringLiteral(":frmBookSeek"));
    EXPECT_EQ(platform::seam::shownDialogs(), QStringList{QStringLiteral("frmBookSeek")}) << "no choice for another reader";
    EXPECT_EQ(basZE1Main::gstrCurCertId, readerA);
    EXPECT_EQ(w->m_varCert.text(2, 0), readerA);
    EXPECT_EQ(w->txtPregBookCallNo->text(1, 1), before) << "the cell as it was before the card";
    EXPECT_EQ(platform::beepCount(), beeps + 2) << "F4, and one for the card";
    EXPECT_EQ(boxes(), "");

    // at rest the same card goes into the cell whole, and is searched for as a title
    platform::seam::clear();
    testsupport::PacedKeys again(10);
    again.type(testsupport::queuedTarget(w), cardB + QStringLiteral("\r"));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(w->txtPregBookCallNo->text(1, 1), cardB);
    EXPECT_EQ(testsupport::boxTexts(), QStringList{basLibCommon::GetMsgText(QStringLiteral("IBM001"))});
    EXPECT_EQ(basZE1Main::gstrCurCertId, readerA);
}

// The dialog lists its hits letting events run. A code scanned into a value cell then, its head during
// the listing and its tail after it, is refused whole with one beep: the cell keeps its value and nothing
// is searched for. At rest the same keys go into the cell whole and are searched for.
TEST_F(SeekAtTheDesk, ACodeScannedIntoAValueCellAcrossTheEndOfTheListingIsRefusedWhole)
{
    exec("insert into marc (marc_rec_no) select 'LN' || lpad(g::text, 5, '0') from generate_series(1, 300) g");
    exec("insert into call_no_lst (call_no, marc_rec_no) select 'LN/' || g, 'LN' || lpad(g::text, 5, '0') "
         "from generate_series(1, 300) g");
    exec("insert into marc_idx (marc_rec_no, marc_idx_grp, marc_idx_cont) select 'LN' || lpad(g::text, 5, '0'), "
         "'01', '长夜' || g from generate_series(1, 300) g");
    frmBookSeek *seek = frmBookSeek::instance();
    seek->show();
    QApplication::setActiveWindow(seek);
    const auto hide = qScopeGuard([seek] {
        basLibCommon::SetStatementObserver({});
        seek->hide();
    });
    ASSERT_EQ(seek->kindCode(0), QStringLiteral("01"));
    seek->setValue(0, QStringLiteral("长夜"));
    seek->txtValue[0]->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(QApplication::focusWidget() && (QApplication::focusWidget() == seek->txtValue[0]
                                                || seek->txtValue[0]->isAncestorOf(QApplication::focusWidget())));
    QStringList searched;
    basLibCommon::SetStatementObserver([&searched](const QString &sql) {
        if (sql.startsWith(kHead))
            searched << sql;
    });
    const QString code = QStringLiteral("TS0012345");
    const int beeps = platform::beepCount();
    platform::seam::clear();
    testsupport::PacedKeys scanner(10);
    bool duringFill = false;
    QTimer::singleShot(0, seek, [&] {
        duringFill = seek->busy() && seek->spdBookLst->maxRows() == 300;
        scanner.type(testsupport::queuedTarget(seek), code.left(4));
        QApplication::processEvents();
    });
    seek->intBookSeek();
    scanner.type(testsupport::queuedTarget(seek), code.mid(4) + QStringLiteral("\r"));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(duringFill) << "the head came while the hits were listed";
    EXPECT_EQ(seek->value(0), QStringLiteral("长夜")) << "the cell as it was before the code";
    EXPECT_EQ(searched.size(), 1) << "only the search that listed the hits";
    EXPECT_EQ(seek->lblRecNum->text(), QStringLiteral("300"));
    EXPECT_EQ(platform::beepCount(), beeps + 1) << "one beep for the code";
    EXPECT_EQ(boxes(), "");

    // at rest the same keys are one code, searched for in the cell's kind
    searched.clear();
    seek->setValue(0, QString());
    seek->txtValue[0]->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    testsupport::PacedKeys again(10);
    again.type(testsupport::queuedTarget(seek), code + QStringLiteral("\r"));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(seek->value(0), code);
    ASSERT_EQ(searched.size(), 1);
    EXPECT_TRUE(searched.first().contains(code)) << qPrintable(searched.first());
    EXPECT_EQ(seek->lblRecNum->text(), QStringLiteral("0"));
    EXPECT_EQ(platform::beepCount(), beeps + 1);
}

TEST_F(SeekAtTheDesk, BarcodeLosesItsCheckCharacterOnEnter)
{
    readerOnScreen();
    basZE1Main::gintBookBar = 1;
    QStringList seen;
    recordDialog(seen);
    enterInCell(QStringLiteral("条码号"), QStringLiteral("930000017"));
    EXPECT_EQ(w->txtPregBookCallNo->text(1, 1), QStringLiteral("93000001"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("frmPregSelect:I247.5/Z9004/3")}) << boxes();
}
}

namespace {
TEST_F(SeekAtTheDesk, ReservedThroughTheWindows)
{
    readerOnScreen();
    const QString cert = w->m_varCert.text(2, 0);
    int listLoads = 0;
    reservations::Seams().ReloadPregList = [&listLoads](frmCircMain *) {
        ++listLoads;
        return 0;
    };
    QString verdict, afterCancel;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *p = qobject_cast<frmPregSelect *>(d);
        ASSERT_NE(p, nullptr);
        int row = 0;
        for (int r = 1; r <= p->spdPregSelect->maxRows(); ++r)
            if (p->spdPregSelect->text(7, r) == QLatin1String("02"))
                row = r;
        ASSERT_GT(row, 0);
        testsupport::clickCell(*p->spdPregSelect, 1, row);
        verdict = p->spdPregSelect->text(8, row);
        ASSERT_TRUE(p->cmdOK->isEnabled());
        platform::seam::queueBoxAnswer(2);
        QTest::mouseClick(p->cmdOK, Qt::LeftButton);
        afterCancel = scalar("select count(*) from preg_lst where cert_id = '" + cert + "'");
        platform::seam::queueBoxAnswer(1);
        QTest::mouseClick(p->cmdOK, Qt::LeftButton);
    });
    int boxesBeforeSecondOk = -1, boxesAfterSecondOk = -1;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *k = qobject_cast<frmPregKeepDays *>(d);
        ASSERT_NE(k, nullptr);
        // the choice's OK again while its keep-days dialog is open: ignored
        boxesBeforeSecondOk = int(platform::seam::shownBoxes().size());
        QTest::mouseClick(frmPregSelect::instance()->cmdOK, Qt::LeftButton);
        boxesAfterSecondOk = int(platform::seam::shownBoxes().size());
        k->txtPregKeepDays->setText(QStringLiteral("3"));
        k->cmdOK->click();
    });
    enterInCell(QStringLiteral("索书号"), QStringLiteral("I247.5/Z9004"));

    EXPECT_EQ(verdict, QStringLiteral("允许预约"));
    EXPECT_EQ(boxesAfterSecondOk, boxesBeforeSecondOk);
    EXPECT_EQ(afterCancel, QStringLiteral("0"));
    EXPECT_EQ(scalar("select location || ',' || preg_end_date || ',' || preg_flag from preg_lst where cert_id = '" + cert + "'"),
              QStringLiteral("02,") + day(3) + QStringLiteral(",0"))
        << boxes();
    EXPECT_EQ(listLoads, 1);
    EXPECT_EQ(w->vsBook->text(3, 2), QStringLiteral("I247.5/Z9004"));
    EXPECT_EQ(w->vsBook->text(2, 2), QStringLiteral("预约地点演示"));
    EXPECT_EQ(w->vsBook->text(7, 2), QStringLiteral("外文图书借阅室"));
    EXPECT_EQ(w->vsBook->text(1, 2), QString());
    using controls::FlexGrid;
    for (int row : {3, 7}) {
        EXPECT_EQ(w->vsBook->cell(FlexGrid::CellForeColor, row, 2).toLongLong(), 0x0000FF) << row;
        EXPECT_TRUE(w->vsBook->cell(FlexGrid::CellFontBold, row, 2).toBool()) << row;
        EXPECT_DOUBLE_EQ(w->vsBook->cell(FlexGrid::CellFontSize, row, 2).toDouble(), w->vsBook->fontSize() + 2) << row;
    }
    EXPECT_EQ(w->vsHist->cell(FlexGrid::CellBackColor, 1, 1).toLongLong(), 0xDFFFFF);
    EXPECT_EQ(w->vsHist->cell(FlexGrid::CellForeColor, 1, 1).toLongLong(), 0xFF0000);
    EXPECT_EQ(w->vsHist->text(1, 0), QString::number(w->vsHist->rows() - 1));
    EXPECT_TRUE(w->vsHist->text(1, 1).startsWith(QStringLiteral("【预】I247.5/Z9004：外文图书借阅室  预约地点演示 <保留至")
                                                  + day(3) + QStringLiteral("> / ") + cert + QStringLiteral("：")))
        << qPrintable(w->vsHist->text(1, 1));
    EXPECT_EQ(w->txtPregBookCallNo->text(1, 1), QString());
    EXPECT_FALSE(frmPregSelect::exists());
    EXPECT_FALSE(frmBookSeek::exists());
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}
}

// The priority-arrival notice may take the focus for a moment: once it has gone, the call number
// typed next lands in the open search cell.
namespace {
TEST_F(SeekAtTheDesk, ArrivalNoticeLeavesTheSearchCellItsTyping)
{
    readerOnScreen();
    w->show();
    QApplication::setActiveWindow(w);
    w->activateWindow();
    QApplication::processEvents();
    reservations::txtPregBookCallNo_Click(w);
    QApplication::processEvents();
    ASSERT_TRUE(w->txtPregBookCallNo->isAncestorOf(QApplication::focusWidget()));
    const int firstPreg = basZE1Main::gintFirstPreg;
    const auto restore = qScopeGuard([firstPreg] {
        basZE1Main::gintFirstPreg = firstPreg;
        if (frmPush::exists())
            frmPush::unload();
    });
    basZE1Main::gintFirstPreg = 1;
    exec("update preg_arri_lst set resp_wkr = 'OPAC', pregarri_deal_flag = '0' where prop_no = 'P9200001'");
    w->LinkCheck(true);
    QApplication::processEvents();
    ASSERT_TRUE(frmPush::exists() && frmPush::instance()->isVisible());
    // a window manager that hands the notice the focus, and the desk back when it has gone
    QApplication::setActiveWindow(frmPush::instance());
    QApplication::processEvents();
    frmPush::instance()->close();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("U4/13"));
    QApplication::processEvents();
    QLineEdit *editor = nullptr;
    for (QLineEdit *e : w->txtPregBookCallNo->findChildren<QLineEdit *>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr) << "the cell's editor is closed";
    EXPECT_EQ(editor->text(), QStringLiteral("U4/13"));
    EXPECT_TRUE(editor->hasFocus());
}
}
