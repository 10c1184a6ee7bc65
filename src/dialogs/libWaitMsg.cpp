#include "dialogs/libWaitMsg.h"

#include "controls/legacycontrol.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

using controls::twipsToPx;

libWaitMsg::libWaitMsg()
    // past the window manager: the box is on the screen when shown, not when the manager gets to it
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint)
{
    setObjectName(QStringLiteral("libWaitMsg"));
    setWindowTitle(QStringLiteral(" "));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    resize(twipsToPx(4575), twipsToPx(555));

    lbls = new QLabel(QStringLiteral("Searching"), this);
    lbls->setObjectName(QStringLiteral("lbls"));
    lbls->setAlignment(Qt::AlignCenter);
    lbls->setStyleSheet(QStringLiteral("color: #ff0000;"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &libWaitMsg::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &libWaitMsg::Timer2_Timer);

    // load: no input at all, centred, topmost, the bar cycling
    setEnabled(false);
    basLibCommon::CenterForm(this, 0);
    lbls->setText(QStringLiteral("Searching..."));
    ProgressBar1->setMaximum(100);
    Timer1->start();
    Timer2->start();
}

void libWaitMsg::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (!visible)
        return;
    // The report that the box is on the screen comes as an event, which the blocked caller would take
    // only after its query; an event-loop turn here would run the callers' own queued steps before
    // their query. The box is on the screen once shown, so it is painted now.
    setAttribute(Qt::WA_Mapped);
    repaint();
}

void libWaitMsg::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    lbls->setGeometry(twipsToPx(15), twipsToPx(45), width() - twipsToPx(15), twipsToPx(180));
    ProgressBar1->setGeometry(twipsToPx(15), twipsToPx(255), width() - twipsToPx(15), twipsToPx(315));
}

void libWaitMsg::Timer1_Timer()
{
    // an unloaded box still waiting for its deletion may be deleted by the events run here
    QPointer<libWaitMsg> self(this);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!self)
        return;
    if (m_counter == 100)
        m_counter = 0;
    ProgressBar1->setValue(m_counter);
    ++m_counter;
}

void libWaitMsg::Timer2_Timer()
{
    QPointer<libWaitMsg> self(this);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!self)
        return;
    ProgressBar1->setMaximum(100);
    ProgressBar1->setValue(qMin(m_counter, 100));
}
