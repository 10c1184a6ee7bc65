// The single temporary extension: exactly one loan's due date moves, with its log entry, or nothing.
#include "dbfixture.h"
#include "modalscript.h"
#include "dialogs/frmSimDelay.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

using namespace basLibCommon;

namespace {
const char kLoans[] = "select prop_no, cert_id, lend_date, norm_ret_date from lend_lst order by prop_no";

QStringList rowsOf(const QueryResult &r)
{
    QStringList out;
    for (int i = 2; i < r.recordCount() + 2; ++i) {
        QStringList cells;
        for (int f = 0; f < r.fieldCount(); ++f)
            cells << r.text(i, f);
        out << cells.join(u'|');
    }
    return out;
}
}

class SimDelay : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        platform::seam::clear();
        gstrWkrNo = QStringLiteral("0001");
        m_loansBefore = rowsOf(check(kLoans));
        m_logsBefore = scalar("select count(*) from log_detl").toInt();
    }
    void TearDown() override
    {
        frmSimDelay::unload();
        DbTest::TearDown();
    }
    // The desk's fill for the demo loan of P0000002 (barcode 10000002, reader D0002).
    frmSimDelay *open(const QString &lendDate = QString(),
                      const QString &certId = QStringLiteral("D0002"))
    {
        frmSimDelay *d = frmSimDelay::instance();
        d->txtDelay[5]->setText(QStringLiteral("10000002"));
        d->txtDelay[0]->setText(lendDate.isEmpty() ? onDemoDay(QStringLiteral("2026-11-0210:00:00")) : lendDate);
        d->txtDelay[1]->setText(onDemoDay(QStringLiteral("2026-12-02")));
        d->txtDelay[2]->setText(onDemoDay(QStringLiteral("2026-12-02")));
        d->txtDelay[3]->setText(certId);
        d->txtDelay[4]->setText(QStringLiteral("读者"));
        d->show();
        return d;
    }
    // Loans other than P0000002 are untouched; answers P0000002's due date.
    QString dueAndOthersUnchanged()
    {
        const QStringList now = rowsOf(check(kLoans));
        EXPECT_EQ(now.size(), m_loansBefore.size());
        QString due;
        for (int i = 0; i < now.size() && i < m_loansBefore.size(); ++i) {
            if (now[i].startsWith(QStringLiteral("P0000002|")))
                due = now[i].section(u'|', 3);
            else
                EXPECT_EQ(now[i], m_loansBefore[i]);
        }
        return due;
    }
    int newLogs() { return scalar("select count(*) from log_detl").toInt() - m_logsBefore; }

    QStringList m_loansBefore;
    int m_logsBefore = 0;
};

