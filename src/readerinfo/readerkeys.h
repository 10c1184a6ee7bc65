#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace readerinfo {

// The reader keys of a text file, GBK or Unicode marked by a byte-order mark: one a line (separator
// empty) or between separators, where a CR or LF also ends a value; each trimmed of blanks and
// upper-cased, empty ones left out. keepGoing is asked between pieces of the file; false ends the read
// with the values so far, as does a read error.
QStringList ReadReaderKeys(const QString &path, const QString &separator, const std::function<bool()> &keepGoing = {});
// Has the server list in the connection's lt_tmp_table the readers that the base query with one key
// condition per value finds. 0, or -1 (reported) when the call failed or there was no value.
int SearchReaderData(const QString &baseSql, const QStringList &values, const QString &key);

// A date as typed into the search: year, month and day with "-", "/" or "." between them; invalid
// when the text is not one.
QDate TypedDate(const QString &text);

}  // namespace readerinfo
