/*
 * Keeps news items as XML files on disk and reads the two inputs they come from: a channel list in
 * a GBK ini file and the XML answers of the channels. LoadNewsChannels fills the shared table
 * gvarNewsChannels, and CheckAddress turns a channel's base address into a request. A saved answer
 * becomes NewsRecords through ReadNewsAnswer; WriteNewsXml stores each in its own folder, and
 * ReadNewsXml reads it back. The id becomes part of a path there, so IsSafeNewsId has to be asked
 * before a record is written.
 */
#include "extensions/news/newsstore.h"

#include "platform/gbk.h"
#include "runtime/basLibCommon.h"
#include "runtime/fileutil.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QDate>
#include <QUrl>
#include <QRegularExpression>
#include <QSaveFile>

namespace news {

QueryResult gvarNewsChannels;

QString InfoCenterFolder() { return basLibCommon::gstrPath[0] + QStringLiteral("InfoCenter/"); }
QString NewsFolder() { return InfoCenterFolder() + QStringLiteral("News/"); }
QString NewsItemFolder(const QString &newsId) { return NewsFolder() + newsId; }

bool IsSafeNewsId(const QString &newsId)
{
    // Judges the trimmed id, while NewsItemFolder uses the id as given. Both see the same text for
    // ids from ReadNewsAnswer, which trims them.
    const QString id = newsId.trimmed();
    if (id.isEmpty() || id == u"." || id == u"..")
        return false;
    for (const QChar c : id)
        if (c == u'\\' || c == u'/' || c == u':' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

bool IsSafeChannelKey(const QString &key)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return pattern.match(key).hasMatch();
}

void LoadNewsChannels(const QString &settingFile)
{
    QVector<QPair<QString, QString>> channels;
    QFile file(settingFile);
    if (!settingFile.isEmpty() && file.open(QIODevice::ReadOnly)) {
        bool inSection = false;
        QStringList seen;
        for (const QString &raw : platform::fromGbk(file.readAll()).split(u'\n')) {
            const QString line = raw.trimmed();
            if (line.startsWith(u'[')) {
                // Any other section header ends the channel section, and a second [Channels]
                // header resumes it.
                inSection = line.compare(QStringLiteral("[Channels]"), Qt::CaseInsensitive) == 0;
                continue;
            }
            const qsizetype eq = line.indexOf(u'=');
            // eq <= 0 drops lines without "=" as well as lines with nothing before it.
            if (!inSection || eq <= 0 || line.startsWith(u';'))
                continue;
            const QString key = line.left(eq).trimmed();
            const QString address = line.mid(eq + 1).trimmed();
            // The first of two keys that differ only in case wins. The address must end with "/"
            // because CheckAddress appends the page name directly.
            if (!IsSafeChannelKey(key) || seen.contains(key, Qt::CaseInsensitive) || !address.endsWith(u'/'))
                continue;
            seen << key;
            channels.append({key, address});
        }
    }
    if (channels.isEmpty()) {
        gvarNewsChannels = QueryResult();
        return;
    }
    QueryResult result(int(channels.size()), 3);
    for (int i = 0; i < channels.size(); ++i) {
        // Index 0 goes to row 2, the row of channel 1, so two channels fill rows 2 and 3. Field 1
        // is left unset.
        result.set(i + 2, 0, channels[i].first);
        result.set(i + 2, 2, channels[i].second);
    }
    gvarNewsChannels = result;
}

QString CheckDate(const QString &lastNewsTime)
{
    // A channel may write its times in its own form ("2025/3/2 8:00:00"): the date part is read as a
    // year, month and day whatever separates them.
    const QString datePart = lastNewsTime.trimmed().section(QRegularExpression(QStringLiteral("[\\sT]")), 0, 0);
    // "2025/3/2 8:00:00" arrives here as "2025/3/2", splits into 2025, 3 and 2, and leaves as
    // "2025-03-02".
    const QStringList parts = datePart.split(QRegularExpression(QStringLiteral("[-/.]")));
    if (parts.size() == 3) {
        // toInt gives 0 for a part that is no number, and QDate accepts no year, month or day 0,
        // so such text falls through to the unchanged return.
        const QDate d(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
        if (d.isValid())
            return d.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return datePart;
}

QString CheckAddress(const QString &base, const QString &lastNewsTime)
{
    // Encoding matters for a date part that CheckDate passed through unchanged: "2025/13/1"
    // becomes "2025%2F13%2F1".
    return base + QStringLiteral("CheckLastNews.aspx?lasttime=")
        + QString::fromLatin1(QUrl::toPercentEncoding(CheckDate(lastNewsTime)));
}

namespace {
// Looks at direct children only and takes the first match in any case. A missing child gives the
// same empty text as an empty one, so callers cannot tell them apart.
QString childText(const QDomElement &parent, const char *name)
{
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.localName().isEmpty() ? e.tagName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0
                                    : e.localName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return e.text();
    return {};
}

QString nameOf(const QDomNode &node) { return node.localName().isEmpty() ? node.nodeName() : node.localName(); }

bool loadXml(const QString &path, QDomDocument &doc)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The parser takes the declared encoding; an unknown one is an unreadable answer.
    return bool(doc.setContent(&file, true));
}
}

// Rows are returned unchecked: one without NEWS_ID comes back with an empty NewsID, which the
// caller has to sort out. Nodes beside the root element, such as comments, have no child elements
// and add nothing.
QVector<NewsRecord> ReadNewsAnswer(const QString &path)
{
    QVector<NewsRecord> rows;
    QDomDocument doc;
    if (!loadXml(path, doc))
        return rows;
    for (QDomNode top = doc.firstChild(); !top.isNull(); top = top.nextSibling())
        for (QDomElement table = top.firstChildElement(); !table.isNull(); table = table.nextSiblingElement()) {
            if (nameOf(table).compare(QLatin1String("Table"), Qt::CaseInsensitive) != 0)
                continue;
            NewsRecord r;
            r.NewsID = childText(table, "NEWS_ID").trimmed();
            r.Subject = childText(table, "SUBJECT");
            r.Content = childText(table, "CONTENT");
            r.LinkUrl = childText(table, "LINKURL");
            r.NewsType = childText(table, "NEWS_TYPE");
            r.IssueTime = childText(table, "ISSUE_TIME").trimmed();
            r.IssueOrgName = childText(table, "ISSUE_ORGNAME");
            rows.append(r);
        }
    return rows;
}

bool WriteNewsXml(const NewsRecord &record, QString *error)
{
    const QString folder = NewsItemFolder(record.NewsID);
    // The folder must exist first, since QSaveFile creates the file but not its folder.
    if (mUtility::CreateFolderTree(folder) != 0) {
        if (error)
            *error = QStringLiteral("无法创建文件夹 ") + QDir::toNativeSeparators(folder);
        return false;
    }
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("News"));
    doc.appendChild(root);
    // These names must match the ones ReadNewsXml asks for. Readed is not among them, so that mark
    // is not stored.
    const QPair<const char *, QString> fields[] = {
        {"NewsID", record.NewsID},   {"Subject", record.Subject},     {"Content", record.Content},
        {"LinkUrl", record.LinkUrl}, {"NewsType", record.NewsType},   {"IssueTime", record.IssueTime},
        {"IssueOrgName", record.IssueOrgName}};
    for (const auto &[name, value] : fields) {
        QDomElement e = doc.createElement(QString::fromLatin1(name));
        e.appendChild(doc.createTextNode(value));
        root.appendChild(e);
    }
    // QSaveFile writes to a temporary file and replaces news.xml on commit, so a failed write
    // leaves an earlier news.xml intact.
    QSaveFile file(folder + QStringLiteral("/news.xml"));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(doc.toByteArray(-1));
        // commit also fails when the write before it failed, which is why the result of write is
        // not tested.
        if (file.commit())
            return true;
    }
    if (error)
        *error = QStringLiteral("无法写入文件 ") + QDir::toNativeSeparators(file.fileName()) + QStringLiteral("：")
            + file.errorString();
    return false;
}

bool ReadNewsXml(const QString &path, NewsRecord &record)
{
    // Cleared first, so that no field of a former record survives an early return.
    record = NewsRecord();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDomDocument doc;
    if (!doc.setContent(&file, true))
        return true;
    const QDomElement root = doc.documentElement();
    record.NewsID = childText(root, "NewsID").trimmed();
    record.Subject = childText(root, "Subject");
    record.Content = childText(root, "Content");
    record.LinkUrl = childText(root, "LinkUrl");
    record.NewsType = childText(root, "NewsType");
    record.IssueTime = childText(root, "IssueTime").trimmed();
    record.IssueOrgName = childText(root, "IssueOrgName");
    return true;
}
}
