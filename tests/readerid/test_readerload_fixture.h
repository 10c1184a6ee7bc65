#pragma once
// A desk window on a fresh copy of the demo library, with the server clock fixed to the day the demo
// data were made, the caches the loading reads, and the loan signature check of lending registered.
#include "deskfixture.h"
#include "modalscript.h"

#include "controls/commandbar.h"
#include "desk/deskglobals.h"
#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"
#include "circ/signature.h"
#include "platform/modal.h"
#include "platform/settingsstore.h"
#include "desk/upcalls.h"
#include "readerid/frmChkPwd.h"
#include "readerid/readerbox.h"
#include "readerid/readerrecord.h"
#include "readerid/universalcard.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"
#include "dialogs/frmNotices.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

class ReaderLoadTest : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | CreditTypes;
        DeskTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        using namespace basLibCommon;
        using namespace basZE1Main;
        gintShowLended = 1;
        gintLendFine = 1;
        gintDebtShow = 1;
        gintShowDetl = 1;
        gintGeneralRedrType = -1;
        gstrCurCertId = QStringLiteral("PREV");

        openWindow();
        addReaderCommands();
    }
    void TearDown() override
    {
        frmChkPwd::unload();
        frmFindList::unload();
        DeskTest::TearDown();
    }

    // Scans the card in the given mode and answers the loading's result.
    int load(const QString &card, int mode = 0)
    {
        w->m_intStatus = mode;
        w->txtRedrBarCode->setEnabled(true);
        w->txtRedrBarCode->setText(card);
        return w->intReadRedr();
    }

    // The text a box shows for a ShowMsg request; "{d:N}" stands for the demo day N days off.
    QString shown(QString request)
    {
        static const QRegularExpression day(QStringLiteral("\\{d:(-?\\d+)\\}"));
        for (auto m = day.match(request); m.hasMatch(); m = day.match(request))
            request.replace(m.capturedStart(), m.capturedLength(),
                            m_today.addDays(m.captured(1).toInt()).toString(QStringLiteral("yyyy-MM-dd")));
        QString text = basLibCommon::GetMsgText(request);
        if (text == request)
            text = text.mid(1);
        return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    QStringList shown(const QStringList &requests)
    {
        QStringList out;
        for (const QString &r : requests)
            out << shown(r);
        return out;
    }

    // Override mode on; the next override dialog is signed off by the supervisor 0002.
    void grantOverride()
    {
        adm->m_blnCheckAdmAuth = true;
        platform::seam::queueDialog([this](QDialog *d) {
            auto *a = qobject_cast<frmAdmAuth *>(d);
            ASSERT_NE(a, nullptr);
            m_overrideReasons << a->lblMessage->text();
            a->txtUserID->setText(QStringLiteral("0002"));
            a->txtPassword->setText(QStringLiteral("2222"));
            a->cmdOK_Click();
        });
    }

    QStringList m_overrideReasons;
};
