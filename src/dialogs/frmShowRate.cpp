/*
 * Lays out a small topmost window with an animation area, text labels, a bar and a cancel button,
 * whose contents are set from outside through the public members. The constructor also places the
 * window, lets waiting events run once and then tries to load the animation. The cancel button
 * does no work of its own: its click is passed on as a signal.
 */
#include "dialogs/frmShowRate.h"

#include "controls/legacycontrol.h"
#include "runtime/basLibCommon.h"
#include "runtime/forms.h"
#include "dialogs/dialogutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

using controls::twipsToPx;

// There is no parent widget, so the creator owns the window and has to delete it. The flags ask
// for a title bar without a close box, which leaves cmdCancel as the control for stopping.
frmShowRate::frmShowRate()
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmShowRate"));
    setWindowTitle(QStringLiteral("采访系统"));
    setFixedSize(twipsToPx(5820), twipsToPx(2205));

    anmMove = new QLabel(this);
    anmMove->setObjectName(QStringLiteral("anmMove"));
    anmMove->setGeometry(twipsToPx(315), twipsToPx(165), twipsToPx(5160), twipsToPx(765));
    anmMove->setAlignment(Qt::AlignCenter);
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblCount->setGeometry(twipsToPx(165), twipsToPx(1155), twipsToPx(5400), twipsToPx(255));
    Label2 = new QLabel(QStringLiteral("还剩:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(twipsToPx(165), twipsToPx(1470), twipsToPx(600), twipsToPx(255));
    lblRemain = new QLabel(this);
    lblRemain->setObjectName(QStringLiteral("lblRemain"));
    lblRemain->setGeometry(twipsToPx(780), twipsToPx(1470), twipsToPx(2400), twipsToPx(255));
    prgTime = new QProgressBar(this);
    prgTime->setObjectName(QStringLiteral("prgTime"));
    prgTime->setGeometry(twipsToPx(150), twipsToPx(1710), twipsToPx(4320), twipsToPx(360));
    prgTime->setTextVisible(false);
    cmdCancel = dialogs::plainButton(QStringLiteral("取消(&C)"), this, QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(twipsToPx(4590), twipsToPx(1710), twipsToPx(1080), twipsToPx(360));
    connect(cmdCancel, &QPushButton::clicked, this, &frmShowRate::CancelOper);

    // load: top right of the screen, then centred, topmost
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().right() + 1 - width(), 0);
    basLibCommon::CenterForm(this, 0);
    // Waiting paint and layout events run here, but clicks and keys stay queued: a cancel handled
    // now would be lost, as nobody can have connected to CancelOper before the constructor
    // returns.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The animation only decorates: a file that is missing or that Qt cannot play leaves the area
    // empty and the window keeps working.
    const QString file = QDir(basLibCommon::LocalPath(basLibCommon::GetSysInfo(14).toString()))
                             .filePath(QStringLiteral("CF/FileMove.avi"));
    // The empty format lets Qt recognise the file type by itself, and the parent deletes a playing
    // movie together with the window.
    auto* movie = new QMovie(file, {}, this);
    if (movie->isValid()) {
        anmMove->setMovie(movie);
        movie->start();
    } else {
        // The label was not given this movie, so anmMove->movie() stays null, which stopAnimation
        // tests for.
        delete movie;
    }
}

frmShowRate::~frmShowRate() = default;

void frmShowRate::stopAnimation()
{
    if (QMovie* m = anmMove->movie())
        m->stop();
}
