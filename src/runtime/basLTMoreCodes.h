#pragma once
// The desk's start-up caches (campus list, active credit types, pick lists of reader fields) and
// the lookups of the desk module that read caches.
#include "runtime/QueryResult.h"

#include <QString>

namespace basLTMore {

extern QueryResult gvarCampus;      // CAMPUS_CODE, CAMPUS_NAME, take_location, campus_remark
extern QueryResult gvarCreditType;  // credit_code, credit_name, credit_type, credit_num, credit_flag (active only)
extern QueryResult gvarItemList11, gvarItemList12, gvarItemList13, gvarItemList14, gvarItemList15;  // itemcontent

// Each answers 0, or -1 when a statement failed (reported through ShowDbError, except LoadLocations,
// which leaves it pending as basCodeFunc::LoadOperLocations does).
int LoadLocations(int operType);  // fills basCodeFunc::gvarOperLoca
int LoadCampus();
int LoadCreditTypes();
// limitFlag 1 caps each list at 999 rows.
int LoadItemLists(int &limitFlag);

QString GetLocationProperty(const QString &code);
QString GetLimitTypeName(const QString &code);
// field 0: the campus name; any other value: its pick-up location. The code itself when absent.
QString GetCampusField(const QString &code, int field);
// Credit points of an active credit code; kCreditNotConfigured when it is not active.
constexpr long kCreditNotConfigured = -99999999;
long GetCreditNum(const QString &creditCode);
// The read of a reader's current credit points, shown after each loan, renewal and return.
QString ReaderCreditNumSql(const QString &certId);
}
