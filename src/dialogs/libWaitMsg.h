#pragma once
// The wait box shown while a long query runs: a borderless topmost box with a text and a bar that
// cycles 0..99. It takes neither mouse nor keyboard input. The desk's ShowWaitMsg sets lbls and
// shows it; CloseWaitMsg unloads it.

#include "runtime/forms.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

class libWaitMsg : public QWidget, public basLibCommon::OneInstance<libWaitMsg> {
    Q_OBJECT
public:
    QLabel* lbls;
    QProgressBar* ProgressBar1;
    QTimer* Timer1;   // 10 ms: the bar's value
    QTimer* Timer2;   // 50 ms: the bar's maximum and value

    void Timer1_Timer();
    void Timer2_Timer();
    int counter() const { return m_counter; }

    // Shown, the box is painted at once: its caller blocks on a query next and lets no event in.
    void setVisible(bool visible) override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class basLibCommon::OneInstance<libWaitMsg>;
    libWaitMsg();
    int m_counter = 0;
};
