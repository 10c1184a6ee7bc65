// The return transaction of the desk: the copy in the return box taken back from whoever borrowed it.
#include "desk/frmCircMain.h"

#include "desk/deskservices.h"
#include "platform/sound.h"
#include "returning/handover.h"
#include "returning/returnjob.h"
#include "returning/seams.h"
#include "runtime/basLibCommon.h"
#include "runtime/raisederror.h"

#include <QLineEdit>

using namespace basLibCommon;

namespace {
bool returningNow = false;

int handOverToReservation(frmCircMain *w, returning::ReturnJob &job)
{
    using namespace returning;
    const auto &seam = Seams().ToReservation;
    return seam ? seam(w, job) : HandToReservation(job, HandOverDesk::fromDesk(w));
}

int handOverToFetchRequest(frmCircMain *w, returning::ReturnJob &job)
{
    using namespace returning;
    const auto &seam = Seams().ToFetchRequest;
    return seam ? seam(w, job) : HandToFetchRequest(job, HandOverDesk::fromDesk(w));
}
}

namespace returning {
bool HandOversRun(const ReturnJob &job)
{
    const ReturningSeams &seams = Seams();
    return !job.copyLoan && (!seams.ToReservation || !seams.ToFetchRequest);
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
            if (handOverToReservation(this, job) != 0 || handOverToFetchRequest(this, job) != 0)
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
