/*
 * One program listens on a local socket whose name is derived from user, scope and title; another
 * reaches the window by connecting to that name. Both sides must therefore compute the same name.
 * The connection itself is the whole request: no bytes are exchanged, and the listener answers it
 * by showing, raising and activating its window.
 */
#include "platform/windowfinder.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QWidget>

namespace platform {
QString programScope() { return qEnvironmentVariable("ZOVI_WINDOW_SCOPE"); }

namespace {
QString serverName(const QString &title)
{
    // Hashing gives a short plain name whatever the title's length or characters; the newlines
    // keep the three parts apart.
    const QByteArray key = qgetenv("USER") + '\n' + programScope().toUtf8() + '\n' + title.toUtf8();
    return QStringLiteral("zovi-window-") + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Md5).toHex());
}
}

bool publishWindow(QWidget *window, const QString &title)
{
    // Owned by the window, so the name is given up when the window is destroyed.
    auto *server = new QLocalServer(window);
    const QString name = serverName(title);
    if (!server->listen(name)) {
        // A name left behind by a program that ended may be taken over; a live one may not.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(200)) {
            delete server;
            return false;
        }
        QLocalServer::removeServer(name);
        if (!server->listen(name)) {
            delete server;
            return false;
        }
    }
    QPointer<QWidget> target(window);
    QObject::connect(server, &QLocalServer::newConnection, server, [server, target] {
        while (QLocalSocket *peer = server->nextPendingConnection()) {
            peer->disconnectFromServer();
            peer->deleteLater();
        }
        if (target) {
            target->show();
            target->raise();
            target->activateWindow();
        }
    });
    return true;
}

bool raiseWindowByTitle(const QString &title, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName(title));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.disconnectFromServer();
    return true;
}
}
