// A returned copy handed to the reader waiting for it: the next reservation, or a fetch request.
#include "returning/handover.h"

#include "circ/duedate.h"
#include "desk/cardorder.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "lending/relegatejob.h"
#include "platform/modal.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"
#include "dialogs/frmNotices.h"
#include "dialogs/windowkit.h"
#include "runtime/textutil.h"

#include <QDate>
#include <QLabel>

namespace returning {

using namespace basLibCommon;

namespace {

// LT_retpregbook_new's answer when no reservation of the title can be served any more.
constexpr long kNoReservationLeft = 20301;

// A failed statement of a hand-over: nothing of it stays, and the return ends here.
int fail()
{
    DbRollback();
    ShowDbError();
    return -1;
}

QString locationName(const QString &code)
{
    const QString name = basCodeFunc::GetLocationName(code);
    return name.isEmpty() ? code : name;
}

bool knownLocation(const QString &code)
{
    const QueryResult &locations = basCodeFunc::gvarLocation;
    for (int r = 2; r < locations.recordCount() + 2; ++r)
        if (locations.text(r, 0) == code)
            return true;
    return false;
}

WaitingReader readerOf(const QueryResult &rows, int r, int cardCol, int takeCol, int sendCol)
{
    WaitingReader w;
    w.certId = rows.text(r, 0);
    w.name = rows.text(r, 1);
    w.dept = rows.text(r, 2);
    w.code01 = rows.text(r, 3);
    w.depId = rows.text(r, 4);
    w.redrType = rows.text(r, 5);
    w.cardBarcode = rows.text(r, cardCol);
    w.takeLocation = rows.text(r, takeCol);
    w.sendAddr = rows.text(r, sendCol);
    w.mobile = rows.text(r, 10);
    return w;
}

void fillReader(frmMsgBox *box, const WaitingReader &r, const QString &copyLocation)
{
    box->lblName->setText(r.name);
    box->lblCert->setText(r.certId);
    box->lblBar->setText(r.cardBarcode);
    box->lblDept->setText(r.dept);
    box->lblCode1->setText(r.code01);
    box->lblDepId->setText(basCodeFunc::GetDeptName(r.depId));
    box->lblType->setText(basCodeFunc::GetRedrTypeName(r.redrType));
    box->lblLoca->setText(locationName(copyLocation));
    box->lblTele->setText(r.mobile);
}

void showNotice(const HandOverDesk &desk, const QString &soundMsg,
                const std::function<void(frmMsgBox *)> &fill)
{
    frmMsgBox *box = frmMsgBox::instance();
    dialogs::adopt(box, desk.owner, box->windowFlags());
    fill(box);
    box->setWindowTitle(desk.libraryName);
    GetMsgText(soundMsg);  // the lookup plays the message's sound
    platform::runModal(box);
    if (frmMsgBox::exists())
        frmMsgBox::unload();
}

// The keep-end day on the copy's own location's calendar.
QString keepEndDate(const QString &day, int keepDays, const QString &location)
{
    const QDate d = basLibCommon::DayOfText(day);
    if (!d.isValid())
        return day;
    const QString plain = basLibCommon::DayText(d.addDays(std::max(keepDays, 0)));
    return basLTFunc::strCalcRetDate(plain, basLTFunc::GetLocaCloseDays(location),
                                     basLTFunc::GetLocaOpenTimes(location));
}

QString arrivalSql(const ReturnJob &job)
{
    return QStringLiteral(" SELECT cert_id,keep_end_date,take_location,preg_send_addr,preg_keep_days "
                          " FROM preg_arri_lst WHERE prop_no=")
        + SqlStr(job.propNo()) + QStringLiteral(" AND pregarri_deal_flag='0' ORDER BY preg_arri_date DESC");
}

// The reserving reader as the window shows him, when the desk's unlocked query did not list him.
QString waitingReaderSql(const QString &certId)
{
    return QStringLiteral(" SELECT b.cert_id,b.name,b.dept,b.code01,b.r_dep_id,b.redr_type_code,NULL,c.redr_cert_id,"
                          "NULL,NULL,b.mobile FROM reader b LEFT JOIN reader_cert c ON c.cert_id=b.cert_id"
                          " AND c.cert_flag<>'0' WHERE b.cert_id=")
        + SqlStr(certId) + QStringLiteral(" ORDER BY ") + basZE1Main::CurrentCardOrder(QStringLiteral("c."))
        + QStringLiteral(" LIMIT 1");
}
}

QString ReturnDay(const ReturnJob &job)
{
    return job.serverNow.left(10);
}

HandOverDesk HandOverDesk::fromDesk(frmCircMain *w)
{
    HandOverDesk d;
    d.location = gstrCurLoca;
    d.worker = gstrWkrNo;
    d.locationProperty = w ? variantText(w->m_varLocaProperty) : basLTMore::GetLocationProperty(gstrCurLoca);
    d.libraryName = GetSysPara(1).toString();
    d.showReleRet = basZE1Main::gintShowReleRet;
    d.owner = w;
    d.window = w;
    return d;
}

QString ReservationQuery(const ReturnJob &job)
{
    return QStringLiteral(" SELECT a.cert_id,b.name,         b.dept,b.code01,         b.r_dep_id,b.redr_type_code,"
                          "         a.take_location,c.redr_cert_id,         a.preg_keep_days,a.preg_send_addr,"
                          "         b.mobile  FROM preg_lst a,reader b,reader_cert c WHERE a.call_no = ")
        + SqlStr(job.loanCol(LoanCallNo)) + QStringLiteral(" AND a.preg_end_date>=") + SqlStr(ReturnDay(job))
        + QStringLiteral(" AND a.location=") + SqlStr(job.loanCol(LoanLocation))
        + QStringLiteral(" AND a.cert_id = b.cert_id  AND a.preg_flag = '0'  AND a.cert_id = c.cert_id "
                         " AND c.cert_flag <> '0'  ORDER BY a.preg_no,")
        + basZE1Main::CurrentCardOrder(QStringLiteral("c."));
}

QString FetchRequestQuery(const ReturnJob &job)
{
    return QStringLiteral(" SELECT a.cert_id,b.name,b.dept,b.code01,b.r_dep_id,b.redr_type_code,c.redr_cert_id,"
                          "a.relegate_keep_days,a.RELEGATE_LOCATION,a.RELE_SEND_ADDR,b.mobile "
                          " FROM relegate_lst a,reader b,reader_cert c  WHERE a.call_no=")
        + SqlStr(job.loanCol(LoanCallNo)) + QStringLiteral(" AND a.location=") + SqlStr(job.loanCol(LoanLocation))
        + QStringLiteral(" AND a.relegate_end_date>=") + SqlStr(ReturnDay(job))
        + QStringLiteral(" AND a.cert_id = b.cert_id  AND a.relegate_flag = '0'  AND a.cert_id = c.cert_id "
                         " AND c.cert_flag <> '0'  Order by a.relegate_no,")
        + basZE1Main::CurrentCardOrder(QStringLiteral("c."));
}

void FillReservationNotice(frmMsgBox *box, const WaitingReader &r, const QString &copyLocation, bool farPickUp)
{
    box->lblMsg->setText(QStringLiteral("该书被预约，请上预约书架！"));
    fillReader(box, r, copyLocation);
    // A pick-up place the library does not know may be another campus's: the notice says so in red
    // instead of passing it as a place of this desk.
    const bool unknown = !r.takeLocation.trimmed().isEmpty() && !knownLocation(r.takeLocation);
    box->lblTake->setText(unknown ? r.takeLocation + QStringLiteral("（馆藏地表中无此地点）") : locationName(r.takeLocation));
    box->lblTake->setStyleSheet(farPickUp || unknown ? QStringLiteral("color: rgb(255, 0, 0)")
                                                     : QStringLiteral("color: rgb(0, 0, 0)"));
    box->lblSend->setText(r.sendAddr);
    if (farPickUp)
        box->imgInfo->setPixmap(box->imgBak->pixmap());
}

void FillFetchNotice(frmMsgBox *box, const WaitingReader &r, const QString &copyLocation)
{
    box->lblMsg->setText(QStringLiteral("该书被委托，请上委托书架！"));
    fillReader(box, r, copyLocation);
    box->lblTake->setText(locationName(r.takeLocation));
    // the delivery place of a fetch request is a location; a text naming none is shown as stored
    box->lblSend->setText(locationName(r.sendAddr));
    box->imgInfo->setPixmap(box->imgBak->pixmap());
}

int HandToReservation(ReturnJob &job, const HandOverDesk &desk)
{
    if (job.copyLoan)
        return 0;
    // The list takes no lock and was sent with the return's commit: with nobody waiting, the hand-over
    // costs nothing more.
    QueryResult waiting;
    if (DbSelect(ReservationQuery(job), waiting) < 0) {
        ShowDbError();
        return -1;
    }
    if (waiting.recordCount() == 0)
        return 0;

    // The server chooses under its lock; the desk's unlocked list may be stale, so what follows uses
    // the reader of the arrival row made for this copy.
    DbBeginTrans();
    PrefetchSelects({arrivalSql(job)});
    if (LIB_DB_CallProc(QStringLiteral("LT_retpregbook_new ") + SqlStr(job.propNo()) + u',' + SqlStr(desk.worker)) < 0) {
        // Another desk served the last reservation since the list was read: nobody is waiting, and the
        // stored return goes on to the fetch requests.
        if (gudtDbError.OraErrNo == kNoReservationLeft) {
            DbRollback();
            ClearDbError();
            return 0;
        }
        return fail();
    }
    job.reservationServed = true;
    QueryResult arrival;
    if (DbSelect(arrivalSql(job), arrival) < 0)
        return fail();
    const QString certId = arrival.text(2, 0);

    int row = -1;
    for (int r = 2; r < waiting.recordCount() + 2 && row < 0; ++r)
        if (waiting.text(r, 0) == certId)
            row = r;
    WaitingReader reader;
    if (row >= 0) {
        reader = readerOf(waiting, row, 7, 6, 9);
    } else {
        QueryResult one;
        if (DbSelect(waitingReaderSql(certId), one) < 0)
            return fail();
        reader = readerOf(one, 2, 7, 6, 9);
        reader.certId = certId;
    }
    reader.takeLocation = arrival.text(2, 2);
    reader.sendAddr = arrival.text(2, 3);

    const QString copyLocation = job.loanCol(LoanLocation);
    const QString plainEnd = arrival.text(2, 1);
    const QString movedEnd = keepEndDate(ReturnDay(job), arrival.text(2, 4).toInt(), copyLocation);
    const QString where = QStringLiteral(" where cert_id = ") + SqlStr(certId) + QStringLiteral(" and prop_no = ")
        + SqlStr(job.propNo()) + QStringLiteral(" and pregarri_deal_flag = '0' ");
    if (movedEnd != plainEnd
        && LIB_DB_Execute(QStringLiteral(" update preg_arri_lst set keep_end_date = ") + SqlStr(movedEnd) + where) < 0)
        return fail();

    // A pick-up place of another campus gets the copy carried there, and so does a copy delivered to the
    // reader's address; a place unknown to the library is left where the server put it.
    const bool known = knownLocation(reader.takeLocation);
    const bool delivered = reader.takeLocation.trimmed().isEmpty() && !reader.sendAddr.trimmed().isEmpty();
    const bool farPickUp =
        delivered || (known && basLTMore::GetLocationProperty(reader.takeLocation) != desk.locationProperty);
    if (farPickUp && LIB_DB_Execute(QStringLiteral(" update preg_arri_lst set take_flag = '1' ") + where) < 0)
        return fail();

    if (WriteOperLog(QStringLiteral("42015"), job.loanCol(LoanMarcRecNo), job.propNo(), certId,
                     basCodeFunc::GetLocationName(copyLocation), job.loanCol(LoanCallNo), QString())
        < 0)
        return fail();
    if (DbCommitTrans() != 0) {
        ShowDbError();
        return -1;
    }

    showNotice(desk, QStringLiteral("ILT103"),
               [&](frmMsgBox *box) { FillReservationNotice(box, reader, copyLocation, farPickUp); });
    job.reservationWindow = true;
    return 0;
}

namespace {
// "ILT109": the campus and the location the copy belongs to.
void showWhereItBelongs(const ReturnJob &job)
{
    ShowMsg(QStringLiteral("ILT109") + basLTMore::GetCampusField(job.copyLocaProperty, 0) + QStringLiteral("  ")
            + basCodeFunc::GetLocationName(job.itemCol(ItemLocation)));
}
}

int HandToFetchRequest(ReturnJob &job, const HandOverDesk &desk)
{
    if (job.copyLoan)
        return 0;
    const QString copyLocation = job.loanCol(LoanLocation);
    const QString locationName = basCodeFunc::GetLocationName(copyLocation);

    // A copy returned at another library that was not lent on a fetch request: its return there is put
    // on record. The row waits for the next commit on the connection.
    if (job.otherLibrary && job.lentRowCount == 0) {
        DbBeginTrans();
        const QString arrived = job.serverNow;
        if (LIB_DB_Execute(QStringLiteral(" INSERT INTO relegate_arri_lst(cert_id,prop_no,call_no,relegate_arri_date,"
                                          "relegate_lend_date, relegate_ret_date,relegate_ret_location,relegate_end_flag,"
                                          "resp_wkr) VALUES(")
                           + SqlStr(job.certId()) + u',' + SqlStr(job.propNo()) + u',' + SqlStr(job.loanCol(LoanCallNo))
                           + u',' + SqlStr(arrived) + u',' + SqlStr(ReturnDay(job)) + u',' + SqlStr(ReturnDay(job))
                           + u',' + SqlStr(desk.location) + u',' + SqlStr(QStringLiteral("8")) + u','
                           + SqlStr(desk.worker) + u')')
                < 0
            || WriteOperLog(QStringLiteral("44002"), job.loanCol(LoanMarcRecNo), job.propNo(), job.certId(), locationName,
                            job.loanCol(LoanCallNo), QStringLiteral("异地归还补充委托划到记录"))
                < 0)
            return fail();
        job.fetchedArriDate = arrived;
    }

    if (!job.reservationServed) {
        QueryResult waiting;
        if (DbSelect(FetchRequestQuery(job), waiting) < 0)
            return fail();
        if (waiting.recordCount() == 0) {
            // the return's record at this library is stored before the notice waits for its OK
            if (!job.fetchedArriDate.isEmpty() && DbCommitTrans() != 0) {
                ShowDbError();
                return -1;
            }
            if (desk.showReleRet == 1 && job.otherLibrary)
                showWhereItBelongs(job);
        } else {
            std::shared_ptr<lending::RelegateJob> lend;
            int lent = -1;
            if (desk.window) {
                lent = desk.window->intRelegateOnRet(job.propNo(), job.serverNow);
                lend = desk.window->m_relegate;
            } else {
                lending::RelegateDesk rd = lending::RelegateDesk::fromGlobals();
                rd.location = desk.location;
                rd.worker = desk.worker;
                lend = std::make_shared<lending::RelegateJob>(job.propNo(), rd);
                lend->today = ReturnDay(job);
                lend->now = job.serverNow;
                lent = lend->run();
            }
            if (lent == 0 && lend) {
                const QString served = lend->requester.certId;
                job.handedTo = served;
                DbBeginTrans();
                if (!job.fetchedArriDate.isEmpty()
                    && LIB_DB_Execute(QStringLiteral(" UPDATE relegate_arri_lst SET relegate_end_flag=")
                                      + SqlStr(QStringLiteral("6")) + QStringLiteral(" WHERE cert_id=")
                                      + SqlStr(job.certId()) + QStringLiteral(" AND prop_no=") + SqlStr(job.propNo())
                                      + QStringLiteral(" AND relegate_arri_date=") + SqlStr(job.fetchedArriDate))
                        < 0)
                    return fail();
                // the hand-over's own sign-off, not the return's, is on record with it
                if (WriteOperLog(QStringLiteral("44002"), job.loanCol(LoanMarcRecNo), job.propNo(), served, locationName,
                                 job.loanCol(LoanCallNo), lend->overridden ? QStringLiteral("越权借出") : QString())
                    < 0)
                    return fail();
                if (DbCommitTrans() != 0) {
                    ShowDbError();
                    return -1;
                }
                int row = -1;
                for (int r = 2; r < waiting.recordCount() + 2 && row < 0; ++r)
                    if (waiting.text(r, 0) == served)
                        row = r;
                WaitingReader reader;
                if (row >= 0) {
                    reader = readerOf(waiting, row, 6, 8, 9);
                } else {
                    QueryResult one;
                    if (DbSelect(waitingReaderSql(served), one) < 0) {
                        ShowDbError();
                        return -1;
                    }
                    reader = readerOf(one, 2, 7, 6, 9);
                    reader.certId = served;
                }
                // the pick-up place and the address of the request that was served
                reader.takeLocation = lend->requests.text(lend->servedRow, lending::ReqLocation);
                reader.sendAddr = lend->requests.text(lend->servedRow, lending::ReqSendAddr);
                showNotice(desk, QStringLiteral("ILT106"),
                           [&](frmMsgBox *box) { FillFetchNotice(box, reader, copyLocation); });
                job.fetchWindow = true;
            } else if (desk.showReleRet == 1) {
                showWhereItBelongs(job);
            }
        }
    }
    if (DbCommitTrans() != 0) {
        ShowDbError();
        return -1;
    }
    return 0;
}
}
