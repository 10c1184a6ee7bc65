#pragma once
// The loaders of the item window's tabs, each over one statement (or the MARC record) and the column
// rules of its tab.
#include "runtime/marc/MarcRecord.h"

#include <QString>

#include <functional>

namespace iteminfo {

class frmBookInfo;

// The loader of a tab key ("LendHistoryBak" the backup loan history); empty for a key without one.
std::function<int(frmBookInfo *)> ItemTabLoader(const QString &key);

// record and holdings tabs
int ShowPageBaseInfo(frmBookInfo *w);
int ShowPageCallNoInfo(frmBookInfo *w);
int ShowPageArriInfo(frmBookInfo *w);
int ShowPageMarcInfo(frmBookInfo *w);
int ShowPageSimple(frmBookInfo *w);
// circulation tabs
int ShowPageLendInfo(frmBookInfo *w);
int ShowPageLendHistory(frmBookInfo *w);
int ShowPageLendHistoryBak(frmBookInfo *w);
int ShowPagePregInfo(frmBookInfo *w);
int ShowPagePregArri(frmBookInfo *w);
int ShowPageReleInfo(frmBookInfo *w);
int ShowPageReleArri(frmBookInfo *w);
// processing, loss and fine tabs
int ShowPageTransport(frmBookInfo *w);
int ShowPageLostInfo(frmBookInfo *w);
int ShowPageVoltInfo(frmBookInfo *w);
int ShowPageOperateInfo(frmBookInfo *w);
int ShowPageAdjustInfo(frmBookInfo *w);
int ShowPageExceedInfo(frmBookInfo *w);

// The number of leading characters of text that make one wrapped line of the MARC text (at most 1,000
// columns, a character above U+00FF counting two), or -1 when the text needs no break. A surrogate
// pair is never split.
int FindWrapPos(const QString &text);
// The record as tagged lines, CR LF after each, subfield delimiters shown as the character delimiter.
QString MarcText(const basBMFunc::MarcRecord &rec, QChar delimiter);
}
