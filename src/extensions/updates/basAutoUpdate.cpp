/*
 * Tells the outside updater through ver.ini which server and version to use and starts it, and
 * builds the address of the cloud page. Both read their parameters through paramText, where null
 * becomes an empty text. RunAutoUpdate gives up at the first step it sees fail. The cloud address
 * carries the library name and a check value computed from that name, the client identifier and
 * the server's date.
 */
#include "extensions/updates/basAutoUpdate.h"
#include "platform/gbk.h"
#include "platform/process.h"
#include "runtime/basLibCommon.h"
#include "runtime/clsMD5Chi.h"
#include "runtime/marc/searchterm.h"

#include <QFile>

namespace basLibCommon {
namespace {
QString paramText(int code)
{
    const QVariant v = GetSysPara(code);
    return v.isNull() ? QString() : v.toString();
}

// A CR or LF inside a value would add lines the updater reads as its own keys.
QString oneLine(QString text)
{
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

QString nameWithoutLibrary() { return paramText(1).remove(QStringLiteral("图书馆")); }
}

QString VerIniText(const QString &serverAddress, const QString &serverVersion)
{
    // Both values go in with one arg call: with chained calls a "%2" inside the address would be
    // taken for the next placeholder.
    return QStringLiteral("[sys]\r\nurl=%1/cloud\r\nlocVer=%2\r\nerror=0\r\n")
        .arg(oneLine(serverAddress), oneLine(serverVersion));
}

int RunAutoUpdate()
{
    const QString folder = GetSysInfo(14).toString();
    if (folder.isEmpty())
        return 0;
    QFile ini(LocalPath(folder + QStringLiteral("Update/ver.ini")));
    // The Update folder is the updater's: without it there is nothing to tell and nothing to start.
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    const QByteArray bytes = platform::toGbk(VerIniText(paramText(2), paramText(99)));
    const bool written = ini.write(bytes) == bytes.size();
    // Closed before the updater starts, so that no text is still waiting in the buffer when it
    // reads the file.
    ini.close();
    if (!written)
        return 0;
    platform::startDetached(LocalPath(gstrPath[0] + QString::fromUtf8(kUpdaterProgram)), {});
    return 0;
}

QString GetCloudLibName() { return basBMFunc::PercentEncodeWide(nameWithoutLibrary()); }

QString CloudCheckValue(const QString &libraryName, const QString &serverDate)
{
    QString name = libraryName;
    // GetCloudCheckValue passes parameter 1 as it stands, so the word is dropped here too and the
    // check value fits the name sent in the address.
    name.remove(QStringLiteral("图书馆"));
    QString date = serverDate;
    date.remove(u'-');
    clsMD5Chi md5;
    // A date "2024-03-05" goes in as "20240305". Of a digest starting "0123456789AB", mid(3, 7)
    // keeps "3456789".
    return md5.Md5_String_Calc(QString::fromLatin1(kCloudClientId) + name + date).mid(3, 7).toLower();
}

QString GetCloudCheckValue() { return CloudCheckValue(paramText(1), GetSysInfo(1).toString()); }

QString CloudVisitAddress()
{
    return QString::fromLatin1(kCloudBaseAddress) + QStringLiteral("/cscloud/visit.action?name=") + GetCloudLibName()
           + QStringLiteral("&crc=") + GetCloudCheckValue();
}

void VisitCloud() { platform::openWithDesktop(CloudVisitAddress()); }
}
