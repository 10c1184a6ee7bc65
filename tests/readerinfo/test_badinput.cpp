// Odd terms in the reader searches: the reader window's lookup box, the batch search's conditions and
// ranges, and the search from a file. Nothing found and said so, never a failed statement; a
// backslash matches itself (a typed "%" or "_" stays the wildcard these searches offer).
#include "readerinfofixture.h"

#include "badterms.h"
#include "controls/spreadsheet.h"
#include "platform/gbk.h"
#include "readerinfo/frmRedrSearch.h"
#include "dialogs/frmDataType.h"

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace readerinfo;
using testsupport::BadTerms;
using testsupport::FailureShown;

namespace {
// A term these searches take as a wildcard pattern that matches any value.
bool onlyWildcards(const QString &text)
{
    // The comparison is exact, so only a lone wildcard is excused; a longer term that merely
    // contains "%" or "_" still has to find nothing.
    return text == QLatin1String("%") || text == QLatin1String("_");
}

class ReaderBadInput : public testsupport::ReaderInfoTest
{
protected:
    void TearDown() override
    {
        // Tests that open only the reader window leave no batch window, hence the question first.
        // It is unloaded before the base teardown takes the rest of the desk down.
        if (frmRedrSearch::exists())
            frmRedrSearch::unload();
        ReaderInfoTest::TearDown();
    }
    // Returns the batch window after its modal show has ended. It stays loaded, so a test can go
    // on filling its fields and calling its handlers directly.
    static frmRedrSearch *loadBatch()
    {
        frmRedrSearch *s = frmRedrSearch::instance();
        s->idxCbo = 0;
        s->txtCbo.clear();
        // The answer is queued before Open, which shows the window modally and returns once the
        // queued function has rejected it.
        platform::seam::queueDialog([](QDialog *d) { d->reject(); });
        s->Open();
        return s;
    }
};
}

TEST_F(ReaderBadInput, LookupBoxSaysNothingFoundForEveryKind)
{
    frmRedrInfo *w = open();
    // The message key expected for each lookup kind, indexed by the kind; kinds 2 to 4 share one
    // message.
    const char *const notFound[] = {"ELT205", "ELT101", "ELT201", "ELT201", "ELT201"};
    for (int kind = 0; kind < 5; ++kind) {
        for (const auto &t : BadTerms()) {
            // Boxes of the lookup before are dropped, because the check below compares the whole
            // list of boxes with exactly one message.
            platform::seam::clear();
            lookup(w, kind, t.text);
            const std::string where = std::string(t.name) + " / kind " + std::to_string(kind);
            EXPECT_FALSE(FailureShown()) << where << ": " << boxes();
            if (!onlyWildcards(t.text)) {
                EXPECT_EQ(testsupport::boxTexts(), QStringList{basLibCommon::GetMsgText(QString::fromLatin1(notFound[kind]))})
                    << where;
            }
        }
    }
}

TEST_F(ReaderBadInput, BackslashInAKeyMatchesItself)
{
    // The two names differ only in their middle character, so a search that dropped or
    // reinterpreted the backslash could miss D0002 or bring in D0003.
    exec(QStringLiteral("update reader set name = 'X\\Y' where cert_id = 'D0002'"));
    exec(QStringLiteral("update reader set name = 'X%Y' where cert_id = 'D0003'"));
    frmRedrInfo *w = open();
    platform::seam::clear();
    // The lower-case x must also find the stored capital X.
    lookup(w, 3, QStringLiteral("x\\"));
    EXPECT_EQ(testsupport::boxTexts(), QStringList()) << boxes();
    EXPECT_EQ(w->m_strCertId, QStringLiteral("D0002"));

    frmRedrSearch *s = loadBatch();
    s->optFrontMatch->setChecked(true);
    // The doubled backslash is C++ spelling: the term is X and one backslash, and the front match
    // finds the name that goes on with Y.
    s->spdRedrQuery->setText(1, 3, QStringLiteral("X\\"));
    s->cmdQuery_Click();
    EXPECT_EQ(s->lblQueryResult->text(), QStringLiteral("1"));
    EXPECT_EQ(s->spdQueryResult->text(3, 1), QStringLiteral("D0002"));
}

