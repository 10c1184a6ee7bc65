#pragma once
// A desk window on a fresh copy of the demo library for the renewals: the server clock on the demo's
// day, the code caches and served locations loaded, worker 0001 at desk L01, override mode off.
#include "deskfixture.h"
#include "modalscript.h"

#include "controls/commandbar.h"
#include "controls/flexgrid.h"
#include "desk/deskglobals.h"
#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"
#include "circ/signature.h"
#include "platform/modal.h"
#include "platform/settingsstore.h"
#include "desk/upcalls.h"
#include "readerid/frmChkPwd.h"
#include "returning/register.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>

class RenewTest : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | OperLocations;
        DeskTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The named readers' loans signed by the program's own signature; D0022's stays broken.
        const QueryResult loans = check(QStringLiteral(
            "select prop_no, lend_date from lend_lst where cert_id like 'D%' and cert_id <> 'D0022'"));
        for (int r = 2; r < loans.recordCount() + 2; ++r)
            exec(QStringLiteral("update lend_lst set lend_flag='%1' where prop_no='%2'")
                     .arg(basLTMore::LendSignature(loans.text(r, 1), loans.text(r, 0)), loans.text(r, 0)));

        openWindow();
        w->m_varLocaProperty = basLTMore::GetLocationProperty(QStringLiteral("L01"));
        addReaderCommands();
    }
    void TearDown() override
    {
        frmChkPwd::unload();
        DeskTest::TearDown();
    }

    // The desk asks readers' passwords at renewals (and at the reader box when it has one); D0001's is 4321.
    void showDeskAskingPasswords(bool readerBox, int circMode = 0)
    {
        basZE1Main::gintRedrPwdCheck = 1;
        basZE1Main::gintReNew = 1;
        returning::Register();
        if (readerBox)
            w->AttachReaderBox();
        w->AttachItemBoxes();
        w->m_intNoHandInput = 0;
        if (circMode)
            w->pSetCircMode(circMode);
        w->resize(1024, 768);
        w->show();
        QApplication::processEvents();
        exec("update reader set password='4321' where cert_id='D0001'");
    }

public:
    using DbTest::exec;
    using DbTest::scalar;
    using DeskTest::day;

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

    QStringList m_overrideReasons;
};
