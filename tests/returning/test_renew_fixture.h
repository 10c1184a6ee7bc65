#pragma once
// A desk window on a fresh copy of the demo library for the renewals: the server clock on the demo's
// day, the code caches and served locations loaded, worker 0001 at desk L01, override mode off.
#include "dbfixture.h"
#include "modalscript.h"

#include "controls/commandbar.h"
#include "controls/flexgrid.h"
#include "desk/deskglobals.h"
#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"
#include "lending/signature.h"
#include "platform/modal.h"
#include "platform/settingsstore.h"
#include "readerid/deskcalls.h"
#include "readerid/frmChkPwd.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

class RenewTest : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_store.isValid());
        platform::setSettingsFolder(m_store.path());
        platform::seam::clear();
        using namespace basLibCommon;
        gstrWkrNo = QStringLiteral("0001");
        gstrComputer = QStringLiteral("ZOVIDESK");
        gstrCurLoca = QStringLiteral("L01");
        ASSERT_EQ(basCodeFunc::LoadCodeTables(), 0);
        // The desk's served-location table lists the holding locations too, as a library sets it up.
        exec("insert into location_sort (location, oper_type, sequence) select location, '3', 10 + row_number() "
             "over (order by location) from location_lst where location not like 'L%' on conflict do nothing");
        ASSERT_EQ(basCodeFunc::LoadOperLocations(3), 0);
        // The named readers' loans signed by the program's own signature; D0022's stays broken.
        const QueryResult loans = check(QStringLiteral(
            "select prop_no, lend_date from lend_lst where cert_id like 'D%' and cert_id <> 'D0022'"));
        for (int r = 2; r < loans.recordCount() + 2; ++r)
            exec(QStringLiteral("update lend_lst set lend_flag='%1' where prop_no='%2'")
                     .arg(basLTMore::LendSignature(loans.text(r, 1), loans.text(r, 0)), loans.text(r, 0)));
        // The demo's suspension of D0009 ended the day before the demo's day.
        m_today = QDate::fromString(
                      scalar(QStringLiteral("select froz_end_date from reader_volt_lst where cert_id='D0009'")),
                      QStringLiteral("yyyy-MM-dd"))
                      .addDays(1);
        ASSERT_TRUE(m_today.isValid());
        setServerNow(day(0) + QStringLiteral(" 12:00:00"));

        using namespace basZE1Main;
        gintLendFine = 0;
        gintRedrPic = 0;
        gintRedrPwdCheck = 0;
        gintHasLendLstAll = 0;
        gstrCurCertId.clear();
        gstrSeekCertId.clear();
        gstrSeekRedrCertId.clear();
        readerid::Calls() = readerid::DeskCalls();

        frmCircMain::unload();
        w = frmCircMain::instance();
        w->m_varLocaProperty = basLTMore::GetLocationProperty(QStringLiteral("L01"));
        adm = frmAdmAuth::instance();
        adm->m_blnCheckAdmAuth = false;
        adm->m_blnAdmAuth = false;
        for (const char *key : {"mnuRedrInfo", "mnuRedrRule", "mnuRedrAuth"})
            if (!w->cmdBar->item(QString::fromLatin1(key)))
                w->cmdBar->addItem(QString::fromLatin1(key), 0, QString::fromLatin1(key), 0);
    }
    void TearDown() override
    {
        frmCircMain::unload();
        frmAdmAuth::unload();
        frmChkPwd::unload();
        readerid::Calls() = readerid::DeskCalls();
        platform::setSettingsFolder(QString());
        DbTest::TearDown();
    }

public:
    using DbTest::exec;
    using DbTest::scalar;
    QString day(int offset) const { return m_today.addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); }

    // The copy scanned into the lend box and renewed by its barcode alone.
    int renewByBarcode(const QString &barcode)
    {
        w->txtLendBookBarCode->setText(barcode);
        return w->intRenewBook();
    }

    // The text a box shows for a ShowMsg request.
    static QString shownText(const QString &request)
    {
        QString text = basLibCommon::GetMsgText(request);
        if (text == request)
            text = text.mid(1);
        return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    static std::string boxes() { return testsupport::boxTexts().join(u'|').toStdString(); }

    // Override mode on; every override dialog is signed off by the supervisor 0002 (its reason noted).
    void grantOverrides(int count)
    {
        adm->m_blnCheckAdmAuth = true;
        for (int i = 0; i < count; ++i)
            platform::seam::queueDialog([this](QDialog *d) {
                auto *a = qobject_cast<frmAdmAuth *>(d);
                ASSERT_NE(a, nullptr);
                m_overrideReasons << a->lblMessage->text();
                a->txtUserID->setText(QStringLiteral("0002"));
                a->txtPassword->setText(QStringLiteral("2222"));
                a->cmdOK_Click();
            });
    }

    // The renewal rows of the copy and of the logs, to check that nothing was written.
    QString loanState(const QString &propNo)
    {
        return scalar(QStringLiteral("select concat(norm_ret_date,'/',renew_times,'/',renew_date) from lend_lst "
                                     "where prop_no='%1'")
                          .arg(propNo));
    }
    int count(const QString &sql) { return scalar(sql).toInt(); }
    int renewLogs() { return count(QStringLiteral("select count(*) from log_detl where log_type='41003'")); }

    QTemporaryDir m_store;
    QDate m_today;
    QStringList m_overrideReasons;
    frmCircMain *w = nullptr;
    frmAdmAuth *adm = nullptr;
};
