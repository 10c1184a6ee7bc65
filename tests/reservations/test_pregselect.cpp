// The copy and location choice: one row per location of the title with its counts, its queue and
// whether the reader could borrow there now; the selection mode; OK reserving at each selected location.
#include "pregdeskfixture.h"
#include "press.h"

#include "desk/deskglobals.h"
#include "reservations/frmPregKeepDays.h"
#include "reservations/seams.h"
#include "runtime/basLibCommon.h"
#include "runtime/raisederror.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <stdexcept>

namespace {

const reservations::PregTitle kTitle{QStringLiteral("I247.5/Z9004"), QStringLiteral("预约地点演示"),
                                     QStringLiteral("周行"), QStringLiteral("澄枢出版社"), QString()};

class PregChoice : public SeekAtTheDesk
{
public:
    frmPregSelect *choice()
    {
        frmPregSelect *p = frmPregSelect::instance();
        EXPECT_EQ(p->ShowItem(kTitle), 0) << boxes();
        p->show();
        QApplication::processEvents();
        return p;
    }
    static QString rows(const frmPregSelect *p)
    {
        QStringList out;
        for (int r = 1; r <= p->spdPregSelect->maxRows(); ++r) {
            QStringList cols;
            for (int c = 1; c <= 5; ++c)
                cols << p->spdPregSelect->text(c, r);
            cols << (p->spdPregSelect->checked(6, r) ? "可借" : "-") << p->spdPregSelect->text(7, r);
            out << cols.join(u',');
        }
        return out.join(u'|');
    }
    int rowOf(const frmPregSelect *p, const char *loca)
    {
        for (int r = 1; r <= p->spdPregSelect->maxRows(); ++r)
            if (p->spdPregSelect->text(7, r) == QLatin1String(loca))
                return r;
        ADD_FAILURE() << loca;
        return 1;
    }
    // A location added to the choice, or taken off it, as staff do: a click with Ctrl held (a plain
    // click in multiple selection).
    void pick(frmPregSelect *p, const char *loca) { testsupport::clickCell(*p->spdPregSelect, 1, rowOf(p, loca), Qt::ControlModifier); }
    static void keepDays(const QString &days)
    {
        platform::seam::queueDialog([days](QDialog *d) {
            auto *k = qobject_cast<frmPregKeepDays *>(d);
            ASSERT_NE(k, nullptr);
            k->txtPregKeepDays->setText(days);
            k->cmdOK->click();
        });
    }
    QString reserved(const QString &cert)
    {
        return scalar("select string_agg(location || ':' || preg_end_date, ',' order by location) from preg_lst "
                      "where call_no = 'I247.5/Z9004' and cert_id = '" + cert + "'");
    }
};

TEST_F(PregChoice, OneRowPerLocationWithCountsQueueAndVerdictOfTheShelf)
{
    readerOnScreen();
    // the queue counts open rows, expired ones too
    exec("insert into preg_lst (preg_no, call_no, location, cert_id, preg_end_date, preg_flag) values "
         "(1, 'I247.5/Z9004', '11', 'S000040', '2000-01-01', '0'), (2, 'I247.5/Z9004', '11', 'S000041', '2999-01-01', '0'), "
         "(3, 'I247.5/Z9004', '11', 'S000042', '2999-01-01', '2')");
    struct Row {
        const char *name;
        const char *arrange;  // SQL, then the caches reloaded
        const char *ticks;    // 01, 02, 11
    };
    const Row cases[] = {
        // rule 0000000004 at 02 keeps its one shelf copy back: equal is not enough
        {"AsTheRulesStand", nullptr, "可借,-,可借"},
        {"OneMoreOnTheShelfThanKept", "update circ_rule set keep_book_qty = 0", "可借,可借,可借"},
        {"TitleAboveTheReadersGrade", "update call_no_lst set lend_grd = '3' where call_no = 'I247.5/Z9004'", "-,-,-"},
        {"NoLoansAllowedByTheRule",
         "update call_no_lst set lend_grd = '1' where call_no = 'I247.5/Z9004'; "
         "update circ_rule set limt_lend_qty = 0 where rule_no = '0000000001'",
         "-,可借,-"},
    };
    for (const Row &c : cases) {
        if (c.arrange) {
            exec(QString::fromLatin1(c.arrange));
            reloadCaches();
        }
        frmPregSelect *p = choice();
        const QStringList got = rows(p).split(u'|');
        ASSERT_EQ(got.size(), 3) << c.name;
        EXPECT_EQ(got[0].section(u',', 0, 4), QStringLiteral("中文图书借阅室,2,1,1,0")) << c.name;
        EXPECT_EQ(got[1].section(u',', 0, 4), QStringLiteral("外文图书借阅室,1,0,1,0")) << c.name;
        EXPECT_EQ(got[2].section(u',', 0, 4), QStringLiteral("东校区图书借阅室,2,1,1,2")) << c.name;
        EXPECT_EQ(QStringList({got[0].section(u',', 5, 5), got[1].section(u',', 5, 5), got[2].section(u',', 5, 5)})
                      .join(u','),
                  QString::fromUtf8(c.ticks))
            << c.name;
        EXPECT_FALSE(p->cmdOK->isEnabled());
    }
    EXPECT_EQ(frmPregSelect::instance()->ShowItem({QStringLiteral("NO/SUCH")}), -1);
    EXPECT_FALSE(frmPregSelect::exists());
    EXPECT_EQ(boxes(), "");
}

TEST_F(PregChoice, SelectionModeDecidesWhenOkMayReserve)
{
    readerOnScreen();
    for (int mode : {0, 2, 1}) {
        basZE1Main::gintPregSelMode = mode;
        frmPregSelect::unload();
        frmPregSelect *p = choice();
        pick(p, "01");
        EXPECT_TRUE(p->cmdOK->isEnabled()) << mode;
        EXPECT_FALSE(p->spdPregSelect->text(8, rowOf(p, "01")).isEmpty()) << mode;
        pick(p, "11");
        EXPECT_EQ(p->cmdOK->isEnabled(), mode == 1) << mode;
        // switched off again by a click: no check runs for it
        const int r = rowOf(p, "11");
        p->spdPregSelect->setText(8, r, QString());
        pick(p, "11");
        ASSERT_FALSE(p->spdPregSelect->rowSelected(r)) << mode;
        EXPECT_EQ(p->spdPregSelect->text(8, r), QString()) << mode;
        EXPECT_TRUE(p->cmdOK->isEnabled()) << mode;
    }
}

TEST_F(PregChoice, EachSelectedLocationReservedWithItsOwnDialog)
{
    readerOnScreen();
    const QString cert = w->m_varCert.text(2, 0);
    exec("update circ_rule set keep_book_qty = 9");
    reloadCaches();
    basZE1Main::gintPregSelMode = 1;
    frmPregSelect::unload();
    frmPregSelect *p = choice();
    pick(p, "01");
    pick(p, "02");
    keepDays("2");
    keepDays("4");
    platform::seam::queueBoxAnswer(1);
    QTest::mouseClick(p->cmdOK, Qt::LeftButton);
    EXPECT_EQ(reserved(cert), QStringLiteral("01:%1,02:%2").arg(day(2), day(4))) << boxes();
    EXPECT_FALSE(frmPregSelect::exists());
}

TEST_F(PregChoice, LastLocationRefusedKeepsTheChoiceOpen)
{
    readerOnScreen();
    const QString cert = w->m_varCert.text(2, 0);
    exec("update circ_rule set keep_book_qty = 9");
    exec("insert into preg_lst (preg_no, call_no, location, cert_id, preg_end_date, preg_flag) values "
         "(1, 'I247.5/Z9004', '11', 'S000040', '2999-01-01', '0')");
    setSysPara("8", "-1");
    reloadCaches();
    basZE1Main::gintPregSelMode = 1;
    frmPregSelect::unload();
    frmPregSelect *p = choice();
    pick(p, "01");
    pick(p, "11");
    EXPECT_EQ(p->spdPregSelect->text(8, rowOf(p, "11")), basLibCommon::GetMsgText("ELT1681"));
    platform::seam::clear();
    keepDays("1");
    platform::seam::queueBoxAnswer(1);
    QTest::mouseClick(p->cmdOK, Qt::LeftButton);
    EXPECT_EQ(reserved(cert), QStringLiteral("01:%1").arg(day(1)));
    EXPECT_EQ(testsupport::boxTexts().value(1), basLibCommon::GetMsgText("ELT1681")) << boxes();
    EXPECT_TRUE(frmPregSelect::exists());
}

// Tab into the desk's search cell, a value cell of the title search or a field of the choice, or any
// other move of the focus into it, opens its cell as a click does (the choice's fields with the whole
// text selected).
TEST_F(PregChoice, FocusMovedIntoACellOpensItsEditor)
{
    readerOnScreen();
    frmBookSeek *seek = frmBookSeek::instance();
    for (int i = 0; i < 5; ++i)
        seek->txtValue[i]->setText(1, 1, QStringLiteral("词%1").arg(i));
    frmPregSelect *p = choice();
    const struct {
        const char *name;
        QWidget *window;
        QWidget *away;
        controls::FlexGrid *cell;
        QString selected;
    } cases[] = {
        // the search cells only open: no selection is asked of them
        {"desk", w, w->cmdSeekBook, w->txtPregBookCallNo, QString()},
        {"search 1", seek, seek->cmdCancel, seek->txtValue[0], QString()},
        {"search 5", seek, seek->cmdCancel, seek->txtValue[4], QString()},
        {"call number", p, p->cmdCancel, p->txtField[0], kTitle.callNo},
        {"title", p, p->cmdCancel, p->txtField[1], kTitle.title},
        {"author", p, p->cmdCancel, p->txtField[2], kTitle.author},
        {"publisher", p, p->cmdCancel, p->txtField[3], kTitle.publisher},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.window->show();
        c.window->activateWindow();
        QApplication::setActiveWindow(c.window);
        c.away->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        ASSERT_FALSE(c.cell->isEditing());
        c.cell->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_TRUE(c.cell->isEditing());
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        EXPECT_TRUE(editor && c.cell->isAncestorOf(editor));
        if (editor && !c.selected.isEmpty())
            EXPECT_EQ(editor->selectedText(), c.selected);
        if (c.window != w)
            c.window->hide();
    }
}

// An error OK did not expect is reported as a run-time error, box and log line, and the choice closes.
TEST_F(PregChoice, UnexpectedErrorOfOkIsReportedAndClosesTheChoice)
{
    readerOnScreen();
    const struct {
        const char *name;
        std::function<void()> fail;
        QString shown;
    } cases[] = {
        {"raised", [] { basLibCommon::RaiseError(5, QStringLiteral("frmCircMain.intPregBook"), QStringLiteral("无效的过程调用或参数")); },
         QStringLiteral("无效的过程调用或参数")},
        {"thrown", [] { throw std::runtime_error("bad things"); }, QStringLiteral("程序运行错误")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        frmPregSelect *p = choice();
        pick(p, "01");
        reservations::Seams().PlaceFromChoice = [&c](frmCircMain *, const QString &, const QString &) -> int {
            c.fail();
            return 0;
        };
        platform::seam::clear();
        platform::seam::queueBoxAnswer(1);
        QTest::mouseClick(p->cmdOK, Qt::LeftButton);
        const QStringList shown = testsupport::boxTexts();
        ASSERT_EQ(shown.size(), 2) << boxes();
        EXPECT_TRUE(shown[1].contains(c.shown)) << qPrintable(shown[1]);
        EXPECT_FALSE(frmPregSelect::exists());
    }
}
}

// Escape and the close box end the choice as 取消 does: the next title opens a fresh window, not the
// hidden one with the focus and rows it was left with. Escape in a field's open editor (where the window
// opens) is 取消 too, not an undo of the field.
TEST_F(PregChoice, EscapeAndTheCloseBoxUnloadTheChoiceAsCancelDoes)
{
    readerOnScreen();
    const struct {
        const char *name;
        std::function<void(frmPregSelect *)> close;
    } cases[] = {
        {"Escape in the list",
         [](frmPregSelect *p) {
             p->spdPregSelect->setFocus(Qt::TabFocusReason);
             QTest::keyClick(p->spdPregSelect, Qt::Key_Escape);
         }},
        {"Escape in the call number's open editor",
         [](frmPregSelect *p) {
             p->txtField[0]->setFocus(Qt::TabFocusReason);
             QApplication::processEvents();
             auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
             ASSERT_TRUE(editor && p->txtField[0]->isAncestorOf(editor));
             QTest::keyClick(editor, Qt::Key_Escape);
         }},
        {"close box", [](frmPregSelect *p) { p->close(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        frmPregSelect *p = choice();
        p->show();
        p->activateWindow();
        QApplication::setActiveWindow(p);
        p->cmdCancel->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        c.close(p);
        QApplication::processEvents();
        EXPECT_FALSE(frmPregSelect::exists());
        EXPECT_EQ(boxes(), std::string());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frmPregSelect::unload();
    }
}
