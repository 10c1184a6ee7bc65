/*
 * Shows a picture in a small borderless window that gives the keyboard back and goes away by
 * itself. The constructor builds one label that fills the window and starts the timer. A click on
 * the picture, Escape and the timer all end in the same unloadSelf call.
 */
#include "dialogs/frmMaxPic.h"

#include "dialogs/dialogutil.h"

#include "platform/inputwait.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

frmMaxPic::frmMaxPic(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("frmMaxPic"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // 195 by 240 pixels; the label stretches its pixmap to this area, so a photo of other
    // proportions is distorted.
    setFixedSize(2925 / 15, 3600 / 15);
    imgReader = new QLabel(this);
    imgReader->setObjectName(QStringLiteral("imgReader"));
    imgReader->setScaledContents(true);
    imgReader->setToolTip(QStringLiteral("点击关闭"));
    QPixmap placeholder(72, 96);
    placeholder.fill(Qt::lightGray);
    imgReader->setPixmap(placeholder);
    imgReader->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(imgReader);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(8000);
    connect(Timer1, &QTimer::timeout, this, &frmMaxPic::Timer1_Timer);
    Timer1->start();
    basLibCommon::CenterForm(this, 0);
}

// QLabel has no clicked signal, so the release of any mouse button over it counts as the click.
// Returning true ends the event here.
bool frmMaxPic::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == imgReader && event->type() == QEvent::MouseButtonRelease) {
        imgReader_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Losing activation raises the same event; the isActiveWindow test skips it, so handing the
// activation over does not repeat itself.
void frmMaxPic::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // a platform that activates every window it shows: the desk below takes the keyboard back
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        if (QWidget *owner = parentWidget())
            owner->window()->activateWindow();
}

// QDialog's own key handling is never called: its Escape would only hide the window. Shift, Ctrl
// and Alt pressed alone draw no refusal, since they may just precede the character.
void frmMaxPic::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        dialogs::unloadSelf(this);
        return;
    }
    // a code scanned into the photo is refused whole, with one beep, not dropped unheard
    if (event->key() != Qt::Key_Shift && event->key() != Qt::Key_Control && event->key() != Qt::Key_Alt)
        platform::refuseKeyOfScan(event);
}

void frmMaxPic::imgReader_Click() { dialogs::unloadSelf(this); }

// The timer repeats by default, so it is stopped before unloading and cannot fire a second time.
void frmMaxPic::Timer1_Timer()
{
    Timer1->stop();
    dialogs::unloadSelf(this);
}
