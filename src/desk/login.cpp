// The staff login check with its lock-out, and the password policy.
#include "desk/login.h"
#include "platform/computer.h"
#include "runtime/basLibCommon.h"
#include "runtime/clsMD5Chi.h"
#include "runtime/textutil.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <exception>
#include <optional>

namespace basLibCommon {

// Becomes null by itself when the window is destroyed, so test it before each use.
QPointer<QWidget> gobjMainForm;

namespace {
// Unset means the program's own arguments are used; a text set through SetCommandLine counts even
// when empty and then yields no words.
std::optional<QString> g_commandLine;

// A whole number as the leading digits of a text (0 when there are none).
long wholeNumber(const QVariant &value)
{
    // A sign is kept in front of the digits: " -12x" gives -12, while "x12" and a lone "-" give 0.
    const QString s = variantText(value).trimmed();
    int i = 0;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        ++i;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9')
        ++i;
    return s.left(i).toLong();
}

QString para(int code) { return variantText(GetSysPara(code)); }

// Callers test this before they read single positions of the policy, so an empty text never gets
// that far.
bool noPolicy(const QString &policy) { return policy.isEmpty() || policy == QLatin1String("00000"); }

QString md5(const QString &text)
{
    clsMD5Chi digest;
    return digest.Md5_String_Calc(text);
}

// Statement failures end the check after the central report.
struct Reported {};

// Shows the error and throws Reported when the query fails, so it may only be called where
// Reported is caught, as in CheckLogin. An empty result is no failure: callers check recordCount()
// themselves.
void selectOrReport(const QString &sql, QueryResult &rows)
{
    gstrSql = sql;
    gintRet = DbSelect(gstrSql, rows);
    if (gintRet < 0) {
        ShowDbError();
        throw Reported();
    }
}

void executeOrReport(const QString &sql)
{
    gstrSql = sql;
    gintRet = LIB_DB_Execute(gstrSql);
    if (gintRet < 0) {
        ShowDbError();
        throw Reported();
    }
}

// The description is copied into gudtDbError before ShowDbError, so run-time errors take the same
// reporting path as failed statements.
void reportRuntimeError(const std::exception &e, const QString &source)
{
    RaiseRuntimeError(1000, QString::fromUtf8(e.what()), source);
    gudtDbError.ErrDesc = gErr.Description;
    ShowDbError();
}

QString programTitle()
{
    // The display name belongs to QGuiApplication; under a plain core application, or with none at
    // all, the cast gives null and the application name serves instead.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::applicationDisplayName();
    return QCoreApplication::applicationName();
}
}

void SetCommandLine(const QString &commandLine) { g_commandLine = commandLine; }

QStringList GetCommandWords(int maxWords)
{
    const QString line = g_commandLine ? *g_commandLine : QCoreApplication::arguments().mid(1).join(u' ');
    // The empty first element keeps real words at index 1 and up, so callers test size() > 1
    // before they read words[1].
    QStringList words{QString()};
    bool inWord = false;
    for (const QChar c : line) {
        if (c == u' ' || c == u'\t') {
            inWord = false;
            continue;
        }
        if (!inWord) {
            // The size includes the empty element: with maxWords 10 the list stops at 11 entries,
            // and the rest of the line is ignored.
            if (words.size() > maxWords)
                break;
            words << QString();
            inWord = true;
        }
        words.last() += c;
    }
    return words;
}

QString GetLocalComputerName() { return platform::computerName(); }

QString GetClientName()
{
    QString name = platform::terminalClientName();
    for (QChar &c : name) {
        // Full-width forms lie 0xFEE0 above their ASCII characters, so U+FF21 becomes U+0041, "A".
        // The ideographic blank U+3000 is outside that range and is handled separately.
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(c.unicode() - 0xFEE0);
        else if (c.unicode() == 0x3000)
            c = QChar(u' ');
    }
    return name;
}

QString LoginDigest(const QString &typed)
{
    // ChangePassword applies the same case rule before it digests. The two must stay in step, or a
    // newly stored digest would no longer match what the worker types.
    return md5(noPolicy(para(73)) ? typed.toUpper() : typed);
}

// Runs in stages: lock-out, worker row, password, workstation, then location and rights. Each
// refusal shows its own message and returns -1, and a failed statement leaves through Reported
// from any depth.
int CheckLogin(const QString &workerNo, const QString &password)
{
    try {
        const long lockMinutes = wholeNumber(GetSysPara(70));
        const long attemptLimit = wholeNumber(GetSysPara(71));
        gstrWkrNo = workerNo;

        const QStringList words = GetCommandWords();
        if (words.size() > 1 && words[1] == QLatin1String("-t"))
            gstrComputer = GetClientName().trimmed().toUpper();
        else
            gstrComputer = GetLocalComputerName().toUpper();

        const QString worker = SqlStr(workerNo);
        bool lockOut = false;
        bool counterRow = false;
        long failures = 0;
        // A lock time below one minute turns the whole lock-out off: lockOut stays false, and
        // failures are neither read nor counted.
        if (lockMinutes >= 1) {
            QueryResult counter;
            gstrSql = QStringLiteral("SELECT error_count, to_char(limit_login_time,'yyyy-mm-dd hh24:mi:ss') FROM login_log WHERE wkr_no=")
                + worker;
            // A counter that cannot be read switches the lock-out off for this attempt.
            if (DbSelect(gstrSql, counter) == 0) {
                lockOut = true;
                if (counter.recordCount() > 0) {
                    counterRow = true;
                    // Data rows of a QueryResult start at 2, so row 2 is the first record; the
                    // loop over the workstations below counts the same way.
                    failures = static_cast<long>(counter.number(2, 0));
                    const QString lockedAt = counter.text(2, 1).trimmed();
                    if (!lockedAt.isEmpty()) {
                        const QString unlock = QDateTime::fromString(lockedAt, QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                                   .addSecs(lockMinutes * 60)
                                                   .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                        // Both times are compared as text, which works because year-first,
                        // zero-padded texts sort in time order. With a lock at 09:50:00 and 30
                        // minutes, logins are refused while the system time is before 10:20:00;
                        // right(8) shows just that time of day.
                        if (unlock > GetSysInfo(9).toString()) {
                            ShowMsg(QStringLiteral("E账号被限制登录，请在 ") + unlock.right(8) + QStringLiteral(" 之后重试"));
                            return -1;
                        }
                        executeOrReport(QStringLiteral("delete from login_log WHERE wkr_no=") + worker);
                        // The lock has run out and its row is gone, so a wrong password now must
                        // insert a new row and start counting at 1.
                        counterRow = false;
                        failures = 0;
                    }
                }
            }
        }

        QueryResult row;
        selectOrReport(QStringLiteral("SELECT password, wkr_flag, code2,wkr_email, wkr_tele, catalog_level FROM LIB_WORKER WHERE wkr_no=")
                           + worker,
                       row);
        if (row.recordCount() == 0) {
            ShowMsg(QStringLiteral("ECM500"));
            return -1;
        }
        if (row.text(2, 1) == QLatin1String("0")) {
            ShowMsg(QStringLiteral("ECM501"));
            return -1;
        }

        const QString stored = row.text(2, 0);
        const bool withoutPolicy = noPolicy(para(73));
        // Without a policy case does not matter; with one the password must match exactly. Under
        // parameter 74 the digest is tried as well, so a worker whose password is still stored
        // plain can log in too.
        bool accepted = withoutPolicy ? password.toUpper() == stored.toUpper() : password == stored;
        if (!accepted && para(74) == QLatin1String("1"))
            accepted = LoginDigest(password) == stored;

        if (!accepted) {
            if (lockOut) {
                if (counterRow)
                    executeOrReport(QStringLiteral("update login_log set error_count=error_count+1  where wkr_no=") + worker);
                else
                    // Another desk may have counted a failure of the same worker since the read.
                    executeOrReport(QStringLiteral("insert into login_log(wkr_no,error_count) values(") + worker
                                    + QStringLiteral(",1) on conflict (wkr_no) do update set error_count=login_log.error_count+1"));
                // The count as stored, with the failures other desks added since the read.
                QueryResult counted;
                selectOrReport(QStringLiteral("SELECT error_count FROM login_log WHERE wkr_no=") + worker, counted);
                if (counted.recordCount() > 0)
                    failures = static_cast<long>(counted.number(2, 0)) - 1;
                const QString title = programTitle();
                // Locks at the limit and also past it, so a count raised by two desks at once still locks.
                if (attemptLimit > 0 && failures + 1 >= attemptLimit) {
                    executeOrReport(QStringLiteral("update login_log set limit_login_time=sys_now() where wkr_no=") + worker);
                    WriteOperLog(QStringLiteral("60042"), {}, {}, {}, title, QStringLiteral("密码输入错误,登录失败"), {});
                    ShowMsg(QStringLiteral("E密码输入错误过多，账号被限制登录") + QString::number(lockMinutes) + QStringLiteral("分钟"));
                } else {
                    WriteOperLog(QStringLiteral("60042"), {}, {}, {}, title, QStringLiteral("密码输入错误,登录失败"), {});
                    ShowMsg(QStringLiteral("ECM502"));
                }
            } else {
                ShowMsg(QStringLiteral("ECM502"));
            }
            return -1;
        }

        // An accepted password clears the count here, before the workstation is checked, so a
        // refusal with ECM503 leaves no failures behind.
        if (lockOut && counterRow)
            executeOrReport(QStringLiteral("delete from login_log where wkr_no=") + worker);
        gstrWkrEmail = row.text(2, 3);
        gstrWkrTele = row.text(2, 4);
        gstrCatalogLevel = row.text(2, 5);
        gstrWkrPwd = stored;
        gblnWkrCode2 = row.text(2, 2) == QLatin1String("1");

        QueryResult comps;
        selectOrReport(QStringLiteral(" SELECT loca_comp_lst.comp_name, loca_comp_lst.location FROM USER_COMP_LST,LOCA_COMP_LST ")
                           + QStringLiteral(" WHERE user_comp_lst.wkr_no=") + worker
                           + QStringLiteral(" AND user_comp_lst.comp_name=loca_comp_lst.comp_name"),
                       comps);
        // Stays -1 when no listed workstation matches. The listed names are upper-cased to meet
        // gstrComputer, which was upper-cased above, and the first match ends the loop.
        int match = -1;
        for (int r = 2; r <= comps.recordCount() + 1 && match < 0; ++r)
            if (comps.text(r, 0).toUpper() == gstrComputer)
                match = r;
        // ROOT may log in from a workstation that is not listed for it, and gets location 99999
        // when no location is found. The comparison is exact, so it relies on the caller's
        // upper-casing.
        const bool root = workerNo == QLatin1String("ROOT");
        if (match < 0 && !root) {
            ShowMsg(QStringLiteral("ECM503"));
            return -1;
        }
        gstrCurLoca = match < 0 ? QString() : comps.text(match, 1);
        if (gstrCurLoca.isEmpty() && root)
            gstrCurLoca = QStringLiteral("99999");

        // The branch is looked up by the location just settled, so this has to follow the
        // workstation match. Unless parameter 47 is 1, gstrBranchId keeps its value.
        if (para(47) == QLatin1String("1")) {
            QueryResult branch;
            selectOrReport(QStringLiteral("select branch_id from location_lst where location=") + SqlStr(gstrCurLoca), branch);
            gstrBranchId = branch.text(2, 0);
        }
        QueryResult auth, locations;
        selectOrReport(QStringLiteral("SELECT user_auth_lst.modu_code") + QStringLiteral(" FROM user_auth_lst")
                           + QStringLiteral(" WHERE user_auth_lst.wkr_no = ") + SqlStr(gstrWkrNo),
                       auth);
        selectOrReport(QStringLiteral("SELECT location FROM user_location WHERE wkr_no = ") + SqlStr(gstrWkrNo), locations);
        // Rights and locations are handed over only after both queries have succeeded, so a
        // failure in the second does not leave new rights beside old locations.
        gvarUserAuth = auth;
        gvarUserLoca = locations;
        return 0;
    } catch (const Reported &) {
        return -1;
    } catch (const std::exception &e) {
        reportRuntimeError(e, QStringLiteral("CheckLogin"));
        return -1;
    }
}

namespace {
// Derives from std::exception so that the handler in CheckPwdPolicy reports it; the text is read
// back as UTF-8 there.
struct PolicyError : std::exception {
    const char *what() const noexcept override { return "类型不匹配"; }
};

// The minimum length written from the fifth character of the policy on.
int policyLength(const QString &policy)
{
    bool ok = false;
    const double n = policy.mid(4).trimmed().toDouble(&ok);
    if (!ok)
        throw PolicyError();
    return qRound(n);
}
}

// Positions 1 to 4 of the policy are switches for upper and lower case together, a letter, a digit
// and a symbol; the length follows. Under "10108" the password "Abc12345" passes, while "abc12345"
// fails for want of a capital. A length that is not a number is reported and counts as refused.
bool CheckPwdPolicy(const QString &password)
{
    const QString policy = para(73);
    if (noPolicy(policy))
        return true;
    try {
        // Must come before the switches are read: it throws for a policy without a fifth
        // character, which guarantees that policy[0] to policy[3] exist.
        const int length = policyLength(policy);
        if (password.size() < length)
            return false;
        bool upper = false, lower = false, digit = false, symbol = false;
        for (const QChar c : password) {
            if (c >= u'A' && c <= u'Z')
                upper = true;
            else if (c >= u'a' && c <= u'z')
                lower = true;
            else if (c >= u'0' && c <= u'9')
                digit = true;
            else
                symbol = true;
        }
        if (policy[0] == u'1' && !(upper && lower))
            return false;
        if (policy[1] == u'1' && !(upper || lower))
            return false;
        if (policy[2] == u'1' && !digit)
            return false;
        if (policy[3] == u'1' && !symbol)
            return false;
        return true;
    } catch (const std::exception &e) {
        reportRuntimeError(e, QStringLiteral("CheckPwdPolicy"));
        return false;
    }
}

// Policy "11108" gives "长度不少于8位,包含大小写字母、数字". A length that is not a number shows as 0 here instead
// of raising an error.
QString GetPwdPolicyText()
{
    const QString policy = para(73);
    if (noPolicy(policy))
        return {};
    QString text = QStringLiteral("长度不少于") + QString::number(wholeNumber(policy.mid(4))) + QStringLiteral("位");
    // Padding with zeros keeps the four positions readable when the policy is shorter than that.
    const QString flags = policy.left(4).leftJustified(4, u'0');
    if (flags == QLatin1String("0000"))
        return text;
    QString list;
    if (flags[0] == u'1')
        list += QStringLiteral("大小写");
    // Added without a separator on purpose of the wording: after "大小写" it completes the one term
    // "大小写字母".
    if (flags[1] == u'1')
        list += QStringLiteral("字母");
    if (flags[2] == u'1')
        list += (list.isEmpty() ? QString() : QStringLiteral("、")) + QStringLiteral("数字");
    if (flags[3] == u'1')
        list += (list.isEmpty() ? QString() : QStringLiteral("、")) + QStringLiteral("符号");
    return text + QStringLiteral(",包含") + list;
}

// The policy is checked first, then the confirmation, and the digest is made last, because length
// and character kinds can only be judged on the plain text. The update runs in its own
// transaction, and a failed statement is rolled back.
bool ChangePassword(const QString &workerNo, const QString &newPassword, const QString &confirm)
{
    // The policy judges the password as it will be stored, without blanks around it.
    QString stored = TrimBlanks(newPassword);
    if (!CheckPwdPolicy(stored)) {
        ShowMsg(QStringLiteral("E密码") + GetPwdPolicyText());
        return false;
    }
    // Both entries are compared as typed, so a blank around just one of them counts as a
    // difference.
    if (confirm != newPassword) {
        ShowMsg(QStringLiteral("ECM510"));
        return false;
    }
    const QString worker = TrimBlanks(workerNo).toUpper();
    if (para(74) == QLatin1String("1"))
        stored = md5(noPolicy(para(73)) ? stored.toUpper() : stored);
    gstrSql = QStringLiteral(" UPDATE lib_worker SET password=") + SqlStr(stored) + QStringLiteral(" WHERE wkr_no=")
        + SqlStr(worker);
    if (DbBeginTrans() < 0) {
        ShowDbError();
        return false;
    }
    if (LIB_DB_Execute(gstrSql) < 0) {
        RollbackAndReport();
        return false;
    }
    if (DbCommitTrans() < 0) {
        ShowDbError();
        return false;
    }
    ShowMsg(QStringLiteral("I成功修改登录口令！"));
    return true;
}
}