TEST_F(ReaderBadInput, BatchSearchConditionsAndRangesFindNothing)
{
    frmRedrSearch *s = loadBatch();
    controls::SpreadSheet *g = s->spdRedrQuery;
    // the typed rows: all but the type, department and status choices
    const QList<int> rows{1, 2, 3, 4, 6, 7, 8, 10, 11, 12};
    for (const auto &t : BadTerms()) {
        for (QRadioButton *match : {s->optFrontMatch, s->optAllMatch}) {
            // every typed row at once (0), then each alone
            for (int only : QList<int>{0} + rows) {
                s->optSel[0]->setChecked(true);
                match->setChecked(true);
                // Each pass rewrites all the typed rows, so no term survives from the pass before.
                // With only = 3, row 3 holds the term and the other nine are empty.
                for (int r : rows)
                    g->setText(1, r, only == 0 || only == r ? t.text : QString());
                platform::seam::clear();
                s->cmdQuery_Click();
                const std::string where = std::string(t.name) + " row " + std::to_string(only);
                EXPECT_FALSE(FailureShown()) << where << ": " << boxes();
                // The wildcards are excused only under the front match; as a whole value even "%"
                // has to find nobody.
                if (!onlyWildcards(t.text) || match == s->optAllMatch)
                    EXPECT_EQ(s->lblQueryResult->text(), QStringLiteral("0")) << where;
            }
        }
    }
    for (int r : rows)
        g->setText(1, r, QString());
    // the barcode and number ranges, both ends the same term
    for (const auto &t : BadTerms()) {
        for (int mode : {1, 2}) {
            platform::seam::clear();
            s->optSel[mode]->setChecked(true);
            // Two equal ends cannot differ in length, so the refusal of ranges with unequal
            // lengths does not keep the term from the query.
            s->txtFrom->setText(t.text);
            s->txtTo->setText(t.text);
            s->cmdQuery_Click();
            EXPECT_FALSE(FailureShown()) << t.name << ": " << boxes();
            // No term is excused here, wildcards included: a range compares values by order and
            // length, not by pattern.
            EXPECT_EQ(s->lblQueryResult->text(), QStringLiteral("0")) << t.name;
        }
    }
}

TEST_F(ReaderBadInput, FileOfOddLinesFindsOnlyTheRealReader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keys.txt"));
    QByteArray bytes;
    for (const auto &t : BadTerms())
        bytes += platform::toGbk(t.text) + "\r\n";
    // The one line that names a real card, D0001's, comes last, so the odd lines before it must
    // neither stop the read nor spoil the search.
    bytes += "R0000001\r\n";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    frmRedrSearch *s = loadBatch();
    s->optSel[5]->setChecked(true);
    platform::seam::clear();
    // The dialogs are answered in the order they are queued: first the format, here option 0 for
    // one value a line, then the file.
    platform::seam::queueDialog([](QDialog *d) {
        auto *dt = qobject_cast<frmDataType *>(d);
        ASSERT_NE(dt, nullptr);
        dt->optSelect[0]->setChecked(true);
        dt->cmdOK_Click();
    });
    platform::seam::queueDialog([path](QDialog *d) {
        auto *fd = qobject_cast<QFileDialog *>(d);
        ASSERT_NE(fd, nullptr);
        fd->selectFile(path);
        d->accept();
    });
    s->cmdFile_Click();
    EXPECT_FALSE(FailureShown()) << boxes();
    EXPECT_EQ(s->lblQueryResult->text(), QStringLiteral("1"));
    EXPECT_EQ(s->spdQueryResult->text(3, 1), QStringLiteral("D0001"));
}
