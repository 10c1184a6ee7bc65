// The desk's item boxes: hand-typed codes refused, the code prepared (filter, command barcodes, item
// barcode rules, standard-number form), the scan routed to the lend, the return, the renewal or the
// reader loading, and a scan arriving while a transaction runs.
#include "test_renew_fixture.h"

#include "platformqueue.h"

#include "circ/barcoderules.h"
#include "platform/sound.h"
#include "desk/upcalls.h"
#include "lending/seams.h"
#include "readerid/seams.h"
#include "returning/register.h"
#include "returning/seams.h"
#include "dialogs/frmSelRedr.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class ItemBoxTest : public RenewTest
{
protected:
    void SetUp() override
    {
        RenewTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QueryResult rights(3, 1);
        rights.set(0, 0, QStringLiteral("modu_code"));
        rights.set(2, 0, QStringLiteral("4001"));
        rights.set(3, 0, QStringLiteral("4002"));
        rights.set(4, 0, QStringLiteral("4034"));
        basLibCommon::gvarUserAuth = rights;
        basZE1Main::gintReadBarTicks = 4;
        basZE1Main::gintReNew = 1;
        basZE1Main::gintClear = 1;
        returning::Register();
        readerid::Seams().ApplySingleBoxItemRules = [](const QString &code) {
            return basLTMore::ApplyItemBarcodeRules(code, basZE1Main::gintBookBar);
        };
        w->AttachReaderBox();
        w->AttachItemBoxes();
        w->m_intNoHandInput = 0;
        w->m_strCmdBar1 = QStringLiteral("CMD1");
        w->m_strCmdBar2 = QStringLiteral("CMD2");
        w->tmrLendDelay->setInterval(0);
        lending::Seams().LendFromItemBox = [this](frmCircMain *f) {
            lent << f->txtLendBookBarCode->text();
            if (duringLend)
                duringLend();
            return 0;
        };
        returning::Seams().ReturnFromItemBox = [this](frmCircMain *f) {
            returned << f->txtRetBookBarCode->text();
            return 0;
        };
        readerid::Seams().LoadReader = [this](frmCircMain *f) {
            readers << f->txtRedrBarCode->text();
            return readerResult;
        };
        upcalls::Get().iteminfo.ShowBookInfo = [this](frmCircMain *, const upcalls::ItemWindowArgs &item) {
            searches << item.searchKind + u':' + item.searchText;
        };
        w->resize(1024, 768);
        w->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        upcalls::Reset();
        resetBarcodeRules();
        RenewTest::TearDown();
    }
    static void resetBarcodeRules()
    {
        basLTMore::glngBarUse = 0;
        basLTMore::gintBarLength = 0;
        basLTMore::gintBarZjhu = 0;
        basZE1Main::gintBookBar = 0;
    }
    void mode(int m)
    {
        w->pSetCircMode(m);
        for (QLineEdit *box : {w->txtLendBookBarCode, w->txtRetBookBarCode, w->txtSimBarCode}) {
            box->setEnabled(true);
            box->show();
        }
    }
    // A scanner: the whole code at once, then Enter.
    void scan(QLineEdit *box, const QString &code)
    {
        box->setText(code);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // A scanner typing into the box as it stands, then Enter.
    static void typeScan(QLineEdit *box, const QString &code)
    {
        QTest::keyClicks(box, code);
        QTest::keyClick(box, Qt::Key_Return);
    }

    QStringList lent, returned, readers, searches;
    int readerResult = 0;
    std::function<void()> duringLend;
};

TEST_F(ItemBoxTest, TypedCodeIsRefusedAndAScannedOneGoesThrough)
{
    mode(0);
    w->m_intNoHandInput = -1;
    w->txtLendBookBarCode->setText(QStringLiteral("10000004"));
    EXPECT_TRUE(w->tmrLend->isActive());
    w->m_lngLendTicks = 5;  // typed for longer than the threshold
    QTest::keyClick(w->txtLendBookBarCode, Qt::Key_Return);
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("不允许手工输入条码")});
    EXPECT_TRUE(w->txtLendBookBarCode->text().isEmpty());
    EXPECT_TRUE(lent.isEmpty());

    platform::seam::clear();
    for (QLineEdit *box : {w->txtLendBookBarCode, w->txtRetBookBarCode}) {
        box->setText(QStringLiteral("10000004"));
        if (box == w->txtLendBookBarCode)
            w->m_lngLendTicks = 4;
        else
            w->m_lngRetTicks = 4;
        QTest::keyClick(box, Qt::Key_Return);
    }
    EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << boxes();
    EXPECT_EQ(lent, QStringList{QStringLiteral("10000004")});
    EXPECT_EQ(returned, QStringList{QStringLiteral("10000004")});
}

