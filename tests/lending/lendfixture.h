#pragma once
// A lend on a fresh copy of the demo library: the server clock on the demo's day, the login caches
// of the desk L01 and worker 0001, the desk settings at their defaults, boxes scripted.
#include "deskfixture.h"
#include "keyentry.h"
#include "modalscript.h"

#include "circ/deskconfig.h"
#include "desk/deskglobals.h"
#include "desk/frmAdmAuth.h"
#include "lending/frmAttachment.h"
#include "lending/lendjob.h"
#include "platform/modal.h"
#include "platform/sound.h"
#include "readerid/universalcard.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"
#include "runtime/marc/marcidxpara.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class LendTest : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        m_ownSettings = false;
        m_caches = CodeTables | CreditTypes | Campus | OperLocations | MarcIdxPara;
        DeskTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        setRights({"4001", "4002", "4003", "4004"});

        using namespace basLibCommon;
        using namespace basZE1Main;
        gintAttment = 1;
        gintShowReleLend = 1;
    }
    void TearDown() override
    {
        frmAttachment::unload();
        DeskTest::TearDown();
    }

public:
    using DbTest::check;
    using DbTest::exec;
    using DbTest::otherDesk;
    using DbTest::scalar;
    using DbTest::setServerNow;
    using DeskTest::day;
    using DeskTest::m_today;
    using DeskTest::reloadCaches;
    using DeskTest::setRights;
    using DeskTest::setSysPara;

    // The reader as the desk's reader record has him.
    lending::LendReader reader(const QString &certId)
    {
        const QueryResult r = check(
            "select r.cert_id, r.redr_type_code, r.lend_grd, r.name, r.dept, r.r_dep_id, t.max_lend_qty, r.credit_num "
            "from reader r left join reader_type t on t.redr_type_code = r.redr_type_code where r.cert_id = "
            + basLibCommon::SqlStr(certId));
        lending::LendReader out;
        out.certId = r.text(2, 0);
        out.redrType = r.text(2, 1);
        out.lendGrd = r.text(2, 2);
        out.name = r.text(2, 3);
        out.dept = r.text(2, 4);
        out.depId = r.text(2, 5);
        out.maxLendQty = r.text(2, 6);
        out.creditNum = r.text(2, 7);
        return out;
    }

    lending::LendJob job(const QString &certId, const QString &barcode)
    {
        lending::LendDesk desk = lending::LendDesk::fromGlobals();
        desk.locationProperty = basLTMore::GetLocationProperty(desk.location);
        desk.moneyShown = m_moneyShown;
        desk.curMoney = m_curMoney;
        desk.maxMoney = m_maxMoney;
        return lending::LendJob(reader(certId), barcode, desk);
    }

    // Every stage in order, as the desk runs them: 0 when the loan was written.
    static int lend(lending::LendJob &j)
    {
        if (j.checkItem() < 0 || j.checkReader() < 0 || j.prepareLoan() < 0 || j.writeLoan() < 0)
            return -1;
        j.afterCommit();
        return 0;
    }

    // Override mode on; the next override dialog is signed off by the supervisor 0002.
    void grantOverride()
    {
        frmAdmAuth *adm = frmAdmAuth::instance();
        adm->m_blnCheckAdmAuth = true;
        adm->m_blnAdmAuth = false;
        platform::seam::queueDialog([this](QDialog *d) {
            auto *a = qobject_cast<frmAdmAuth *>(d);
            ASSERT_NE(a, nullptr);
            m_overrideReasons << a->lblMessage->text().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            a->txtUserID->setText(QStringLiteral("0002"));
            a->txtPassword->setText(QStringLiteral("2222"));
            a->cmdOK_Click();
        });
    }

    // The attachment dialog answered as staff answer it: the text overtyped when type is set, then in turn
    // each step of button, a list joined by ",": a click on the button named, the key "Escape" (which
    // leaves the dialog open) or "Alt+<letter>", or "close" for the close box.
    static void answerAttachment(const char *button, const QString &typed = QString(), bool type = false)
    {
        platform::seam::queueDialog([button, typed, type](QDialog *d) {
            auto *a = qobject_cast<frmAttachment *>(d);
            ASSERT_NE(a, nullptr);
            if (type) {
                QTest::keyClick(a->txtAttachment, Qt::Key_A, Qt::ControlModifier);
                if (typed.isEmpty())
                    QTest::keyClick(a->txtAttachment, Qt::Key_Delete);
                else  // typed as an input method hands the characters over
                    QTest::sendKeyEvent(QTest::Click, a->txtAttachment, Qt::Key_unknown, typed, Qt::NoModifier);
            }
            for (const QString &key : QString::fromLatin1(button).split(u',')) {
                if (key == QLatin1String("Escape")) {
                    QTest::keyClick(a->txtAttachment, Qt::Key_Escape);
                    EXPECT_TRUE(a->isVisible()) << "Escape closed the dialog";
                } else if (key == QLatin1String("close")) {
                    a->close();
                } else if (key.startsWith(QLatin1String("Alt+"))) {
                    testsupport::typeKey(a, Qt::Key(key.at(4).unicode()), Qt::AltModifier);
                } else {
                    QPushButton *b = a->findChild<QPushButton *>(key);
                    ASSERT_NE(b, nullptr) << button;
                    QTest::mouseClick(b, Qt::LeftButton);
                }
            }
        });
    }

    // A further copy of the title of an existing copy, on the shelf with the same flags.
    void addCopy(const QString &fromBarcode, const QString &barcode)
    {
        const QString prop = QStringLiteral("P") + QString::number(barcode.toLongLong() - 10000000).rightJustified(7, u'0');
        const QString from = basLibCommon::SqlStr(fromBarcode);
        exec(QStringLiteral("insert into item (prop_no, bar_code, call_no, marc_rec_no, location, cur_loca, "
                            "book_stat_code, book_lend_flag, attachment, price, in_date) select '%1', '%2', call_no, "
                            "marc_rec_no, location, cur_loca, book_stat_code, book_lend_flag, attachment, price, in_date "
                            "from item where bar_code = %3")
                 .arg(prop, barcode, from));
        exec(QStringLiteral("insert into indi_acct (prop_no, bar_code, call_no, marc_rec_no, dis_location, cur_loca, "
                            "book_stat_code, price, shelf_no, in_date) select '%1', '%2', call_no, marc_rec_no, "
                            "dis_location, cur_loca, book_stat_code, price, shelf_no, in_date from indi_acct "
                            "where bar_code = %3")
                 .arg(prop, barcode, from));
    }

    // The text a box shows for a ShowMsg request.
    static QString shown(const QString &request)
    {
        QString text = basLibCommon::GetMsgText(request);
        if (text == request)
            text = text.mid(1);
        return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    static QStringList shown(const QStringList &requests)
    {
        QStringList out;
        for (const QString &r : requests)
            out << shown(r);
        return out;
    }
    static QStringList boxes()
    {
        QStringList out;
        for (QString t : testsupport::boxTexts())
            out << t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return out;
    }

    int loansOf(const QString &propNo)
    {
        return scalar("select count(*) from lend_lst where prop_no = " + basLibCommon::SqlStr(propNo)).toInt();
    }

    QStringList m_overrideReasons;
    bool m_moneyShown = false;
    Money m_curMoney, m_maxMoney;
};
