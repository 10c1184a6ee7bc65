// The return transaction of the desk: the copy in the return box taken back from whoever borrowed it.
#include "desk/frmCircMain.h"

#include "desk/deskservices.h"
#include "platform/sound.h"
#include "returning/handover.h"
#include "returning/returnjob.h"
#include "runtime/basLibCommon.h"
#include "runtime/raisederror.h"

#include <QLineEdit>

using namespace basLibCommon;

namespace {
bool returningNow = false;
}

namespace returning {
HandOverSteps DeskHandOvers()
{
    return {[](frmCircMain *w, ReturnJob &job) { return HandToReservation(job, HandOverDesk::fromDesk(w)); },
            [](frmCircMain *w, ReturnJob &job) { return HandToFetchRequest(job, HandOverDesk::fromDesk(w)); }};
}

HandOverSteps &HandOvers()
{
    static HandOverSteps steps = DeskHandOvers();
    return steps;
}

bool HandOversRun(const ReturnJob &job)
{
    const HandOverSteps &steps = HandOvers();
    return !job.copyLoan && (steps.ToReservation || steps.ToFetchRequest);
}
}

int frmCircMain::intRetBook()
{
    using namespace returning;
    // A scan that arrives while a return waits in one of its questions must not start a second one.
    if (returningNow) {
        platform::beep();
        return -1;
    }
    returningNow = true;
    struct Done {
        ~Done() { returningNow = false; }
    } done;

    ReturnJob job;
    try {
        const ReturnDesk desk = ReturnDesk::fromDesk(this);
        const ReturnScreen screen = ReturnScreen::ofDesk(this);
        job.barcode = txtRetBookBarCode->text().trimmed();
        txtRetBookBarCode->setText(job.barcode);
        if (CheckReturn(job, desk, screen) != 0 || ComputeReturnOverdue(job, desk) != 0 || EndChecking(job) != 0
            || WriteReturn(job, desk) != 0)
            return -1;
        AfterReturnCommit(job, desk, screen);
        // a copy loan goes back to the shelf, never to a waiting reader
        if (!job.copyLoan) {
            const HandOverSteps &steps = HandOvers();
            if (steps.ToReservation && steps.ToReservation(this, job) != 0)
                return -1;
            if (steps.ToFetchRequest && steps.ToFetchRequest(this, job) != 0)
                return -1;
        }
        ShowReturnOnDesk(this, job);
        return CloseReturn(job, screen);
    } catch (const RaisedError &e) {
        basLTMore::ReportTransactionError(e.error());
    } catch (const std::exception &e) {
        basLTMore::ReportTransactionError(e, QStringLiteral("frmCircMain.intRetBook"));
    }
    return job.complete ? 0 : -1;
}
