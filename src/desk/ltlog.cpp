#include "desk/ltlog.h"

#include "platform/gbk.h"
#include "platform/sound.h"
#include "runtime/basLibCommon.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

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

FileError fileError(const QFile &f, const QString &path, int err)
{
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return {76, QStringLiteral("路径未找到")};
    if (err == ENOSPC)
        return {61, QStringLiteral("磁盘已满")};
    if (err == EACCES || err == EPERM || err == EROFS)
        return {70, QStringLiteral("没有权限")};
    return {75, QStringLiteral("路径/文件访问错误: ") + f.errorString()};
}
}

QString LTLogFineText(qint64 fen)
{
    const bool negative = fen < 0;
    const qint64 a = negative ? -fen : fen;
    QString text = QString::number(a / 100);
    const qint64 cents = a % 100;
    if (cents != 0) {
        text += u'.' + QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
        if (text.endsWith(u'0'))
            text.chop(1);
    }
    return negative ? u'-' + text : text;
}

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

QString LTLogRetLine(const LTRetLogFields &f)
{
    qint64 fine = f.fineFen;
    qint64 days = 0;
    if (f.overdueSuspension) {
        // half up to whole days
        days = fine >= 0 ? (fine + 50) / 100 : -((-fine + 50) / 100);
        fine = 0;
    }
    const QString fineAndDays = LTLogFineText(fine) + u'/' + QString::number(days);
    return QStringList{QStringLiteral("R"), field(f.retTime), field(f.certId), field(f.propNo),
                       QString::number(f.overdue), fineAndDays, field(f.attachment), field(f.location),
                       field(f.worker)}
        .join(u'|');
}

QString LTLogFileName(const QDate &clientDate)
{
    return basLibCommon::LocalPath(basLibCommon::GetSysInfo(15).toString())
        + clientDate.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_LTLog.txt");
}

int LIB_WriteLTLog(const QString &strLine)
{
    const QString path = LTLogFileName(basLibCommon::ClientNow().date());
    QFile f(path);
    bool ok = false;
    errno = 0;
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        const QByteArray bytes = platform::toGbk(strLine + QStringLiteral("\r\n"));
        ok = f.write(bytes) == bytes.size() && f.flush();
    }
    const int err = errno;
    if (ok) {
        f.close();
        return 0;
    }
    const FileError e = fileError(f, path, err);
    f.close();
    platform::beep();
    basLibCommon::gudtDbError.ErrKind = 1007;
    basLibCommon::gudtDbError.OraErrNo = e.number;
    basLibCommon::gudtDbError.ErrDesc = e.text;
    basLibCommon::gudtDbError.ErrSource = QStringLiteral("LIB_WriteLTLog");
    return -1;
}
}
