/*
 * Lists a reader's open reservations in the desk's grid and cancels the ones selected there.
 * Loading turns each query row into a grid row and leaves on it two values the cancel needs: the
 * location code as row data and the record number in a hidden column. Cancelling copies these out
 * of the selected rows, works through them in one transaction and then loads the list again, so
 * that the grid follows the database.
 */
#include "reservations/preglist.h"

#include "circ/deskconfig.h"
#include "controls/flexgrid.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "reservations/titlefields.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "runtime/raisederror.h"


using namespace basLibCommon;
using controls::FlexGrid;

namespace reservations {

namespace {
// These are the column positions in the select list of ReaderPregListSql; a change of order there
// must be made here as well.
enum Field { FDate, FCallNo, FLocation, FKeepDays, FQueueNo, FEndDate, FMarcRecNo, FTakeLocation, FSendAddr };
// Columns 3 to 5 have no name here: loadList writes the reservation date, the end date and the
// queue number to them by plain number.
enum Column { CCallNo = 1, CLocation = 2, CMarcFirst = 6, CTakeLocation = 9, CSendAddr = 10, CMarcRecNo = 11 };
constexpr int kMarcColumns = 3;  // 6 title, 7 author, 8 publisher
constexpr int kRed = 255;

int loadList(frmCircMain *w)
{
    gstrSql = ReaderPregListSql(w->m_varCert.text(2, 0));
    QueryResult rows;
    gintRet = DbSelect(gstrSql, rows);
    if (gintRet < 0) {
        ShowDbError();
        return -1;
    }
    // The display fields fill the title columns of a reservation: a reader with none is listed whatever
    // the site's LT_book.ini names.
    QList<int> fields;
    QString bad;
    if (rows.recordCount() > 0 && !LendDisplayFields(fields, &bad)) {
        ReportRuntimeError(RuntimeError{13, QStringLiteral("类型不匹配: ") + bad, QStringLiteral("frmCircMain.pLoadRedrPregList")});
        return -1;
    }

    FlexGrid *g = w->vsPreg;
    const QString today = GetSysInfo(1).toString();
    const int n = rows.recordCount();
    TitleFields titles;
    g->setRedraw(FlexGrid::RedrawOff);
    g->setRows(n + 1);
    g->setColHidden(CMarcRecNo, true);
    const int height = g->rowHeight(0) + 50;
    for (int i = 0; i < n; ++i) {
        // Grid row 0 is the heading, while the query result holds its first record in row 2: for i
        // = 0, result row 2 goes to grid row 1.
        const int r = i + 1, row = i + 2;
        auto field = [&](Field f) { return rows.text(row, f); };
        g->setRowHeight(r, height);
        g->setText(r, 0, QString::number(r));
        g->setText(r, CCallNo, field(FCallNo));
        g->setText(r, CLocation, basCodeFunc::GetLocationName(field(FLocation)));
        g->setText(r, 3, field(FDate));
        g->setText(r, 4, field(FEndDate));
        g->setText(r, 5, field(FQueueNo));
        const QString recNo = field(FMarcRecNo);
        const QStringList &values = DisplayFieldsOf(titles, recNo, fields);
        // value(k) gives an empty string past the end of the list, so with two values column 8 is
        // blanked and keeps no text of an earlier list.
        for (int k = 0; k < kMarcColumns; ++k)
            g->setText(r, CMarcFirst + k, values.value(k));
        g->setText(r, CTakeLocation, basCodeFunc::GetLocationName(field(FTakeLocation)));
        g->setText(r, CSendAddr, field(FSendAddr));
        g->setText(r, CMarcRecNo, recNo);
        // the code goes with the row: two locations may share the name shown
        g->setRowData(r, field(FLocation));
        // The dates are compared as text, which works only while both have the same year-first
        // format. A reservation ending today still counts as valid; one that ended yesterday is
        // shown in red.
        const bool expired = field(FEndDate) < today;
        // Black is set explicitly, because the same grid row may have shown an expired reservation
        // before.
        g->setCell(FlexGrid::CellForeColor, r, 0, r, g->cols() - 1, expired ? qlonglong(kRed) : qlonglong(0));
        // CancelSelectedPregs goes by the selection, so a mark made on an earlier list must not
        // pass to the reservation that now stands in this row.
        g->setRowSelected(r, false);
    }
    g->setRedraw(FlexGrid::RedrawOn);
    w->vsPreg_Click();
    return 0;
}
}

QString ReaderPregListSql(const QString &certId)
{
    return QStringLiteral(" SELECT preg_lst.preg_date, "
                          "        preg_lst.call_no,"
                          "        preg_lst.location,"
                          "        preg_lst.preg_keep_days,"
                          "        preg_lst.preg_no,"
                          "        preg_lst.preg_end_date,"
                          "        call_no_lst.marc_rec_no,"
                          "        preg_lst.take_location, "
                          "        preg_lst.preg_send_addr "
                          "   FROM preg_lst, call_no_lst"
                          "  WHERE preg_lst.cert_id = ")
        + SqlStr(certId)
        + QStringLiteral("    AND call_no_lst.call_no = preg_lst.call_no"
                         "    AND preg_lst.preg_flag = '0' "
                         "  ORDER BY preg_lst.preg_date");
}

bool LendDisplayFields(QList<int> &fields, QString *bad)
{
    fields.clear();
    // With five entries configured the first three are used, with two just those two. The loop
    // also stops at the end of the array, should the configured count be larger.
    const int used = qMin(basLTFunc::gintLendBookFieldCount, kMarcColumns);
    for (int k = 0; k < used && k < basLTFunc::gudtLendBookField.size(); ++k) {
        const QString text = basLTFunc::gudtLendBookField[k].code.trimmed();
        bool ok = false;
        const int number = text.toInt(&ok);
        // An empty entry fails as well. The list is emptied before returning, so a caller never
        // gets the numbers read up to the bad one.
        if (!ok) {
            if (bad)
                *bad = text;
            fields.clear();
            return false;
        }
        fields << number;
    }
    return true;
}

int LoadRedrPregList(frmCircMain *w)
{
    try {
        return loadList(w);
    } catch (const RaisedError &e) {
        // The exception may have left loadList while redrawing was off; without this line the grid
        // would stay frozen.
        w->vsPreg->setRedraw(FlexGrid::RedrawOn);
        ReportRuntimeError(e.error());
    } catch (const std::exception &e) {
        w->vsPreg->setRedraw(FlexGrid::RedrawOn);
        ReportRuntimeError(RuntimeError{1000, QString::fromUtf8(e.what()), QStringLiteral("frmCircMain.pLoadRedrPregList")});
    }
    return -1;
}

namespace {
// LT_DEL_preg_lst's answer when the reader has no open reservation of the title there any more.
constexpr long kNoOpenReservation = 20321;

// Another desk served or cancelled the reservation since the list was read: nothing is written.
int alreadyDealtWith(const PregToCancel &p)
{
    // This also undoes the rows cancelled earlier in the same call. It comes before the message,
    // so the transaction is not held open while the box waits for the operator.
    DbRollback();
    ClearDbError();
    ShowMsg(QStringLiteral("ELT188") + p.callNo);
    return 1;
}
}

// There is no condition on the end date, so an expired reservation can be cancelled as long as its
// flag is still '0'.
QString OpenPregSql(const QString &certId, const PregToCancel &p)
{
    return QStringLiteral(" SELECT preg_no FROM preg_lst WHERE call_no = ") + SqlStr(p.callNo)
        + QStringLiteral(" AND cert_id = ") + SqlStr(certId) + QStringLiteral(" AND location = ") + SqlStr(p.location)
        + QStringLiteral(" AND preg_flag = '0'");
}

// All or nothing: if the second of three rows is no longer open, the first one's cancellation is
// rolled back, the third is not tried and the result is 1. An empty list just commits and gives 0.
int CancelReservations(const QString &certId, const QVector<PregToCancel> &rows)
{
    try {
        DbBeginTrans();
        for (const PregToCancel &p : rows) {
            QueryResult open;
            if (DbSelect(OpenPregSql(certId, p), open) < 0) {
                DbRollback();
                ShowDbError();
                return -1;
            }
            if (open.recordCount() == 0)
                return alreadyDealtWith(p);
            gstrSql = QStringLiteral(" LT_DEL_preg_lst ") + SqlStr(p.callNo) + u',' + SqlStr(certId) + u','
                + SqlStr(p.location);
            gintRet = LIB_DB_CallProc(gstrSql);
            // served or cancelled between the read above and the queue's lock
            if (gintRet < 0 && gudtDbError.OraErrNo == kNoOpenReservation)
                return alreadyDealtWith(p);
            // The log entry is written only once the procedure has succeeded, and its result
            // replaces gintRet, so the test below catches a failure of either.
            if (gintRet >= 0)
                gintRet = WriteOperLog(QStringLiteral("42014"), p.marcRecNo, QString(), certId,
                                       basCodeFunc::GetLocationName(p.location), p.callNo, QString());
            if (gintRet < 0) {
                DbRollback();
                ShowDbError();
                return -1;
            }
        }
        if (DbCommitTrans() < 0) {
            ShowDbError();
            return -1;
        }
        return 0;
    } catch (const RaisedError &e) {
        DbRollback();
        ReportRuntimeError(e.error());
    } catch (const std::exception &e) {
        DbRollback();
        ReportRuntimeError(RuntimeError{1000, QString::fromUtf8(e.what()), QStringLiteral("frmCircMain.cmdPregCancel_Click")});
    }
    return -1;
}

void CancelSelectedPregs(frmCircMain *w)
{
    if (ShowMsg(QStringLiteral("QLT103")) != 1)
        return;
    FlexGrid *g = w->vsPreg;
    QVector<PregToCancel> rows;
    // The values are copied out of the grid before the transaction starts; the later reload can
    // then refill the grid freely.
    for (int r = 1; r < g->rows(); ++r)
        if (g->isRowSelected(r))
            rows.append({g->text(r, CCallNo), g->rowData(r).toString(), g->text(r, CMarcRecNo)});
    if (rows.isEmpty())
        return;
    // also after a refusal: another desk dealt with a row, and the list shows what is open now
    if (CancelReservations(basZE1Main::gstrCurCertId, rows) < 0)
        return;
    // Results 0 and 1 both lead here. When the list cannot be read, whatever was committed stays
    // and the desk starts the mode afresh.
    if (LoadRedrPregList(w) < 0)
        w->pSetPregMode();
}
}
