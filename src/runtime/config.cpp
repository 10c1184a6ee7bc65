// tarvex.ini, the folder table, and the caches of messages and system parameters.
#include "runtime/basLibCommon.h"
#include "runtime/workfolders.h"
#include "platform/clock.h"
#include "platform/privateprofile.h"
#include "platform/sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <cerrno>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace basLibCommon {

QString gstrPath[11];
QueryResult gvarSysPara;

QString LocalPath(const QString &windowsPath)
{
    QString p = windowsPath;
    p.replace(u'\\', u'/');
    return p;
}

QString ProgramFolder()
{
    const QString home = qEnvironmentVariable("ZOVI_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(home);
    return QCoreApplication::applicationDirPath();
}

QDateTime ClientNow() { return platform::clientNow(); }

namespace {
QString profileString(const QString &file, const QString &section, const QString &key)
{
    QString value;
    platform::getPrivateProfileString(section, key, QString(), &value, 256, file);
    return value;
}

const char kScrambleKey[] = "TarvexLibDb";
}

QString UnscramblePwd(const QString &stored)
{
    // The stored form: hexadecimal digits of the GBK bytes, each XOR'ed with a repeating key.
    const QByteArray raw = QByteArray::fromHex(stored.trimmed().toLatin1());
    QByteArray plain(raw.size(), '\0');
    for (int i = 0; i < raw.size(); ++i)
        plain[i] = static_cast<char>(raw[i] ^ kScrambleKey[i % (sizeof kScrambleKey - 1)]);
    return QStringDecoder("GBK").decode(plain);
}

QString ScramblePwd(const QString &plain)
{
    QByteArray bytes = QStringEncoder("GBK").encode(plain);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ kScrambleKey[i % (sizeof kScrambleKey - 1)]);
    return QString::fromLatin1(bytes.toHex().toUpper());
}

int InitSysConfig()
{
    try {
        const QString program = ProgramFolder();
        const QString file = program + QStringLiteral("/tarvex.ini");
        const QString logon = profileString(file, QStringLiteral("LIB-DATA"), QStringLiteral("LIB_SERVER"));
        gstrDbDsn = profileString(file, logon, QStringLiteral("DSN"));
        gstrDbUid = profileString(file, logon, QStringLiteral("UID"));
        gstrDbPwd = UnscramblePwd(profileString(file, logon, QStringLiteral("PWD")));
        const QString root = program + u'/';
        gstrPath[0] = root;
        gstrPath[1] = root + QStringLiteral("BIN/");
        gstrPath[2] = root + QStringLiteral("DOC/");
        gstrPath[3] = root + QStringLiteral("CFG/");
        gstrPath[4] = root + QStringLiteral("LOG/");
        gstrPath[5] = root + QStringLiteral("TMP/");
        gstrPath[6] = root + QStringLiteral("DAT/");
        gstrPath[7] = gstrPath[3] + QStringLiteral("BM/BaseParam/");
        gstrPath[8] = gstrPath[3] + QStringLiteral("BM/CardParam/");
        gstrPath[9] = gstrPath[3] + QStringLiteral("BM/Template/");
        gstrPath[10] = gstrPath[3] + QStringLiteral("BM/Z3950/");
        return 0;
    } catch (...) {
        platform::beep();
        LIB_WriteLogFile(QString(), QStringLiteral("初始化文件[tarvex.ini]出错，请与系统管理员联系，恢复正常的文件。"), 0);
        return -1;
    }
}

QString MakeFolder(const QString &path)
{
    const QString folder = QDir::cleanPath(path);
    // from the first missing folder down, so that a refusal is the refusal of the folder it happened at
    QStringList missing;
    for (QString p = folder; !QFileInfo(p).isDir(); p = QFileInfo(p).path()) {
        const QFileInfo there(p);
        if (there.exists() || there.isSymLink())
            return p == folder ? QStringLiteral("同名文件已存在") : QStringLiteral("路径未找到");
        missing.prepend(p);
        if (there.path() == p)
            break;
    }
    for (const QString &p : std::as_const(missing)) {
        if (::mkdir(QFile::encodeName(p).constData(), 0777) == 0)
            continue;
        const int err = errno;
        if (err == EEXIST && QFileInfo(p).isDir())
            continue;  // another desk of this folder made it meanwhile
        if (err == EACCES || err == EPERM || err == EROFS)
            return QStringLiteral("没有权限");
        if (err == ENOSPC)
            return QStringLiteral("磁盘已满");
        if (err == ENOENT || err == ENOTDIR)
            return QStringLiteral("路径未找到");
        return qt_error_string(err);
    }
    return QString();
}

// Whether a file can be made in the folder, found by making one: the mode bits alone say nothing of
// an account that ignores them, a read-only mount or an immutable folder. "" when it can.
namespace {
QString WriteProbe(const QString &folder)
{
    const QByteArray name = QFile::encodeName(folder + QStringLiteral("/.zovi-write-")
                                              + QString::number(QCoreApplication::applicationPid()));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    const int err = errno;
    if (fd >= 0) {
        ::close(fd);
        ::unlink(name.constData());
        return QString();
    }
    if (err == EEXIST)
        return QString();  // left by a probe of this process number that was killed: the folder takes files
    if (err == EACCES || err == EPERM || err == EROFS)
        return QStringLiteral("没有写入权限");
    if (err == ENOSPC || err == EDQUOT)
        return QStringLiteral("磁盘已满");
    return qt_error_string(err);
}
}

