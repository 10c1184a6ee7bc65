// The return transaction of the desk: the copy in the return box taken back from whoever borrowed it.
#include "desk/frmCircMain.h"

#include "desk/deskservices.h"
#include "desk/upcalls.h"
#include "platform/sound.h"
#include "returning/returnjob.h"
#include "runtime/basLibCommon.h"
#include "runtime/raisederror.h"

using namespace basLibCommon;

namespace {
bool returningNow = false;
}

namespace returning {
bool HandOversRun(const ReturnJob &job)
{
    const upcalls::Reservations &r = upcalls::Get().reservations;
    return !job.copyLoan && (r.HandToReservation || r.HandToFetchRequest);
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
        if (CheckReturn(this, job) != 0 || ComputeReturnOverdue(job, desk) != 0 || EndChecking(job) != 0
            || WriteReturn(job, desk) != 0)
            return -1;
        AfterReturnCommit(this, job, desk);
        // a copy loan goes back to the shelf, never to a waiting reader
        if (!job.copyLoan) {
            const upcalls::Reservations &r = upcalls::Get().reservations;
            if (upcalls::Call(r.HandToReservation, 0, this, job) != 0)
                return -1;
            if (upcalls::Call(r.HandToFetchRequest, 0, this, job) != 0)
                return -1;
        }
        ShowReturnOnDesk(this, job);
        return CloseReturn(this, job);
    } catch (const RaisedError &e) {
        basLTMore::ReportTransactionError(e.error());
    } catch (const std::exception &e) {
        basLTMore::ReportTransactionError(e, QStringLiteral("frmCircMain.intRetBook"));
    }
    return job.complete ? 0 : -1;
}
