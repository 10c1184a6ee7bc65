#pragma once
// Which kind a scanned code is when it is both an item barcode and a reader card. Answers in gintRet:
// 0 item barcode, 1 reader barcode, -1 cancelled; closes itself.
#include "runtime/forms.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

class frmSelBar : public QDialog, public basLibCommon::OneInstance<frmSelBar>
{
    Q_OBJECT
public:
    QLabel *Label1;
    QRadioButton *optBar[2];
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void reject() override {}  // no close box: only the buttons answer
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class basLibCommon::OneInstance<frmSelBar>;
    explicit frmSelBar(QWidget *parent = nullptr);
};
