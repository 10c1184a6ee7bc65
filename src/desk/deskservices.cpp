/*
 * Answers small lookups for desk transactions, on copies, locations and money records, and closes
 * transactions that failed. The lookups put their codes into the SQL through SqlStr, read the
 * first data row, which is row 2, and show a database error themselves, so a caller only has to
 * handle the -1 or the shorter text. Some of them work through the shared gstrSql, gintRet and
 * gvarResult, so a caller must not expect its own values there to survive the call.
 */
#include "desk/deskservices.h"

#include "desk/seams.h"
#include "desk/vbval.h"
#include "runtime/basLibCommon.h"
#include "runtime/marc/MarcRecord.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/textutil.h"

#include <exception>

namespace basLTMore {

using namespace basLibCommon;

QString FilterPrintable(const QString &strText, int intMode)
{
    QString kept;
    kept.reserve(strText.size());
    for (const QChar c : strText) {
        const ushort code = c.unicode();
        // "A中1" comes out as "A1" with mode 0 and unchanged with mode 1.
        if ((code >= 32 && code <= 126) || (intMode == 1 && IsDoubleByteChar(QString(c))))
            kept += c;
    }
    return kept;
}

int GetLocationPregFlags(const QString &strLoca, int intCol)
{
    try {
        // The limits match the four columns selected below. A column outside them is refused
        // before the shared query variables are touched.
        if (intCol < 0 || intCol > 3)
            return -1;
        gstrSql = QStringLiteral(" select preg_flag,preg_trans_flag,rele_flag,rele_trans_flag ")
            + QStringLiteral(" from location_lst where location = ") + SqlStr(strLoca);
        gintRet = DbSelect(gstrSql, gvarResult);
        if (gintRet < 0) {
            ShowDbError();
            return -1;
        }
        if (gvarResult.recordCount() == 0)
            return -1;
        // An unknown location has already left with -1, so 0 here means the flag itself is empty
        // or zero.
        return IntValLeading(gvarResult.text(2, intCol));
    } catch (const std::exception &) {
        return -1;
    }
}

int GetTransportFlag(const QString &strPropNo)
{
    try {
        // A local result set leaves the caller's gvarResult alone. The second query refills it,
        // which is why the batch number is kept in its own string first.
        QueryResult rows;
        QString sql = QStringLiteral(" select batch_no from indi_acct where prop_no = ") + SqlStr(strPropNo);
        if (DbSelect(sql, rows) < 0) {
            ShowDbError();
            return -1;
        }
        const QString batch = rows.text(2, 0);
        if (rows.recordCount() == 0 || batch.isEmpty())
            return -1;
        sql = QStringLiteral(" select book_flag from transport_detl ") + QStringLiteral(" where prop_no = ")
            + SqlStr(strPropNo) + QStringLiteral(" and batch_no = ") + SqlStr(batch);
        if (DbSelect(sql, rows) < 0) {
            ShowDbError();
            return -1;
        }
        if (rows.recordCount() == 0)
            return -1;
        return IntValLeading(rows.text(2, 0));
    } catch (const std::exception &) {
        return -1;
    }
}

QString GetMarcRecNo(int intKind, const QString &strCode)
{
    gstrSql = QStringLiteral(" select marc_rec_no from indi_acct where ")
        + (intKind == 1 ? QStringLiteral(" prop_no = ") : QStringLiteral(" bar_code = ")) + SqlStr(strCode);
    // The answer replaces whatever gvarResult held before the call.
    gintRet = DbSelect(gstrSql, gvarResult);
    if (gintRet < 0) {
        ShowDbError();
        return {};
    }
    return gvarResult.recordCount() > 0 ? gvarResult.text(2, 0) : QString();
}

QString GetAccountItemText(const QString &readerType, const QString &propNo, const QString &location, int field)
{
    QString result;
    QueryResult rows;
    // a failed read is shown and ends the text with what it holds so far
    const auto read = [&rows](const QString &sql) {
        gstrSql = sql;
        if (DbSelect(gstrSql, rows) >= 0)
            return true;
        ShowDbError();
        return false;
    };
    if (!readerType.isEmpty()) {
        if (!read(QStringLiteral(" SELECT redr_type_name FROM reader_type WHERE redr_type_code = ") + SqlStr(readerType)))
            return result;
        result = rows.text(2, 0);
    }
    if (!propNo.isEmpty()) {
        if (!read(QStringLiteral(" SELECT marc_rec_no FROM item WHERE prop_no = ") + SqlStr(propNo)))
            return result;
        static const int kinds[] = {0, 1, 3, 4};
        // Field 2, for example, asks for display kind 3. A field outside 0 to 3 keeps the reader
        // type's name found above, if there was one.
        if (field >= 0 && field <= 3) {
            const auto &seam = desk::Seams().MarcTitle;
            const QString recNo = rows.text(2, 0);
            // A MarcTitle seam that is set takes the record number itself and stands in for both
            // reading and formatting the record.
            result = seam ? seam(recNo, kinds[field]) : basBMFunc::GetMarcTitle(basBMFunc::ReadMarcRecord(recNo), kinds[field]);
        }
    }
    if (!location.isEmpty()) {
        // If this query fails, the text found for the reader type or the copy is still returned.
        if (!read(QStringLiteral(" SELECT location_name FROM location_lst WHERE location = ") + SqlStr(location)))
            return result;
        result = rows.text(2, 0);
    }
    return result;
}

void ReportTransactionError(const RuntimeError &error)
{
    // The rollback comes first, so the transaction has been ended by the time the error is
    // reported.
    DbRollback();
    ReportRuntimeError(error);
}

void ReportTransactionError(const std::exception &error, const QString &source)
{
    // Wraps the foreign exception and passes it to the overload above, so both kinds of error take
    // the same path.
    ReportTransactionError(RuntimeError{1000, QString::fromUtf8(error.what()), source});
}
}
