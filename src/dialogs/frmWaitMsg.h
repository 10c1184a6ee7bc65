#pragma once
// The blinking wait box: a borderless topmost text that takes no input and shows and hides itself
// every second. A caller puts the same text into both lblMsg labels (the front and its shadow) and
// shows instance(); it blinks until it is unloaded.

#include "runtime/forms.h"

#include <QWidget>

class QLabel;
class QTimer;

class frmWaitMsg : public QWidget, public basLibCommon::OneInstance<frmWaitMsg> {
    Q_OBJECT
public:
    QLabel* lblMsg[2];   // 0 the text in front, 1 its shadow
    QTimer* tmrBlink;    // 1000 ms once loaded
    bool blnBlink = false;

    // Hides both labels when they show, shows them when hidden.
    void tmrBlink_Timer();

private:
    friend class basLibCommon::OneInstance<frmWaitMsg>;
    frmWaitMsg();
};
