#pragma once
// Fields and subfields of a record. Series of lookups share one cursor for the whole program: reset
// it before each series, and do not interleave series on two records.
#include "runtime/marc/MarcRecord.h"

#include <QString>

namespace basBMFunc {

extern int gintFieldCursor;  // directory index the next field search starts from
extern int gintSubfieldPos;  // 1-based position in the current field text for the next subfield search

void ResetFieldCursor();
// The next occurrence of the field from the cursor on, without its terminator; the cursor moves past it.
QString GetNextField(const MarcRecord &rec, const QString &tag);
// As GetNextField, but the cursor stays on the occurrence found.
QString FindFieldAtCursor(const MarcRecord &rec, const QString &tag);
// FieldCode "701a": each call gives the next subfield a across the 701 fields, then "" (resetting the
// cursor). A control field fieldCode ("001" and any code) gives the whole field.
QString GetDataFieldSubfield(const MarcRecord &rec, const QString &fieldCode);
QString NextSubfieldInField(const QString &field, const QString &code);
QString GetSubfieldFromText(const QString &field, const QString &code);
// FieldCode "4611200a": subfield a of the 200 field embedded in a 461 field; an embedded 001 comes whole.
QString GetSubfieldValue(const MarcRecord &rec, const QString &fieldCode);
// The field without indicators, its subfield codes turned into blanks.
QString FieldToPlainText(const QString &field);
}
