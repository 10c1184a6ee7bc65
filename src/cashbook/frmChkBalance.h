#pragma once
// 对帐红冲管理: the chosen cash-book entry (read-only) and the reversal's amount, bill number, worker
// and note. OK books the reversal (cashbook/reversal.h) and offers its receipt.
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cashbook {

class frmChkBalance : public QDialog
{
    Q_OBJECT
public:
    explicit frmChkBalance(QWidget *parent = nullptr);

    QGroupBox *fraSouce, *fraChk;
    QLineEdit *txtChk[10];
    QLineEdit *txtBalance[4];
    QLabel *lblChk[13];
    QLabel *Label1;
    QPushButton *cmdOK, *cmdCancel;
    // The key of the entry shown, written with the boxes by the cash book.
    QString entryKey;

    void cmdOK_Click();
    void cmdCancel_Click();
    // The key as the box keeps it (0 drops it); only the amount box filters.
    int txtBalance_KeyPress(int index, int keyAscii);

protected:
    void showEvent(QShowEvent *event) override;  // Form_Activate

private:
    bool m_busy = false;
};

}
