#pragma once
// The loaders of the reader window's twenty tabs, each over one statement (or the cached rules) for the
// window's own reader, with the display rules the item window's tabs use.
#include <QString>

#include <functional>

namespace readerinfo {

class frmRedrInfo;

// The loader of a tab key ("LendHistoryBak" the backup loan history); empty for a key without one.
std::function<int(frmRedrInfo *)> ReaderTabLoader(const QString &key);

// card and account tabs
int ShowPageBaseAuth(frmRedrInfo *w);
int ShowPagePartInfo(frmRedrInfo *w);
int ShowPageCertLost(frmRedrInfo *w);
int ShowPageCertInfo(frmRedrInfo *w);
int ShowPageDeposit(frmRedrInfo *w);
int ShowPageLimit(frmRedrInfo *w);
int ShowPageCredit(frmRedrInfo *w);
// loan, loss, violation and fine tabs
int ShowPageLendInfo(frmRedrInfo *w);
int ShowPageLendHistInfo(frmRedrInfo *w);
int ShowPageLendHistBak(frmRedrInfo *w);
int ShowPageLostInfo(frmRedrInfo *w);
int ShowPageVoltInfo(frmRedrInfo *w);
int ShowPageExceedInfo(frmRedrInfo *w);
// reservations and fetch requests
int ShowPagePregInfo(frmRedrInfo *w);
int ShowPagePregArriInfo(frmRedrInfo *w);
int ShowPageReleInfo(frmRedrInfo *w);
int ShowPageReleArriInfo(frmRedrInfo *w);
// shelves, suggestions, visits and rules
int ShowPageClass(frmRedrInfo *w);
int ShowPageSuggest(frmRedrInfo *w);
int ShowPageReadStat(frmRedrInfo *w);
int ShowPageRule(frmRedrInfo *w);

// An amount as the card tab shows it: two decimals, no digit before the point below 1 (".50", ".00").
QString PointMoney(const QVariant &amount);
// The leading whole number of a text, 0 when it begins with none.
long LeadingNumber(const QString &text);
}