QStringList MakeWorkFolders()
{
    // The installation ships none of them: a copied program folder gets them at its first start.
    QStringList unmade;
    for (const int index : {4, 5, 6, 2, 1}) {
        if (gstrPath[index].isEmpty())
            continue;
        const QString folder = QDir::cleanPath(LocalPath(gstrPath[index]));
        QString why = MakeFolder(folder);
        // the error log and the daily circulation log (LOG) and the files made on the way (TMP) are
        // written without a word when they fail, so a folder there but closed to us is told here
        if (why.isEmpty() && (index == 4 || index == 5))
            why = WriteProbe(folder);
        if (!why.isEmpty())
            unmade << folder + QStringLiteral("（") + why + QStringLiteral("）");
    }
    return unmade;
}

int LoadMsgAndSysPara()
{
    gstrSql = QStringLiteral("SELECT msg_id, msg_content FROM msg_mst ORDER BY msg_id DESC");
    QueryResult msgs;
    if (DbSelect(gstrSql, msgs) < 0) {
        ShowDbError();
        return -1;
    }
    gvarMsgCache = std::move(msgs);
    gstrSql = QStringLiteral("SELECT sys_para_code,sys_para_value FROM sys_comm_para ORDER BY sys_para_code");
    QueryResult paras;
    if (DbSelect(gstrSql, paras) < 0) {
        ShowDbError();
        return -1;
    }
    gvarSysPara = std::move(paras);
    return 0;
}

namespace {
// The old runtime's Val: the leading numeric part, 0 when there is none.
double leadingNumber(const QString &s)
{
    int i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    const int start = i;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        ++i;
    bool dot = false;
    while (i < s.size() && (s[i].isDigit() || (s[i] == u'.' && !dot))) {
        dot = dot || s[i] == u'.';
        ++i;
    }
    return s.mid(start, i - start).toDouble();
}

// Leading decimal digits only: a code such as QR_ADDR counts as 0.
long codeNumber(const QString &code)
{
    int i = 0;
    while (i < code.size() && code[i] == u' ')
        ++i;
    const int start = i;
    while (i < code.size() && code[i].isDigit())
        ++i;
    return code.mid(start, i - start).toLong();
}

// The row of each code, found once per loaded table: the desk asks for parameters many times per scan.
struct ParaRows {
    QHash<long, int> row;
    QueryResult kept;  // shares the cells: while kept, the same cells mean the same table
};

bool paraValue(long code, QString &value)
{
    static ParaRows index;
    if (!index.kept.sameCells(gvarSysPara)) {
        index = ParaRows{{}, gvarSysPara};
        for (int row = gvarSysPara.recordCount() + 1; row >= 2; --row)  // the first row of a code wins
            index.row.insert(codeNumber(gvarSysPara.text(row, 0)), row);
    }
    const auto found = index.row.constFind(code);
    if (found == index.row.cend())
        return false;
    value = gvarSysPara.text(*found, 1);
    return true;
}
}

QVariant GetSysPara(int code)
{
    QString value;
    const bool found = paraValue(code == 142 ? 14 : code, value);
    switch (code) {
    case 36: case 37: case 45: case 54:
        // A deleted row switches the check off (0); an empty value of a row that is there leaves the
        // desk's setting as it was, so the two must not read alike.
        return found ? value : QStringLiteral("0");
    case 3: case 39: case 40: case 4: case 7: case 11:
        return value == QLatin1String("1");
    case 29:
        return value.trimmed() == QLatin1String("1");
    case 5: case 6: case 8: case 9: case 10: case 12:
        return leadingNumber(value);
    case 14:
        return value.section(u',', 0, 0);
    case 142: {
        const int comma = value.indexOf(u',');
        if (comma < 0)
            return QString();
        return value.mid(comma + 1).section(u',', 0, 0);
    }
    case 20:
        value.replace(u'_', u' ');
        return value.isEmpty() ? QStringLiteral(" ") : value;
    case 22:
        return value.trimmed();
    case 28:
        value = value.trimmed();
        if (value.isEmpty())
            return -1;
        return value;
    default:
        return value;
    }
}

QString ClientVersionText(int major, int minor, int revision)
{
    return QString::number(major) + u'.' + QString::number(minor) + u'.' + QString::number(revision).left(2);
}

QString ClientVersionText()
{
    return ClientVersionText(ZOVI_VERSION_MAJOR, ZOVI_VERSION_MINOR, ZOVI_VERSION_REVISION);
}
}

namespace basLTMore {
QVariant GetParaValue(const QString &code)
{
    using basLibCommon::gvarSysPara;
    for (int row = 2; row < gvarSysPara.recordCount() + 2; ++row)
        if (gvarSysPara.text(row, 0).trimmed() == code)
            return gvarSysPara.text(row, 1);
    return QString();
}
}
