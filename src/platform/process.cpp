#include "platform/process.h"

#include "platform/inputwait.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <atomic>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace platform {

namespace {
std::atomic<bool> g_record{false};  // read by the thread that starts sounds
QList<seam::StartedProgram> g_started;
QStringList g_opened;
bool g_openFails = false;

// Programs started and not yet seen to end; each is waited for once it has, so none stays behind
// as a zombie for longer than until the next start. Sounds are started from a thread of their own.
QMutex g_runningLock;
std::vector<pid_t> g_running;

// The file a program names: itself when it has a folder, else the first on the path ("" for none).
QString located(const QString &program)
{
    return program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
}

void reapEnded()
{
    std::erase_if(g_running, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

// Starts the program in a session of its own without copying the desk first: a fork copies the
// page tables of the whole process, a few milliseconds at every scan that plays a sound, where a
// spawn shares them until the program is loaded.
pid_t spawn(const QString &program, const QStringList &arguments, QString *errorText)
{
    const QMutexLocker locked(&g_runningLock);
    reapEnded();
    const QString path = located(program);
    int rc = ENOENT;
    pid_t pid = -1;
    if (!path.isEmpty()) {
        const QByteArray file = QFile::encodeName(path);
        QList<QByteArray> args{file};
        for (const QString &a : arguments)
            args << QFile::encodeName(a);
        std::vector<char *> argv;
        for (QByteArray &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t none, reset;
        sigemptyset(&none);
        sigemptyset(&reset);
        for (int sig : {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGCHLD})
            sigaddset(&reset, sig);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &reset);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        rc = posix_spawn(&pid, file.constData(), nullptr, &attr, argv.data(), environ);
        posix_spawnattr_destroy(&attr);
    }
    if (rc != 0) {
        if (errorText)
            *errorText = QStringLiteral("Could not start %1: %2").arg(program, QString::fromLocal8Bit(std::strerror(rc)));
        return -1;
    }
    g_running.push_back(pid);
    return pid;
}

bool runnable(const QString &program)
{
    const QFileInfo info(located(program));
    return info.isFile() && info.isExecutable();
}
}

int runAndWait(const QString &program, const QStringList &arguments, QString *errorText)
{
    const InputWait held;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start(program, arguments);
    if (!process.waitForStarted(-1)) {
        if (errorText)
            *errorText = process.errorString();
        return -1;
    }
    process.waitForFinished(-1);
    return 0;
}

bool startDetached(const QString &program, const QStringList &arguments, QString *errorText)
{
    if (g_record) {
        g_started.append({program, arguments});
        const bool ok = runnable(program);
        if (!ok && errorText)
            *errorText = QStringLiteral("No such program: ") + program;
        return ok;
    }
    return spawn(program, arguments, errorText) > 0;
}

bool openWithDesktop(const QString &fileOrAddress)
{
    if (g_record) {
        if (g_openFails)
            return false;
        g_opened.append(fileOrAddress);
        return true;
    }
    return QDesktopServices::openUrl(QUrl::fromUserInput(fileOrAddress));
}

namespace seam {
void setRecordStarts(bool on)
{
    g_record = on;
    g_openFails = false;
}
void setNoDesktopOpener(bool none) { g_openFails = none; }
const QStringList &openedTargets() { return g_opened; }
const QList<StartedProgram> &startedPrograms() { return g_started; }
void clearStartedPrograms()
{
    g_started.clear();
    g_opened.clear();
}
}
}
