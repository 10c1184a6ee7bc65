#pragma once
// The five searches of the reader window's lookup box: readers whose card barcode, cert_id, ID card,
// name or other number begins with the key. They reach the window only through RedrSearchTarget.
#include "runtime/db.h"

#include <QString>

namespace controls {
class FlexGrid;
}

namespace readerinfo {

// What a window offers the searches.
class RedrSearchTarget
{
public:
    virtual ~RedrSearchTarget() = default;
    // 0 one reader, added to the list and shown; 1 a list taken from the result; 2 shown only.
    virtual long &lRedrSearch() = 0;
    virtual controls::FlexGrid *vsRedrInfo() = 0;
    virtual void frmRedrInfoSet(const QString &certid, const QString &barcode, const QueryResult &varSearch) = 0;
};

// The lookup kinds, by the index of the window's kind list.
enum SearchKind { ByBarcode = 0, ByCertId = 1, ByIdCard = 2, ByName = 3, ByCode06 = 4 };

// The statement of the kind for the key (matched as a prefix; the key's own "%" and "_" stay wildcards,
// a "\" matches itself).
QString ReaderSearchSql(SearchKind kind, const QString &key);
// Runs the search and hands its outcome to the window; answers the number of readers found, -1 when
// the statement failed (reported).
int SearchReader(SearchKind kind, const QString &key, RedrSearchTarget &window);

inline int SearchReaderByBarcode(const QString &key, RedrSearchTarget &w) { return SearchReader(ByBarcode, key, w); }
inline int SearchReaderByCertId(const QString &key, RedrSearchTarget &w) { return SearchReader(ByCertId, key, w); }
inline int SearchReaderByIdCard(const QString &key, RedrSearchTarget &w) { return SearchReader(ByIdCard, key, w); }
inline int SearchReaderByName(const QString &key, RedrSearchTarget &w) { return SearchReader(ByName, key, w); }
inline int SearchReaderByCode06(const QString &key, RedrSearchTarget &w) { return SearchReader(ByCode06, key, w); }
}
