#pragma once
// After a stored return the copy may go to a reader who is waiting for it: the first open reservation
// of its title at its location, else the open fetch requests. Each hand-over runs in its own
// transaction, answers 0 to let the return go on and -1 when it ends the return (the error has then
// been reported and the transaction ended). The return runs them in this order (never for a copy
// loan), each through its stand-in when one is filled (returning/seams.h).
#include "returning/returnjob.h"

#include <QString>

class frmCircMain;
class frmMsgBox;

namespace returning {

// The queries of the waiting readers, one row per open request and card that is not cancelled, the
// reader's current card first. Sent ahead with the return's commit.
QString ReservationQuery(const ReturnJob &job);
QString FetchRequestQuery(const ReturnJob &job);

// The server's date of the return: the day reservations and requests are judged on.
QString ReturnDay(const ReturnJob &job);

// What the hand-overs read of the desk.
struct HandOverDesk {
    QString location;          // gstrCurLoca
    QString worker;            // gstrWkrNo
    QString locationProperty;  // the desk location's campus
    QString libraryName;       // system parameter 1, the notice's caption
    int showReleRet = 0;       // setting ShowReleRet
    QWidget *owner = nullptr;  // the notices' owner
    frmCircMain *window = nullptr;  // the desk, whose member runs the fetch-request lend; none: the job alone
    static HandOverDesk fromDesk(frmCircMain *w);
};

// Each sets the job's reservationServed, reservationWindow and fetchWindow.
int HandToReservation(ReturnJob &job, const HandOverDesk &desk);
int HandToFetchRequest(ReturnJob &job, const HandOverDesk &desk);

// The notice's fill for a reservation ("该书被预约，请上预约书架！") and a fetch request.
struct WaitingReader {
    QString certId, name, dept, code01, depId, redrType, cardBarcode, takeLocation, sendAddr, mobile;
};
void FillReservationNotice(frmMsgBox *box, const WaitingReader &r, const QString &copyLocation, bool farPickUp);
void FillFetchNotice(frmMsgBox *box, const WaitingReader &r, const QString &copyLocation);
}
