// The lifetime of the money windows, the fine dialog, the violation list and the violation form, opened
// as the desk opens them: every way of closing one unloads it, so the next opening starts from the desk's
// settings;
// a close while a payment waits for its gateway leaves no money half booked; a lost connection under an
// open window is asked about and leaves nothing half done.
#include "deskfixture.h"
#include "imecommit.h"
#include "modalscript.h"
#include "platformqueue.h"
#include "settlekey.h"
#include "standin.h"

#include "desk/deskglobals.h"
#include "fines/cardintf.h"
#include "fines/frmLendFine.h"
#include "fines/frmVoltEdit.h"
#include "fines/frmVoltFine.h"
#include "fines/paychannels.h"
#include "platform/sound.h"
#include "readerid/readerrecord.h"
#include "readerid/universalcard.h"
#include "runtime/basLibCommon.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <libpq-fe.h>
#include <ostream>

using namespace basLibCommon;
using namespace basZE1Main;
using testsupport::boxTexts;

namespace {
enum class Window { FineDialog, ViolationList, ViolationForm };
enum class Closing { CancelButton, CloseBox, Escape, Unloaded };

const char *nameOf(Window w)
{
    switch (w) {
    case Window::FineDialog: return "FineDialog";
    case Window::ViolationList: return "ViolationList";
    case Window::ViolationForm: return "ViolationForm";
    }
    return "";
}
const char *nameOf(Closing c)
{
    switch (c) {
    case Closing::CancelButton: return "CancelButton";
    case Closing::CloseBox: return "CloseBox";
    case Closing::Escape: return "Escape";
    case Closing::Unloaded: return "Unloaded";
    }
    return "";
}

void PrintTo(Window w, std::ostream *os) { *os << nameOf(w); }
void PrintTo(Closing c, std::ostream *os) { *os << nameOf(c); }

// The controls the windows share by role.
struct MoneyWindow {
    QDialog *d = nullptr;
    QComboBox *kind = nullptr;
    QCheckBox *qr = nullptr;
    QLineEdit *bill = nullptr;
    QLineEdit *remark = nullptr;
    QPushButton *cancel = nullptr;
};

MoneyWindow controlsOf(QDialog *d)
{
    MoneyWindow m;
    m.d = d;
    m.kind = d->findChild<QComboBox *>(QStringLiteral("cboFineType"));
    m.qr = d->findChild<QCheckBox *>(QStringLiteral("chkCard"));
    if (qobject_cast<frmVoltEdit *>(d)) {
        m.bill = d->findChild<QLineEdit *>(QStringLiteral("txtRedrVolt7"));
        m.remark = d->findChild<QLineEdit *>(QStringLiteral("txtRedrVolt11"));
    } else {
        const bool fine = qobject_cast<frmLendFine *>(d) != nullptr;
        m.bill = d->findChild<QLineEdit *>(fine ? QStringLiteral("txtBillNo") : QStringLiteral("txtBillNoVolt"));
        m.remark = d->findChild<QLineEdit *>(fine ? QStringLiteral("txtRemark") : QStringLiteral("txtRemarkVolt"));
    }
    m.cancel = d->findChild<QPushButton *>(QStringLiteral("cmdCancel"));
    return m;
}

// Closes the window the way the operator does, or unloads it as the desk does at its end.
void closeBy(QDialog *d, Closing how)
{
    switch (how) {
    case Closing::CancelButton:
        QTest::mouseClick(controlsOf(d).cancel, Qt::LeftButton);
        break;
    case Closing::CloseBox:
        d->close();
        break;
    case Closing::Escape:
        QTest::keyClick(controlsOf(d).remark, Qt::Key_Escape);  // a box passes it on to its dialog
        break;
    case Closing::Unloaded: {
        QWidget *w = d;
        UnloadForm(w);
        break;
    }
    }
}

class MoneyWindowTest : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | CreditTypes | OperLocations;
        DeskTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        setRights({"4043", "4044", "4048", "4051"});
        gintPayMode = 0;
        gintOpenPay = 1;
        // the QR box shows for 刷卡; nothing here pays by card
        gintCard = 1;
        gstrCardPay = QStringLiteral("http://127.0.0.1:9/pay");
        gstrAliPay = gstrTenPay = gstrUnionPay = gstrOtherPay = QString();
        gintPrtExceed = 0;
        gintGeneralRedr = gintGeneralState = 0;
    }
    void TearDown() override
    {
        frmVoltEdit::unload();
        frmLendFine::unload();
        frmVoltFine::unload();
        gobjCardIntf.reset();
        gintCard = 0;
        gstrCardPay = gstrAliPay = QString();
        DbRollback();
        DeskTest::TearDown();
    }
    // The reader at the desk, as his loading leaves him.
    void atDesk(const QString &certId)
    {
        gstrCurCertId = gstrSeekCertId = certId;
        gstrSeekRedrCertId = scalar("SELECT redr_cert_id FROM reader_cert WHERE cert_id = '" + certId + "'");
        gdblCurDebt = Money::parse(scalar("SELECT debt_flag FROM reader WHERE cert_id = '" + certId + "'"));
    }
    // Opens the window for the reader at the desk as the desk does (the form through the list's 新增);
    // script runs while it is shown.
    void open(Window which, std::function<void(QDialog *)> script)
    {
        if (which == Window::ViolationForm)
            platform::seam::queueDialog([](QDialog *list) { static_cast<frmVoltFine *>(list)->cmdAdd->click(); });
        platform::seam::queueDialog(std::move(script));
        if (which == Window::FineDialog)
            fines::ShowLendFine();
        else
            fines::ShowVoltFine(gstrSeekRedrCertId);
    }
    static QString firstReader(Window w) { return w == Window::FineDialog ? "D0031" : "D0071"; }
    // Readers with something to pay and a prepayment that would cover it; for the form, one without
    // violations.
    static QString payingReader(Window w)
    {
        return w == Window::FineDialog ? "D0035" : w == Window::ViolationList ? "D0073" : "D0074";
    }
    // The form's payment at once: a penalty of 10.00 of the type chosen, ticked to be paid now.
    static void payNow(QDialog *d)
    {
        auto *form = static_cast<frmVoltEdit *>(d);
        form->cboVoltType->setCurrentIndex(form->cboVoltType->findText(QStringLiteral("损坏书刊")));
        form->chkOverFine->setChecked(true);
    }
    QString cashBook(const QString &certId)
    {
        const QueryResult r = check("SELECT payment_item || ':' || payment_type || ':' || payment_money FROM "
                                    "deposit_account_lst WHERE cert_id = '" + certId + "' ORDER BY payment_time");
        QStringList out;
        for (int i = 2; i < r.recordCount() + 2; ++i)
            out << r.text(i, 0);
        return out.join(u'|');
    }
    // What the reader still owes in the window's records.
    QString stillOpen(Window w, const QString &certId)
    {
        return w == Window::FineDialog
            ? scalar("SELECT count(*) FROM exceed_fine_lst WHERE debt_deal_flag = '0' AND cert_id = '" + certId + "'")
            : scalar("SELECT count(*) FROM reader_volt_lst WHERE volt_deal_flag IN ('2', '3') AND cert_id = '" + certId + "'");
    }
    static bool loaded(Window w)
    {
        switch (w) {
        case Window::FineDialog: return frmLendFine::exists();
        case Window::ViolationList: return frmVoltFine::exists();
        case Window::ViolationForm: return frmVoltEdit::exists();
        }
        return false;
    }
};

