/*
 * Finds readers by attributes other than the card barcode. A code carries its prefix from the
 * start or gets it from ApplyReaderKeyKind, which tests the configured kinds by query;
 * LookupReaderKey then parses the prefix, counts the readers behind it and ends with one card, a
 * choice in frmSelRedr, or a stop. Except in GetReaderCardInfo, which keeps its SQL and rows in
 * locals, the queries share gstrSql, gintRet and gvarResult, so what is needed from one result
 * must be copied out before the next query runs.
 */
#include "readerid/readerkeys.h"

#include "controls/spreadsheet.h"
#include "desk/deskglobals.h"
#include "platform/modal.h"
#include "runtime/basLibCommon.h"
#include "dialogs/frmSelRedr.h"
#include "runtime/forms.h"

#include <QDateTime>

using namespace basLibCommon;

namespace {

// Column phrase of the kind test, by kind.
QString kindPhrase(int kind)
{
    // Indexed by kind, 0 to 6: the order here must stay in step with the prefixes in KindPrefix.
    static const char *phrases[] = {" b.redr_cert_id = ", " a.cert_id = ", " a.name = ",  " a.id_card = ",
                                    " a.email = ",        " a.mobile = ",  " a.code06 = "};
    return kind >= 0 && kind <= 6 ? QString::fromLatin1(phrases[kind]) : QString();
}

bool kindUpperCases(int kind) { return kind == 0 || kind == 1 || kind == 3 || kind == 6; }

// 1 when the kind finds a reader with a card, 0 when not, -1 after a reported failure.
int kindFinds(int kind, const QString &code)
{
    const QString phrase = kindPhrase(kind);
    // A kind outside 0 to 6, such as -1 for one not configured, counts as not found and costs no
    // query.
    if (phrase.isEmpty())
        return 0;
    const QString value = kindUpperCases(kind) ? code.toUpper() : code;
    // The join with reader_cert leaves out a reader without a card, so the kind test passes on to
    // the next kind for him.
    gstrSql = QStringLiteral(" select a.cert_id,b.redr_cert_id ") + QStringLiteral(" from reader a,reader_cert b ") +
              QStringLiteral(" where ") + phrase + SqlStr(value) + QStringLiteral(" and a.cert_id = b.cert_id ") +
              QStringLiteral(" order by b.cert_id,") + readerid::CurrentCardOrder(QStringLiteral("b.")) + u' ';
    gintRet = DbSelect(gstrSql, gvarResult);
    if (gintRet != 0) {
        ShowDbError();
        return -1;
    }
    return gvarResult.recordCount() > 0 ? 1 : 0;
}

struct PrefixRule {
    char letter;
    const char *column;
    bool upper;
};
// Each letter gives the reader column to compare and whether the key is put in upper case first. W
// has no counterpart in KindPrefix, so only a code that already carries it reaches that row.
const PrefixRule kPrefixes[] = {
    {'C', "a.cert_id", true}, {'N', "a.name", true},    {'I', "a.id_card", true},         {'E', "a.email", false},
    {'M', "a.mobile", false}, {'K', "a.code06", true}, {'W', "a.phone_cert_code", false},
};

// The stored end of a phone certificate in the form "yyyy-mm-ddhh:mm:ss", so that it compares as
// text with the server's date-time.
QString phoneCertTimeText(const QString &stored)
{
    // The first format that parses wins, and the result has a fixed width, which makes text order
    // equal time order: "2024/3/5 8:05:00" becomes "2024-03-0508:05:00". A date alone gets the
    // time 00:00:00, and a text that fits no format comes back as stored.
    for (const char *format : {"yyyy-MM-ddHH:mm:ss", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "yyyy/M/d H:mm:ss"}) {
        const QDateTime t = QDateTime::fromString(stored.trimmed(), QString::fromLatin1(format));
        if (t.isValid())
            return t.toString(QStringLiteral("yyyy-MM-ddHH:mm:ss"));
    }
    return stored;
}
}

