#pragma once
// The cataloguing configuration the desk searches and shows records by: index and display groups,
// title fields and stop words from the database, the simple-view captions of MarcInfo.ini and the
// search kinds of BM_MarcIDX.ini. Formats are indexed 0 CNMARC, 1 USMARC, 2 and 3 their authorities.
#include <QString>
#include <QVector>

namespace basBMFunc {

struct MarcIdxGroup {
    QString Code;  // two characters, blank-padded
    QString MarcField;
    QString Name;
    int StopwordFlag = 0;
};

// Per format, positions 0 to gintIdxGroupMax: the groups of that format in code order, the
// positions after its last group empty. Display fields are addressed by position.
extern QVector<MarcIdxGroup> gudtIdxGroup[4];
extern QVector<MarcIdxGroup> gudtDispField[4];
extern int gintIdxGroupMax;

// Title field references in serial order; the last element is spare and empty.
extern QVector<QString> gstrTitleFieldCN;
extern QVector<QString> gstrTitleFieldUS;
extern QString gstrStopword[4];

struct MarcInfoItem {
    QString Caption;
    QString FieldCode;
};
// Sections 0 "CN" and 1 "US", entries 0 to 150; gintMarcInfoCount[s] of them are read.
extern MarcInfoItem gudtMarcInfo[2][151];
extern int gintMarcInfoCount[2];

struct IndexFieldItem {
    QString Code;
    QString Caption;
    int Number = 0;
};
// The search kinds. Their count is set by the desk's book settings when it first sizes the list;
// a reload replaces the entries and can leave fewer than the count: bound reads by both.
extern QVector<IndexFieldItem> gudtIndexField;
extern int gintIndexFieldCount;

// Loads the groups, title fields and stop words from the database and MarcInfo.ini. 0, or -1: a
// failed query (its error left pending, nothing logged) or bad data (one error-log line).
int InitMarcIdxPara();
// Reloads the search kinds from BM_MarcIDX.ini; always -1.
int LoadMarcIdxIni();
// The longest search term in GBK bytes.
int GetIdxTermMaxBytes();
}
