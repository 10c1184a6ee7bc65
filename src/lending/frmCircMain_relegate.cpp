// Fetch requests at a return: the desk's member that runs the fetch-request lend.
#include "desk/frmCircMain.h"

#include "desk/deskservices.h"
#include "lending/relegatejob.h"
#include "runtime/raisederror.h"

int frmCircMain::intRelegateOnRet(const QString &propNo, const QString &serverNow)
{
    m_relegate = std::make_shared<lending::RelegateJob>(propNo, lending::RelegateDesk::fromGlobals());
    if (!serverNow.isEmpty()) {
        m_relegate->now = serverNow;
        m_relegate->today = serverNow.left(10);
    }
    // a run-time error ends this hand-over only: the return stands and the desk stays open
    try {
        return m_relegate->run();
    } catch (const basLibCommon::RaisedError &e) {
        basLTMore::ReportTransactionError(e.error());
    } catch (const std::exception &e) {
        basLTMore::ReportTransactionError(e, QStringLiteral("frmCircMain.intRelegateOnRet"));
    }
    return -1;
}
