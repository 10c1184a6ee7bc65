/*
 * Looks up readers by the beginning of a key and passes the result to a window through
 * RedrSearchTarget. ReaderSearchSql builds the statement for the chosen kind; SearchReader runs it
 * and branches on the number of rows: a message for none, the reader itself for one, a list for
 * more. The statement stays in the global gstrSql.
 */
#include "readerinfo/readersearch.h"

#include "controls/flexgrid.h"
#include "platform/busycursor.h"
#include "runtime/basLibCommon.h"
#include "runtime/likepattern.h"
#include "runtime/raisederror.h"
#include "runtime/sharedsearch.h"

#include <QApplication>

using namespace basLibCommon;

namespace readerinfo {

QString ReaderSearchSql(SearchKind kind, const QString &key)
{
    const QString pattern = SqlStr(LikeWithWildcards(key) + QLatin1Char('%'));
    // The barcode is in reader_cert, where several cards of one reader can match; distinct then
    // lists the reader once.
    if (kind == ByBarcode)
        return QStringLiteral(" SELECT distinct reader_cert.cert_id ") + QStringLiteral("   FROM reader,reader_cert ")
            + QStringLiteral("  WHERE reader.cert_id=reader_cert.cert_id ")
            + QStringLiteral("    AND reader_cert.redr_cert_id LIKE ") + pattern
            + QStringLiteral(" ORDER BY reader_cert.cert_id ");
    QString column;
    switch (kind) {
    case ByCertId: column = QStringLiteral("cert_id"); break;
    case ByIdCard: column = QStringLiteral("id_card"); break;
    case ByName: column = QStringLiteral("name"); break;
    default: column = QStringLiteral("code06"); break;
    }
    return QStringLiteral(" SELECT reader.cert_id ") + QStringLiteral("   FROM reader ")
        + QStringLiteral("  WHERE reader.") + column + QStringLiteral(" LIKE ") + pattern
        + QStringLiteral(" ORDER BY reader.cert_id ");
}

int SearchReader(SearchKind kind, const QString &key, RedrSearchTarget &window)
{
    platform::BusyCursor busy;
    gstrSql = ReaderSearchSql(kind, key);
    QueryResult found;
    if (DbSelect(gstrSql, found) < 0) {
        // The busy pointer is released before a message appears, here and in the branches below.
        busy.release();
        ShowDbError();
        return -1;
    }
    const int n = found.recordCount();
    // a list keeps the busy pointer until it is filled and its first reader shown
    if (n <= 1)
        busy.release();
    if (n == 0) {
        ShowMsg(kind == ByBarcode ? QStringLiteral("ELT205")
                                  : kind == ByCertId ? QStringLiteral("ELT101") : QStringLiteral("ELT201"));
        return 0;
    }
    const QString first = found.text(2, 0);
    try {
        // The mode and the emptied list must be set before frmRedrInfoSet, which is given the
        // result to show. A single reader is passed by its cert_id; for a list both ids are empty.
        if (n == 1) {
            window.lRedrSearch() = 0;
            window.vsRedrInfo()->setRows(1);
            window.frmRedrInfoSet(first, first, found);
        } else {
            gintAutoQuery = 1;
            window.lRedrSearch() = 1;
            window.vsRedrInfo()->setRows(1);
            window.frmRedrInfoSet(QString(), QString(), found);
        }
    } catch (const RaisedError &e) {
        // An error raised while the window fills is reported here, and the number found is still
        // returned.
        busy.release();
        ReportRuntimeError(e.error());
        ShowDbError();
    }
    return n;
}
}
