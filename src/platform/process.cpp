#include "platform/process.h"

#include "platform/inputwait.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace platform {

namespace {
bool g_record = false;
QList<seam::StartedProgram> g_started;
QStringList g_opened;

bool runnable(const QString &program)
{
    if (program.contains(u'/')) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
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
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (process.startDetached())
        return true;
    if (errorText)
        *errorText = process.errorString();
    return false;
}

bool openWithDesktop(const QString &fileOrAddress)
{
    if (g_record) {
        g_opened.append(fileOrAddress);
        return true;
    }
    return QDesktopServices::openUrl(QUrl::fromUserInput(fileOrAddress));
}

namespace seam {
void setRecordStarts(bool on) { g_record = on; }
const QStringList &openedTargets() { return g_opened; }
const QList<StartedProgram> &startedPrograms() { return g_started; }
void clearStartedPrograms()
{
    g_started.clear();
    g_opened.clear();
}
}
}
