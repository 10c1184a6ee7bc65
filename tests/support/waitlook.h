#pragma once
// What staff see at the first turn of events a long piece of work lets run: "1" with the hourglass up
// ("0" without), then the wait box's text ("" when it is not shown).
#include "dialogs/libWaitMsg.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QStringList>
#include <QTimer>

namespace testsupport {

inline void lookAtTheWaitOnce(QObject *context, QStringList &seen)
{
    QTimer::singleShot(0, context, [&seen] {
        const QCursor *c = QGuiApplication::overrideCursor();
        seen << QStringLiteral("%1 %2").arg(c && c->shape() == Qt::WaitCursor).arg(
                    libWaitMsg::exists() && libWaitMsg::instance()->isVisible() ? libWaitMsg::instance()->lbls->text()
                                                                                : QString());
    });
}
}
