// The keep-days dialog of a reservation: the end date from the days typed, the maximum, the pick-up
// places offered for a location, and delivery instead of a pick-up place.
#include "deskfixture.h"
#include "modalscript.h"
#include "press.h"

#include "reservations/frmPregKeepDays.h"
#include "reservations/pregplace.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

// Works the keep-days dialog through its public fields and widgets: a test fills them with
// prepare(), types or clicks, then reads blnOK for the answer and strTackLoca for the pick-up
// place. strTackLoca goes both ways, holding the copy's location before initForm() and the chosen
// place's code after OK. The dialog is one shared instance, unloaded after each test. The last
// test takes the route of a real reservation instead, through AskKeepDays.
class KeepDaysTest : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        // Set ahead of the base set-up so that the choice is in place when that runs.
        m_caches = CodeTables | Campus;
        DeskTest::SetUp();
        // On this way out dlg stays null. The test body is then not run, but TearDown still is,
        // which is why it unloads through the class and not through dlg.
        if (IsSkipped() || HasFatalFailure())
            return;
        dlg = frmPregKeepDays::instance();
    }
    void TearDown() override
    {
        frmPregKeepDays::unload();
        DeskTest::TearDown();
    }

    // Everything is filled in before initForm(), and blnOK is cleared so that an earlier OK cannot
    // pass for a new one. The fixed day keeps the expected end dates independent of the clock.
    void prepare(const QString &location, int maxDays = 30)
    {
        dlg->strTackLoca = location;
        dlg->lblToday->setText(QStringLiteral("2024-02-20"));
        dlg->lblMaxKeepDays->setText(QString::number(maxDays));
        dlg->txtPregKeepDays->setText(QString::number(maxDays));
        dlg->blnOK = false;
        dlg->initForm();
    }

    frmPregKeepDays *dlg = nullptr;
};

TEST_F(KeepDaysTest, EndDateFollowsTheDaysAndTheMaximumHolds)
{
    prepare(QStringLiteral("01"));
    struct Row {
        const char *typed;
        const char *endDate;  // after the typing
        bool accepted;
    };
    // Counted from 2024-02-20: 10 days use up the 9 left to February 29 and end on March 1. 31
    // days give a proper date but pass the maximum of 30, so only OK refuses them. "99999" gets in
    // because setText is not held to the four digits that typing is.
    const Row rows[] = {
        {"10", "2024-03-01", true},  // over the end of a leap February
        {"0", "2024-02-20", true},
        {"", "2024-02-20", false},   // an empty text leaves the date
        {"31", "2024-03-22", false},
        {"abc", "2024-02-20", false},
        {"99999", "2297-12-04", false},
    };
    for (const Row &r : rows) {
        platform::seam::clear();
        // Brings the end date back to 2024-02-20 first. After a refusal the box holds 30, which
        // stands for 2024-03-21, and the row with the empty text would otherwise show that day.
        dlg->txtPregKeepDays->setText(QStringLiteral("0"));
        dlg->blnOK = false;
        dlg->txtPregKeepDays->setText(QString::fromUtf8(r.typed));
        EXPECT_EQ(dlg->lblEndDay->text(), QString::fromLatin1(r.endDate)) << r.typed;
        dlg->cmdOK->click();
        EXPECT_EQ(dlg->blnOK, r.accepted) << r.typed;
        if (!r.accepted) {
            EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("请输入正确的最大预约保留天数")}) << r.typed;
            // A refusal puts the maximum back in place of the bad entry.
            EXPECT_EQ(dlg->txtPregKeepDays->text(), QStringLiteral("30")) << r.typed;
        }
    }
}

TEST_F(KeepDaysTest, TypingKeepsToFourDigitsAndEnterConfirms)
{
    prepare(QStringLiteral("01"));
    dlg->txtPregKeepDays->clear();
    // The letters are dropped and 1, 2, 3, 4 fill the box, so 5, 6 and 7 find no room.
    QTest::keyClicks(dlg->txtPregKeepDays, QStringLiteral("1a2b34567"));
    EXPECT_EQ(dlg->txtPregKeepDays->text(), QStringLiteral("1234"));
    // 1234 is over the maximum of 30 and would be refused, so a valid number replaces it before
    // Enter.
    dlg->txtPregKeepDays->setText(QStringLiteral("7"));
    QTest::keyClick(dlg->txtPregKeepDays, Qt::Key_Return);
    EXPECT_TRUE(dlg->blnOK);
    EXPECT_EQ(dlg->lblEndDay->text(), QStringLiteral("2024-02-27"));
}

