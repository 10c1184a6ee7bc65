#pragma once
// The news store below the program folder: InfoCenter\setting.ini, one folder per news item under
// InfoCenter\News holding its news.xml (and index.htm for a page news), and the channels' answers.
#include "runtime/QueryResult.h"

#include <QString>
#include <QVector>

namespace news {

struct NewsRecord {
    QString NewsID;
    QString Subject;
    QString Content;
    QString LinkUrl;
    QString IssueTime;
    QString IssueOrgName;
    QString NewsType;
    bool Readed = false;
};

// The channels read from setting.ini: the count in element 0, item 0 (here recordCount), channel i
// (from 1) in row i + 1 with its key in field 0 and its base address in field 2.
extern QueryResult gvarNewsChannels;

// "<program folder>InfoCenter/" and below.
QString InfoCenterFolder();
QString NewsFolder();
QString NewsItemFolder(const QString &newsId);

// Whether a NewsID may name a folder of its own below the store (no separators, drive marks or
// control characters, not empty, "." or "..").
bool IsSafeNewsId(const QString &newsId);
// Whether a channel key may name a download and a file: letters, digits, "_" and "-".
bool IsSafeChannelKey(const QString &key);

// Reads the section Channels of setting.ini into gvarNewsChannels (keys in file order; a key that is
// not safe, or an address that does not end with "/", is left out). Empties it when there is none.
void LoadNewsChannels(const QString &settingFile);

// The date part of a last-news time as yyyy-mm-dd, whichever separators the channel wrote it with;
// a date part that reads as no date stays as written.
QString CheckDate(const QString &lastNewsTime);
// The check's address of a channel: base + "CheckLastNews.aspx?lasttime=" + the date part, percent-encoded.
QString CheckAddress(const QString &base, const QString &lastNewsTime);

// The rows of a channel answer ("Table" children of the top-level nodes, names in any case). Nothing
// for a missing or malformed file.
QVector<NewsRecord> ReadNewsAnswer(const QString &file);
// Writes news.xml of the record into its folder; false when the folder or file cannot be written, with
// what failed in *error.
bool WriteNewsXml(const NewsRecord &record, QString *error = nullptr);
// Fills the record from a news.xml; false when the file cannot be read. A file that is no XML leaves
// the record empty and answers true.
bool ReadNewsXml(const QString &file, NewsRecord &record);
}
