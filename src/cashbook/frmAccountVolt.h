#pragma once
// 违章处理明细: the violations settled under the marked cash-book bills of page 2.
#include "cashbook/billdetail.h"

namespace cashbook {

class frmAccountVolt : public BillDetail
{
    Q_OBJECT
public:
    // Loads at once; see loaded().
    frmAccountVolt(QWidget *parent, const QStringList &billNos);

    // The text this window shows for a deal state; "" for a code outside 0 .. 3.
    static QString DealStateText(const QString &code);

private:
    void subShowBill(const QStringList &billNos);
    void appendBill(const QueryResult &rows);
};

}