// ---- every close unloads: the next opening starts from the desk's settings --------------------------

class ClosingUnloads : public MoneyWindowTest, public ::testing::WithParamInterface<std::tuple<Window, Closing>>
{
};

TEST_P(ClosingUnloads, TheNextReaderGetsTheDesksPayKindAndEmptyBoxes)
{
    const Window which = std::get<0>(GetParam());
    const Closing how = std::get<1>(GetParam());
    const bool form = which == Window::ViolationForm;
    // the form's 刷卡 goes to the one-card agent, its QR tick to the gateway
    testsupport::StandIn agent(QStringLiteral("onecard_agent.py"), {});
    testsupport::StandIn gateway(QStringLiteral("pay_gateway.py"), {});
    if (form) {
        ASSERT_GT(agent.port(), 0);
        ASSERT_GT(gateway.port(), 0);
        gobjCardIntf = std::make_unique<fines::CardIntf>(agent.address());
        gstrCardPay = gateway.url();
    }
    atDesk(firstReader(which));
    bool qrShown = false;
    open(which, [&](QDialog *d) {
        const MoneyWindow m = controlsOf(d);
        if (form)
            payNow(d);
        m.kind->setCurrentIndex(fines::PayCard);
        qrShown = !m.qr->isHidden();
        m.qr->setChecked(true);
        m.kind->setCurrentIndex(fines::PayPrepay);
        QTest::keyClicks(m.bill, QStringLiteral("B7"));
        QTest::keyClicks(m.remark, QStringLiteral("note"));
        closeBy(d, how);
    });
    EXPECT_TRUE(qrShown);
    EXPECT_FALSE(loaded(which));
    EXPECT_FALSE(gblnInTrans);

    const QString payer = payingReader(which);
    atDesk(payer);
    const QString prepayment = scalar("SELECT obligate FROM reader WHERE cert_id = '" + payer + "'");
    platform::seam::clear();
    int kind = -1;
    bool qrTicked = true;
    QString bill = QStringLiteral("?"), remark = QStringLiteral("?");
    open(which, [&](QDialog *d) {
        const MoneyWindow m = controlsOf(d);
        kind = m.kind->currentIndex();
        qrTicked = m.qr->isChecked();
        bill = m.bill->text();
        remark = m.remark->text();
        platform::seam::queueBoxAnswer(1);  // the question before a settlement or a payment
        if (form) {
            payNow(d);
            m.kind->setCurrentIndex(fines::PayCard);
            testsupport::pressButtonKey(d, QStringLiteral("确认(&O)"), Qt::Key_O);
        } else {
            testsupport::pressSettleKey(d);
        }
    });
    EXPECT_EQ(kind, gintPayMode);
    EXPECT_FALSE(qrTicked);
    EXPECT_EQ(bill, QString());
    EXPECT_EQ(remark, QString());
    EXPECT_FALSE(loaded(which));
    if (form) {
        EXPECT_EQ(agent.log().size(), 1) << boxes();
        EXPECT_EQ(gateway.log().size(), 0);
        EXPECT_EQ(platform::seam::shownDialogs(), QStringList({"frmVoltFine", "frmVoltEdit"})) << "no payment code asked";
        EXPECT_EQ(cashBook(payer), QStringLiteral("2:1:10.00"));
        EXPECT_EQ(scalar("SELECT volt_code || ':' || volt_deal_flag FROM reader_volt_lst WHERE cert_id = '" + payer + "'"),
                  QStringLiteral("01:0"));
        return;
    }
    EXPECT_EQ(stillOpen(which, payer), "0") << boxes();
    EXPECT_EQ(scalar("SELECT obligate FROM reader WHERE cert_id = '" + payer + "'"), prepayment);
    EXPECT_TRUE(cashBook(payer).startsWith(QStringLiteral("%1:0:").arg(which == Window::FineDialog ? 5 : 2)))
        << qPrintable(cashBook(payer));
}

