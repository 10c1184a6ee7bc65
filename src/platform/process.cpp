#include "platform/process.h"

#include <QProcess>

namespace platform {

int runAndWait(const QString &program, const QStringList &arguments, QString *errorText)
{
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
}