TEST_F(ItemBoxTest, LendBoxPreparesTheCodeAndClearsAfterTheLend)
{
    struct Case {
        const char *name;
        std::function<void()> rules;
        QString scanned;
        QString lentAs;
    } cases[] = {
        {"upper case, control characters dropped, blanks kept", [] {}, QStringLiteral(" ab 12\a "),
         QStringLiteral(" AB 12 ")},
        {"cut and check character",
         [] {
             basLTMore::gintBarZjhu = 1;
             basLTMore::gintBarZjhuFrom = 2;
             basLTMore::gintBarZjhuLen = 9;
             basZE1Main::gintBookBar = 1;
         },
         QStringLiteral("x10000795k"), QStringLiteral("10000795")},
        {"range prefix", [] {
             basLTMore::glngBarUse = 1;
             basLTMore::gcurBarMin = 100;
             basLTMore::gcurBarMax = 999;
             basLTMore::gstrBarPrefix = QStringLiteral("1000");
             basLTMore::gstrBarSuffix = QString();
         },
         QStringLiteral("0795"), QStringLiteral("10000795")},
    };
    mode(0);
    for (const Case &c : cases) {
        resetBarcodeRules();
        c.rules();
        lent.clear();
        frmAdmAuth::instance()->m_blnAdmAuth = true;
        scan(w->txtLendBookBarCode, c.scanned);
        EXPECT_EQ(lent, QStringList{c.lentAs}) << c.name;
        EXPECT_TRUE(w->txtLendBookBarCode->text().isEmpty()) << c.name;
        EXPECT_FALSE(frmAdmAuth::instance()->m_blnAdmAuth) << c.name;
    }
    // The lend-delay timer is armed after a lend when it has an interval.
    w->tmrLendDelay->setInterval(5000);
    scan(w->txtLendBookBarCode, QStringLiteral("10000004"));
    EXPECT_TRUE(w->tmrLendDelay->isActive());
    w->tmrLendDelay->stop();
}

TEST_F(ItemBoxTest, CommandBarcodesSwitchModes)
{
    mode(0);
    scan(w->txtLendBookBarCode, QStringLiteral("cmd2"));
    EXPECT_EQ(w->m_intStatus, 1);
    mode(1);
    // The first command barcode means nothing to the return box: it is returned as an item code.
    scan(w->txtRetBookBarCode, QStringLiteral("cmd1"));
    EXPECT_EQ(returned, QStringList{QStringLiteral("CMD1")});
    scan(w->txtRetBookBarCode, QStringLiteral(" cmd2 "));
    EXPECT_EQ(w->m_intStatus, 0);
    scan(w->txtLendBookBarCode, QStringLiteral("CMD1"));
    EXPECT_EQ(w->m_intStatus, 0);
    EXPECT_TRUE(lent.isEmpty());
    EXPECT_EQ(returned.size(), 1);
}