INSTANTIATE_TEST_SUITE_P(MoneyWindows, ClosingUnloads,
                         ::testing::Combine(::testing::Values(Window::FineDialog, Window::ViolationList,
                                                              Window::ViolationForm),
                                            ::testing::Values(Closing::CancelButton, Closing::CloseBox, Closing::Escape)),
                         [](const auto &info) {
                             return std::string(nameOf(std::get<0>(info.param))) + nameOf(std::get<1>(info.param));
                         });

// ---- a double click on the form's 确认 while its save is slow --------------------------------------

namespace {
// Counts the presses that reach a window other than the one named: what falls through to a window below.
struct PressesElsewhere : QObject {
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
            ++count;
        return false;
    }
};
// As the program runs it: modal over the windows below.
void runModally(QDialog *d)
{
    d->hide();
    d->setWindowModality(Qt::ApplicationModal);
    d->show();
    QApplication::setActiveWindow(d);
    QApplication::processEvents();
}
}

// The second click, held while the save ran, is refused once the save has closed the form: it reaches
// neither the violation list below nor any other window, and the violation is stored once.
TEST_F(MoneyWindowTest, TheSecondClickOnASlowSavesButtonReachesNoWindowBelow)
{
    exec("create function t_slow() returns trigger language plpgsql as $$ begin perform pg_sleep(0.3); return new; end $$;"
         "create trigger t_slow before insert on reader_volt_lst for each row execute function t_slow()");
    const QString payer = payingReader(Window::ViolationForm);
    atDesk(payer);
    const int beeps = platform::beepCount();
    PressesElsewhere below;
    bool closed = false;
    platform::seam::queueDialog([](QDialog *list) {
        runModally(list);
        static_cast<frmVoltFine *>(list)->cmdAdd->click();
    });
    platform::seam::queueDialog([&](QDialog *d) {
        runModally(d);
        payNow(d);
        for (QWindow *w : QGuiApplication::topLevelWindows())
            if (w != d->windowHandle())
                w->installEventFilter(&below);
        const testsupport::QueuedTarget onOk = testsupport::queuedTarget(static_cast<frmVoltEdit *>(d)->cmdOK);
        // the second click goes to whatever window is under the pointer when it is taken
        testsupport::QueuedTarget underPointer = onOk;
        underPointer.window = nullptr;
        platform::seam::queueBoxAnswer(1);  // the question before the payment
        testsupport::queuedClick(onOk);
        testsupport::queuedClick(underPointer);
        const QPointer<QDialog> form(d);
        QApplication::processEvents();  // the save and what was held meanwhile; the form not yet deleted
        closed = !form || !form->isVisible();
    });
    fines::ShowVoltFine(gstrSeekRedrCertId);
    EXPECT_TRUE(closed) << boxes();
    EXPECT_EQ(below.count, 0) << "a held click fell through";
    EXPECT_EQ(scalar("SELECT string_agg(volt_code || ':' || volt_deal_flag, ',') FROM reader_volt_lst WHERE cert_id = '"
                     + payer + "'"),
              QStringLiteral("01:0"));
    EXPECT_EQ(platform::beepCount(), beeps + 2) << "the question's beep and the refusal's";
}

