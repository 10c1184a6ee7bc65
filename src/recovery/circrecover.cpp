/*
 * Restores lost loans and returns from circulation log files. ImportLogFile stages the lines in
 * circ_recover, ListingSql selects them by time, and Recovery then checks or replays them row by
 * row. Both steps turn the barcodes of offline lines into database keys and ask MatchLoanRecord
 * whether the entry already exists or still fits. A replay writes the loan or return and sets the
 * row's circ_flag in one transaction, so a row is not replayed twice. Statements are built in the
 * shared gstrSql, and errors are picked up from the shared gudtDbError.
 */
#include "recovery/circrecover.h"

#include "circ/circrule.h"
#include "circ/duedate.h"
#include "circ/signature.h"
#include "desk/deskglobals.h"
#include "lending/lendjob.h"
#include "platform/gbk.h"
#include "returning/overdue.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "runtime/money.h"

#include <QFile>
#include <QFileInfo>

namespace recovery {

using namespace basLibCommon;

namespace {

// The pending error's description, taken and cleared: the loops report it in their own texts.
QString takeError()
{
    // Copied before clearing, since ClearDbError() would take the text with it. Callers that roll
    // back afterwards call this first, to have the description of the failed statement.
    const QString desc = gudtDbError.ErrDesc;
    ClearDbError();
    return desc;
}

bool appendGbk(QFile &file, const QString &line) { return file.write(platform::toGbk(line + QStringLiteral("\r\n"))) >= 0; }

// The circ_rule cache's columns read here.
enum RuleCol { RuleNo = 0, RuleTimeUnit = 2 };
}

// ---- import -----------------------------------------------------------------------------------

QString ErrFileName(const QString &file) { return file.left(file.size() - 4) + QStringLiteral("_err.txt"); }

// Stages a log file line by line, each line in its own transaction, so a stop or a bad line leaves
// the earlier ones in place. opened stays false when either file cannot be opened, and error is
// filled only for the reject file. importTime becomes part of each row's circ_id and must differ
// between imports, because later updates and deletes find a row by that id alone.
ImportResult ImportLogFile(const QString &file, LogFormat format, const QString &importTime,
                           const std::function<bool(const ImportResult &)> &progress)
{
    ImportResult res;
    QFile in(file);
    if (!QFileInfo(file).isFile() || !in.open(QIODevice::ReadOnly))
        return res;
    // Opened before anything is staged, so no line can be rejected without a place to record it.
    // Append mode keeps the rejects of earlier runs: for day.txt they collect in day_err.txt.
    QFile err(ErrFileName(file));
    if (!err.open(QIODevice::WriteOnly | QIODevice::Append)) {
        res.error = err.fileName() + QStringLiteral("：") + err.errorString();
        return res;
    }
    res.opened = true;
    int lineNo = 1;
    while (!in.atEnd()) {
        // Asked here as well as at the end of the pass, because an empty line skips the end; this
        // one also allows a stop before the first line is read.
        if (progress && !progress(res)) {
            res.stopped = true;
            break;
        }
        bool wholeGbk = true;
        const QString line = PreparedLine(ReadLogLine(in, &wholeGbk), format);
        // Counted before the empty-line test, so the number is the line's position in the file and
        // not its position among the staged rows.
        const int number = lineNo++;
        if (line.isEmpty())
            continue;
        StagedLine s;
        QString reason;
        bool staged = false;
        // a barcode with bytes that did not read would be staged as some other code
        if (!wholeGbk)
            reason = QStringLiteral("日志记录含有不是GBK编码的字节");
        else
            staged = StageLine(line, format, &s, &reason);
        if (staged) {
            const QString circId = importTime + u'-' + QString::number(number).rightJustified(4, u'0');
            gstrSql = QStringLiteral(" insert into circ_recover(circ_type,circ_time,circ_redr_id,circ_book_id,circ_loca,circ_wkr,circ_remark,circ_id) ")
                + QStringLiteral(" values(") + QStringList{SqlStr(s.type), SqlStr(s.time), SqlStr(s.readerId),
                                                            SqlStr(s.bookId), SqlStr(s.location), SqlStr(s.worker),
                                                            SqlStr(s.remark), SqlStr(circId)}.join(u',')
                + u')';
            DbBeginTrans();
            staged = LIB_DB_Execute(gstrSql) == 0;
            if (staged) {
                staged = DbCommitTrans() == 0;
                if (!staged)
                    reason = takeError();
            } else {
                // The description is taken before the rollback, which could otherwise replace it.
                reason = takeError();
                DbRollback();
            }
        }
        if (staged) {
            ++res.imported;
        } else {
            // A rejected line goes to the reject file as two lines, the reason and then the
            // prepared text. The flush after each one keeps the file current if the import is
            // broken off.
            ++res.rejected;
            appendGbk(err, reason);
            appendGbk(err, line);
            err.flush();
        }
        if (progress && !progress(res)) {
            res.stopped = true;
            break;
        }
    }
    return res;
}

// ---- listing ----------------------------------------------------------------------------------

QString ListingSql(const QString &from, const QString &to, bool offline)
{
    // Both bounds are inclusive, so an upper bound without a time of day leaves out that day's
    // later entries. Types starting with O are the offline ones; the other choice lists each
    // remaining type, not just L and R. Sorting by circ_id within the same time keeps entries in
    // file order, so a loan is replayed before the return logged after it.
    return QStringLiteral(" select circ_type,circ_time,circ_redr_id,circ_book_id,")
        + QStringLiteral("        circ_loca,circ_wkr,circ_check,circ_flag,") + QStringLiteral("        circ_remark,circ_id")
        + QStringLiteral(" from circ_recover ") + QStringLiteral(" where circ_time >= ") + SqlStr(from)
        + QStringLiteral(" and circ_time <= ") + SqlStr(to)
        + (offline ? QStringLiteral(" and circ_type like 'O%' ") : QStringLiteral(" and circ_type not like 'O%' "))
        + QStringLiteral(" order by circ_time,circ_id ");
}

// ---- the matcher ------------------------------------------------------------------------------

short MatchLoanRecord(const QString &propNo, const QString &certId, const QString &time, short mode, QString *error,
                      const std::function<void()> &tick)
{
    // Decides how a logged entry stands against the database. For a loan: 0 can be written, 1
    // already there, 2 a later loan of the copy exists. For a return: 0 exactly one open loan
    // fits, 1 already there, 2 no open loan, 3 several, 9 no history for this copy and reader. -1
    // is a failed query, with its text in error if given. The time is normalised first because it
    // is compared with the stored stamps as text.
    const QString at = StampText(time);
    if (mode == MatchLoan)
        gstrSql = QStringLiteral(" select prop_no,lend_date,cert_id from lend_lst ") + QStringLiteral(" where prop_no = ")
            + SqlStr(propNo) + QStringLiteral(" order by lend_date ");
    else
        gstrSql = QStringLiteral(" select prop_no_f,lend_date,ret_date from lend_hist ")
            + QStringLiteral(" where prop_no_f = ") + SqlStr(propNo) + QStringLiteral(" and cert_id_f = ") + SqlStr(certId)
            + QStringLiteral(" order by lend_date ");
    QueryResult rows;
    if (DbSelect(gstrSql, rows) < 0) {
        const QString desc = takeError();
        if (error)
            *error = desc;
        return -1;
    }
    // No rows mean opposite things: a copy with no current loan is free to be lent, but a return
    // without history has nothing to close.
    if (rows.recordCount() == 0)
        return mode == MatchLoan ? 0 : 9;
    int open = 0;
    for (int i = 0; i < rows.recordCount(); ++i) {
        if (tick)
            tick();
        const QString lendDate = rows.text(i + 2, 1);
        // Rows come in order of lend date, so the first equal or later one settles a loan. For an
        // entry of the 3rd, a loan of the 1st is passed over and one of the 5th gives 2.
        if (mode == MatchLoan) {
            if (lendDate == at)
                return 1;
            if (lendDate > at)
                return 2;
        } else {
            // An exact return time wins over open loans seen earlier, which is why the count is
            // judged only after the loop. For a return on the 10th, open loans of the 1st and the
            // 20th count as one, since the second began after the return.
            if (rows.text(i + 2, 2) == at)
                return 1;
            if (rows.text(i + 2, 2).trimmed().isEmpty() && lendDate <= at)
                ++open;
        }
    }
    if (mode == MatchLoan)
        return 0;
    return open == 0 ? 2 : open == 1 ? 0 : 3;
}

// ---- check and replay ---------------------------------------------------------------------------

QString RecoveryLogFileName(const QDate &clientDate)
{
    // One log per day of the client date handed in; the directory comes from the system settings.
    return LocalPath(GetSysInfo(15).toString()) + clientDate.toString(QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral("_RecoverLog.txt");
}

// Splits a field such as "12.50/3" into a fine of 12.50 and 3 suspension days. Without a slash the
// days are 0, and an empty part counts as zero, so "/3" is valid. Negative or unreadable values
// return false and leave both outputs untouched.
bool ReadFineField(const QString &field, QString *fine, int *days)
{
    const qsizetype slash = field.indexOf(u'/');
    const QString money = (slash < 0 ? field : field.left(slash)).trimmed();
    const QString rest = slash < 0 ? QString() : field.mid(slash + 1).trimmed();
    bool ok = true;
    const Money value = money.isEmpty() ? Money() : Money::parse(money, &ok);
    if (!ok || value < Money())
        return false;
    int n = 0;
    if (!rest.isEmpty()) {
        n = rest.toInt(&ok);
        if (!ok || n < 0)
            return false;
    }
    *fine = value.shortText();
    *days = n;
    return true;
}

// The flag cell holds the state at listing time and m_done the rows replayed since. m_done is
// keyed by row number, so it fits only the listing it was filled from.
bool Recovery::done(int r) const { return cell(r, LFlag) != QLatin1String("0") || m_done.value(r); }

// Turns the card number and book barcode of an offline loan into cert_id and prop_no. The two
// result sets go back to the caller as well, because replayLoan needs the reader's type and
// department and the copy's location and circulation type to find a rule. On false, reason is set
// and the two ids are unchanged.
bool Recovery::loanFromOffline(const QStringList &f, QString *certId, QString *propNo, QueryResult *reader,
                               QueryResult *copy, QString *reason)
{
    gstrSql = QStringLiteral(" select a.cert_id,a.redr_type_code,a.r_dep_id from reader a,reader_cert b ")
        + QStringLiteral(" where b.redr_cert_id = ") + SqlStr(f[2]) + QStringLiteral(" and a.cert_id = b.cert_id ");
    if (DbSelect(gstrSql, *reader) < 0) {
        *reason = QStringLiteral("匹配读者错误：") + takeError();
        return false;
    }
    if (reader->recordCount() == 0) {
        *reason = QStringLiteral("未匹配到读者");
        return false;
    }
    // Joined with call_no_lst for the circulation type, so a copy whose call number has no row
    // there is reported as not found.
    gstrSql = QStringLiteral(" select a.prop_no,a.bar_code,a.call_no,a.location,b.CIRC_TYPE_CODE ")
        + QStringLiteral(" from item a,call_no_lst b ") + QStringLiteral(" where a.bar_code = ") + SqlStr(f[3])
        + QStringLiteral(" and a.call_no = b.call_no ");
    if (DbSelect(gstrSql, *copy) < 0) {
        *reason = QStringLiteral("匹配书刊财产错误：") + takeError();
        return false;
    }
    if (copy->recordCount() == 0) {
        *reason = QStringLiteral("未匹配到书刊财产");
        return false;
    }
    *certId = reader->text(2, 0);
    *propNo = copy->text(2, 0);
    return true;
}

// An offline return is resolved by its barcode alone; the reader comes from the copy's current
// loan. Two queries are used so that an unknown copy and a copy not on loan get different reasons.
// The callers read loan by position: 0 prop_no, 3 location, 4 rule number, 5 due date, 6 cert_id.
bool Recovery::returnFromOffline(const QStringList &f, QueryResult *loan, QString *reason)
{
    QueryResult copy;
    gstrSql = QStringLiteral(" select prop_no,bar_code from item ") + QStringLiteral(" where bar_code = ")
        + SqlStr(f[3].trimmed().toUpper());
    if (DbSelect(gstrSql, copy) < 0) {
        *reason = QStringLiteral("匹配书刊错误：") + takeError();
        return false;
    }
    if (copy.recordCount() == 0) {
        *reason = QStringLiteral("未匹配到书刊");
        return false;
    }
    gstrSql = QStringLiteral(" select a.prop_no,a.bar_code,a.call_no,a.location,b.rule_no_f,b.norm_ret_date,c.cert_id ")
        + QStringLiteral(" from item a,lend_lst b,reader c ") + QStringLiteral(" where a.bar_code = ") + SqlStr(f[3])
        + QStringLiteral(" and a.prop_no = b.prop_no ") + QStringLiteral(" and c.cert_id = b.cert_id ")
        + QStringLiteral(" and b.cert_id = c.cert_id");
    if (DbSelect(gstrSql, *loan) < 0) {
        *reason = QStringLiteral("匹配借阅记录错误：") + takeError();
        return false;
    }
    if (loan->recordCount() == 0) {
        *reason = QStringLiteral("未匹配到借阅记录");
        return false;
    }
    return true;
}

// A dry run of replay: it resolves and matches the row in the same way but writes no loan or
// return. A row marked earlier passes without a query, flagged as skipped.
RowOutcome Recovery::check(int r)
{
    RowOutcome out;
    if (cell(r, LCheck) != QLatin1String("0")) {
        out.passed = true;
        out.skipped = true;
        return out;
    }
    const QString type = cell(r, LType);
    bool mark = false;
    if (type == QLatin1String("L") || type == QLatin1String("R") || type == QLatin1String("OL")
        || type == QLatin1String("OR")) {
        QStringList f;
        if (!SplitLogLine(cell(r, LRemark), FormatOfType(type), &f, &out.reason))
            return out;
        // Lines of type L and R already carry the database keys in these fields. For OL and OR
        // they are barcodes, replaced below by what the lookup finds.
        QString certId = f[2], propNo = f[3], time = f[1];
        const bool loan = type.endsWith(u'L');
        if (type == QLatin1String("OL")) {
            QueryResult reader, copy;
            if (!loanFromOffline(f, &certId, &propNo, &reader, &copy, &out.reason))
                return out;
            time = StampText(f[1]);
        } else if (type == QLatin1String("OR")) {
            QueryResult current;
            if (!returnFromOffline(f, &current, &out.reason))
                return out;
            certId = current.text(2, 6);
            propNo = current.text(2, 0);
            time = StampText(f[1]);
        }
        QString error;
        const short m = MatchLoanRecord(propNo, certId, time, loan ? MatchLoan : MatchReturn, &error, tick);
        // An entry that already exists passes too, because its replay writes nothing and merely
        // marks the row as done.
        if (loan) {
            switch (m) {
            case 0: out.passed = true; break;
            case 1: out.passed = true; out.reason = QStringLiteral("借阅记录已存在"); break;
            case 2: out.reason = QStringLiteral("存在其他未归还借阅记录，不能恢复"); break;
            default: out.reason = QStringLiteral("匹配借阅记录出错，不能恢复：") + error; break;
            }
        } else {
            switch (m) {
            case 0: out.passed = true; break;
            case 1: out.passed = true; out.reason = QStringLiteral("还书记录已存在"); break;
            case 2: out.reason = QStringLiteral("无还书时间前的有效借阅记录，不能恢复还书记录"); break;
            case 3: out.reason = QStringLiteral("有多条还书时间前的有效借阅记录，不能恢复还书记录"); break;
            case 9: out.reason = QStringLiteral("未匹配到对应的借阅记录，不能恢复还书记录"); break;
            default: out.reason = QStringLiteral("匹配还书记录出错，不能恢复：") + error; break;
            }
        }
        // A row that fails stays unmarked, so the next check tries it again, for example once the
        // loan belonging to a return has been restored.
        mark = out.passed;
    } else {
        mark = true;  // a line of another type can never be replayed: marked, not passed
    }
    if (mark) {
        gstrSql = QStringLiteral(" update circ_recover set circ_check = '1' ") + QStringLiteral(" where circ_id = ")
            + SqlStr(cell(r, LId));
        if (LIB_DB_Execute(gstrSql) < 0 || DbCommitTrans() < 0)
            ClearDbError();  // the mark is a convenience: the row is checked again next time
    }
    return out;
}

// Replays one row inside a transaction: lock the staged row, write the loan or return, set
// circ_flag, commit. Each other way out ends in the rollback at the bottom, which also releases
// the lock.
RowOutcome Recovery::replay(int r, QStringList *logLines)
{
    RowOutcome out;
    auto logged = [&](const QString &line) { logLines->append(line + QStringLiteral(" | ") + cell(r, LRemark)); };
    // A row done already is never written again, also once 清理 has taken it out of the table since.
    if (done(r)) {
        out.passed = true;
        out.counted = false;
        out.reason = QStringLiteral("已恢复记录");
        return out;
    }
    DbBeginTrans();
    // The row is taken for this replay; another desk replaying the same listing fails it at once
    // instead of writing the same loan or return again.
    QueryResult flag;
    gstrSql = QStringLiteral(" select circ_flag from circ_recover where circ_id = ") + SqlStr(cell(r, LId))
        + QStringLiteral(" for update nowait");
    // With "nowait" a row locked by another connection is an error and not a wait, so the failure
    // text speaks of a record in use.
    if (DbSelect(gstrSql, flag) < 0) {
        out.reason = QStringLiteral("汇总记录正在使用，不能恢复：") + takeError();
        logged(out.reason);
    } else if (flag.recordCount() == 0) {
        out.reason = QStringLiteral("汇总记录已不存在");
        logged(out.reason);
    } else if (flag.text(2, 0) != QLatin1String("0")) {
        // Another desk finished this row after it was listed. It passes without being counted, and
        // the marking below also enters it in m_done, so the next call returns early.
        out.passed = true;
        out.counted = false;
        out.reason = QStringLiteral("已恢复记录");
    } else {
        const QString type = cell(r, LType);
        QStringList f;
        if (type == QLatin1String("L") || type == QLatin1String("OL") || type == QLatin1String("R")
            || type == QLatin1String("OR")) {
            if (!SplitLogLine(cell(r, LRemark), FormatOfType(type), &f, &out.reason)) {
                logged(out.reason);
            } else {
                // Trimmed here, so the replay functions compare and store the fields without
                // padding.
                for (QString &x : f)
                    x = x.trimmed();
                out = type.endsWith(u'L') ? replayLoan(r, f, logLines) : replayReturn(r, f, logLines);
            }
        } else {
            out.counted = false;  // marked done below, neither succeeded nor counted
        }
    }
    // True for a row replayed, for one found to exist already, and for a line of another type,
    // which is uncounted and has no reason. A failed row keeps its flag at 0 and can be replayed
    // again.
    const bool mark = out.passed || (!out.counted && out.reason.isEmpty());
    if (mark) {
        gstrSql = QStringLiteral(" update circ_recover set circ_flag = '1' ") + QStringLiteral(" where circ_id = ")
            + SqlStr(cell(r, LId));
        // The flag is committed together with the loan or return, so neither survives without the
        // other. m_done is set only after the commit, or a failed row would look finished.
        if (LIB_DB_Execute(gstrSql) == 0 && DbCommitTrans() == 0) {
            m_done.insert(r, true);
            return out;
        }
        // the window puts "恢复失败：" before the reason
        out.passed = false;
        out.counted = true;
        out.reason = takeError();
        logged(QStringLiteral("恢复失败：") + out.reason);
    }
    DbRollback();
    return out;
}

// Runs inside replay's transaction and expects trimmed fields. A loan that can still be current
// goes through force_lend; one overtaken by a later loan is written straight to lend_hist.
RowOutcome Recovery::replayLoan(int r, const QStringList &f, QStringList *log)
{
    RowOutcome out;
    const QString remark = cell(r, LRemark);
    // Sets the outcome and logs the reason with the raw line. It returns the outcome, so a failing
    // branch can end with a single return.
    auto fail = [&](const QString &reason) {
        out.passed = false;
        out.reason = reason;
        log->append(reason + QStringLiteral(" | ") + remark);
        return out;
    };
    QString certId, propNo, lendTime, due, ruleNo, attachment, location, worker;
    // An L line carries its own due date, rule number and attachment. An OL line has none of them,
    // so the rule is looked up and the due date calculated from it, while the attachment stays
    // empty.
    if (cell(r, LType) == QLatin1String("L")) {
        certId = f[2], propNo = f[3], lendTime = f[1], due = f[4], ruleNo = f[5], attachment = f[6];
        location = f[7], worker = f[8];
    } else {
        QueryResult reader, copy;
        QString reason;
        if (!loanFromOffline(f, &certId, &propNo, &reader, &copy, &reason))
            return fail(reason);
        const int rule = basLTFunc::FindCircRule(copy.text(2, 3), copy.text(2, 4), reader.text(2, 1), reader.text(2, 2));
        if (rule < 0)
            return fail(QStringLiteral("未匹配到规则"));
        lendTime = StampText(f[1]);
        // the due date counts from the logged lend time, under a day rule as under an hour rule
        due = lending::LendDueDate(rule, copy.text(2, 3), lendTime);
        // FindCircRule gives an index from 0 and cached records start at 2, so rule 0 is read from
        // row 2.
        ruleNo = basCodeFunc::gvarCircRule.text(rule + 2, RuleNo);
        location = f[4], worker = f[5];
    }
    const QString key = propNo + u'|' + certId + u'|' + lendTime;
    // The arguments go by position, so their order must match the procedure's. The signature is
    // computed from the same lend time and property number that are passed here.
    const QString call = QStringLiteral("force_lend ")
        + QStringList{SqlStr(certId), SqlStr(propNo), SqlStr(due), SqlStr(ruleNo), SqlStr(attachment), SqlStr(worker),
                      SqlStr(QStringLiteral("0")), SqlStr(QStringLiteral("0")), SqlStr(QStringLiteral("0")),
                      SqlStr(location), SqlStr(lendTime), SqlStr(basLTMore::LendSignature(lendTime, propNo))}
              .join(u',');
    QString error;
    // Matched again although the row may have been checked before, since the loans can have
    // changed in between.
    switch (MatchLoanRecord(propNo, certId, lendTime, MatchLoan, &error, tick)) {
    case 0:
        if (LIB_DB_CallProc(call) < 0)
            return fail(QStringLiteral("恢复借阅错误：") + takeError());
        out.passed = true;
        return out;
    case 1:
        out.passed = true;
        out.reason = QStringLiteral("借阅记录已存在，无需恢复");
        log->append(out.reason + QStringLiteral(" | ") + remark);
        return out;
    // A newer loan holds the copy, so this one must have ended. Lent on the 1st, returned on the
    // 6th and lent again on the 8th: the loan of the 1st becomes a history row closed on the 6th,
    // and the current loan stays untouched.
    case 2: {
        const QString overtaken = QStringLiteral("存在其他未归还借阅记录，恢复借阅错误：");
        QueryResult hist;
        gstrSql = QStringLiteral(" select * from lend_hist ") + QStringLiteral(" where cert_id_f = ") + SqlStr(certId)
            + QStringLiteral(" and prop_no_f = ") + SqlStr(propNo) + QStringLiteral(" and lend_date = ") + SqlStr(lendTime);
        if (DbSelect(gstrSql, hist) < 0)
            return fail(overtaken + takeError());
        // The history already has this loan by reader, copy and lend time, so a second row would
        // duplicate it.
        if (hist.recordCount() > 0) {
            out.passed = true;
            return out;
        }
        QueryResult ret;
        // The closing return is sought among the staged rows, at or after the lend time and oldest
        // first, so row 2 is the one that ended this loan. Without it the replay fails: the
        // returns must be imported too.
        gstrSql = QStringLiteral(" select a.circ_time as ret_date,a.circ_loca as code2,a.circ_wkr as ret_wkr,b.marc_rec_no,b.call_no,c.cls_id,b.location,a.circ_loca as ret_loca ")
            + QStringLiteral(" from circ_recover a,item b,call_no_lst c ")
            + QStringLiteral(" where a.circ_book_id = b.prop_no and b.call_no = c.call_no ")
            + QStringLiteral(" and (a.circ_type = 'R' or a.circ_type='OR')") + QStringLiteral(" and a.circ_time >= ")
            + SqlStr(lendTime) + QStringLiteral(" and a.circ_redr_id = ") + SqlStr(certId)
            + QStringLiteral(" and a.circ_book_id = ") + SqlStr(propNo) + QStringLiteral(" order by a.circ_time ");
        if (DbSelect(gstrSql, ret) < 0)
            return fail(overtaken + takeError());
        if (ret.recordCount() == 0)
            return fail(overtaken);
        // location_f takes the copy's own location, while code1 and code2 take the places of
        // lending and return from the logs. The values are joined by position and must keep the
        // order of the column list.
        gstrSql = QStringLiteral(" insert into lend_hist(cert_id_f,prop_no_f,") + QStringLiteral("                       location_f,lend_date,")
            + QStringLiteral("                       ret_date,rule_no_f,") + QStringLiteral("                       resp_wkr,ret_wkr,")
            + QStringLiteral("                       call_no,cls_id,") + QStringLiteral("                       attachment,norm_ret_date,")
            + QStringLiteral("                       code1,code2) ") + QStringLiteral(" values (")
            + QStringList{SqlStr(certId), SqlStr(propNo), SqlStr(ret.text(2, 6)), SqlStr(lendTime), SqlStr(ret.text(2, 0)),
                          SqlStr(ruleNo), SqlStr(worker), SqlStr(ret.text(2, 2)), SqlStr(ret.text(2, 4)),
                          SqlStr(ret.text(2, 5)), SqlStr(attachment), SqlStr(due), SqlStr(location), SqlStr(ret.text(2, 7))}
                  .join(u',')
            + u')';
        if (LIB_DB_Execute(gstrSql) < 0)
            return fail(overtaken + takeError());
        out.passed = true;
        return out;
    }
    default:
        fail(QStringLiteral("匹配借阅记录出错，不能恢复：") + error);
        log->append(key);
        return out;
    }
}

// Closes a loan through force_ret, inside replay's transaction. An R line supplies the overdue
// count and fine as logged; for an OR line they are calculated from the copy's current loan, which
// must therefore exist.
RowOutcome Recovery::replayReturn(int r, const QStringList &f, QStringList *log)
{
    RowOutcome out;
    const QString remark = cell(r, LRemark);
    auto fail = [&](const QString &reason) {
        out.passed = false;
        out.reason = reason;
        log->append(reason + QStringLiteral(" | ") + remark);
        return out;
    };
    QString propNo, certId, retTime, overdue, fine, location, worker;
    QStringList deskTerms;  // due date, unit and remark; "R" lines keep the loan's own
    int days = 0;
    if (cell(r, LType) == QLatin1String("R")) {
        propNo = f[3], certId = f[2], retTime = f[1], overdue = f[4], location = f[7], worker = f[8];
        // The overdue value is converted only to prove that it is a whole number; the text itself
        // is passed on.
        bool ok = false;
        overdue.toInt(&ok);
        if (!ok || !ReadFineField(f[5], &fine, &days))
            return fail(QStringLiteral("还书记录的超期或罚金无法识别：") + f[4] + u'|' + f[5]);
    } else {
        QueryResult loan;
        QString reason;
        if (!returnFromOffline(f, &loan, &reason))
            return fail(reason);
        propNo = loan.text(2, 0);
        certId = loan.text(2, 6);
        retTime = StampText(f[1]);
        const QueryResult &rules = basCodeFunc::gvarCircRule;
        int ruleRow = 2;  // a rule no longer cached: the first one fines, as at the desk
        for (int i = 0; i < rules.recordCount(); ++i)
            if (rules.text(i + 2, RuleNo) == loan.text(2, 4)) {
                ruleRow = i + 2;
                break;
            }
        returning::OverdueInput in;
        in.rule = returning::FineRuleOf(rules, ruleRow);
        in.storedDue = loan.text(2, 5);
        // The logged return time stands in for the present, so the overdue count ends when the
        // book came back. Due on the 1st, returned on the 4th and replayed on the 20th, it is
        // reckoned to the 4th.
        in.serverNow = retTime;
        in.deductClosedDays = basZE1Main::gintDeductCloseDay == 1;
        in.suspend = basZE1Main::gintExceedVolt == 1;
        // Closing days and opening times are loaded only for a rule in days, by the location of
        // the copy. They also replace the shared basLTFunc values.
        if (in.rule.timeUnit == QLatin1String("D")) {
            basLTFunc::gvarLocaCloseDays = basLTFunc::GetLocaCloseDays(loan.text(2, 3));
            basLTFunc::gvarLocaOpenTimes = basLTFunc::GetLocaOpenTimes(loan.text(2, 3));
            in.closeDays = basLTFunc::gvarLocaCloseDays;
            in.openTimes = basLTFunc::gvarLocaOpenTimes;
        }
        const returning::OverdueResult o = returning::ComputeOverdue(in);
        if (!o.ok)
            return fail(QStringLiteral("匹配借阅记录错误：") + o.error);
        overdue = QString::number(o.overdue);
        fine = o.fineFen.shortText();
        days = o.suspensionDays;
        // recorded as the desk's return records it
        deskTerms = QStringList{o.dueDate, o.timeUnit, o.remark};
        location = f[4], worker = f[5];
    }
    const QString key = propNo + u'|' + certId + u'|' + retTime;
    // Eight arguments for an R line; an OR line appends the due date, unit and remark, which makes
    // eleven.
    QStringList args{SqlStr(propNo), SqlStr(certId), SqlStr(retTime), SqlStr(overdue), SqlStr(fine), SqlStr(QString::number(days)),
                     SqlStr(location), SqlStr(worker)};
    for (const QString &t : std::as_const(deskTerms))
        args << SqlStr(t);
    const QString call = QStringLiteral("force_ret ") + args.join(u',');
    QString error;
    // The only match that leads to a write is 0, exactly one open loan at the return time; with
    // none or several there is no telling which loan to close.
    const short m = MatchLoanRecord(propNo, certId, retTime, MatchReturn, &error, tick);
    switch (m) {
    case 0:
        if (LIB_DB_CallProc(call) < 0)
            return fail(QStringLiteral("恢复还书错误：") + takeError());
        out.passed = true;
        return out;
    case 1:
        out.passed = true;
        out.reason = QStringLiteral("还书记录已存在，无需恢复");
        log->append(out.reason + QStringLiteral(" | ") + remark);
        return out;
    // These cases break instead of returning, so that the key of copy, reader and time is logged
    // below the reason.
    case 2: fail(QStringLiteral("无还书时间前的有效借阅记录，不能恢复还书记录")); break;
    case 3: fail(QStringLiteral("有多条还书时间前的有效借阅记录，不能恢复还书记录")); break;
    case 9: fail(QStringLiteral("未匹配到对应有效借阅记录，不能恢复还书记录")); break;
    default: fail(QStringLiteral("匹配还书记录出错，不能恢复还书记录：") + error); break;
    }
    log->append(key);
    return out;
}

// ---- deleting ---------------------------------------------------------------------------------

int DeleteStagedRow(const QString &circId)
{
    // Returns -1 after a failed delete, otherwise the result of the commit, so the caller has to
    // test for a negative value.
    DbBeginTrans();
    gstrSql = QStringLiteral(" delete from circ_recover ") + QStringLiteral(" where circ_id = ") + SqlStr(circId);
    if (LIB_DB_Execute(gstrSql) < 0) {
        DbRollback();
        return -1;
    }
    return DbCommitTrans();
}

int TruncateStaging()
{
    DbBeginTrans();
    // The exclusive lock conflicts with the row lock a running replay holds, and "nowait" turns
    // that into an immediate failure, so the table is not emptied under another desk. The rollback
    // keeps the error for the caller to show.
    if (LIB_DB_Execute(QStringLiteral(" lock table circ_recover in access exclusive mode nowait ")) < 0
        || LIB_DB_Execute(QStringLiteral(" truncate table circ_recover ")) < 0) {
        RollbackKeepingError();
        return -1;
    }
    return DbCommitTrans();
}
}