TEST_F(ItemBoxTest, RenewModeRoutesToTheRenewalOfTheSetting)
{
    exec(QStringLiteral("update lend_lst set norm_ret_date='%1' where prop_no='P0000795'").arg(day(5)));
    mode(2);
    frmAdmAuth::instance()->m_blnAdmAuth = true;
    scan(w->txtLendBookBarCode, QStringLiteral("10000795 "));
    EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << boxes();
    EXPECT_EQ(renewLogs(), 1);
    EXPECT_EQ(basZE1Main::gstrCurCertId, QStringLiteral("D0001"));
    EXPECT_TRUE(w->txtLendBookBarCode->text().isEmpty());
    EXPECT_FALSE(frmAdmAuth::instance()->m_blnAdmAuth);

    // For the reader on screen: another reader's loan is refused, which only that renewal does.
    basZE1Main::gintReNew = 0;
    basZE1Main::gstrCurCertId = QStringLiteral("D0027");
    mode(2);
    scan(w->txtLendBookBarCode, QStringLiteral("10000795"));
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("该借阅记录不属于当前读者!")});
    EXPECT_TRUE(lent.isEmpty());

    // An empty Enter starts a new reader in lend mode when ReturnNew is on.
    basZE1Main::gintReturnNew = 1;
    scan(w->txtLendBookBarCode, QStringLiteral("  "));
    EXPECT_EQ(w->m_intStatus, 0);
}

TEST_F(ItemBoxTest, ReturnBoxFindsHandheldLoansByStandardNumber)
{
    const QString isbnOf = QStringLiteral("select min(marc_idx_cont) from marc_idx where marc_idx_grp='05' "
                                          "and marc_data_code in ('010a','020a') and marc_rec_no = "
                                          "(select marc_rec_no from item where bar_code='%1')");
    const QString isbn795 = scalar(isbnOf.arg(QStringLiteral("10000795")));
    const QString isbn5 = scalar(isbnOf.arg(QStringLiteral("10000005")));
    ASSERT_FALSE(isbn795.isEmpty());
    ASSERT_FALSE(isbn5.isEmpty());
    exec("update lend_lst set pda_flag='1' where prop_no in ('P0000795','P0000005','P0000006')");
    mode(1);

    scan(w->txtRetBookBarCode, QStringLiteral(" iii") + isbn795);
    EXPECT_EQ(returned, QStringList{QStringLiteral("10000795")});
    // Two handheld loans of the title: the item window opens on the number and nothing is returned.
    scan(w->txtRetBookBarCode, QStringLiteral("III") + isbn5);
    EXPECT_EQ(searches, QStringList{QStringLiteral("标准号:") + isbn5.toUpper()});
    EXPECT_EQ(returned.size(), 1);
    // No handheld loan: the number itself goes to the return; the check character is dropped last.
    basZE1Main::gintBookBar = 1;
    scan(w->txtRetBookBarCode, QStringLiteral("III9999999999X"));
    EXPECT_EQ(returned.last(), QStringLiteral("9999999999"));
}

TEST_F(ItemBoxTest, SingleBoxLendsOnlyAfterAReaderAndReturnsWhatIsOnLoan)
{
    w->pSetSimLendMode();
    ASSERT_EQ(w->m_intStatus, 4);
    EXPECT_TRUE(w->m_blnSimNoReader);
    w->txtRedrBarCode->setText(QStringLiteral("x"));
    scan(w->txtSimBarCode, QStringLiteral("10000004"));
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("如借阅需先输入读者条码")});
    for (QLineEdit *box : {w->txtSimBarCode, w->txtRedrBarCode, w->txtRetBookBarCode, w->txtLendBookBarCode})
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();

    // A reader whose check fails leaves the box without a reader.
    readerResult = -1;
    scan(w->txtSimBarCode, QStringLiteral(" r0000001 "));
    EXPECT_EQ(readers, QStringList{QStringLiteral("R0000001")});
    EXPECT_TRUE(w->m_blnSimNoReader);
    readerResult = 0;
    scan(w->txtSimBarCode, QStringLiteral("R0000001"));
    EXPECT_FALSE(w->m_blnSimNoReader);
    scan(w->txtSimBarCode, QStringLiteral("10000004"));
    EXPECT_EQ(lent, QStringList{QStringLiteral("10000004")});

    scan(w->txtSimBarCode, QStringLiteral("10000795"));
    EXPECT_EQ(returned, QStringList{QStringLiteral("10000795")});
    EXPECT_TRUE(w->m_blnSimNoReader);

    platform::seam::clear();
    scan(w->txtSimBarCode, QStringLiteral("NOTHING-KNOWN"));
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("输入条码错误")});
}