// ---- a box that filters what is typed still lets Tab leave it and Escape close the window ---------

struct FilteredBox {
    Window window;
    const char *box;
    int filled;  // characters in the box first: a box that refuses more at its limit
};
void PrintTo(const FilteredBox &b, std::ostream *os) { *os << nameOf(b.window) << '.' << b.box; }

class FilteredBoxKeys : public MoneyWindowTest, public ::testing::WithParamInterface<FilteredBox>
{
};

TEST_P(FilteredBoxKeys, TabLeavesTheBoxAndEscapeClosesTheWindow)
{
    const FilteredBox c = GetParam();
    atDesk(firstReader(c.window));
    bool found = false, left = false, closed = false;
    open(c.window, [&](QDialog *d) {
        if (c.window == Window::ViolationForm)
            payNow(d);
        auto *box = d->findChild<QLineEdit *>(QLatin1String(c.box));
        found = box && box->isEnabled();
        if (!found)
            return;
        box->setText(QString(c.filled, u'B'));
        QApplication::setActiveWindow(d);
        box->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(box, Qt::Key_Tab);
        left = !box->hasFocus();
        box->setFocus(Qt::OtherFocusReason);
        QPointer<QDialog> window(d);
        QTest::keyClick(box, Qt::Key_Escape);
        closed = !window || !window->isVisible();
    });
    ASSERT_TRUE(found);
    EXPECT_TRUE(left);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(loaded(c.window));
}

INSTANTIATE_TEST_SUITE_P(MoneyWindows, FilteredBoxKeys,
                         ::testing::Values(FilteredBox{Window::FineDialog, "txtTrueFineExceed", 0},
                                           FilteredBox{Window::FineDialog, "txtBillNo", 80},
                                           FilteredBox{Window::ViolationList, "txtBillNoVolt", 80},
                                           FilteredBox{Window::ViolationForm, "txtRedrVolt5", 0},  // amount
                                           FilteredBox{Window::ViolationForm, "txtRedrVolt8", 0},  // end date
                                           FilteredBox{Window::ViolationForm, "txtRedrVolt7", 80}),  // bill
                         [](const auto &info) {
                             return std::string(nameOf(info.param.window)) + info.param.box;
                         });

// ---- a receipt's number scanned or typed with the Chinese input method on --------------------------

// Every money window's bill box takes a receipt's code, as the cash book's do: the box takes no input
// method, so a code the method commits all the same arrives whole, and the payment is booked under it.
TEST_F(MoneyWindowTest, EveryBillBoxTakesTheReceiptsCodeWithoutTheInputMethod)
{
    for (const Window which : {Window::FineDialog, Window::ViolationList, Window::ViolationForm}) {
        SCOPED_TRACE(nameOf(which));
        const QString payer = payingReader(which);
        atDesk(payer);
        platform::seam::clear();
        bool takes = true;
        QString arrived;
        open(which, [&](QDialog *d) {
            const MoneyWindow m = controlsOf(d);
            if (which == Window::ViolationForm)
                payNow(d);
            QApplication::setActiveWindow(d);
            m.bill->setFocus();
            QApplication::processEvents();
            ASSERT_EQ(QGuiApplication::focusObject(), m.bill);
            takes = testsupport::focusTakesInputMethod();
            testsupport::imeCommit(QStringLiteral("pj2024a%1").arg(int(which)));
            arrived = m.bill->text();
            platform::seam::queueBoxAnswer(1);  // the question before a settlement or a payment
            const QPointer<QDialog> window(d);
            if (which == Window::ViolationForm)
                testsupport::pressButtonKey(d, QStringLiteral("确认(&O)"), Qt::Key_O);
            else
                testsupport::pressSettleKey(d);
            if (window && window->isVisible())
                closeBy(window, Closing::CancelButton);
        });
        EXPECT_FALSE(takes);
        EXPECT_EQ(arrived, QStringLiteral("pj2024a%1").arg(int(which)));
        EXPECT_EQ(scalar("SELECT count(*) FROM deposit_account_lst WHERE cert_id = '" + payer + "' AND upper(bill_no) = 'PJ2024A"
                         + QString::number(int(which)) + "'"),
                  QStringLiteral("1"))
            << boxes();
    }
}

