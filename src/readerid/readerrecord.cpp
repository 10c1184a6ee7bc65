/*
 * Prepares the record of a reader and decides whether reader and card may be used. The query
 * yields one row with fixed columns and panel fields; the type's limits are then written over some
 * of those columns, and the card check reads the result. The limits must be applied before the
 * card check, because the validity switch shares its column with the sex as read. The type row
 * found on the way also serves the money ceiling.
 */
#include "readerid/readerrecord.h"

#include "desk/frmCircMain.h"
#include "desk/readerfieldcode.h"
#include "runtime/basLibCommon.h"
#include "runtime/textutil.h"

#include <QSet>
#include <cmath>

namespace basZE1Main {
Money gdblCurDebt;
}

namespace readerid {

bool IsReaderFieldCode(const QString &code) { return readerfields::IsReaderFieldCode(code); }

QString ReaderQuery(const QString &cardBarcode, const QVector<RedrInfoField> &fields)
{
    // The position of each column is fixed by RedrCol. The repeated reader.sex at 13, 15, 16 and
    // 17 only holds places that ApplyReaderType fills later, so removing one would shift every
    // column after it.
    QString sql = QStringLiteral(
        "SELECT reader.cert_id,reader.redr_type_code,reader.lend_grd,reader.id_card,reader.name,reader.dept,"
        "reader.sex,reader.volt_flag,reader.debt_flag,reader.total_lend_qty,reader.year_lend_qty,reader.redr_flag,"
        "reader.redr_del_day,reader.sex,reader.code02,reader.sex,reader.sex,reader.sex,reader_cert.cert_flag,"
        "reader_cert.bgn_date,reader_cert.end_date,reader.R_DEP_ID,reader.deposit,reader.password,"
        "reader.credit_num");
    // Element 0 is skipped. Field i lands in column 24 + i, so field 1 is ColFirstField (25).
    for (int i = 1; i < fields.size(); ++i) {
        sql += u',';
        sql += readerfields::ReaderFieldColumn(fields[i].Code);
    }
    // With nowait the statement fails at once when another session holds the rows, instead of
    // blocking the desk.
    sql += QStringLiteral(" FROM reader_cert, reader WHERE reader_cert.redr_cert_id=") + basLibCommon::SqlStr(cardBarcode)
        + QStringLiteral(" AND reader_cert.cert_id=reader.cert_id FOR UPDATE nowait");
    return sql;
}

int ApplyReaderType(QueryResult &record, const QueryResult &readerTypes)
{
    const QString type = record.text(kRecordRow, ColRedrType);
    // Data rows start at 2: with three types they are rows 2 to 4 and the spare row is 5. The
    // first matching type wins.
    int row = readerTypes.recordCount() + 2;  // the spare empty row
    for (int r = 2; r < readerTypes.recordCount() + 2; ++r) {
        if (readerTypes.text(r, 0) == type) {
            row = r;
            break;
        }
    }
    // This overwrites the reader's sex, so code that needs it must read it before this call.
    record.set(kRecordRow, ColChkValidity, readerTypes.at(row, 2));
    record.set(kRecordRow, ColMaxPregDays, readerTypes.at(row, 6));
    record.set(kRecordRow, ColMaxLendQty, readerTypes.at(row, 3));
    record.set(kRecordRow, ColMaxDebtAmt, readerTypes.at(row, 4));
    record.set(kRecordRow, ColMaxPregQty, readerTypes.at(row, 5));
    return row;
}

Money MoneyCeiling(const QueryResult &readerTypes, int typeRow, Money deposit, bool reservationMode)
{
    const double ratio = readerTypes.number(typeRow, 8);
    // Written as a negation so that a ratio that is not a number also gives no ceiling. A ratio of
    // 0.5 on a deposit of 100.00 gives 50.00.
    if (!(ratio > 0) || reservationMode)
        return {};
    return deposit.scaledBy(ratio);
}

QString MaskedBarcode(const QString &barcode, bool maskOn)
{
    if (!maskOn || barcode.size() <= 8)
        return barcode;
    // "1234567890" becomes "1234*7890"; the single star also hides how many characters were left
    // out.
    return barcode.left(4) + u'*' + barcode.right(4);
}

CardCheck CheckReaderCard(const QueryResult &record, const QString &serverDate)
{
    CardCheck out;
    const QString certFlag = record.text(kRecordRow, ColCertFlag);
    // The reader's own flag comes before the card's, so a deregistered reader with a lost card is
    // reported as deregistered.
    if (record.text(kRecordRow, ColRedrFlag) == QLatin1String("0")) {
        out.kind = CardCheck::Deregistered;
        out.message = QStringLiteral("ELT102") + record.text(kRecordRow, ColRedrDelDay);
    } else if (certFlag == QLatin1String("0")) {
        out.kind = CardCheck::Cancelled;
        out.message = QStringLiteral("ELT103");
    } else if (certFlag == QLatin1String("2")) {
        out.kind = CardCheck::Lost;
        out.message = QStringLiteral("ELT104");
    } else if (record.text(kRecordRow, ColChkValidity) == QLatin1String("1")) {
        const QString bgn = record.text(kRecordRow, ColBgnDate);
        const QString end = record.text(kRecordRow, ColEndDate);
        const QString endDate = basLibCommon::FormatDateStr(end, QStringLiteral("yyyy-mm-dd"));
        const QString bgnDate = basLibCommon::FormatDateStr(bgn, QStringLiteral("yyyy-mm-dd"));
        // Both end days are still valid: a card ending 2024-05-31 passes on that day and fails on
        // 2024-06-01. The text comparison needs serverDate in the same yyyy-mm-dd form.
        if (endDate < serverDate || bgnDate > serverDate) {
            out.kind = CardCheck::OutOfValidity;
            out.message = QStringLiteral("ELT105") + bgn + u'-' + end;
        }
    }
    return out;
}

QString LostCardMessage(const QString &cardBarcode)
{
    QueryResult loss;
    const QString sql = QStringLiteral("SELECT lose_date FROM cert_loss WHERE redr_cert_id=") + basLibCommon::SqlStr(cardBarcode)
        + QStringLiteral(" AND cert_lose_flag='1'");
    QString date;
    // Row 2 is the first data row.
    if (basLibCommon::DbSelect(sql, loss) == 0 && loss.recordCount() > 0)
        date = loss.text(2, 0).left(10);
    return QStringLiteral("ELT104") + date;
}
}