TEST_F(KeepDaysTest, PickUpPlacesByTransportAndParameter41)
{
    // a third campus with its own pick-up desk, and one without a pick-up place that is never offered
    exec("insert into campus (campus_code, campus_name, take_location) values ('3', '南校区', '03'), ('4', '北校区', NULL)");
    reloadCaches();
    struct Row {
        const char *transFlag;
        const char *para41;
        QStringList codes;
    };
    // Parameter 41 picks the first entry: the location "01" itself when it equals 1, otherwise its
    // campus's place L01. The transport flag decides whether the other campuses' places follow.
    // "1.5" is a number other than 1 and gives L01, "1abc" counts by its leading 1, and an empty
    // text does not count as 1. Campus 4 has no place and appears in no row.
    const Row rows[] = {
        {"1", "1", {"01", "L11", "03"}},
        {"1", "0", {"L01", "L11", "03"}},
        {"0", "1", {"01"}},
        {"0", "0", {"L01"}},
        // the parameter compared as a number
        {"1", "1.0", {"01", "L11", "03"}},
        {"1", "1.5", {"L01", "L11", "03"}},
        {"0", "1abc", {"01"}},
        {"0", " 1 ", {"01"}},
        {"0", "", {"L01"}},
    };
    for (const Row &r : rows) {
        exec(QStringLiteral("update location_lst set preg_trans_flag = '%1' where location = '01'").arg(r.transFlag));
        setSysPara(QStringLiteral("41"), QString::fromLatin1(r.para41));
        prepare(QStringLiteral("01"));
        const QString tag = QStringLiteral("%1/%2").arg(r.transFlag, r.para41);
        EXPECT_EQ(dlg->locationCodes(), r.codes) << qPrintable(tag);
        // The box shows names and locationCodes() holds the codes in the same order, so the counts
        // must agree before entry 0 is compared.
        ASSERT_EQ(dlg->cboLoca->count(), r.codes.size()) << qPrintable(tag);
        EXPECT_EQ(dlg->cboLoca->itemText(0), basCodeFunc::GetLocationName(r.codes.first())) << qPrintable(tag);
        EXPECT_EQ(dlg->cboLoca->currentIndex(), 0) << qPrintable(tag);
    }
    // The loop ended with transport off and a single entry; with it on again, index 1 is L11.
    exec("update location_lst set preg_trans_flag = '1' where location = '01'");
    prepare(QStringLiteral("01"));
    dlg->cboLoca->setCurrentIndex(1);
    dlg->cmdOK->click();
    EXPECT_TRUE(dlg->blnOK);
    EXPECT_EQ(dlg->strTackLoca, QStringLiteral("L11"));
}

TEST_F(KeepDaysTest, NoPickUpPlaceToOffer)
{
    // With parameter 41 at 0 the location itself is not offered either, so both sources of places
    // are dry.
    exec("update campus set take_location = NULL");
    setSysPara(QStringLiteral("41"), QStringLiteral("0"));
    reloadCaches();
    prepare(QStringLiteral("01"));
    EXPECT_EQ(dlg->cboLoca->count(), 0);
    EXPECT_EQ(dlg->cboLoca->currentIndex(), -1);
    // The dialog is never shown here, so isVisible() would be false in any case; isHidden() tells
    // whether the label itself was hidden.
    EXPECT_FALSE(dlg->lblNoLoca->isHidden());
    dlg->cmdOK->click();
    EXPECT_TRUE(dlg->blnOK);
    // OK is accepted without a place, and the "01" passed in must not come back looking like a
    // chosen one.
    EXPECT_EQ(dlg->strTackLoca, QString());
}

TEST_F(KeepDaysTest, DeliveryTakesThePickUpPlaceAway)
{
    prepare(QStringLiteral("01"));
    dlg->txtSendAddr->setPlainText(QStringLiteral("东区宿舍5号楼302"));
    dlg->chkSend->setEnabled(true);
    // Disabled by hand so that the click alone can account for the box being enabled afterwards.
    dlg->txtSendAddr->setEnabled(false);
    dlg->chkSend->click();
    EXPECT_EQ(dlg->cboLoca->currentIndex(), -1);
    EXPECT_FALSE(dlg->cboLoca->isEnabled());
    EXPECT_TRUE(dlg->txtSendAddr->isEnabled());
    dlg->chkSend->click();
    EXPECT_EQ(dlg->cboLoca->currentIndex(), 0);
    EXPECT_FALSE(dlg->txtSendAddr->isEnabled());
    // Third click: delivery was on, then off, and is now on again for the OK.
    dlg->chkSend->click();
    dlg->cmdOK->click();
    EXPECT_TRUE(dlg->blnOK);
    EXPECT_EQ(dlg->strTackLoca, QString());
}

