// A reader scanned into the desk's reader box, as staff scan him: the information panel as the site's
// settings file spells its fields, the reader kept on screen after a handheld loan is returned from
// the book panel, a universal-card reader while the card server is out of reach, and a card scanned
// while the last reader still loads or while the campus e-card service decodes his code.
#include "readerid_peers.h"
#include "test_readerload_fixture.h"

#include "../lending/cfgfolder.h"

#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "desk/basZE1Main.h"
#include "desk/upcalls.h"
#include "readerid/register.h"
#include "returning/register.h"
#include "platform/sound.h"
#include "keyentry.h"
#include "platformqueue.h"
#include "press.h"
#include "unicardserver.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimer>

namespace {
class ReaderScanTest : public ReaderLoadTest
{
protected:
    void SetUp() override
    {
        ReaderLoadTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        w->AttachReaderBox();
        w->m_intNoHandInput = 0;
        m_caches |= OperLocations;  // the return's location check
        reloadCaches();
        w->m_varLocaProperty = basLTMore::GetLocationProperty(basLibCommon::gstrCurLoca);
        w->resize(1024, 768);
        w->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        for (int i = 0; i < 40; ++i) {
            basZE1Main::gstrRedrFieldCap[i].clear();
            basZE1Main::gstrRedrFieldCol[i].clear();
            basZE1Main::gstrRedrFieldFlag[i].clear();
        }
        basZE1Main::gintRedrBarMask = 0;
        ReaderLoadTest::TearDown();
    }
    // The panel's settings file as the site wrote it (GBK), read and laid out as the login does.
    void panelSettings(const QStringList &entries)
    {
        QStringList lines{QStringLiteral("[读者]")};
        for (int i = 0; i < entries.size(); ++i)
            lines << QStringLiteral("R%1=").arg(i, 3, 10, QLatin1Char('0')) + entries.at(i);
        m_cfg.write(QStringLiteral("LT/ze1_readershow.ini"), lines);
        ASSERT_EQ(basZE1Main::LoadReaderShowIni(), 0);
        w->pRefreshRedrPanel();
    }
    // The value cell of the field at row r, column c of the panel.
    QString valueAt(int r, int c) const { return w->spdInfo->text(3 * c - 1, 2 * r); }
    controls::VbColor colourAt(int r, int c) const { return w->spdInfo->foreColor(3 * c - 1, 2 * r); }

    void scanReader(const QString &card)
    {
        w->m_intStatus = 0;
        w->txtRedrBarCode->setEnabled(true);
        w->txtRedrBarCode->clear();
        testsupport::scan(w->txtRedrBarCode, card);
    }

    lendingtest::CfgFolder m_cfg;
};
}

// The private fields are masked for every worker however the file spells their codes; the debt cell
// is the one the debt update refreshes whatever the case of its code. A code that names no column is
// named in one line of the error log, shows no box, and is left off the panel; an entry with a blank
// code is no field.
TEST_F(ReaderScanTest, PanelFieldsAreKnownHoweverTheSettingsSpellThem)
{
    exec(QStringLiteral("update reader set mobile='13800001111', tele='0571-1234', password='abc123', debt_flag=12.5, "
                        "name='张三' where cert_id='D0001'"));
    panelSettings({QStringLiteral("手机: mobile :1R1C1"), QStringLiteral("电话:Tele:1R1C2"),
                   QStringLiteral("密码:password:1R2C1"), QStringLiteral("欠款:debt_flag:1R2C2"),
                   QStringLiteral("姓名:\tName :1R3C1"), QStringLiteral("未知:no_such:1R3C2"),
                   QStringLiteral("空白: :1R4C1")});
    EXPECT_EQ(testsupport::boxTexts(), QStringList());
    const QStringList logged = m_cfg.errorLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().endsWith(QStringLiteral(";读者信息显示设置中的字段无法识别，未显示：未知(no_such)")))
        << logged.first().toStdString();
    platform::seam::clear();
    upcalls::Get().fines.ShowLendFine = [](frmCircMain *, upcalls::FineFrom) {};

    scanReader(QStringLiteral("R0000001"));
    ASSERT_EQ(w->m_varCert.text(2, readerid::ColCertId), QStringLiteral("D0001")) << boxes();
    for (const auto &[r, c] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 1}})
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\*+$")).match(valueAt(r, c)).hasMatch())
            << r << "," << c << ": " << valueAt(r, c).toStdString();
    EXPECT_EQ(valueAt(2, 2), QStringLiteral("12.50元"));
    EXPECT_EQ(colourAt(2, 2), 0x0000FFu);
    EXPECT_EQ(valueAt(3, 1), QStringLiteral("张三"));
    EXPECT_TRUE(valueAt(3, 2).isEmpty());
    EXPECT_EQ(w->spdInfo->maxRows(), 7) << "the blank code's row 4 is no field";
}

