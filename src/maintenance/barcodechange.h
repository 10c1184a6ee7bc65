#pragma once
// Giving a copy a new barcode: the lookup by the old one and the write of the new one into its
// holdings row and its circulating copy in one transaction. No widget is touched here.
#include <QString>

namespace maintenance {

// The holdings column's width: a longer barcode is refused before it reaches the server.
constexpr int kBarcodeWidth = 40;

struct CopyLookup {
    QString marcRecNo, callNo, propNo, inDate, location;  // location: the holding location's code
    QString title, author, publisher, pubYear, isbn;      // empty when the record is missing
};

// Barcodes are only trimmed and upper-cased, never put through the item barcode rules.
QString NormaliseBarcode(const QString &typed);

// 1 found; 0 no holdings row carries the barcode ("E库中无此条码，请重先输入" shown); -1 a query failed
// (reported).
int LookupCopy(const QString &oldBarcode, CopyLookup &copy);

// Writes newBarcode over oldBarcode in indi_acct (exactly one row, else nothing) and in item, logs
// "20006" and commits. 0 when committed; -1 after the failure was shown and everything rolled back.
// A row another desk holds locked fails after a short wait with the lock message.
int ReplaceBarcode(const QString &oldBarcode, const QString &newBarcode, const QString &marcRecNo,
                   const QString &propNo);

// The transaction's row-lock wait, so that a copy another desk holds does not hang this one.
int LimitLockWait();
}
