// The five searches of the lookup box: their statements and what they hand to the window.
#include "readerinfofixture.h"

#include "readerinfo/readersearch.h"

#include <QApplication>
#include <QCursor>

using namespace readerinfo;
using testsupport::ReaderInfoTest;

namespace {
// A window that only records what the searches give it.
class Recorder : public RedrSearchTarget
{
public:
    // The four rows and the mode of -1 are marks no search sets: a search that finds nothing must
    // leave both, and a hit cuts the list to 1 row and writes 0 or 1 as the mode.
    Recorder() { list.setRows(4); }
    long mode = -1;
    controls::FlexGrid list;
    int calls = 0;
    QString certid, barcode;
    QStringList result;
    bool busy = false;  // the pointer while the window takes the outcome
    // Handed out by reference, so the search writes the mode straight into the window.
    long &lRedrSearch() override { return mode; }
    controls::FlexGrid *vsRedrInfo() override { return &list; }
    void frmRedrInfoSet(const QString &c, const QString &b, const QueryResult &found) override
    {
        // Everything is copied during the call, the pointer too, because the search takes its busy
        // pointer away before it returns. The result counts its first record as row 2, hence i +
        // 2.
        ++calls;
        const QCursor *shown = QApplication::overrideCursor();
        busy = shown && shown->shape() == Qt::WaitCursor;
        certid = c;
        barcode = b;
        result.clear();
        for (int i = 0; i < found.recordCount(); ++i)
            result << found.text(i + 2, 0);
    }
};
}

TEST(ReaderSearchSql, EachKindMatchesItsColumnByPrefixWithTheQuoteDoubled)
{
    // Only the barcode search joins the cards, and a reader with two matching cards would come
    // twice without its distinct. The key O'K becomes the pattern 'O''K%' in all five.
    const struct {
        SearchKind kind;
        const char *sql;
    } cases[] = {
        {ByBarcode, " SELECT distinct reader_cert.cert_id    FROM reader,reader_cert   WHERE "
                    "reader.cert_id=reader_cert.cert_id     AND reader_cert.redr_cert_id LIKE 'O''K%' ORDER BY "
                    "reader_cert.cert_id "},
        {ByCertId, " SELECT reader.cert_id    FROM reader   WHERE reader.cert_id LIKE 'O''K%' ORDER BY reader.cert_id "},
        {ByIdCard, " SELECT reader.cert_id    FROM reader   WHERE reader.id_card LIKE 'O''K%' ORDER BY reader.cert_id "},
        {ByName, " SELECT reader.cert_id    FROM reader   WHERE reader.name LIKE 'O''K%' ORDER BY reader.cert_id "},
        {ByCode06, " SELECT reader.cert_id    FROM reader   WHERE reader.code06 LIKE 'O''K%' ORDER BY reader.cert_id "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReaderSearchSql(c.kind, QStringLiteral("O'K")), QString::fromUtf8(c.sql)) << int(c.kind);
}

using ReaderSearch = ReaderInfoTest;

TEST_F(ReaderSearch, NothingFoundShowsTheKindsMessageAndLeavesTheWindow)
{
    const struct {
        SearchKind kind;
        const char *text;
    } cases[] = {{ByBarcode, "没有找到该读者条码号!"}, {ByCertId, "没有找到该读者!"}, {ByIdCard, "没有找到符合条件的读者!"},
                 {ByName, "没有找到符合条件的读者!"}, {ByCode06, "没有找到符合条件的读者!"}};
    for (const auto &c : cases) {
        // Empties the recorded boxes, so each kind is compared with its own message alone.
        platform::seam::clear();
        Recorder w;
        EXPECT_EQ(SearchReader(c.kind, QStringLiteral("NO SUCH ONE'"), w), 0);
        EXPECT_EQ(testsupport::boxTexts(), QStringList{QString::fromUtf8(c.text)}) << int(c.kind);
        EXPECT_EQ(w.calls, 0);
        EXPECT_EQ(w.mode, -1);
        EXPECT_EQ(w.list.rows(), 4);
    }
}

TEST_F(ReaderSearch, OneReaderIsHandedOverByCertIdTwice)
{
    // Both cards of D0005 begin with the key: still one reader.
    exec(QStringLiteral("update reader_cert set redr_cert_id = 'R00000051' where redr_cert_id = 'R9000005'"));
    Recorder w;
    // The prefix R0000005 fits both R0000005 and R00000051, two card rows of one reader, and the
    // count returned is 1.
    EXPECT_EQ(SearchReaderByBarcode(QStringLiteral("R0000005"), w), 1);
    EXPECT_EQ(w.calls, 1);
    EXPECT_EQ(w.mode, 0);
    EXPECT_EQ(w.list.rows(), 1);
    EXPECT_EQ(w.certid, QStringLiteral("D0005"));
    // The barcode argument carries the cert id too, although the search went by card number.
    EXPECT_EQ(w.barcode, QStringLiteral("D0005"));
    EXPECT_FALSE(w.busy);
    EXPECT_EQ(basLibCommon::gintAutoQuery, 0);
    EXPECT_EQ(testsupport::boxTexts(), QStringList());
}

TEST_F(ReaderSearch, SeveralReadersAreHandedOverAsAListInCertIdOrder)
{
    // The expected list is built with substr instead of LIKE, so it does not lean on the pattern
    // under test.
    const QString surname = scalar(QStringLiteral("select left(name, 1) from reader where cert_id = 'D0001'"));
    const QStringList expected =
        column(QStringLiteral("select cert_id from reader where substr(name, 1, 1) = '%1' order by cert_id").arg(surname));
    // With a single match the search would take the path for one reader and the checks below would
    // not apply.
    ASSERT_GT(expected.size(), 1);
    Recorder w;
    EXPECT_EQ(SearchReaderByName(surname, w), expected.size());
    EXPECT_EQ(w.mode, 1);
    EXPECT_EQ(w.list.rows(), 1);
    // With several readers no single one is named; the window gets the whole result instead.
    EXPECT_EQ(w.certid, QString());
    EXPECT_EQ(w.result, expected);
    EXPECT_EQ(basLibCommon::gintAutoQuery, 1);
    EXPECT_EQ(basZE1Main::gstrSeekCertId, QString());  // the window's reader travels in the call
    EXPECT_TRUE(w.busy);  // the list fills under the busy pointer
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ReaderSearch, TypedWildcardsAndOddTextsAreSafe)
{
    Recorder w;
    // "%" matches every non-empty value, "_" one character.
    const int all = scalar(QStringLiteral("select count(*) from reader where id_card <> ''")).toInt();
    // The search adds its own % to the key, so D000_ becomes D000_% and finds the nine readers
    // D0001 to D0009.
    EXPECT_EQ(SearchReaderByIdCard(QStringLiteral("%"), w), all);
    EXPECT_EQ(SearchReaderByCertId(QStringLiteral("D000_"), w), 9);
    platform::seam::clear();
    // 300 quotes double to 600 inside the literal, the second text stays one plain value, and the
    // third has characters beyond ASCII. Each finds nobody and shows one message, which makes the
    // 3 boxes below.
    for (const QString &odd : {QString(300, QLatin1Char('\'')), QStringLiteral("' OR '1'='1"), QStringLiteral("ü😀")}) {
        Recorder r;
        EXPECT_EQ(SearchReaderByName(odd, r), 0);
    }
    EXPECT_EQ(testsupport::boxTexts().size(), 3);
}