// ---- a close while the gateway is asked: the money is booked whole or not taken ---------------------

class ClosingWhilePaying : public MoneyWindowTest, public ::testing::WithParamInterface<std::tuple<Window, Closing>>
{
};

TEST_P(ClosingWhilePaying, LeavesNoMoneyTakenAndUnbooked)
{
    const Window which = std::get<0>(GetParam());
    const Closing how = std::get<1>(GetParam());
    testsupport::StandIn gateway(QStringLiteral("pay_gateway.py"), {});
    ASSERT_GT(gateway.port(), 0);
    gstrAliPay = gateway.url();
    const QString payer = payingReader(which);
    atDesk(payer);
    bool stillShown = false;
    open(which, [&](QDialog *d) {
        const MoneyWindow m = controlsOf(d);
        m.kind->setCurrentIndex(fines::PayAli);
        QTest::keyClicks(m.bill, QStringLiteral("QR1"));
        // the payment code box: the money window is closed under it, then the code is given
        platform::seam::queueDialog([&, d](QDialog *code) {
            QPointer<QDialog> money(d);
            closeBy(d, how);
            stillShown = money && money->isVisible();
            code->findChild<QLineEdit *>(QStringLiteral("txtInput"))->setText(QStringLiteral("OK"));
            code->accept();
        });
        platform::seam::queueBoxAnswer(1);  // the question before a settlement
        testsupport::pressSettleKey(d);
    });
    EXPECT_EQ(stillShown, how != Closing::Unloaded) << "the operator's close waits for the payment";
    EXPECT_EQ(gateway.log().size(), 1);
    EXPECT_EQ(cashBook(payer).section(u':', 0, 1), QStringLiteral("%1:4").arg(which == Window::FineDialog ? 5 : 2))
        << "the money taken is booked";
    EXPECT_EQ(stillOpen(which, payer), "0");
    EXPECT_FALSE(loaded(which));
    EXPECT_FALSE(gblnInTrans);
}

INSTANTIATE_TEST_SUITE_P(MoneyWindows, ClosingWhilePaying,
                         ::testing::Combine(::testing::Values(Window::FineDialog, Window::ViolationList),
                                            ::testing::Values(Closing::CancelButton, Closing::CloseBox, Closing::Escape,
                                                              Closing::Unloaded)),
                         [](const auto &info) {
                             return std::string(nameOf(std::get<0>(info.param))) + nameOf(std::get<1>(info.param));
                         });

// ---- a lost connection under an open window ----------------------------------------------------------

class LostConnection : public MoneyWindowTest, public ::testing::WithParamInterface<Window>
{
};

TEST_P(LostConnection, IsAskedAboutAndTheNextPressSettlesOnce)
{
    const Window which = GetParam();
    const QString payer = payingReader(which);
    atDesk(payer);
    QString afterFirst, shownFirst;
    bool openAfterFirst = false;
    open(which, [&](QDialog *d) {
        exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(PQbackendPID(RawConnection())));
        platform::seam::clear();
        platform::seam::queueBoxAnswer(1);  // reconnect
        testsupport::pressSettleKey(d);
        shownFirst = boxTexts().join(u'|');
        afterFirst = cashBook(payer);
        openAfterFirst = loaded(which);
        platform::seam::clear();
        platform::seam::queueBoxAnswer(1);  // the question before a settlement
        testsupport::pressSettleKey(d);
    });
    EXPECT_TRUE(shownFirst.startsWith(QStringLiteral("网络非正常中断，重新连接数据库？"))) << qPrintable(shownFirst);
    EXPECT_EQ(afterFirst, QString()) << "nothing of the first press is stored";
    EXPECT_TRUE(openAfterFirst);
    EXPECT_EQ(cashBook(payer).count(u'|'), 0) << qPrintable(cashBook(payer));
    EXPECT_FALSE(cashBook(payer).isEmpty()) << boxes();
    EXPECT_EQ(stillOpen(which, payer), "0");
    EXPECT_FALSE(gblnInTrans);
}

INSTANTIATE_TEST_SUITE_P(MoneyWindows, LostConnection, ::testing::Values(Window::FineDialog, Window::ViolationList),
                         [](const auto &info) { return std::string(nameOf(info.param)); });
}
