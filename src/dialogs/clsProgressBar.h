#pragma once
// Progress of a long copy: owns its own frmShowRate, keeps the count line and the remaining time up to
// date, and records the operator's Cancel. The caller polls Interrupt() between rows.

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <limits>

class frmShowRate;
class QWidget;

class clsProgressBar : public QObject {
    Q_OBJECT
public:
    clsProgressBar();
    ~clsProgressBar() override;   // stops the animation, unloads the window, enables the lock source

    double Max() const;
    void setMax(double v);
    double Min() const;
    void setMin(double v);
    double value() const { return m_value; }
    void setValue(double v);
    // Advances the bar by iPrg (capped at Max). The remaining time and the count line are rewritten when
    // the count passes another thousandth of the span, at Max, or 100 ms after they were last written
    // (by the next call, or at the next event pump if none comes). True when they were rewritten now.
    bool ValueAdd(int iPrg);
    QString Title() const;
    void setTitle(const QString& s);
    void Show();                  // not modal; the clock starts here
    bool Interrupt() const { return m_interrupt; }
    // A window given here stays disabled while the progress object lives, and owns the progress window.
    void SetLockSource(QObject* objSrc);
    bool CountVisible() const;
    void setCountVisible(bool on);

    frmShowRate* window() const { return m_frmRate; }

    // The remaining-time text: seconds added to the time 0:00:00, with the day in front from 24 hours on.
    static QString RemainText(qint64 seconds);

private:
    void frmRate_CancelOper() { m_interrupt = true; }
    void showBar();
    int barValue() const;  // what the bar shows of the count, in thousandths
    void paintTexts(bool on);
    void writeTexts();
    qint64 textStep() const;

    static constexpr qint64 kTextEveryMs = 100;

    QPointer<frmShowRate> m_frmRate;
    double m_min = 0, m_max = 100, m_value = 0;
    bool m_interrupt = false;
    QDateTime m_start;
    QPointer<QObject> m_lockSource;
    QTimer m_textPause;  // while it runs, the count and time texts are set but not painted
    QTimer m_textCatchUp;
    QElapsedTimer m_textClock;
    qint64 m_textStep = -1;  // the thousandth of the span the texts were written at
    qint64 m_remainShown = std::numeric_limits<qint64>::min();  // the seconds the remaining-time text shows
    QString m_maxText;          // the count line up to the count, made for the maximum m_maxTextOf
    double m_maxTextOf = 0;
};
