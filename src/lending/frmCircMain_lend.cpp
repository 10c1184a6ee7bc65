// The lend transaction of the desk window: the checks and writes are lending's (LendJob); the window
// hands them its reader, its box and its members and shows the loan once it is stored.
#include "desk/frmCircMain.h"

#include "desk/deskservices.h"
#include "lending/lenddisplay.h"
#include "lending/lendjob.h"
#include "readerid/universalinet.h"
#include "runtime/basLibCommon.h"
#include "runtime/raisederror.h"

#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

using namespace basLibCommon;

namespace {
basLTFunc::InetControl *deskInet(frmCircMain *w)
{
    // Found again by object name, so later lends reuse the one control; the window is its parent
    // and deletes it.
    auto *inet = w->findChild<basLTFunc::InetControl *>(QStringLiteral("inetGeneral"));
    if (!inet) {
        inet = new basLTFunc::InetControl(w);
        inet->setObjectName(QStringLiteral("inetGeneral"));
    }
    return inet;
}
}

// Returns 0 once the loan is written and -1 when a step refuses or an exception is caught;
// exceptions derived from std::exception do not leave it.
int frmCircMain::intLendBook()
{
    try {
        txtLendBookBarCode->setText(txtLendBookBarCode->text().trimmed());
        m_strAttachment.clear();

        lending::LendDesk desk = lending::LendDesk::fromGlobals();
        desk.locationProperty = variantText(m_varLocaProperty);
        desk.moneyShown = !lblCurMoney->isHidden();
        desk.curMoney = m_dblCurMoney;
        desk.maxMoney = m_dblMaxMoney;
        desk.inet = deskInet(this);
        lending::LendJob job(lending::LendReader::fromCert(m_varCert), txtLendBookBarCode->text(), desk);
        // Copies back only what the job got as far as reading or raising, so an early refusal
        // keeps the previous record number and money.
        const auto keepOnDesk = [this, &job] {
            m_strAttachment = job.attachment;
            if (job.itemRead)
                m_strBookMarcNo = job.item.marcRecNo;
            if (job.moneyRaised)
                m_dblCurMoney = job.desk.curMoney;
        };
        // Declared after job, so it runs while job still exists, on refusals and exceptions too.
        auto onExit = qScopeGuard(keepOnDesk);

        // The order matters: the first negative result stops the chain, so nothing is written
        // unless both checks and the preparation passed.
        if (job.checkItem() < 0 || job.checkReader() < 0 || job.prepareLoan() < 0 || job.writeLoan() < 0)
            return -1;
        job.afterCommit();
        // Called ahead of the guard so the window's members are current while the loan is being
        // shown.
        keepOnDesk();
        lending::ShowLendOnDesk(this, job);
        return 0;
    } catch (const RaisedError &e) {
        basLTMore::ReportTransactionError(e.error());
        return -1;
    } catch (const std::exception &e) {
        basLTMore::ReportTransactionError(e, QStringLiteral("frmCircMain.intLendBook"));
        return -1;
    }
}