// A handheld loan returned by a double click on the book panel's barcode: with masking on, the box
// shows the card masked, and the reader on screen is loaded again by the card itself.
TEST_F(ReaderScanTest, HandheldReturnFromTheBookPanelKeepsAMaskedReaderOnScreen)
{
    returning::Register();
    readerid::Register();
    exec(QStringLiteral("update reader_cert set redr_cert_id='R00000000001' where redr_cert_id='R0000001'"));
    exec(QStringLiteral("update lend_lst set pda_flag='1' where cert_id='D0001'"));
    const QString loanedCopy = scalar(QStringLiteral(
        "select i.bar_code from lend_lst l join item i on i.prop_no = l.prop_no where l.cert_id='D0001'"));
    ASSERT_FALSE(loanedCopy.isEmpty());
    basZE1Main::gintRedrBarMask = 1;
    w->pRefreshRedrPanel();  // the login's set-up, the loan grid's clicks with it

    scanReader(QStringLiteral("R00000000001"));
    ASSERT_EQ(w->m_varCert.text(2, readerid::ColCertId), QStringLiteral("D0001")) << boxes();
    ASSERT_EQ(w->txtRedrBarCode->text(), QStringLiteral("R000*0001"));
    testsupport::clickCell(*w->vsLend, 1, 1);
    ASSERT_TRUE(w->m_blnPdaLend);
    ASSERT_EQ(w->vsBook->text(1, 2), loanedCopy);
    platform::seam::clear();

    testsupport::doubleClickCell(*w->vsBook, 1, 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from lend_lst where cert_id='D0001'")), QStringLiteral("0")) << boxes();
    EXPECT_FALSE(testsupport::boxTexts().contains(shown(QStringLiteral("ELT101")))) << boxes();
    EXPECT_EQ(w->m_varCert.text(2, readerid::ColCertId), QStringLiteral("D0001"));
    EXPECT_EQ(w->txtRedrBarCode->text(), QStringLiteral("R000*0001"));
    EXPECT_FALSE(w->txtRedrBarCode->isEnabled());
    EXPECT_EQ(basZE1Main::gstrSeekRedrCertId, QStringLiteral("R00000000001"));
}

// A universal-card reader of another library while the card server is out of reach: nothing answers,
// the answer does not come within the time-out, or an error page comes. No card data: the day's log
// says why, then "ELT174"; where the keep setting is on, he is admitted without it.
TEST_F(ReaderScanTest, CardServerOutOfReachGivesNoCardData)
{
    basLTFunc::InetControl::setDefaultRequestTimeout(400);
    basZE1Main::gstrGeneralLibCode = QStringLiteral("LIB1");
    basZE1Main::gintGeneralRedrType = 1;
    exec(QStringLiteral("update reader set code02='G-LIB2' where cert_id='D0001'"));
    testsupport::UnicardServer silent(QStringLiteral("timeout"));
    testsupport::UnicardServer failing(QStringLiteral("status"));
    testsupport::UnicardServer missing(QStringLiteral("status"), {}, {QStringLiteral("--status"), QStringLiteral("404")});
    for (const auto *server : {&silent, &failing, &missing})
        ASSERT_TRUE(server->running());
    const struct {
        const char *name;
        QString url;
        const char *why;  // what the day's log line says
    } servers[] = {
        {"nobody listens", QStringLiteral("http://127.0.0.1:1"), "Connection refused"},
        {"no answer within the time-out", silent.baseUrl(), "请求超时"},
        {"HTTP 500", failing.baseUrl(), "Internal Server Error"},
        {"HTTP 404", missing.baseUrl(), "Not Found"},
    };
    for (const auto &s : servers) {
        for (const bool keep : {false, true}) {
            const std::string name = std::string(s.name) + (keep ? ", kept" : "");
            QTemporaryDir logs;
            basLibCommon::gstrPath[4] = logs.path() + u'/';
            basZE1Main::gstrGeneralUrl = s.url;
            basZE1Main::gblnKeepUpError = keep;
            platform::seam::clear();

            scanReader(QStringLiteral("R0000001"));
            EXPECT_EQ(testsupport::boxTexts(), keep ? QStringList() : QStringList{shown(QStringLiteral("ELT174"))})
                << name;
            EXPECT_EQ(w->txtRedrBarCode->isEnabled(), !keep) << name << ": admitted only where kept";
            EXPECT_FALSE(basLibCommon::gblnInTrans) << name;
            QFile log(logs.path() + u'/' + basLibCommon::ClientNow().toString(QStringLiteral("yyyy-MM-dd"))
                      + QStringLiteral("_Log.log"));
            ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << name << ": nothing logged";
            const QString text = QStringDecoder("GBK").decode(log.readAll());
            const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            ASSERT_EQ(lines.size(), 1) << name << ": " << lines.join(u'|').toStdString();
            const QRegularExpression line(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d;(.+)$"));
            const QRegularExpressionMatch m = line.match(lines[0]);
            ASSERT_TRUE(m.hasMatch()) << name << ": " << lines[0].toStdString();
            EXPECT_TRUE(m.captured(1).contains(QString::fromUtf8(s.why))) << name << ": " << lines[0].toStdString();
        }
    }
    basLTFunc::InetControl::setDefaultRequestTimeout(30000);
    basZE1Main::gstrGeneralUrl.clear();
    basZE1Main::gblnKeepUpError = false;
}

// An error page from the card server in the lend and the return is an answer that is no message: a
// network fault, undone or kept for the upload window as the keep setting says.
TEST_F(ReaderScanTest, ErrorPageOfTheCardServerIsANetworkFaultInTheLendAndTheReturn)
{
    testsupport::UnicardServer failing(QStringLiteral("status"));
    ASSERT_TRUE(failing.running());
    setRights({"4000", "4001", "4002", "4003", "4004", "4034"});
    w->AttachItemBoxes();
    setSysPara(QStringLiteral("4"), QStringLiteral("1"));
    exec(QStringLiteral("update reader set code02='U-OTHERLIB' where cert_id in ('S000032', 'D0002')"));
    basZE1Main::gstrGeneralUrl = failing.baseUrl();
    basZE1Main::gstrGeneralLibCode = QStringLiteral("MYLIB");
    const auto universalType = [this](const char *certId) {
        basZE1Main::gintGeneralRedrType =
            scalar(QStringLiteral("select redr_type_code from reader where cert_id=") + basLibCommon::SqlStr(QString::fromLatin1(certId))).toInt();
    };
    const QString lendFault = shown(QStringLiteral("ELT177")) + QStringLiteral("网络故障");
    const QString returnFault = shown(QStringLiteral("ELT177")) + QStringLiteral("\n网络故障");

    // kept: the reader is admitted without card data, the loan and its return stay and wait
    basZE1Main::gblnKeepUpError = true;
    universalType("S000032");
    scanReader(QStringLiteral("R0000032"));
    ASSERT_FALSE(w->txtRedrBarCode->isEnabled()) << boxes();
    platform::seam::clear();
    testsupport::scan(w->txtLendBookBarCode, QStringLiteral("10000001"));
    EXPECT_EQ(testsupport::boxTexts(), QStringList{lendFault});
    EXPECT_EQ(scalar(QStringLiteral("select cert_id from lend_lst where prop_no='P0000001'")), QStringLiteral("S000032"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from lt_up_error where error_id='1'")), QStringLiteral("1"));

    w->pSetRetMode();
    platform::seam::clear();
    testsupport::scan(w->txtRetBookBarCode, QStringLiteral("10000001"));
    EXPECT_EQ(testsupport::boxTexts(), QStringList{returnFault});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from lend_lst where prop_no='P0000001'")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from lt_up_error where error_id='2'")), QStringLiteral("1"));

    // not kept: the return is undone
    basZE1Main::gblnKeepUpError = false;
    universalType("D0002");
    platform::seam::clear();
    testsupport::scan(w->txtRetBookBarCode, QStringLiteral("10000002"));
    EXPECT_EQ(testsupport::boxTexts(), QStringList{returnFault});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from lend_lst where prop_no='P0000002'")), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from lt_up_error where error_id='2'")), QStringLiteral("1"));
    EXPECT_FALSE(basLibCommon::gblnInTrans);

    basZE1Main::gstrGeneralUrl.clear();
}

