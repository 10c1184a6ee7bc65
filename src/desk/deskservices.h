#pragma once
// Small services of the desk's shared module that the transactions of several subsystems call.
#include <QString>

#include <exception>

class QueryResult;

namespace basLibCommon {
struct RuntimeError;
}

namespace basLTMore {

// Keeps the characters whose code lies from 32 to 126; with intMode 1 also every character that is
// two bytes in GBK. Control characters, DEL and (with any other intMode) Chinese text are dropped.
QString FilterPrintable(const QString &strText, int intMode);

// Column intCol of location_lst for the location: 0 preg_flag, 1 preg_trans_flag, 2 rele_flag,
// 3 rele_trans_flag, as a number (empty gives 0). -1 when the location is unknown or the query
// failed (reported by the central reporter).
int GetLocationPregFlags(const QString &strLoca, int intCol);

// transport_detl.book_flag of the copy's current logistics batch (0 not received, 1 received); -1 when
// the copy has no batch, the batch has no row for it, or a query failed (reported).
int GetTransportFlag(const QString &strPropNo);

// marc_rec_no of a copy by prop_no (intKind 1) or by barcode (any other intKind); "" when no copy has
// it or the query failed (reported).
QString GetMarcRecNo(int intKind, const QString &strCode);

// Text of one field of a money record: the reader type's name, a field of the copy's record
// (selector 0 title, 1, 2, 3 display kinds 1, 3, 4) or the location's name; the last argument given
// wins.
QString GetAccountItemText(const QString &readerType, const QString &propNo, const QString &location, int field);

// A desk transaction stopped by a run-time error: the transaction is rolled back and the error goes
// to the central reporter. An error that is no run-time error of ours becomes number 1000 from source.
void ReportTransactionError(const basLibCommon::RuntimeError &error);
void ReportTransactionError(const std::exception &error, const QString &source);
}
