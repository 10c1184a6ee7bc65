// Stands in for the outside updater: reads CFG/Update/ver.ini of the folder it lies in, appends what
// it read to CFG/Update/updater.log and ends. Exit code 2 when ver.ini is missing or malformed.
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/CFG/Update/");
    QFile ini(folder + QStringLiteral("ver.ini"));
    if (!ini.open(QIODevice::ReadOnly))
        return 2;
    QStringDecoder gbk("GBK");
    const QString text = gbk.decode(ini.readAll());
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (lines.size() == 5 && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() != 4 || lines[0] != QLatin1String("[sys]"))
        return 2;
    const char *keys[] = {"url=", "locVer=", "error="};
    QStringList values;
    for (int i = 0; i < 3; ++i) {
        if (!lines[i + 1].startsWith(QLatin1String(keys[i])))
            return 2;
        values << lines[i + 1].mid(int(qstrlen(keys[i])));
    }
    QFile log(folder + QStringLiteral("updater.log"));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return 1;
    QStringEncoder toGbk("GBK");
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'\t'
                         + values.join(u'\t') + QStringLiteral("\r\n");
    log.write(toGbk.encode(line));
    return 0;
}
