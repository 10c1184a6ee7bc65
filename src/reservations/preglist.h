#pragma once
// The reader's open reservations in reservation mode (the desk's grid vsPreg) and their cancelling.
#include <QList>
#include <QString>
#include <QVector>

class frmCircMain;

namespace reservations {

// The list query: every reservation of the reader still waiting (preg_flag "0", expired ones too),
// oldest first. Fields 0 preg_date, 1 call_no, 2 location, 3 preg_keep_days, 4 preg_no,
// 5 preg_end_date, 6 marc_rec_no, 7 take_location, 8 preg_send_addr.
QString ReaderPregListSql(const QString &certId);

// The display-field numbers of the [LEND] entries that fill the list's columns 6 to 8 (the first three
// entries; later ones have no column). false, with the offending text in *bad, when a number is not a
// whole number.
bool LendDisplayFields(QList<int> &fields, QString *bad = nullptr);

// Fills vsPreg with the reservations of the reader on screen and sets the cancel button. 0, or -1
// after the failure has been reported; the grid then keeps the rows it had.
int LoadRedrPregList(frmCircMain *w);

struct PregToCancel {
    QString callNo;
    QString location;  // the code the row was listed with
    QString marcRecNo;
};
// The row a cancel re-reads: the reader's reservation of the title there, while it is still open.
QString OpenPregSql(const QString &certId, const PregToCancel &p);

// Cancels the reader's reservations, each with its log entry "42014", in one transaction: 0; 1 when one
// of them is no longer open (served or cancelled at another desk): "ELT188" shown, nothing written; -1
// after a failure has been reported and the whole transaction rolled back.
int CancelReservations(const QString &certId, const QVector<PregToCancel> &rows);

// The cancel button: asks once, cancels the selected rows, then lists the reader's reservations again
// (also after the refusal of a row no longer open).
void CancelSelectedPregs(frmCircMain *w);
}
