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
    if (m_elapsed >= m_displayTime) {
        Timer2->stop();
        QWidget* self = this;
        basLibCommon::UnloadForm(self);
    }
}

bool frmPush::fadeOut()
{
    // Closed on its own timer, under no handler, the fade lets pending events run between its steps,
    // the operator's input among them. Inside a handler's wait it only paints: a click or key made
    // meanwhile waits for the handler and is refused with it.
    const bool inWait = platform::handlerWaitRuns();
    std::optional<platform::HeldInputWatch> fading;
    if (inWait)
        fading.emplace();
    // a handler run between the steps may unload the notice for good
    const QPointer<frmPush> self(this);
    m_fadeSteps.clear();
    for (int alpha = 255; alpha >= 10; alpha -= 10) {
        m_fadeSteps.append(alpha);
        setWindowOpacity(alpha / 255.0);
        QCoreApplication::processEvents(inWait ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
        if (!self)
            return false;
        if (fadeDelayMs > 0)
            QThread::msleep(fadeDelayMs);
    }
    return true;
}

void frmPush::closeEvent(QCloseEvent* e)
{
    Timer1->stop();
    Timer2->stop();
    if (!m_faded) {
        m_faded = true;
        if (!fadeOut())
            return;
    }
    setAttribute(Qt::WA_DeleteOnClose);
    e->accept();
}