TEST_F(SimDelay, SavesOneLoanWithItsLogEntry)
{
    const struct {
        const char *name;
        const char *lendDate;
        const char *newDue;
    } cases[] = {{"lend date and time select the loan", "2026-11-0210:00:00", "2026-12-20"},
                 {"a lend date alone selects by the day", "2026-11-02", "2026-12-21"},
                 {"the lend day itself is accepted", "2026-11-0210:00:00", "2026-11-02"}};
    QString previous = onDemoDay(QStringLiteral("2026-12-02"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        platform::seam::clear();
        frmSimDelay *d = open(onDemoDay(QString::fromLatin1(c.lendDate)));
        d->txtDelay[1]->setText(previous);
        d->txtDelay[2]->setText(onDemoDay(QString::fromLatin1(c.newDue)));
        platform::seam::queueBoxAnswer(1);
        d->cmdOK_Click();
        EXPECT_TRUE(d->blnOK);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(testsupport::boxTexts(), (QStringList{"是否保存修改?", "保存成功!"}));
        EXPECT_EQ(dueAndOthersUnchanged(), onDemoDay(QString::fromLatin1(c.newDue)));
        const QueryResult log = check("select log_type, prop_no, cert_id, data2, marc_rec_no from log_detl "
                                      "order by rowid desc limit 1");
        EXPECT_EQ(log.text(2, 0), QStringLiteral("41005"));
        EXPECT_EQ(log.text(2, 1), QStringLiteral("P0000002"));
        EXPECT_EQ(log.text(2, 2), QStringLiteral("D0002"));
        EXPECT_EQ(log.text(2, 3), previous + QStringLiteral(" to ") + onDemoDay(QString::fromLatin1(c.newDue)));
        EXPECT_EQ(log.text(2, 4), scalar("select marc_rec_no from item where prop_no = 'P0000002'"));
        previous = onDemoDay(QString::fromLatin1(c.newDue));
        frmSimDelay::unload();
    }
    EXPECT_EQ(newLogs(), 3);
}

// Every refusal leaves the dialog open, blnOK false, the loans and the log as they were.
TEST_F(SimDelay, RefusesWithoutWriting)
{
    const struct {
        const char *name;
        const char *newDue;
        const char *certId;
        int confirm;  // answer to "QCF006"
        QStringList boxes;
    } cases[] = {
        {"a day before the lend day", "2026-11-01", "D0002", 1, {"日期输入错误,请重新输入!"}},
        {"no such date", "2026-13-01", "D0002", 1, {"日期输入错误,请重新输入!"}},
        {"confirmation declined", "2026-12-20", "D0002", 2, {"是否保存修改?"}},
        {"the loan is no longer this reader's", "2026-12-20", "D0001", 1,
         {"是否保存修改?", "该借阅记录已不存在，延期未保存!"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        platform::seam::clear();
        platform::seam::queueBoxAnswer(c.confirm);
        frmSimDelay *d = open(onDemoDay(QStringLiteral("2026-11-0210:00:00")), QString::fromLatin1(c.certId));
        QApplication::setActiveWindow(d);
        d->txtDelay[2]->setText(onDemoDay(QString::fromLatin1(c.newDue)));
        d->cmdOK->setFocus();
        QTest::keyClick(d->cmdOK, Qt::Key_Return);
        EXPECT_FALSE(d->blnOK);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(testsupport::boxTexts(), c.boxes);
        // a refused date takes the cursor back
        if (c.boxes.first() == QStringLiteral("日期输入错误,请重新输入!"))
            EXPECT_EQ(QApplication::focusWidget(), d->txtDelay[2]);
        EXPECT_EQ(dueAndOthersUnchanged(), onDemoDay(QStringLiteral("2026-12-02")));
        EXPECT_EQ(newLogs(), 0);
        EXPECT_FALSE(gblnInTrans);
        frmSimDelay::unload();
    }
}

// Each showing puts the cursor into the new due date with the date selected, so typing replaces it;
// the locked boxes before it in the window are passed over.
TEST_F(SimDelay, DateBoxTakesOnlyTheMask)
{
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        frmSimDelay *d = open();
        QApplication::setActiveWindow(d);
        ASSERT_EQ(QApplication::focusWidget(), d->txtDelay[2]);
        QTest::keyClicks(d->txtDelay[2], QStringLiteral("2a0b26-x1q2-0/5z"));
        EXPECT_EQ(d->txtDelay[2]->text(), QStringLiteral("2026-12-05"));
        EXPECT_EQ(d->txtDelay[2]->toolTip(), QStringLiteral("YYYY-MM-DD"));
        // 取消 by keys; the next opening reuses the hidden dialog
        d->cmdExit->setFocus();
        QTest::keyClick(d->cmdExit, Qt::Key_Return);
        EXPECT_FALSE(d->blnOK);
        EXPECT_FALSE(d->isVisible());
        EXPECT_TRUE(frmSimDelay::exists());  // Cancel only hides
    }
}

// The grid's lend date and time fits its box: staff read the year, not "26-11-02 10:00:00".
TEST_F(SimDelay, LendDateShowsWhole)
{
    frmSimDelay *d = open(onDemoDay(QStringLiteral("2026-11-02 10:00:00")));
    QLineEdit *box = d->txtDelay[0];
    // the box's frame, its own margin of 2 on each side and the cursor leave the rest to the text
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    EXPECT_GE(box->width() - 2 * frame - 2 * 2 - 1, box->fontMetrics().horizontalAdvance(box->text()));
}

TEST(SimDelayKey, LendDateKeyIsTheStoredForm)
{
    EXPECT_EQ(frmSimDelay::LendDateKey(QStringLiteral(" 2026-11-02 ")), QStringLiteral("2026-11-02"));
    EXPECT_EQ(frmSimDelay::LendDateKey(QStringLiteral("2026-11-0210:00:00")), QStringLiteral("2026-11-0210:00:00"));
    EXPECT_EQ(frmSimDelay::LendDateKey(QStringLiteral("2026-11-02 10:00:00")), QStringLiteral("2026-11-0210:00:00"));
}

// The five boxes the operator cannot change are drawn in the button face, the new due date in white.
TEST(SimDelayLook, LockedBoxesAreDrawnInTheButtonFace)
{
    frmSimDelay *dlg = frmSimDelay::instance();
    dlg->show();
    QApplication::processEvents();
    const QColor face = dlg->palette().color(QPalette::Button);
    ASSERT_NE(face, dlg->palette().color(QPalette::Base));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const QImage drawn = dlg->txtDelay[i]->grab().toImage();
        const QColor inside = drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
        EXPECT_EQ(inside.name(), (i == 2 ? dlg->palette().color(QPalette::Base) : face).name());
    }
    frmSimDelay::unload();
}
