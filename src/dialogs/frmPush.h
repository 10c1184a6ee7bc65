#pragma once
// The notice that rises out of the bottom-right corner above the task bar, stays ten seconds without
// taking the focus and fades away. Callers set the caption and lblInfo's text of instance(); a notice
// raised while one is shown only replaces the texts.

#include "runtime/forms.h"

#include <QWidget>

class QLabel;
class QTimer;

class frmPush : public QWidget, public basLibCommon::OneInstance<frmPush> {
    Q_OBJECT
public:
    QLabel* lblInfo;
    QTimer* Timer1;          // reveal, 10 ms
    QTimer* Timer2;          // display, 1000 ms once revealed

    void Timer1_Timer();
    void Timer2_Timer();

    int bandTop() const { return m_y; }        // top of the visible band, pixels of the window
    int elapsedSeconds() const { return m_elapsed; }
    int fadeDelayMs = 10;                      // between two steps of the fade-out
    QList<int> fadeSteps() const { return m_fadeSteps; }   // the alpha values of the last fade

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    friend class basLibCommon::OneInstance<frmPush>;
    frmPush();
    // lettingInputRun: the operator works on through the fade; otherwise input waits and is refused.
    // false: the notice was deleted meanwhile, or raised again (it then shows afresh).
    bool fadeOut(bool lettingInputRun);
    void showAfresh();

    int m_step = 10;
    int m_displayTime = 10;
    int m_elapsed = 0;
    int m_y = 0, m_right = 0, m_bottom = 0;
    bool m_faded = false;
    bool m_fading = false;
    bool m_raised = false;  // shown again by a caller while it faded
    QList<int> m_fadeSteps;
};
