#pragma once
// A small choice of how a fine is paid: cash, card or from the prepayment. Nothing opens it yet.
#include "runtime/forms.h"

#include <QDialog>

class QPushButton;
class QRadioButton;

class frmSelPay : public QDialog, public basLibCommon::OneInstance<frmSelPay>
{
    Q_OBJECT
public:
    QRadioButton *optPay[3];
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    int m_sel = -1;  // 0 cash, 1 card, 2 prepayment; -1 when cancelled

    void optPay_Click(int index);
    void cmdOK_Click();
    void cmdCancel_Click();
    // 取消, Escape and the close box answer -1, also when an earlier opening chose a kind.
    void reject() override;

private:
    friend class basLibCommon::OneInstance<frmSelPay>;
    explicit frmSelPay(QWidget *parent = nullptr);
};
