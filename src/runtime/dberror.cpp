// The pending-error record and the one place that turns it into a box and an error-log line.
#include "runtime/basLibCommon.h"

#include <QGuiApplication>

namespace basLibCommon {

DbErrorState gudtDbError;
RuntimeError gErr;

// Fills gErr only. ShowDbError looks at gudtDbError first and says nothing while that is empty, so
// a number raised here gets a box of its own only once ReportRuntimeError has filled both records.
void RaiseRuntimeError(long number, const QString &description, const QString &source)
{
    gErr.Number = number;
    gErr.Description = description;
    gErr.Source = source;
}

bool ReportRuntimeError(const RuntimeError &error)
{
    // ShowDbError says nothing for an empty record, so the description goes into it as well.
    gErr = error;
    // Kind 0 sends ShowDbError to the branch that picks its box by gErr.Number, which is why gErr
    // has to be set before the call below.
    gudtDbError.ErrKind = 0;
    gudtDbError.ErrMsgId.clear();
    // An error without a description still needs some text here, or ShowDbError would take the
    // record for empty: number 13 becomes "错误号 13".
    gudtDbError.ErrDesc = error.Description.isEmpty() ? QStringLiteral("错误号 %1").arg(error.Number)
                                                      : error.Description;
    gudtDbError.ErrSource = error.Source;
    gudtDbError.ErrSql.clear();
    return ShowDbError();
}

// OraErrNo keeps its last value. ShowDbError reads it only for kinds 1003 and 1005, so whoever
// sets one of those kinds must set the number with it.
void ClearDbError()
{
    gErr = RuntimeError();
    gudtDbError.ErrKind = 0;
    gudtDbError.ErrMsgId.clear();
    gudtDbError.ErrDesc.clear();
    gudtDbError.ErrSource.clear();
    gudtDbError.ErrSql.clear();
}

namespace {
// A unique key broken, by the name of its index.
const std::pair<const char *, const char *> kUniqueMessages[] = {
        {"INDI_BARCODE_IDX", "E条码号重复!"},
        {"PK_INDI_ACCT", "E财产号重复!"},
        {"PK_CALL_NO_LST", "E索书号重复!"},
        {"PK_WORKSPACE", "E工作区名称重复!"},
        {"PK_MAX_CLASS_SERIAL", "E该分类种次最大已存在!"},
        {"PK_ORDER_CHECK", "E验收记录重复，该订购号已验收!"},
        {"PK_ORDER", "E订购号重复!"},
        {"PK_ASORD_CATA_DETL", "E征订号重复!"},
        {"PK_ASORD_CATA)", "E征订目录号重复!"},
        {"PK_INPUT_BATCH", "E批次号重复!"},
        {"PK_CHECK_ACCT", "E验收批次号重复!"},
        {"PK_RECYCLE_SEC", "E财产号废号重复!"},
        {"PK_INVO", "E发票号码及发票代码重复!"},
        {"PK_READER_CERT", "E读者条码号重复!"},
        {"PK_READER", "E读者证件号重复!"},
        {"PK_LOCATION_FUND_DETL", "E订户经费重复!"},
};
// A row deleted that others refer to, by the word of its parent in the key's name.
const std::pair<const char *, const char *> kChildMessages[] = {
        {"ITEM", "E该财产已经被相关记录引用!"},
        {"CALL", "E该索书号已经被相关记录引用!"},
        {"MARC", "E该MARC已经被相关记录引用!"},
        {"READER", "E该读者已经被相关记录引用!"},
};
const char kLost[] = "S网络非正常中断，重新连接数据库？", kReconnectFailed[] = "S数据库连接失败，重新连接数据库？",
           kStartFailed[] = "与数据库连接失败，启动失败！", kCloseFailed[] = "关闭数据库出错！系统非正常退出！";

// Takes the server's text already in upper case, because the search is case-sensitive and the
// index names in the table are capitals.
QString uniqueMessage(const QString &upper)
{
    // The first name found anywhere in the text wins, so a name that begins with another must
    // stand before it in the table. "PK_ORDER_CHECK" also contains "PK_ORDER"; with the two
    // swapped, a repeated check record would be reported as a repeated order number.
    for (const auto &[name, message] : kUniqueMessages)
        if (upper.contains(QLatin1String(name)))
            return QString::fromUtf8(message);
    return QStringLiteral("ECM010");
}

QString childMessage(const QString &upper)
{
    // A word counts only when it stands after the first "_RE", or anywhere if there is none. In
    // "FK_ITEM_RE_CALL" the "_RE" is at 7, ITEM at 3 is passed over and CALL at 11 gives the
    // message.
    const int re = upper.indexOf(QLatin1String("_RE"));
    for (const auto &[word, message] : kChildMessages) {
        const int at = upper.indexOf(QLatin1String(word));
        if (at >= 0 && (re < 0 || at > re))
            return QString::fromUtf8(message);
    }
    return QStringLiteral("ECM011");
}

// Returns when a connection is made or the user answers a box with anything but 1. The outcome
// stays in gintRet, and nothing tells the caller whether the desk is connected again.
void reconnectDialog()
{
    if (ShowMsg(QString::fromUtf8(kLost)) != 1)
        return;
    for (;;) {
        gintRet = LIB_DB_Connect();
        if (gintRet >= 0) {
            ShowMsg(QStringLiteral("I数据库连接成功！"));
            return;
        }
        if (ShowMsg(QString::fromUtf8(kReconnectFailed)) != 1)
            return;
    }
}
}

// The key messages come from the same tables the boxes use, so a new row there appears here by
// itself. The ECM ids are written out a second time and have to be kept in step with ShowDbError
// by hand.
QStringList DbFailureBoxes()
{
    QStringList out{QStringLiteral("ECM002"), QStringLiteral("ECM010"), QStringLiteral("ECM011"),
                    QStringLiteral("ECM012"), QStringLiteral("ECM204"), QStringLiteral("ECM205"),
                    QStringLiteral("ECM206"), QString::fromUtf8(kLost),  QString::fromUtf8(kReconnectFailed),
                    QString::fromUtf8(kStartFailed), QString::fromUtf8(kCloseFailed)};
    for (const auto &[key, message] : kUniqueMessages)
        out << QString::fromUtf8(message);
    for (const auto &[key, message] : kChildMessages)
        out << QString::fromUtf8(message);
    return out;
}

// Shows one box for the pending record, logs it if logging is on, then clears it. The result is
// true only for runtime error 364, which gets neither box nor log line; an empty record gives
// false.
bool ShowDbError()
{
    // Override cursors stack, so each one is taken off before a box appears; otherwise a wait
    // cursor would stay over it. Without a GUI application there is no such stack to ask.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    if (gudtDbError.ErrKind == 0 && gudtDbError.ErrMsgId.isEmpty() && gudtDbError.ErrDesc.isEmpty())
        return false;

    bool unloaded = false;
    enum { OneLine, WithSql, RuntimeDesc, Nothing } logKind = OneLine;
    switch (gudtDbError.ErrKind) {
    case 0:
        if (gErr.Number == 5) {
            ShowMsg(QStringLiteral("ECM204"));
        } else if (gErr.Number == 6) {
            ShowMsg(QStringLiteral("ECM205"));
        } else if (gErr.Number == 364) {
            unloaded = true;
            logKind = Nothing;
        } else {
            ShowMsg(QStringLiteral("ECM206"));
            logKind = RuntimeDesc;
        }
        break;
    case 1001:
        ShowMsg(QString::fromUtf8(kStartFailed));
        break;
    case 1002:
        ShowMsg(QString::fromUtf8(kCloseFailed));
        break;
    case 1003:
    case 1005: {
        // For these kinds the log gets two lines, the error text and then the statement that
        // failed.
        logKind = WithSql;
        const QString upper = gudtDbError.ErrDesc.toUpper();
        switch (gudtDbError.OraErrNo) {
        case 1: ShowMsg(uniqueMessage(upper)); break;
        case 2292: ShowMsg(childMessage(upper)); break;
        // a deadlock the server broke is the same conflict with another desk: nothing was stored
        case 54: case 60: ShowMsg(QStringLiteral("E该记录已经被锁定!")); break;
        case 28: case 1041: case 3113: case 3114: {
            // the reconnect starts from a clear record; the log is to name what failed
            const QString desc = gudtDbError.ErrDesc, sql = gudtDbError.ErrSql;
            reconnectDialog();
            // Put back only if the reconnect left the field empty: text it recorded itself is
            // newer and stays.
            if (gudtDbError.ErrDesc.isEmpty())
                gudtDbError.ErrDesc = desc;
            if (gudtDbError.ErrSql.isEmpty())
                gudtDbError.ErrSql = sql;
            break;
        }
        default: ShowMsg(QStringLiteral("ECM012")); break;
        }
        break;
    }
    default:
        ShowMsg(QStringLiteral("ECM002"));
        break;
    }

    if (GetSysInfo(8).toBool()) {
        switch (logKind) {
        case WithSql:
            LIB_WriteLogFile(QString(), gudtDbError.ErrDesc, 0);
            LIB_WriteLogFile(QString(), gudtDbError.ErrSql, 0);
            break;
        case RuntimeDesc: LIB_WriteLogFile(QString(), gErr.Description, 0); break;
        case OneLine: LIB_WriteLogFile(QString(), gudtDbError.ErrDesc, 0); break;
        case Nothing: break;
        }
    }
    // Has to come after the log, which reads the record. It also wipes the 1007 record that a
    // failed LIB_WriteLogFile leaves, so a log that can't be written doesn't become the next
    // pending error.
    ClearDbError();
    return unloaded;
}
}
