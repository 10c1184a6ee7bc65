#pragma once
// A desk window on a fresh copy of the demo library for the returns: the server clock at noon of the
// demo's day, the code caches and served locations loaded, worker 0001 at desk L01, override mode off,
// boxes scripted and sounds counted.
#include "deskfixture.h"
#include "modalscript.h"
#include "unicardserver.h"  // the card server stand-in; readable QStrings

#include "controls/flexgrid.h"
#include "desk/deskglobals.h"
#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"
#include "desk/ltlog.h"
#include "circ/deskconfig.h"
#include "circ/signature.h"
#include "platform/modal.h"
#include "platform/settingsstore.h"
#include "platform/sound.h"
#include "desk/upcalls.h"
#include "returning/handover.h"
#include "readerid/universalcard.h"
#include "returning/returnjob.h"
#include "returning/seams.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"
#include "dialogs/frmMsg.h"

#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QStringDecoder>

class ReturnTest : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | OperLocations;
        DeskTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        using namespace basLibCommon;
        using namespace basZE1Main;
        gintDeductCloseDay = 1;
        gintClear = 1;
        gintGeneralRedrType = -1;
        handOversOff();

        openWindow();
        w->m_intStatus = 1;
        w->m_varLocaProperty = basLTMore::GetLocationProperty(basLibCommon::gstrCurLoca);
    }
    void TearDown() override
    {
        frmMsg::unload();
        upcalls::Get().reservations = upcalls::Reservations();
        DeskTest::TearDown();
    }

    // The hand-overs after a return stood in for by ones that find nobody, as the fixture starts; the
    // desk's own again (tests of the hand-overs).
    static void handOversOff()
    {
        returning::Seams().ToReservation = [](frmCircMain *, returning::ReturnJob &) { return 0; };
        returning::Seams().ToFetchRequest = [](frmCircMain *, returning::ReturnJob &) { return 0; };
    }
    static void handOversOwn()
    {
        returning::Seams().ToReservation = nullptr;
        returning::Seams().ToFetchRequest = nullptr;
    }

    // Scans the copy into the return box and answers the return's result.
    int scan(const QString &barcode)
    {
        w->txtRetBookBarCode->setText(barcode);
        return w->intRetBook();
    }

    // A loan written straight into the tables, signed as the lend signs it; lendTime "yyyy-mm-ddhh:mm:ss".
    void lendDirect(const QString &propNo, const QString &certId, const QString &lendTime, const QString &due,
                    const QString &ruleNo, const QString &attachment = {})
    {
        const QString sig = basLTMore::LendSignature(lendTime, propNo);
        const QString att = attachment.isEmpty() ? QStringLiteral("NULL") : basLibCommon::SqlStr(attachment);
        exec(QStringLiteral("insert into lend_lst (prop_no, cert_id, lend_date, norm_ret_date, rule_no_f, attachment, "
                            "lend_flag, resp_wkr) values ('%1','%2','%3','%4','%5',%6,'%7','0001')")
                 .arg(propNo, certId, lendTime, due, ruleNo, att, sig));
        exec(QStringLiteral("insert into lend_hist (cert_id_f, prop_no_f, lend_date, rule_no_f, attachment, resp_wkr) "
                            "values ('%1','%2','%3','%4',%5,'0001')")
                 .arg(certId, propNo, lendTime, ruleNo, att));
        exec(QStringLiteral("update item set book_lend_flag = case when book_lend_flag = '3' then '3' else '1' end "
                            "where prop_no = '%1'")
                 .arg(propNo));
    }

    // The text a box shows for a ShowMsg request.
    static QString shown(const QString &request)
    {
        QString text = basLibCommon::GetMsgText(request);
        return text == request ? text.mid(1) : text;
    }

    // The day's circulation log as text, "" when there is none.
    static QString ltLog()
    {
        QFile f(basLTMore::LTLogFileName(basLibCommon::ClientNow().date()));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QStringDecoder("GBK").decode(f.readAll());
    }
};
