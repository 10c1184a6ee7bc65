#pragma once
// A desk window on a fresh copy of the demo library, with the server clock fixed to the day the demo
// data were made, the caches the loading reads, and the loan signature check of lending registered.
#include "dbfixture.h"
#include "modalscript.h"

#include "controls/commandbar.h"
#include "desk/deskglobals.h"
#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"
#include "lending/signature.h"
#include "platform/modal.h"
#include "platform/settingsstore.h"
#include "readerid/deskcalls.h"
#include "readerid/frmChkPwd.h"
#include "readerid/readerrecord.h"
#include "readerid/universalcard.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"
#include "runtime/dialogs/frmNotices.h"

#include <QDate>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>

class ReaderLoadTest : public testsupport::DbTest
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
        ASSERT_EQ(basLTMore::LoadCreditTypes(), 0);
        // The demo's suspension of D0009 ended yesterday.
        m_today = QDate::fromString(
                      scalar(QStringLiteral("select froz_end_date from reader_volt_lst where cert_id='D0009'")),
                      QStringLiteral("yyyy-MM-dd"))
                      .addDays(1);
        ASSERT_TRUE(m_today.isValid());
        setServerNow(m_today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 12:00:00"));

        using namespace basZE1Main;
        gintShowLended = 1;
        gintLendFine = 1;
        gintDealVolt = 0;
        gintDebtShow = 1;
        gintShowDetl = 1;
        gintRedrPic = 0;
        gintRedrBarMask = 0;
        gintRedrPwdCheck = 0;
        gstrGeneralUrl.clear();
        gintGeneralRedrType = -1;
        gintHasLendLstAll = 0;
        gstrCurCertId = QStringLiteral("PREV");
        readerid::Calls() = readerid::DeskCalls();
        readerid::Calls().VerifyLendSignature = basLTMore::VerifyLendSignature;

        frmCircMain::unload();
        w = frmCircMain::instance();
        adm = frmAdmAuth::instance();
        adm->m_blnCheckAdmAuth = false;
        for (const char *key : {"mnuRedrInfo", "mnuRedrRule", "mnuRedrAuth"})
            if (!w->cmdBar->item(QString::fromLatin1(key)))
                w->cmdBar->addItem(QString::fromLatin1(key), 0, QString::fromLatin1(key), 0);
    }
    void TearDown() override
    {
        frmCircMain::unload();
        frmAdmAuth::unload();
        frmChkPwd::unload();
        frmFindList::unload();
        readerid::Calls() = readerid::DeskCalls();
        platform::setSettingsFolder(QString());
        DbTest::TearDown();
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

    // The boxes shown so far, joined by "|" (gtest prints a QString as text).
    static std::string boxes() { return testsupport::boxTexts().join(u'|').toStdString(); }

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

    QString day(int offset) const { return m_today.addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); }

    QTemporaryDir m_store;
    QDate m_today;
    QStringList m_overrideReasons;
    frmCircMain *w = nullptr;
    frmAdmAuth *adm = nullptr;
};
