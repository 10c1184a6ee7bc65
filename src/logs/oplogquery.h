#pragma once
// The operation log's business areas, interface codes and the statements of its search and count
// (日志查询, 日志统计), kept apart from the windows so the filters can be checked on the database.
#include <QString>
#include <QStringList>

namespace logs {

// The areas in the order of the area list; position 0 is "[不限]". 统计 (7) stands before 系统 (6).
const QStringList &AreaCaptions();
// The list position an area digit selects ("6" gives 7, "7" gives 6); 0 for an empty head.
int AreaPosition(const QString &head);
// "流通" gives "4"; any other text, "[不限]" too, gives "0".
QString AreaCodeOfName(const QString &caption);
// The caption of a log_type code's area; "" for a code outside the areas.
QString AreaNameOfCode(const QString &logType);

// The interface codes that act as workers, as listed (padded to four), with their captions.
struct PseudoWorker {
    const char *code;
    const char *caption;
};
const QList<PseudoWorker> &PseudoWorkers();
// A worker list entry: the code trimmed and padded to four characters (a longer one stays whole),
// four blanks, the name.
QString WorkerEntry(const QString &code, const QString &name);
// The code an entry of a list stands for: its text before the first blank, trimmed.
QString EntryCode(const QString &entry);

// What the panel restricts; an empty text restricts nothing.
struct OpLogFilter {
    QString from, to;          // "yyyy-MM-dd", both inclusive
    QString area;              // area digit
    QString logType;
    QString worker;
    QString computer;
    // search only
    QString marcRecNo;         // used only when exactly ten characters after trimming
    QString propNo, certId;
    QString data[3];
};

QString LogSearchSql(const OpLogFilter &f);
QString LogStatSql(const OpLogFilter &f);
}
