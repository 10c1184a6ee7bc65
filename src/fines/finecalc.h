#pragma once
// The arithmetic of the overdue-fine dialog, free of the window: the proposed amount, the value of
// credit points, the recomputed fine of one late return and the duplicate rows of the fine list.
#include "runtime/money.h"

#include <QDate>
#include <QSet>
#include <QVector>
#include <QString>

namespace fines {

// The amount proposed in the pay box, rounded down to 0.1 yuan by system parameter 9: 0 or 1 cut the
// payable amount, 2 rounds it half up; any other value leaves the box's current text.
QString ProposedPayText(double roundingMode, Money payable, const QString &currentText);

// The money value of credit points at rate points per 0.1 yuan (the rate's sign is ignored), half
// away from zero. 0 for a rate of 0.
Money PointsValue(qint64 points, qint64 rate);

// One tick of the credit timer on the points box: the points as the box should read them, their
// value, the cash part still to pay, and whether the points were more than the payment needs (the
// points are then 0).
struct PointsTick {
    QString pointsText;
    Money value;
    Money pay;
    bool tooMany = false;
    bool beyondHeld = false;  // the box held more than the reader's points, cut to them
};
PointsTick TickPoints(const QString &boxText, bool ticked, qint64 available, Money payIn, qint64 rate);
// The refusal of more points than the reader holds (held: his points as the refusal knows them).
QString PointsBeyondHeld(const QString &held);

// A fine recomputed from the days between the due date and the return date ("yyyy-mm-dd"), less the
// closed days, under a rule's grace days and prices. The grace decides only whether a fine is due;
// once it is, every day counts. A date that does not read gives no fine to write: the row stays as
// stored (datesRead false). So does a return date after today (the server's day), which no returned
// loan can have.
struct RecomputeRule {
    int grace = 0;
    int firstDays = 0;
    Money firstPrice;
    Money otherPrice;
};
struct RecomputedFine {
    Money fine;
    QString remark;
    bool datesRead = true;
};
RecomputedFine RecomputeFine(const QString &dueDate, const QString &returnDate, int closedDays, const RecomputeRule &rule,
                             const QDate &today);

// Rows of the fine list already shown, by prop_no, ret_date and lend_date: a loan joined to two
// history rows comes back twice, and only its first row may be listed and counted.
class ShownFines
{
public:
    void clear() { m_keys.clear(); }
    // True the first time a key is offered.
    bool add(const QString &propNo, const QString &retDate, const QString &lendDate);

private:
    QSet<QString> m_keys;
};

// An amount the pay box accepts: a plain non-negative decimal with at most two places, ".5" too
// ("", ".", "12.3.4", "-1", "1e3", ten digits before the point and full-width digits are refused).
bool ParsePayText(const QString &text, Money &amount);

// One settled fine's part of a payment.
struct FineShare {
    Money paid;
    qint64 points = 0;
};
// A payment spread over the selected fines in list order: every fine but the last pays its fine less
// its share of the non-cash part (never below 0), and points in proportion to its fine (a half to the
// even number); the last takes what is left of the cash and the points, so the parts add up.
QVector<FineShare> SpreadPayment(const QVector<Money> &fines, Money payable, Money nonCash, Money cash,
                                 qint64 points);

// The bill number of a payment: the typed text trimmed and upper-cased; when that is empty or names
// the reader (his cert_id or the card barcode he was found by), the worker number followed by the
// stamp's date "yyyymmdd" and time "hhmmss" (stamp "yyyy-mm-ddhh:mm:ss").
QString BillNumber(const QString &typed, const QString &certId, const QString &cardBarcode, const QString &worker,
                   const QString &stamp);
}