namespace {
// The next card scanned as the fine dialog closes, while the desk still loads the reader who owes: it is
// refused whole with one beep, and nothing of it is added to the card on screen. The reader box shows the card
// loaded, and the next reader is scanned afresh once the load is done.
TEST_F(ReaderScanTest, ACardScannedWhileTheLastReaderLoadsIsDropped)
{
    exec("update reader set debt_flag = 0.5 where cert_id = 'D0001'");
    basZE1Main::gintLendFine = 1;
    basZE1Main::gintDebtShow = 1;
    int fines = 0, beeps = -1;
    QString focused;
    upcalls::Get().fines.ShowLendFine = [&](frmCircMain *, upcalls::FineFrom) {
        ++fines;
        QTimer::singleShot(0, w, [&] {
            // the desk's own focus: the box the scanner types into
            QLineEdit *box = qobject_cast<QLineEdit *>(w->focusWidget());
            focused = box ? box->objectName() : QString();
            const int before = platform::beepCount();
            if (box) {
                testsupport::PacedKeys scanner(10);
                scanner.type(testsupport::queuedTarget(box), QStringLiteral("R0000002\r"));
                QApplication::processEvents();
                QApplication::processEvents();
            }
            beeps = platform::beepCount() - before;
        });
    };
    QApplication::setActiveWindow(w);
    w->txtRedrBarCode->setFocus();  // where the first card was scanned
    scanReader(QStringLiteral("R0000001"));
    QApplication::processEvents();
    ASSERT_EQ(fines, 1) << boxes();
    EXPECT_EQ(focused, QStringLiteral("txtRedrBarCode"));
    EXPECT_EQ(beeps, 1) << "one for the card";
    EXPECT_EQ(w->txtRedrBarCode->text(), QStringLiteral("R0000001"));
    EXPECT_EQ(w->m_varCert.text(2, readerid::ColCertId), QStringLiteral("D0001"));

    upcalls::Get().fines.ShowLendFine = {};
    scanReader(QStringLiteral("R0000002"));
    EXPECT_EQ(w->m_varCert.text(2, readerid::ColCertId), QStringLiteral("D0002")) << boxes();
}
}

