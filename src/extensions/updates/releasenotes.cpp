#include "extensions/updates/releasenotes.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

namespace updates {
namespace {

bool named(QStringView local, QLatin1StringView name) { return local.compare(name, Qt::CaseInsensitive) == 0; }

// The value of an attribute by local name, any letter case; firstWins picks among case variants.
QString attribute(const QXmlStreamAttributes &attrs, QLatin1StringView name, bool firstWins)
{
    QString value;
    for (const QXmlStreamAttribute &a : attrs) {
        if (!named(a.name(), name))
            continue;
        value = a.value().toString();
        if (firstWins)
            break;
    }
    return value;
}

struct Property {
    QString name, value;
};

// What a file holds at the two levels read, collected before anything is taken so that a file
// which turns out not to be well-formed contributes nothing.
struct FileContent {
    bool haveProperties = false;
    QList<Property> properties;           // the children of the first properties element
    QList<QXmlStreamAttributes> items;    // the item children of the root, in document order
};

bool readFile(const QString &path, FileContent &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    int depth = 0;
    bool inFirstProperties = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType t = xml.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringView local = xml.name();
            if (depth == 2) {
                if (named(local, QLatin1StringView("properties")) && !out.haveProperties) {
                    out.haveProperties = true;
                    inFirstProperties = true;
                } else if (named(local, QLatin1StringView("item"))) {
                    out.items.append(xml.attributes());
                }
            } else if (depth == 3 && inFirstProperties && named(local, QLatin1StringView("property"))) {
                const QXmlStreamAttributes attrs = xml.attributes();
                out.properties.append({attribute(attrs, QLatin1StringView("name"), true),
                                       attribute(attrs, QLatin1StringView("value"), true)});
            }
        } else if (t == QXmlStreamReader::EndElement) {
            if (depth == 2)
                inFirstProperties = false;
            --depth;
        }
    }
    return !xml.hasError();
}

// True when the signature property matches before any that differs; the release time is the last
// one read before the walk stopped.
bool readProperties(const QList<Property> &properties, const QString &signature, QString &releaseTime)
{
    bool answer = false;
    for (const Property &p : properties) {
        if (p.name == QStringLiteral("数字签名")) {
            if (p.value != signature)
                break;
            answer = true;
        } else if (p.name == QStringLiteral("发布时间")) {
            releaseTime = p.value;
        }
    }
    return answer;
}
}

void LoadUpdatingFile(const QString &path, const QString &signature, QList<UpdatingItem> &items)
{
    FileContent content;
    if (!readFile(path, content))
        return;
    QString releaseTime;
    if (content.haveProperties && !readProperties(content.properties, signature, releaseTime))
        return;
    if (releaseTime.isEmpty())
        return;
    for (const QXmlStreamAttributes &attrs : content.items) {
        UpdatingItem item;
        item.IssueID = releaseTime;
        item.FilePath = path;
        item.Subject = attribute(attrs, QLatin1StringView("subject"), false);
        item.Catalog = attribute(attrs, QLatin1StringView("catalog"), false);
        item.Date = attribute(attrs, QLatin1StringView("date"), false);
        item.Level = attribute(attrs, QLatin1StringView("level"), false);
        item.Descript = attribute(attrs, QLatin1StringView("descript"), false);
        items.append(item);
    }
}

bool LoadUpdatings(QString &strPath, const QString &strSignature, QList<UpdatingItem> &items)
{
    if (strPath.endsWith(u'\\') || strPath.endsWith(u'/'))
        strPath.chop(1);
    if (strPath.isEmpty())
        return false;
    QString local = strPath;
    local.replace(u'\\', u'/');
    const QDir folder(local);
    if (!folder.exists())
        return false;
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo &f : files)
        LoadUpdatingFile(f.absoluteFilePath(), strSignature, items);
    return true;
}
}
