#include "dialogs/frmPush.h"

#include "controls/legacycontrol.h"
#include "platform/inputwait.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <optional>

using controls::twipsToPx;

frmPush::frmPush()
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmPush"));
    setWindowTitle(QStringLiteral("提示信息"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(twipsToPx(3855), twipsToPx(1125));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    setPalette(p);

    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setGeometry(twipsToPx(75), twipsToPx(135), twipsToPx(3690), twipsToPx(900));
    lblInfo->setAlignment(Qt::AlignCenter);
    lblInfo->setWordWrap(true);
    lblInfo->setStyleSheet(QStringLiteral("color: #ff0000;"));
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(12);
    lblInfo->setFont(f);
    lblInfo->setFocusPolicy(Qt::NoFocus);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    connect(Timer1, &QTimer::timeout, this, &frmPush::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &frmPush::Timer2_Timer);

    // load: shown at once without the focus, its right edge on the screen's and its bottom on the
    // work area's, revealed from the bottom up
    m_step = 10;
    fadeDelayMs = 10;
    Timer1->setInterval(10);
    m_displayTime = 10;
    m_elapsed = 0;
    show();
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect all = s->geometry(), work = s->availableGeometry();
        const QRect frame = frameGeometry();
        move(all.right() + 1 - frame.width(), work.bottom() + 1 - frame.height());
    }
    m_right = width();
    m_bottom = height();
    m_y = height() - 1;
    setMask(QRegion(0, m_y, m_right, m_bottom - m_y));
    Timer1->start();
}

void frmPush::Timer1_Timer()
{
    m_y -= m_step;
    if (m_y <= 0) {
        Timer1->stop();
        if (m_displayTime != 0) {
            Timer2->setInterval(1000);
            Timer2->start();
        }
    }
    const int top = qMax(0, m_y);
    setMask(QRegion(0, top, m_right, m_bottom - top));
    update();
}

void frmPush::Timer2_Timer()
{
    ++m_elapsed;
    if (m_elapsed < m_displayTime)
        return;
    Timer2->stop();
    // Only this close, on the notice's own time, lets the operator work on through the fade.
    m_faded = true;
    const QPointer<frmPush> self(this);
    if (!fadeOut(!platform::handlerWaitRuns())) {
        if (self && m_raised && isVisible())
            showAfresh();
        return;
    }
    QWidget* w = this;
    basLibCommon::UnloadForm(w);
}

void frmPush::setVisible(bool visible)
{
    // callers raise a notice by setting its texts and showing it: one raised during the fade is new
    if (visible && m_fading)
        m_raised = true;
    QWidget::setVisible(visible);
}

void frmPush::showAfresh()
{
    m_raised = false;
    m_faded = false;
    setWindowOpacity(1.0);
    m_elapsed = 0;
    if (m_displayTime != 0)
        Timer2->start(1000);
}

bool frmPush::fadeOut(bool lettingInputRun)
{
    // Inside a handler's wait, or closed by the operator or the program's end, the fade only paints: a
    // click or key made meanwhile waits and is refused with it, and nothing else of the program runs
    // inside the close.
    std::optional<platform::HeldInputWatch> fading;
    if (!lettingInputRun)
        fading.emplace();
    const QEventLoop::ProcessEventsFlags flags =
        lettingInputRun ? QEventLoop::AllEvents
                        : QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers
                              | QEventLoop::X11ExcludeTimers;
    // a handler run between the steps may unload the notice for good, or raise it again
    const QPointer<frmPush> self(this);
    m_raised = false;
    m_fading = true;
    m_fadeSteps.clear();
    for (int alpha = 255; alpha >= 10; alpha -= 10) {
        m_fadeSteps.append(alpha);
        setWindowOpacity(alpha / 255.0);
        QCoreApplication::processEvents(flags);
        if (!self)
            return false;
        if (!isVisible()) {  // closed for good meanwhile: by its close box, or with the program
            m_fading = false;
            return false;
        }
        if (lettingInputRun && m_raised) {
            m_fading = false;
            return false;
        }
        if (fadeDelayMs > 0)
            QThread::msleep(fadeDelayMs);
    }
    m_fading = false;
    return true;
}

void frmPush::closeEvent(QCloseEvent* e)
{
    Timer1->stop();
    Timer2->stop();
    if (!m_faded) {
        m_faded = true;
        if (!fadeOut(false))
            return;
    }
    setAttribute(Qt::WA_DeleteOnClose);
    e->accept();
}
