#pragma once
// Reading the lines of the desk's daily circulation log ("L" and "R", nine fields) and of the offline
// tool's log ("OL" and "OR", six fields read) for circulation recovery. Import, check and replay read a
// line through the same splitter, so a line means the same to all three.
#include <QString>
#include <QStringList>

class QIODevice;

namespace recovery {

enum class LogFormat { Online, Offline };

// The format a staged line was written in, by its type: "O..." offline, anything else online.
LogFormat FormatOfType(const QString &circType);

// The fields of a line split at "|" (nothing trimmed). An online line has nine fields; older logs could
// hold a "|" inside the attachment, so a longer online line keeps fields 0 to 5, takes the location and
// the worker from its last two fields and joins the ones between them into the attachment. An offline
// line needs six fields and may carry more. A line with too few fields answers false, with the reason
// in *error.
bool SplitLogLine(const QString &line, LogFormat format, QStringList *fields, QString *error = nullptr);

// A date-time as "yyyy-mm-ddhh:mm:ss" when the text reads as one ("yyyy-mm-ddhh:mm:ss", "yyyy-mm-dd
// hh:mm:ss", "yyyy/mm/dd hh:mm:ss", or a bare date at midnight); any other text unchanged.
QString StampText(const QString &text);

// The next line of a log file as text: read up to its LF, its line end (CR LF, LF, a stray CR) dropped,
// GBK decoded. *wholeGbk, when given, tells whether every byte read as GBK. Call only while the device
// is not at its end.
QString ReadLogLine(QIODevice &in, bool *wholeGbk = nullptr);

// The columns of circ_recover that an imported line fills.
struct StagedLine {
    QString type, time, readerId, bookId, location, worker, remark;
};

// The line as staged: under the online format only trimmed (its fields are database values), under
// the offline one upper-cased and trimmed (barcodes typed at the offline tool). An empty result means a
// blank line. The fields are then taken by the format's positions; a line of the other log's types
// ("L" and "R" under the offline format, "OL" and "OR" under the online one) is refused with its
// reason, as its fields would land in the wrong columns. Other types are staged as they stand.
QString PreparedLine(const QString &rawLine, LogFormat format);
bool StageLine(const QString &preparedLine, LogFormat format, StagedLine *out, QString *error);
}