// The reservation keeps 200 characters of a delivery address: a longer one is refused with a word that
// says so, the dialog staying up with the address as typed, never stored cut.
TEST_F(KeepDaysTest, AnAddressPastTwoHundredCharactersIsRefused)
{
    prepare(QStringLiteral("01"));
    dlg->chkSend->setEnabled(true);
    dlg->show();
    testsupport::clickBox(dlg->chkSend);
    ASSERT_TRUE(dlg->txtSendAddr->isEnabled());
    const struct {
        int length;
        bool accepted;
    } cases[] = {{201, false}, {200, true}};
    // The refused address comes first, so the second round also shows that the same open dialog
    // accepts a shortened one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        platform::seam::clear();
        dlg->blnOK = false;
        // The closing "1" marks the end: an address of 201 characters cut to 200 would lose it,
        // and the comparison below would notice.
        const QString address = QString(c.length - 1, QChar(u'楼')) + u'1';
        dlg->txtSendAddr->setPlainText(address);
        QTest::mouseClick(dlg->cmdOK, Qt::LeftButton);
        EXPECT_EQ(dlg->blnOK, c.accepted);
        EXPECT_EQ(testsupport::boxTexts(),
                  c.accepted ? QStringList() : QStringList{QStringLiteral("送书地址不能超过200个字(现有201个字),请删减后再确定!")});
        EXPECT_EQ(dlg->txtSendAddr->toPlainText(), address);
    }
    dlg->hide();
}

// Tab and Shift+Tab leave the address box, as from every other box, instead of writing a tab into
// the address that goes with the reservation.
TEST_F(KeepDaysTest, TabLeavesTheAddressBox)
{
    prepare(QStringLiteral("01"));
    dlg->txtSendAddr->setPlainText(QStringLiteral("东区宿舍5号楼302"));
    dlg->chkSend->setEnabled(true);
    dlg->chkSend->click();
    dlg->show();
    dlg->activateWindow();
    // A widget has keyboard focus only in the active window, so without this the hasFocus() checks
    // would mean nothing.
    QApplication::setActiveWindow(dlg);
    for (const Qt::KeyboardModifiers mods : {Qt::NoModifier, Qt::ShiftModifier}) {
        // The key of the round before took the focus away, so it is put back each time.
        dlg->txtSendAddr->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(dlg->txtSendAddr->hasFocus());
        QTest::keyClick(dlg->txtSendAddr, Qt::Key_Tab, mods);
        EXPECT_FALSE(dlg->txtSendAddr->hasFocus()) << int(mods);
        EXPECT_EQ(dlg->txtSendAddr->toPlainText(), QStringLiteral("东区宿舍5号楼302")) << int(mods);
    }
    dlg->hide();
}

TEST_F(KeepDaysTest, CancelIsNotConfirmed)
{
    prepare(QStringLiteral("01"));
    dlg->cmdCancel->click();
    EXPECT_FALSE(dlg->blnOK);
    // After Cancel the field still holds the location passed in, which looks like a valid place;
    // only blnOK tells the two apart.
    EXPECT_EQ(dlg->strTackLoca, QStringLiteral("01"));
}
}

// The dialog as a reservation shows it opens in the middle of the screen at the size it is shown with,
// with pick-up places and without any (the notice line under the list).
TEST_F(KeepDaysTest, OpensCentredAtTheSizeItIsShownWith)
{
    // The round with places has to come first, since the other one empties the campus table and
    // nothing in the loop restores it.
    for (bool places : {true, false}) {
        SCOPED_TRACE(places);
        if (!places) {
            exec("update campus set take_location = NULL");
            setSysPara(QStringLiteral("41"), QStringLiteral("0"));
            reloadCaches();
        }
        QRect frame, screen;
        platform::seam::queueDialog([&](QDialog *d) {
            // Lets pending layout and resizing finish, so the size measured is the one on the
            // screen.
            QApplication::processEvents();
            frame = d->frameGeometry();
            screen = d->screen()->geometry();
        });
        reservations::KeepDaysAsk ask;
        ask.location = QStringLiteral("01");
        ask.today = QStringLiteral("2024-02-20");
        ask.maxDays = 30;
        ask.canSend = true;
        ask.address = QStringLiteral("东区宿舍5号楼302");
        reservations::AskKeepDays(ask);
        // A default QRect is invalid, so a script that never ran fails here instead of comparing
        // empty sizes.
        ASSERT_TRUE(frame.isValid());
        // CenterPosition gets the pixel sizes times 15 and its answer is divided by 15 again, so
        // the comparison is in pixels; the tolerance of 2 takes up rounding.
        const QPoint at = basLibCommon::CenterPosition(screen.width() * 15, screen.height() * 15, frame.width() * 15,
                                                       frame.height() * 15, 0, 0) / 15;
        EXPECT_NEAR(frame.left(), at.x(), 2) << frame.width() << " wide";
        EXPECT_NEAR(frame.top(), at.y(), 2) << frame.height() << " high";
    }
}