namespace basLTMore {

// With the kinds set to 0, 3 and -1, a code that matches an ID card number but no card barcode
// gives 3, and one that matches neither gives 0. With a third kind set as well, no match gives -1,
// which ApplyReaderKeyKind turns back into the primary kind.
int GetReaderKeyKind(const QString &code)
{
    using namespace basZE1Main;
    int found = kindFinds(gintRedrChkBar, code);
    if (found != 0)
        return found > 0 ? gintRedrChkBar : -1;
    if (gintRedrChkBar2 < 0)
        return gintRedrChkBar;
    found = kindFinds(gintRedrChkBar2, code);
    if (found != 0)
        return found > 0 ? gintRedrChkBar2 : -1;
    if (gintRedrChkBar3 < 0)
        return gintRedrChkBar;
    found = kindFinds(gintRedrChkBar3, code);
    return found > 0 ? gintRedrChkBar3 : -1;
}

QString GetReaderCardInfo(const QString &certId, int field)
{
    const QString sql = QStringLiteral(" select b.redr_cert_id,a.id_card,a.name ") +
                        QStringLiteral(" from reader a,reader_cert b ") + QStringLiteral(" where a.cert_id = b.cert_id ") +
                        QStringLiteral(" and a.cert_id = ") + SqlStr(certId) + QStringLiteral(" order by ") +
                        readerid::CurrentCardOrder(QStringLiteral("b.")) + u' ';
    QueryResult rows;
    if (DbSelect(sql, rows) != 0) {
        ShowDbError();
        return {};
    }
    if (rows.recordCount() < 1 || field < 0 || field > 2)
        return {};
    // Data rows of a result start at 2, and the query sorts by CurrentCardOrder, so row 2 holds
    // the reader's current card.
    return rows.text(2, field);
}
}

