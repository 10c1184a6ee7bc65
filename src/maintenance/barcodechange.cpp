/*
 * Finds a copy by its barcode and gives it a new one. LookupCopy fills a CopyLookup from the
 * holdings row and the marc record, and its record and copy numbers are what ReplaceBarcode needs
 * to check and log the change. ReplaceBarcode does its two updates and the log entry in one
 * transaction, and each failure inside it ends in a rollback before a message is shown.
 */
#include "maintenance/barcodechange.h"

#include "runtime/basLibCommon.h"

using namespace basLibCommon;

namespace maintenance {

namespace {
const QString kNoSuchBarcode = QStringLiteral("E库中无此条码，请重先输入");

int failAndRollBack()
{
    // rolled back first, so the box never waits while the rows stay locked
    DbRollback();
    ShowDbError();
    return -1;
}
}

QString NormaliseBarcode(const QString &typed) { return typed.trimmed().toUpper(); }

// SET LOCAL lasts until the transaction ends and has no effect outside one, so this must follow
// DbBeginTrans and come before the first statement that may wait for a row.
int LimitLockWait() { return LIB_DB_Execute(QStringLiteral("SET LOCAL lock_timeout = '3s'")); }

int LookupCopy(const QString &oldBarcode, CopyLookup &copy)
{
    gstrSql = QStringLiteral("SELECT marc_Rec_no,call_no,prop_no,in_date,dis_location FROM indi_acct WHERE bar_code=")
        + SqlStr(oldBarcode);
    if (DbSelect(gstrSql, gvarResult) < 0) {
        ShowDbError();
        return -1;
    }
    if (gvarResult.recordCount() == 0) {
        ShowMsg(kNoSuchBarcode);
        return 0;
    }
    // The values are gathered here and handed over at the end, so a failed query leaves the
    // caller's copy as it was.
    CopyLookup found;
    // These must be read out now, since the next DbSelect uses the same gvarResult.
    found.marcRecNo = gvarResult.text(2, 0);
    found.callNo = gvarResult.text(2, 1);
    found.propNo = gvarResult.text(2, 2);
    found.inDate = gvarResult.text(2, 3);
    found.location = gvarResult.text(2, 4);
    gstrSql = QStringLiteral("SELECT M_TITLE,M_AUTHOR,M_PUBLISHER,M_PUB_YEAR,M_ISBN FROM marc WHERE marc_Rec_no=")
        + SqlStr(found.marcRecNo);
    if (DbSelect(gstrSql, gvarResult) < 0) {
        ShowDbError();
        return -1;
    }
    // A missing marc record is not an error: the title fields stay empty and the lookup still
    // returns 1.
    if (gvarResult.recordCount() > 0) {
        found.title = gvarResult.text(2, 0);
        found.author = gvarResult.text(2, 1);
        found.publisher = gvarResult.text(2, 2);
        found.pubYear = gvarResult.text(2, 3);
        found.isbn = gvarResult.text(2, 4);
    }
    copy = found;
    return 1;
}

int ReplaceBarcode(const QString &oldBarcode, const QString &newBarcode, const QString &marcRecNo,
                   const QString &propNo)
{
    // Forty characters pass and forty-one are refused. The check stands before DbBeginTrans, so
    // there is nothing to roll back.
    if (newBarcode.size() > kBarcodeWidth) {
        ShowMsg(QStringLiteral("E新条码号太长，最多%1个字符!").arg(kBarcodeWidth));
        return -1;
    }
    DbBeginTrans();
    if (LimitLockWait() < 0)
        return failAndRollBack();
    // exactly the looked-up copy's row, or nothing is written
    gstrSql = QStringLiteral(" UPDATE indi_acct SET bar_code=") + SqlStr(newBarcode) + QStringLiteral(" WHERE bar_code=")
        + SqlStr(oldBarcode) + QStringLiteral(" RETURNING prop_no");
    QueryResult changed;
    if (DbSelect(gstrSql, changed) < 0)
        return failAndRollBack();
    // No row means the barcode is gone, two or more that it is not unique, and another prop_no
    // that it now belongs to a different copy than the one looked up. The update has already run
    // by now, so the rollback is what undoes it.
    if (changed.recordCount() != 1 || changed.text(2, 0) != propNo) {
        DbRollback();
        ShowMsg(kNoSuchBarcode);
        return -1;
    }
    // Unlike the holdings row, the number of item rows changed is not checked; a negative return
    // alone stops the run.
    gstrSql = QStringLiteral(" UPDATE item SET bar_code=") + SqlStr(newBarcode) + QStringLiteral(" WHERE bar_code=")
        + SqlStr(oldBarcode);
    if (LIB_DB_Execute(gstrSql) < 0)
        return failAndRollBack();
    // The entry is written inside the transaction, so the log and the change are kept or dropped
    // together. Its last value holds both barcodes, as in "A1|B2".
    if (WriteOperLog(QStringLiteral("20006"), marcRecNo, propNo, QString(), QStringLiteral("流通修改书刊条码号"),
                     QString(), oldBarcode + u'|' + newBarcode)
        < 0)
        return failAndRollBack();
    if (DbCommitTrans() < 0)
        return failAndRollBack();
    return 0;
}
}
