/*
 * Builds the "|" separated lines for loans and returns and appends them to the day's log file. A
 * caller fills a field structure, turns it into a line with LTLogLendLine or LTLogRetLine and
 * passes that to LIB_WriteLTLog, which picks the file by the client date, converts the line to GBK
 * and writes it. A failure ends up in gudtDbError and the return value, not in an exception.
 */
#include "desk/ltlog.h"

#include "platform/gbk.h"
#include "platform/sound.h"
#include "runtime/basLibCommon.h"
#include "runtime/textutil.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace basLTMore {

namespace {
QString field(QString text)
{
    text.replace(u'|', u' ');
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// The run-time error numbers of the file statements the log writer used to get.
struct FileError {
    long number;
    QString text;
};

FileError fileError(const QString &path, int err)
{
    // The folder is tested before the error code, so a missing folder gives 76 whatever errno
    // says.
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return {76, QStringLiteral("路径未找到")};
    if (err == ENOSPC)
        return {61, QStringLiteral("磁盘已满")};
    if (err == EACCES || err == EPERM || err == EROFS)
        return {70, QStringLiteral("没有权限")};
    return {75, QStringLiteral("路径/文件访问错误: ") + qt_error_string(err)};
}

// Appends the bytes in one write where the system allows; errno tells a failure.
bool appendToFile(const QString &path, const QByteArray &bytes)
{
    // a plain descriptor: a buffered file object costs more than the line at every transaction
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    // A write may take only part of the bytes, so the loop goes on from done; an interrupted call
    // is simply repeated.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // close() may change errno, so the cause is saved first and put back for the caller. A
            // write of 0 bytes sets no errno and is reported as EIO.
            const int err = n < 0 ? errno : EIO;
            ::close(fd);
            errno = err;
            return false;
        }
        done += n;
    }
    return ::close(fd) == 0;
}
}

QString LTLogFineText(Money fine) { return fine.shortText(); }

bool OverdueSuspensionOn()
{
    return variantText(basLibCommon::GetSysPara(45)).trimmed() == QLatin1String("1");
}

QString LTLogLendLine(const LTLendLogFields &f)
{
    return QStringList{QStringLiteral("L"), field(f.lendTime), field(f.certId), field(f.propNo), field(f.dueDate),
                       field(f.ruleNo), field(f.attachment), field(f.location), field(f.worker)}
        .join(u'|');
}

// Fine and days share one field, "fine/days", and one side is always 0. A fine of 1250 fen is
// logged as "12.5/0", or as "0/13" under overdue suspension.
QString LTLogRetLine(const LTRetLogFields &f)
{
    qint64 fine = f.fineFen.fen();
    qint64 days = 0;
    if (f.overdueSuspension) {
        // half up to whole days
        days = fine >= 0 ? (fine + 50) / 100 : -((-fine + 50) / 100);
        fine = 0;
    }
    const QString fineAndDays = LTLogFineText(Money::fromFen(fine)) + u'/' + QString::number(days);
    return QStringList{QStringLiteral("R"), field(f.retTime), field(f.certId), field(f.propNo),
                       QString::number(f.overdue), fineAndDays, field(f.attachment), field(f.location),
                       field(f.worker)}
        .join(u'|');
}

QString LTLogFileName(const QDate &clientDate)
{
    // The parts are joined without a separator, so the folder text has to end with one.
    return basLibCommon::LocalPath(basLibCommon::GetSysInfo(15).toString())
        + basLibCommon::DayText(clientDate) + QStringLiteral("_LTLog.txt");
}

int LIB_WriteLTLog(const QString &strLine)
{
    const QString path = LTLogFileName(basLibCommon::ClientNow().date());
    errno = 0;
    if (appendToFile(path, platform::toGbk(strLine + QStringLiteral("\r\n"))))
        return 0;
    const FileError e = fileError(path, errno);
    platform::beep();
    basLibCommon::gudtDbError.ErrKind = 1007;
    basLibCommon::gudtDbError.OraErrNo = e.number;
    basLibCommon::gudtDbError.ErrDesc = e.text;
    basLibCommon::gudtDbError.ErrSource = QStringLiteral("LIB_WriteLTLog");
    return -1;
}
}