// A campus e-card code scanned into the reader box waits for the decoding service: the next card scanned
// and a double click on the loan list meanwhile are refused with a beep, and nothing of them acts once the
// reader is on screen.
TEST_F(ReaderScanTest, InputMadeWhileTheECardServiceDecodesDoesNothingAfterIt)
{
    setRights({"4000", "4001", "4002", "4003"});
    w->AttachItemBoxes();
    readeridtest::IdentSettings settings;
    const QString code = QStringLiteral("DEC0123456789ABCDEFGH");  // long enough to be decoded
    QTemporaryDir dir;
    QFile answers(dir.filePath(QStringLiteral("answers.json")));
    ASSERT_TRUE(answers.open(QIODevice::WriteOnly));
    answers.write(QJsonDocument(QJsonObject{{QStringLiteral("decode"),
                                             QJsonObject{{code, QJsonObject{{QStringLiteral("body"), QStringLiteral("D0001")},
                                                                            {QStringLiteral("delay"), 2}}}}}})
                      .toJson());
    answers.close();
    const QString requests = dir.filePath(QStringLiteral("requests.jsonl"));
    readeridtest::Peer service;
    const QString first =
        service.start(QStringLiteral("ecard_server.py"), {QStringLiteral("--data"), answers.fileName(), QStringLiteral("--log"), requests});
    ASSERT_TRUE(first.startsWith(QStringLiteral("PORT "))) << qPrintable(first);
    basZE1Main::gstrQrType = QStringLiteral("3");
    basZE1Main::gstrQrAddr = QStringLiteral("http://127.0.0.1:%1/decode/").arg(first.mid(5));
    basLTFunc::InetControl::setDefaultRequestTimeout(10000);

    QApplication::setActiveWindow(w);
    w->txtRedrBarCode->setFocus();
    const testsupport::QueuedTarget onBox = testsupport::queuedTarget(w->txtRedrBarCode);
    const testsupport::QueuedTarget onLoans = testsupport::queuedTarget(w->vsLend->view()->viewport());
    const int beeps = platform::beepCount();
    platform::seam::clear();
    {
        // the service has the code: the desk waits for its answer
        const testsupport::WhileBlocked operatorActs([requests] { return QFileInfo(requests).size() > 0; }, [=] {
            testsupport::queuedScan(onBox, QStringLiteral("R0000002"));
            testsupport::queuedDoubleClick(onLoans);
        });
        scanReader(code);
        EXPECT_TRUE(operatorActs.fired());
    }
    QTest::qWait(400);
    basLTFunc::InetControl::setDefaultRequestTimeout(30000);

    EXPECT_EQ(w->m_varCert.text(2, readerid::ColCertId), QStringLiteral("D0001")) << boxes();
    EXPECT_EQ(testsupport::boxTexts(), QStringList()) << boxes();
    EXPECT_TRUE(platform::seam::shownDialogs().isEmpty()) << qPrintable(platform::seam::shownDialogs().join(u','));
    EXPECT_TRUE(w->txtLendBookBarCode->text().isEmpty() && w->txtRedrBarCode->text() != QStringLiteral("R0000002"));
    EXPECT_GT(platform::beepCount(), beeps);
}

