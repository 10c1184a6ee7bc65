// The day's error log and the end of the program.
#include "runtime/basLibCommon.h"
#include "platform/sound.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <cstdlib>

namespace basLibCommon {

namespace {
std::function<void()> g_endHandler;
}

int LIB_WriteLogFile(const QString &title, const QString &text, int mode)
{
    Q_UNUSED(title);
    // The clock is read once, so the date in the file's name and the stamp on the line agree even
    // when midnight falls between the two.
    const QDateTime now = ClientNow();
    const QString line = now.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + now.toString(QStringLiteral("hh:mm:ss"))
        + u';' + text + QStringLiteral("\r\n");
    const QString file = LocalPath(gstrPath[4]) + now.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_Log.log");
    QString error;
    if (mode != 0 && mode != 1) {
        error = QStringLiteral("无效的文件打开方式");
    } else if (gstrPath[4].isEmpty()) {
        error = QStringLiteral("日志目录未设置");
    } else {
        QFile f(file);
        // Mode 0 adds to the day's file; mode 1 empties it first, losing the lines already there.
        const QIODevice::OpenMode how = mode == 0 ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate;
        if (!f.open(how))
            error = f.errorString();
        else if (f.write(QStringEncoder("GBK").encode(line)) < 0)
            error = f.errorString();
    }
    if (error.isEmpty())
        return 0;
    platform::beep();
    // A failure replaces the pending error record, so a caller that still needs the earlier error
    // must copy it before logging.
    gudtDbError.ErrKind = 1007;
    gudtDbError.OraErrNo = 75;  // path/file access error
    gudtDbError.ErrDesc = error;
    gudtDbError.ErrSource = QStringLiteral("LIB_WriteLogFile");
    return -1;
}

void SetEndProgramHandler(std::function<void()> handler) { g_endHandler = std::move(handler); }

void EndProgram()
{
    // The connection is closed before the handler runs, so the handler can't count on the
    // database. With a handler set, the process isn't ended here and control may return to the
    // caller.
    LIB_DB_Close();
    if (g_endHandler) {
        g_endHandler();
        return;
    }
    std::exit(0);
}
}
