#pragma once
// The reader's photo enlarged, without border or caption. Closes at a click on the photo or 8 s after
// it was loaded (showing the loaded window again does not restart the timer). It shows without taking
// the keyboard, so a code scanned meanwhile goes on into the desk; a key that reaches it all the same is
// refused with a beep (a scanned code whole), and Escape closes it.
#include "runtime/forms.h"

#include <QDialog>

class QLabel;
class QTimer;

class frmMaxPic : public QDialog, public basLibCommon::OneInstance<frmMaxPic>
{
    Q_OBJECT
public:
    QLabel *imgReader;
    QTimer *Timer1;

    void imgReader_Click();
    void Timer1_Timer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class basLibCommon::OneInstance<frmMaxPic>;
    explicit frmMaxPic(QWidget *parent = nullptr);
};
