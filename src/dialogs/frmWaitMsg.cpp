/*
 * Shows a blinking line of text in a frameless topmost window that takes neither focus nor input.
 * Two labels with the same text, slightly offset, give the shadow effect, and a timer shows and
 * hides them together. The timer needs a running event loop, so the text stands still while the
 * program is busy without processing events.
 */
#include "dialogs/frmWaitMsg.h"

#include "controls/legacycontrol.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

using controls::twipsToPx;

frmWaitMsg::frmWaitMsg()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmWaitMsg"));
    setWindowTitle(QStringLiteral(" "));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    resize(twipsToPx(5790), twipsToPx(480));

    QFont font(QStringLiteral("黑体"));
    font.setPointSize(18);
    font.setBold(true);
    font.setItalic(true);
    // The shadow is made first so the front label lies above it.
    lblMsg[1] = new QLabel(QStringLiteral("strWaitMsg"), this);
    lblMsg[1]->setGeometry(twipsToPx(15), twipsToPx(30), twipsToPx(5715), twipsToPx(360));
    lblMsg[1]->setStyleSheet(QStringLiteral("color: #80c0ff; background: transparent;"));
    lblMsg[0] = new QLabel(QStringLiteral("strWaitMsg"), this);
    lblMsg[0]->setGeometry(0, 0, twipsToPx(5715), twipsToPx(360));
    lblMsg[0]->setStyleSheet(QStringLiteral("color: #0000ff; background: transparent;"));
    for (int i = 0; i < 2; ++i) {
        lblMsg[i]->setObjectName(QStringLiteral("lblMsg%1").arg(i));
        lblMsg[i]->setAlignment(Qt::AlignCenter);
        lblMsg[i]->setFont(font);
    }

    tmrBlink = new QTimer(this);
    tmrBlink->setObjectName(QStringLiteral("tmrBlink"));
    connect(tmrBlink, &QTimer::timeout, this, &frmWaitMsg::tmrBlink_Timer);

    // load: no input, centred, blinking once a second
    setEnabled(false);
    basLibCommon::CenterForm(this, 0);
    // Each tick flips the labels once, so they are visible for one second and hidden for the next.
    tmrBlink->start(1000);
    // Lets the window handle waiting events before the constructor returns, while clicks and keys
    // stay queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmWaitMsg::tmrBlink_Timer()
{
    // blnBlink holds the state that this tick has to show, and it is reversed at the end for the
    // next tick. Both labels get the same value, so the shadow does not appear without its front
    // text.
    const bool show = blnBlink;
    for (QLabel* l : lblMsg)
        l->setVisible(show);
    blnBlink = !show;
}
