#pragma once
// Format of a text file of reader keys: one value per line, or values separated by a character.
// Answers in the properties r_blnOpen and r_strInput of the window in gfrmCaller; closes itself.
#include "runtime/forms.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

class frmDataType : public QDialog, public basLibCommon::OneInstance<frmDataType>
{
    Q_OBJECT
public:
    QRadioButton *optSelect[2];
    QLineEdit *txtInput;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void reject() override {}

private:
    friend class basLibCommon::OneInstance<frmDataType>;
    explicit frmDataType(QWidget *parent = nullptr);
    void optSelect_Click(int index);
    void answer(bool open, const QString &separator);
};