namespace readerid {

QString KindPrefix(int kind)
{
    static const char *prefixes[] = {"", "C ", "N ", "I ", "E ", "M ", "K "};
    return kind >= 0 && kind <= 6 ? QString::fromLatin1(prefixes[kind]) : QString();
}

QString ApplyReaderKeyKind(const QString &code)
{
    using namespace basZE1Main;
    int kind = gintRedrChkBar;
    if (gintRedrChkBar2 != -1) {
        // From here gintRet holds a kind number and no longer a query's result code. The value -1
        // covers both a failed query and no match, and in both cases the primary kind stays.
        gintRet = basLTMore::GetReaderKeyKind(code);
        if (gintRet != -1)
            kind = gintRet;
    }
    return KindPrefix(kind) + code;
}

bool ParseKeyPrefix(const QString &code, KeyPrefix &prefix)
{
    // The blank in second place is what makes a prefix: "C 123" qualifies and "C123" does not. "C
    // " alone is accepted too and gives an empty rest.
    if (code.size() < 2 || code.at(1) != u' ')
        return false;
    const QChar letter = code.at(0).toUpper();
    for (const PrefixRule &rule : kPrefixes) {
        if (letter != QLatin1Char(rule.letter))
            continue;
        const QString text = rule.upper ? code.toUpper() : code;
        prefix.letter = letter;
        prefix.column = QString::fromLatin1(rule.column);
        prefix.rest = text.mid(2);
        // The phone certificate is compared with its prefix included and always in capital form:
        // "w 12a" gives the value "W 12a" and the rest "12a".
        prefix.value = letter == u'W' ? QStringLiteral("W ") + prefix.rest : prefix.rest;
        return true;
    }
    return false;
}

int FindReadersByKey(const KeyPrefix &prefix, QList<KeyMatch> &matches)
{
    matches.clear();
    gstrSql = QStringLiteral(" select b.cert_flag,a.cert_id,b.redr_cert_id,a.name,a.dept,a.code01,c.redr_type_name ") +
              QStringLiteral(" from reader a,reader_cert b,reader_type c ") + QStringLiteral(" where ") + u' ' +
              prefix.column + QStringLiteral(" = ") + SqlStr(prefix.value) + QStringLiteral(" and a.cert_id = b.cert_id ") +
              QStringLiteral(" and a.redr_type_code = c.redr_type_code ") + QStringLiteral(" order by b.cert_id,") +
              CurrentCardOrder(QStringLiteral("b.")) + u' ';
    gintRet = DbSelect(gstrSql, gvarResult);
    if (gintRet != 0)
        return -1;
    QString previous;
    for (int row = 2; row < gvarResult.recordCount() + 2; ++row) {
        const QString certId = gvarResult.text(row, 1);
        // The rows are sorted by certificate number and then by CurrentCardOrder, so a reader's
        // cards stand together with the current one first. Skipping each repeat of the previous
        // number leaves one row per reader; another sort order would break this.
        if (row > 2 && certId == previous)
            continue;
        previous = certId;
        matches << KeyMatch{gvarResult.text(row, 0), certId,
                            gvarResult.text(row, 2), gvarResult.text(row, 3),
                            gvarResult.text(row, 4), gvarResult.text(row, 5),
                            gvarResult.text(row, 6)};
    }
    return 0;
}

QString CardStateText(const QString &certFlag)
{
    if (certFlag == u"0")
        return QStringLiteral("已注销");
    if (certFlag == u"1")
        return QStringLiteral("有效");
    if (certFlag == u"2")
        return QStringLiteral("挂失");
    if (certFlag == u"3")
        return QStringLiteral("停借");
    return {};
}

KeyLookup LookupReaderKey(const QString &code)
{
    KeyLookup out;
    KeyPrefix prefix;
    if (!ParseKeyPrefix(code, prefix)) {
        out.card = code;
        return out;
    }
    // Set ahead of the queries so that each early return below, after a failed query or an expired
    // certificate, already carries the right outcome.
    out.outcome = KeyLookup::Stopped;
    // This query reads reader without reader_cert, so it counts readers and not cards: a reader
    // with three cards is one row, and one without a card is found as well.
    gstrSql = QStringLiteral(" select distinct a.cert_id,phone_cert_time ") + QStringLiteral(" from reader a ") +
              QStringLiteral(" where ") + u' ' + prefix.column + QStringLiteral(" = ") + SqlStr(prefix.value);
    gintRet = DbSelect(gstrSql, gvarResult);
    if (gintRet != 0) {
        ShowDbError();
        return out;
    }
    const int count = gvarResult.recordCount();
    if (count == 0) {
        out.outcome = KeyLookup::NotFound;
        out.card = prefix.rest;
        return out;
    }
    if (count == 1) {
        const QString certId = gvarResult.text(2, 0);
        if (prefix.letter == u'W') {
            const QString until = phoneCertTimeText(gvarResult.text(2, 1));
            // Both sides are compared as text in the same form, and an end equal to the server's
            // time still passes. The message splits the end after ten characters, so
            // "2024-03-0508:05:00" is shown as "2024-03-05 08:05:00".
            if (until < GetSysInfo(0).toString()) {
                ShowMsg(QStringLiteral("ELT187") + until.left(10) + u' ' + until.mid(10));
                return out;
            }
        }
        gstrSql = QStringLiteral(" select redr_cert_id from reader_cert ") + QStringLiteral(" where cert_id = ") +
                  SqlStr(certId) + QStringLiteral(" order by ") + CurrentCardOrder(QString()) + u' ';
        gintRet = DbSelect(gstrSql, gvarResult);
        if (gintRet != 0) {
            ShowDbError();
            return out;
        }
        out.outcome = KeyLookup::Found;
        out.card = gvarResult.recordCount() > 0 ? gvarResult.text(2, 0) : QString();
        return out;
    }

    QList<KeyMatch> matches;
    if (FindReadersByKey(prefix, matches) != 0) {
        ShowDbError();
        return out;
    }
    frmSelRedr *dialog = frmSelRedr::instance();
    controls::SpreadSheet *list = dialog->spdRedr;
    list->setMaxRows(0);
    for (const KeyMatch &m : matches) {
        const int row = list->maxRows() + 1;
        list->setMaxRows(row);
        list->setText(1, row, CardStateText(m.certFlag));
        const QString fields[] = {m.certId, m.cardBarcode, m.name, m.dept, m.code01, m.typeName};
        // Column 1 holds the card state, so field 0 goes to column 2 and field 5 to column 7. A
        // sheet with fewer columns simply ends the loop earlier.
        for (int col = 2; col <= list->maxCols() && col - 2 < 6; ++col)
            list->setText(col, row, fields[col - 2]);
    }
    platform::runModal(dialog);
    // The choice is copied out before UnloadForm, after which the dialog must not be read.
    const bool chosen = dialog->blnSelRedr;
    const QString card = dialog->strSelRedrBar;
    UnloadForm(dialog);
    out.outcome = chosen ? KeyLookup::Chosen : KeyLookup::Cancelled;
    if (chosen)
        out.card = card;
    return out;
}
}
