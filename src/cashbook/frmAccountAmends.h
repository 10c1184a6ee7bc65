#pragma once
// 遗失赔款明细 / 书刊退赔明细 / 遗失赔书明细: the lost-item compensations of one kind settled under the
// marked cash-book bills of page 3, 4 or 7; the first row of each bill.
#include "cashbook/billdetail.h"

namespace cashbook {

class frmAccountAmends : public BillDetail
{
    Q_OBJECT
public:
    // recoup: "Amends", "Back" or "Rtn". Loads at once; see loaded().
    frmAccountAmends(QWidget *parent, const QString &recoup, const QStringList &billNos);

    QString recoup;

    // Over the certificate-number box the tooltip is the reader barcode.
    void txtAmends_MouseMove(int index);
    // The cash-book bill without a final "B".
    static QString RecoupBill(const QString &cashBookBill);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void subShowBill(const QStringList &billNos);
    QString m_type;
};

}