// An answer of the auth-code service that names no card cannot be read: the worker is told in the desk's
// own words and the reader box is left for the next scan.
TEST_F(ReaderScanTest, UnreadableECardAnswerIsToldInTheDesksWords)
{
    readeridtest::IdentSettings settings;
    const QString code = QStringLiteral("QRID12345678901234");
    QTemporaryDir dir;
    QFile answers(dir.filePath(QStringLiteral("answers.json")));
    ASSERT_TRUE(answers.open(QIODevice::WriteOnly));
    answers.write(QJsonDocument(QJsonObject{{QStringLiteral("auth"), QJsonObject{{code, QStringLiteral("<html>busy</html>")}}}})
                      .toJson());
    answers.close();
    readeridtest::Peer service;
    const QString first = service.start(QStringLiteral("ecard_server.py"),
                                        {QStringLiteral("--data"), answers.fileName(), QStringLiteral("--log"),
                                         dir.filePath(QStringLiteral("requests.jsonl"))});
    ASSERT_TRUE(first.startsWith(QStringLiteral("PORT "))) << qPrintable(first);
    basZE1Main::gstrQrType = QStringLiteral("1");
    basZE1Main::gstrQrId = QStringLiteral("QRID");
    basZE1Main::gstrQrAddr = QStringLiteral("http://127.0.0.1:%1/auth").arg(first.mid(5));

    platform::seam::clear();
    scanReader(code);
    EXPECT_EQ(testsupport::boxTexts().value(0), QStringLiteral("下标越界")) << boxes();
    EXPECT_TRUE(w->txtRedrBarCode->isEnabled());
}
