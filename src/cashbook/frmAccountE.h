#pragma once
// 超期违约金明细 / 超期免交明细: the overdue fines settled under the marked cash-book bills of page 5
// (paid, "Ein") or page 6 (waived, "Ecancel"); for paid fines also their receipts.
#include "cashbook/billdetail.h"
#include "runtime/printtable.h"

namespace cashbook {

class frmAccountE : public BillDetail
{
    Q_OBJECT
public:
    // Loads at once; see loaded().
    frmAccountE(QWidget *parent, const QString &exceed, const QStringList &billNos);

    QString exceed;
    QPushButton *cmdPrtBill;  // 打印单据, "Ein" only

    void cmdPrtBill_Click();
    // The slip table of the receipts of the marked grid rows, one row each (none: row 0 only).
    basLibCommon::PrtTable receiptTable() const;
    // The cash-book bill without a final "E", "C" or "F".
    static QString FineBill(const QString &cashBookBill);

private:
    void subShowBill(const QStringList &billNos);
    void appendBill(const QueryResult &rows, const QString &bill);
};

}
