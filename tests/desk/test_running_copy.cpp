// The running-copy check at start: one desk per user account, whatever other accounts of the machine run.
#include "desk/basZE1Main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The test program doubles as a desk starting: with ZOVI_DESK_START set it runs the check and prints
// "refused" or "started"; with "hold" it keeps its lock until killed, as a running desk does.
const int deskStarted = [] {
    const QByteArray role = qgetenv("ZOVI_DESK_START");
    if (role.isEmpty())
        return 0;
    const bool refused = basZE1Main::PrevInstance();
    std::fputs(refused ? "refused\n" : "started\n", stdout);
    std::fflush(stdout);
    if (role == "hold" && !refused)
        for (;;)
            ::pause();
    std::_Exit(0);
}();

// Starts this program as a desk of the account uid (-1: this one) with its temp folder at tmp.
QString startDesk(QProcess &desk, const char *role, const QString &tmp, int uid = -1)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZOVI_DESK_START"), QLatin1String(role));
    env.insert(QStringLiteral("TMPDIR"), tmp);
    desk.setProcessEnvironment(env);
    const QString self = QCoreApplication::applicationFilePath();
    if (uid < 0)
        desk.start(self, {});
    else
        desk.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(uid),
                                               QStringLiteral("--clear-groups"), self});
    if (!desk.waitForReadyRead(30000))
        return QString::fromUtf8(desk.readAllStandardError());
    return QString::fromUtf8(desk.readLine()).trimmed();
}
}

// A desk of another account of the machine is no running copy of this account's desk; a second desk of
// the same account is.
TEST(RunningCopy, OnePerUserAccount)
{
    if (::getuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        GTEST_SKIP() << "needs root and setpriv to start a desk under a second account";
    QTemporaryDir tmp;  // one temp folder for every account, as /tmp is
    ASSERT_TRUE(tmp.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 01777), 0);

    QProcess otherAccount;
    const QString other = startDesk(otherAccount, "hold", tmp.path(), 65534);
    if (other != QLatin1String("started"))
        GTEST_SKIP() << "a second account cannot run this program here: " << qPrintable(other);
    QProcess mine;
    EXPECT_EQ(startDesk(mine, "hold", tmp.path()), QStringLiteral("started"));
    QProcess second;
    EXPECT_EQ(startDesk(second, "ask", tmp.path()), QStringLiteral("refused"));
    for (QProcess *p : {&otherAccount, &mine, &second}) {
        p->kill();
        p->waitForFinished(30000);
    }
}