// A scan whose classification fails leaves the four boxes empty and the focus in the single box, so the
// scanner's next code is not typed behind the one that failed.
TEST_F(ItemBoxTest, SingleBoxScanAfterAFailedOneIsHandledAsItself)
{
    exec(QStringLiteral("UPDATE reader SET name = 'TWIN' WHERE cert_id IN ('D0001', 'D0002')"));
    const struct {
        const char *name, *code;
        std::function<void()> before, after;
    } cases[] = {
        {"a failed item query", "10000004", [this] { exec(QStringLiteral("ALTER TABLE item RENAME TO item_gone")); },
         [this] { exec(QStringLiteral("ALTER TABLE item_gone RENAME TO item")); }},
        {"a cancelled reader choice", "N TWIN",
         [] { platform::seam::queueDialog([](QDialog *d) { static_cast<frmSelRedr *>(d)->cmdCancel_Click(); }); },
         [] {}},
    };
    w->pSetSimLendMode();
    for (const auto &c : cases) {
        returned.clear();
        w->txtSimBarCode->setFocus();
        c.before();
        typeScan(w->txtSimBarCode, QString::fromLatin1(c.code));
        c.after();
        EXPECT_TRUE(returned.isEmpty()) << c.name;
        for (QLineEdit *box : {w->txtSimBarCode, w->txtRedrBarCode, w->txtRetBookBarCode, w->txtLendBookBarCode})
            EXPECT_TRUE(box->text().isEmpty()) << c.name << ' ' << box->objectName().toStdString();
        EXPECT_EQ(w->focusWidget(), w->txtSimBarCode) << c.name;

        platform::seam::clear();
        typeScan(w->txtSimBarCode, QStringLiteral("10000795"));
        EXPECT_EQ(returned.join(u'|').toStdString(), "10000795") << c.name;
        EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << c.name << ' ' << testsupport::boxTexts().join(u'|').toStdString();
    }
}

TEST_F(ItemBoxTest, ScanArrivingDuringATransactionIsIgnored)
{
    mode(0);
    // While the lend runs (waiting on the server or a box), the scanner reads the next copy, and the one
    // after that across the end of the lend: each is refused whole, with a beep of its own, and the tail
    // of the second is not looked up.
    testsupport::PacedKeys scanner(10);
    duringLend = [&] {
        scanner.type(testsupport::queuedTarget(w->txtLendBookBarCode), QStringLiteral("10000001\r1000"));
        QApplication::processEvents();
        QApplication::processEvents();
    };
    w->show();
    QApplication::setActiveWindow(w);
    w->txtLendBookBarCode->setFocus();
    QApplication::processEvents();
    platform::resetSoundLog();
    scan(w->txtLendBookBarCode, QStringLiteral("10000004"));
    scanner.type(testsupport::queuedTarget(w->txtLendBookBarCode), QStringLiteral("0795\r"));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(lent, QStringList{QStringLiteral("10000004")});
    EXPECT_TRUE(returned.isEmpty());
    EXPECT_EQ(platform::beepCount(), 2);
    EXPECT_TRUE(w->txtLendBookBarCode->text().isEmpty());
    EXPECT_TRUE(w->txtRetBookBarCode->text().isEmpty());
    EXPECT_EQ(testsupport::boxTexts(), QStringList());

    // Afterwards the boxes take scans again.
    duringLend = nullptr;
    scan(w->txtLendBookBarCode, QStringLiteral("10000001"));
    EXPECT_EQ(lent.size(), 2);
}

