#pragma once
// Circulation recovery without its window: staging a log file in circ_recover, the listing, the loan
// matcher, the check and the replay of listed rows, the recovery log, and deleting staged rows. Every
// step reports through its result; nothing here shows a box.
#include "recovery/logline.h"
#include "runtime/QueryResult.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <functional>

namespace recovery {

// ---- import -----------------------------------------------------------------------------------

// The rejected-lines file of an imported file: its name without the last four characters + "_err.txt".
QString ErrFileName(const QString &file);

struct ImportResult {
    bool opened = false;  // false: the file is missing or the rejected-lines file could not be made
    QString error;        // why it did not open ("" for a missing file: nothing to say)
    int imported = 0;
    int rejected = 0;
    bool stopped = false;  // the progress callback asked to stop
};
// Stages every line of file under format, each in a transaction of its own, keyed importTime + "-" +
// its line number ("0000"). A blank line is skipped but numbered. A line refused (too few fields, or by
// the database, also at its commit) is written with its reason to the rejected-lines file, which is
// made even when nothing is refused. progress runs before every line and after it (with the counts so
// far); answering false stops the import there.
ImportResult ImportLogFile(const QString &file, LogFormat format, const QString &importTime,
                           const std::function<bool(const ImportResult &)> &progress = {});

// ---- listing ----------------------------------------------------------------------------------

// circ_type, circ_time, circ_redr_id, circ_book_id, circ_loca, circ_wkr, circ_check, circ_flag,
// circ_remark, circ_id of the staged rows from..to ("yyyy-mm-ddhh:mm:ss") of one kind of log.
QString ListingSql(const QString &from, const QString &to, bool offline);
enum ListCol { LType = 0, LTime, LReader, LBook, LLoca, LWkr, LCheck, LFlag, LRemark, LId };

// ---- the matcher ------------------------------------------------------------------------------

enum MatchMode : short { MatchLoan = 0, MatchReturn = 1 };
// How the recorded loans of a copy stand against a logged loan (mode 0) or return (any other mode)
// at time: -1 the query failed (its description in *error), 0 it may be written, 1 already recorded,
// 2 a later current loan (loan) / no open loan begun by then (return), 3 several open loans begun by
// then, 9 no loan of this reader and copy at all. tick runs before every row walked.
short MatchLoanRecord(const QString &propNo, const QString &certId, const QString &time, short mode,
                      QString *error = nullptr, const std::function<void()> &tick = {});

// ---- check and replay ---------------------------------------------------------------------------

struct RowOutcome {
    bool passed = false;   // check: passed; replay: succeeded
    bool counted = true;   // replay: counts towards succeeded or failed
    bool skipped = false;  // check: listed as checked already, nothing done
    QString reason;
};

// The recovery log of a day: the LOG folder, "yyyy-mm-dd" and "_RecoverLog.txt".
QString RecoveryLogFileName(const QDate &clientDate);

// The check and the replay of one listing. The listing stays as read; what the replay has done since
// is kept beside it, so a row is never written twice.
class Recovery
{
public:
    explicit Recovery(const QueryResult &listing) : m_list(listing) {}
    int rows() const { return m_list.recordCount(); }
    const QueryResult &listing() const { return m_list; }

    // Row r (from 0): the check's outcome; a passed row, or one of an unknown type, is marked checked.
    RowOutcome check(int r);
    // Row r (from 0) replayed in a transaction of its own; a succeeded row is marked done with it.
    // Outcome and key lines go to logLines (the caller appends them to the recovery log).
    RowOutcome replay(int r, QStringList *logLines);
    // Whether row r is done: listed so, or done by a replay since the listing.
    bool done(int r) const;

    std::function<void()> tick;  // lets window events run inside the matcher

private:
    QString cell(int r, int col) const { return m_list.text(r + 2, col); }
    RowOutcome replayLoan(int r, const QStringList &f, QStringList *log);
    RowOutcome replayReturn(int r, const QStringList &f, QStringList *log);
    bool loanFromOffline(const QStringList &f, QString *certId, QString *propNo, QueryResult *reader,
                         QueryResult *copy, QString *reason);
    bool returnFromOffline(const QStringList &f, QueryResult *loan, QString *reason);

    QueryResult m_list;
    QHash<int, bool> m_done;
};

// Whether a fine text of a return line ("1.5", "0/3", "2") reads; fine and suspension days out.
bool ReadFineField(const QString &field, QString *fine, int *days);

// ---- deleting ---------------------------------------------------------------------------------

// One staged row deleted in a transaction of its own: 0, or -1 with the failure pending.
int DeleteStagedRow(const QString &circId);
// Every staged row. The table is locked without waiting first, so a table in use answers at once
// instead of waiting for every other desk's transaction. 0, or -1 with the failure pending.
int TruncateStaging();
}
