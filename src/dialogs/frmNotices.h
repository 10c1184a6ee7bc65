#pragma once
// Notice dialogs filled by their callers: the arrived-commission list, the reserved-item notice and
// the brief-record box. Each closes itself (and is unloaded) with its OK button.
#include "runtime/forms.h"

#include <QDialog>
#include <QPixmap>

class QLabel;
class QLineEdit;
class QPushButton;
namespace controls { class SpreadSheet; }

class frmFindList : public QDialog, public basLibCommon::OneInstance<frmFindList>
{
    Q_OBJECT
public:
    QLabel *Label1;
    controls::SpreadSheet *spdFindList;
    QPushButton *cmdOK;

protected:
    void showEvent(QShowEvent *event) override;

private:
    friend class basLibCommon::OneInstance<frmFindList>;
    explicit frmFindList(QWidget *parent = nullptr);
};

namespace dialogs {
// The reserved-item notice's pictures, drawn by the program: a book for the reservation shelf here, and a
// book with an arrow for a copy to be carried to a pick-up place elsewhere.
enum class NoticePicture { Shelve, Carry };
QPixmap noticePicture(NoticePicture which);
}

class frmMsgBox : public QDialog, public basLibCommon::OneInstance<frmMsgBox>
{
    Q_OBJECT
public:
    QLabel *lblMsg;
    QLabel *imgInfo;  // the book for the reservation shelf
    QLabel *imgBak;   // hidden: the copy to be carried; the caller may copy its picture into imgInfo
    QLabel *lblTake, *lblSend, *lblLoca, *lblName, *lblCert, *lblBar, *lblDept, *lblCode1, *lblDepId, *lblType,
        *lblTele;
    QPushButton *cmdOK;

protected:
    void showEvent(QShowEvent *event) override;

private:
    friend class basLibCommon::OneInstance<frmMsgBox>;
    explicit frmMsgBox(QWidget *parent = nullptr);
};

class frmJBM : public QDialog, public basLibCommon::OneInstance<frmJBM>
{
    Q_OBJECT
public:
    QLabel *lblBookInfo[4];
    QLineEdit *txtBookInfo[4];
    QPushButton *cmdOK;

protected:
    void reject() override {}

private:
    friend class basLibCommon::OneInstance<frmJBM>;
    explicit frmJBM(QWidget *parent = nullptr);
};