TEST_F(ItemBoxTest, RunTimeErrorOfAScanIsShownAndLogged)
{
    // A cut that starts before the first character cannot be applied: every scan fails at its rules.
    QTemporaryDir logs;
    const QString savedLog = basLibCommon::gstrPath[4];
    basLibCommon::gstrPath[4] = logs.path() + u'/';
    const auto logText = [] {
        QFile f(basLibCommon::gstrPath[4] + basLibCommon::ClientNow().toString(QStringLiteral("yyyy-MM-dd"))
                + QStringLiteral("_Log.log"));
        return f.open(QIODevice::ReadOnly) ? QStringDecoder("GBK").decode(f.readAll()) : QString();
    };
    basLTMore::gintBarZjhu = 1;
    basLTMore::gintBarZjhuFrom = 0;
    basLTMore::gintBarZjhuLen = 3;
    const struct {
        const char *name;
        int mode;
        QLineEdit *box;
    } cases[] = {{"lend", 0, w->txtLendBookBarCode}, {"return", 1, w->txtRetBookBarCode}, {"renewal", 2, w->txtLendBookBarCode}};
    int lines = 0;
    for (const auto &c : cases) {
        platform::seam::clear();
        mode(c.mode);
        scan(c.box, QStringLiteral("10000795"));
        EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("无效的过程调用或参数!")}) << c.name;
        EXPECT_EQ(logText().count(QStringLiteral(";无效的过程调用或参数\r\n")), ++lines) << c.name;
        EXPECT_TRUE(lent.isEmpty() && returned.isEmpty()) << c.name;
        EXPECT_FALSE(w->m_blnBusy) << c.name;
    }
    EXPECT_EQ(renewLogs(), 0);
    basLibCommon::gstrPath[4] = savedLog;
}

// A supervisor signs one refused transaction off: the next return in the single box, and the next
// reader loaded, ask again instead of passing unsigned.
TEST_F(ItemBoxTest, SignOffEndsWithTheSingleBoxReturnAndAtTheNextReader)
{
    returning::Seams().ReturnFromItemBox = nullptr;
    readerid::Seams().LoadReader = nullptr;
    exec(QStringLiteral("update lend_lst set lend_date='%1', lend_flag='%2' where prop_no='P0000795'")
             .arg(day(-1) + "09:00:00", basLTMore::LendSignature(day(-1) + "09:00:00", QStringLiteral("P0000795"))));
    setSysPara(QStringLiteral("23"), QStringLiteral("2"));
    w->pSetSimLendMode();
    frmAdmAuth *adm = frmAdmAuth::instance();
    adm->m_blnCheckAdmAuth = true;
    QStringList reasons;
    const auto askedAndAnswered = [&](bool sign) {
        platform::seam::queueDialog([&reasons, sign](QDialog *d) {
            auto *dlg = qobject_cast<frmAdmAuth *>(d);
            ASSERT_NE(dlg, nullptr);
            reasons << dlg->lblMessage->text();
            if (!sign) {
                dlg->cmdCancel_Click();
                return;
            }
            dlg->txtUserID->setText(QStringLiteral("0002"));
            dlg->txtPassword->setText(QStringLiteral("2222"));
            dlg->cmdOK->click();
        });
    };
    const auto onLoan = [this](const char *propNo) {
        return scalar(QStringLiteral("select count(*) from lend_lst where prop_no='%1'").arg(QLatin1String(propNo)));
    };

    // D0022's copy whose signature does not match, signed off and returned
    askedAndAnswered(true);
    scan(w->txtSimBarCode, QStringLiteral("10000712"));
    ASSERT_EQ(reasons.size(), 1) << testsupport::boxTexts().join(u'|').toStdString();
    EXPECT_EQ(onLoan("P0000712"), "0");

    // D0001's copy lent yesterday, within the minimum loan time: asked again, refused
    adm->m_blnCheckAdmAuth = true;
    platform::seam::clear();
    askedAndAnswered(false);
    scan(w->txtSimBarCode, QStringLiteral("10000795"));
    EXPECT_EQ(reasons.size(), 2) << "the second copy passed on the first copy's signature";
    EXPECT_EQ(onLoan("P0000795"), "1");
    EXPECT_EQ(testsupport::lastBoxText(), basLibCommon::GetMsgText(QStringLiteral("ELT1712")));

    // an authorisation still standing when a reader is scanned does not admit him past his debt
    adm->m_blnCheckAdmAuth = true;
    adm->m_blnAdmAuth = true;
    platform::seam::clear();
    reasons.clear();
    askedAndAnswered(false);
    scan(w->txtSimBarCode, QStringLiteral("R0000011"));
    EXPECT_EQ(reasons.size(), 1) << "the reader passed on a signature given before him";
    EXPECT_TRUE(w->m_blnSimNoReader);
}
