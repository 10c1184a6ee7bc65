// The universal-card holder window: details, loans, history and debts as the server reports them.
#include "dbfixture.h"
#include "modalscript.h"
#include "unicardserver.h"

#include "controls/spreadsheet.h"
#include "desk/deskglobals.h"
#include "readerid/frmGeneralInfo.h"

#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace basLibCommon;
using testsupport::fields;
using testsupport::UnicardServer;

namespace {
// Field, record and group separators are single control characters, so the values between them
// need no quoting. A reply reads status, US, text, US, then the fields; RS parts one record from
// the next and GS closes the whole.
const QString US = QString(QChar(31));
const QString RS = QString(QChar(30));
const QString GS = QString(QChar(29));

// Every field starts as its own index, f0 to f(n-1), so a cell showing "f13" tells which field
// landed there. The pairs in set then replace single fields; their indices must be below n,
// because indexing a QStringList does not grow it.
QString record(int n, std::initializer_list<std::pair<int, QString>> set)
{
    QStringList f(n);
    for (int i = 0; i < n; ++i)
        f[i] = QStringLiteral("f%1").arg(i);
    for (const auto &[i, v] : set)
        f[i] = v;
    return f.join(US);
}

// A full details reply: status 1, text ok, then 27 fields named c0 to c26. Only fields 21 and 25
// carry states, counted after the status and the text have been taken off.
QString card(const QString &readerState, const QString &cardState)
{
    QStringList f(27);
    for (int i = 0; i < 27; ++i)
        f[i] = QStringLiteral("c%1").arg(i);
    f[21] = readerState;
    f[25] = cardState;
    return "1" + US + "ok" + US + f.join(US) + GS;
}

// The window is reached through a static instance() and the server address is a global, so both
// outlive a test body and have to be put back in TearDown.
class HolderWindow : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it is checked
        // again here before anything else is prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        platform::seam::clear();
        // The due dates below are written around this clock: 2024-05-09 is overdue, 2024-05-10 is
        // not.
        setServerNow("2024-05-10 09:00:00");
    }
    void TearDown() override
    {
        if (frmGeneralInfo::exists())
            frmGeneralInfo::unload();
        basZE1Main::gstrGeneralUrl.clear();
        DbTest::TearDown();
    }
};
}

TEST_F(HolderWindow, DetailsShowTheFieldsAndNameTheStates)
{
    // The two states are read by different rules: the reader's is valid for "1" and cancelled for
    // "0" or empty, while the card's also knows "2" as reported lost. Case B would show a mix-up
    // of the two.
    const struct {
        const char *key, *reader, *card, *readerText, *cardText;
    } cases[] = {
        {"A", "1", "1", "有效", "有效"},
        {"B", "0", "2", "注销", "挂失"},
        {"C", "1", "0", "有效", "注销"},
        {"D", "", "", "注销", "注销"},
    };
    QJsonObject certs;
    // The scripted answers are keyed by the request's fields, here CERT_ID and the card number,
    // without the closing group separator.
    for (const auto &c : cases)
        certs.insert("CERT_ID" + US + c.key, card(c.reader, c.card));
    UnicardServer server("accept", {{"/general/certsearch.php", certs}});
    ASSERT_TRUE(server.running());
    basZE1Main::gstrGeneralUrl = server.baseUrl();

    frmGeneralInfo *w = frmGeneralInfo::instance();
    for (const auto &c : cases) {
        w->G_Cert_id = c.key;
        w->ShowCardInfo();
        // The first and the last box together show that no field was shifted or lost on the way.
        EXPECT_EQ(w->txtGeneral[0]->text(), "c0");
        EXPECT_EQ(w->txtGeneral[26]->text(), "c26");
        EXPECT_EQ(w->txtGeneral[21]->text(), QString::fromUtf8(c.readerText)) << c.key;
        EXPECT_EQ(w->txtGeneral[25]->text(), QString::fromUtf8(c.cardText)) << c.key;
    }
    // an unknown card shows the failure and leaves the boxes as they were
    w->G_Cert_id = "NONE";
    // NONE has no entry in certs. The c0 checked afterwards is left from case D, the last
    // successful answer.
    w->ShowCardInfo();
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("获取通用证信息失败!\n无此通用证"));
    EXPECT_EQ(w->txtGeneral[0]->text(), "c0");
}

TEST_F(HolderWindow, ListsColourOverdueLoansAndOpenDebts)
{
    // Field 12 holds the due date: the day before the clock, the same day, and the same day with a
    // time joined on without a blank.
    const QString loans = "3" + US + "ok" + US + record(15, {{12, "2024-05-09"}}) + RS + record(15, {{12, "2024-05-10"}}) + RS
        + record(15, {{12, "2024-05-1012:00:00"}}) + GS;
    const QString hist = "1" + US + "ok" + US + record(15, {}) + GS;
    const QString debts = "2" + US + "ok" + US + record(17, {{15, "0"}}) + RS + record(17, {{15, "1"}}) + GS;
    // The first key field is the number of the list, which is also its tab index: 1 loans, 2
    // history, 3 debts. The card number follows.
    UnicardServer server("accept", {{"/general/redrsearch.php",
                                     QJsonObject{{"1" + US + "G1", loans}, {"2" + US + "G1", hist}, {"3" + US + "G1", debts},
                                                 {"1" + US + "G0", "0" + US + "ok" + US + record(15, {}) + GS}}}});
    ASSERT_TRUE(server.running());
    basZE1Main::gstrGeneralUrl = server.baseUrl();

    // The script is queued before runModal, which does not return until the dialog is done; the
    // tabs have to be clicked from inside.
    platform::seam::queueDialog([](QDialog *d) {
        auto *w = static_cast<frmGeneralInfo *>(d);
        QTabBar *bar = w->tabGeneral->tabBar();
        for (int tab : {1, 2, 3})
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    });
    frmGeneralInfo *w = frmGeneralInfo::instance();
    w->G_Cert_id = "G1";
    platform::runModal(w);

    ASSERT_EQ(w->spdLend->maxRows(), 3);
    EXPECT_EQ(w->spdLend->maxCols(), 15);
    // Cells are addressed by column, then row, both from 1, so field k stands in column k + 1: the
    // due date, field 12, is read from column 13.
    EXPECT_EQ(w->spdLend->text(1, 1), "f0");
    EXPECT_EQ(w->spdLend->text(13, 1), "2024-05-09");
    EXPECT_TRUE(w->spdLend->colHidden(5));
    EXPECT_EQ(w->spdLend->foreColor(1, 1), 255);  // due yesterday
    EXPECT_EQ(w->spdLend->foreColor(1, 2), 0);    // due today
    // The time joined to the date must not make a loan due today look overdue; the last column is
    // checked to cover the far end of the row.
    EXPECT_EQ(w->spdLend->foreColor(15, 3), 0);

    ASSERT_EQ(w->spdLendHist->maxRows(), 1);
    // The history table has one column fewer than the record has fields, so f13 is the last one
    // shown and f14 has no place.
    EXPECT_EQ(w->spdLendHist->maxCols(), 14);
    EXPECT_EQ(w->spdLendHist->text(14, 1), "f13");

    ASSERT_EQ(w->spdDebt->maxRows(), 2);
    EXPECT_EQ(w->spdDebt->text(17, 1), "f16");
    EXPECT_EQ(w->spdDebt->foreColor(2, 1), 255);  // not handled
    EXPECT_EQ(w->spdDebt->foreColor(2, 2), 0);

    // count 0 leaves the list empty although a record follows
    w->G_Cert_id = "G0";
    w->ShowLendList();
    EXPECT_EQ(w->spdLend->maxRows(), 0);
}

// A server that answers, is gone, then answers again: the failure is told and leaves the list empty,
// not the rows of the earlier answer under the box; the next answer lists its rows again.
TEST_F(HolderWindow, ServerOutOfReachIsReportedAndLeavesTheListEmpty)
{
    const QString debts = "2" + US + "ok" + US + record(17, {{15, "0"}}) + RS + record(17, {{15, "1"}}) + GS;
    UnicardServer answering("accept", {{"/general/redrsearch.php", QJsonObject{{"3" + US + "G1", debts}}}});
    UnicardServer silent("timeout");
    ASSERT_TRUE(answering.running() && silent.running());
    frmGeneralInfo *w = frmGeneralInfo::instance();
    // The silent server never answers in time, so the limit is cut to keep the middle step short.
    w->inetGeneral->setRequestTimeout(300);
    w->G_Cert_id = "G1";
    // The order matters: the failure needs rows from the first step to clear, and the last step
    // shows that the control recovers from it.
    for (const char *step : {"answers", "gone", "answers again"}) {
        SCOPED_TRACE(step);
        const bool gone = QByteArray(step) == "gone";
        // Boxes are counted per step, so those of the step before are dropped first.
        platform::seam::clear();
        basZE1Main::gstrGeneralUrl = gone ? silent.baseUrl() : answering.baseUrl();
        w->tabGeneral_Click(3);
        EXPECT_EQ(testsupport::boxTexts().size(), gone ? 1 : 0);
        EXPECT_EQ(w->spdDebt->maxRows(), gone ? 0 : 2);
        if (!gone) {
            EXPECT_EQ(w->spdDebt->text(17, 1), "f16");
            EXPECT_EQ(w->spdDebt->foreColor(2, 1), 255);
        }
        // Also after a timeout the control must be idle, or the next step would start on a busy
        // one.
        EXPECT_FALSE(w->inetGeneral->StillExecuting());
    }
}

TEST_F(HolderWindow, ListHasTheDeclaredRowsAndTheShownTabReloads)
{
    // The count says 4 but only two records follow. The list takes its row count from the reply,
    // so rows 3 and 4 exist and stay blank, whereas ParseGeneralRecords returns only the records
    // present.
    const QString loans = "4" + US + "ok" + US + record(15, {{12, "2024-05-09"}}) + RS + record(15, {{12, "2024-05-20"}}) + GS;
    UnicardServer server("accept", {{"/general/redrsearch.php", QJsonObject{{"1" + US + "G1", loans}}}});
    ASSERT_TRUE(server.running());
    basZE1Main::gstrGeneralUrl = server.baseUrl();

    frmGeneralInfo *w = frmGeneralInfo::instance();
    w->G_Cert_id = "G1";
    w->show();
    QTabBar *bar = w->tabGeneral->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    ASSERT_EQ(w->spdLend->maxRows(), 4);
    EXPECT_EQ(w->spdLend->text(1, 2), "f0");
    EXPECT_EQ(w->spdLend->text(1, 3), "");
    EXPECT_EQ(w->spdLend->text(1, 4), "");

    // a click on the tab shown asks the server again
    const auto loanQueries = [&] {
        // Requests are matched by the end of their page, so a query to another page does not
        // disturb the count.
        int n = 0;
        for (const auto &r : server.requests())
            n += r.page.endsWith(QLatin1String("redrsearch.php"));
        return n;
    };
    const int before = loanQueries();
    // QTabBar reports no change of tab when the current one is clicked, so the reload has to hang
    // on the click itself.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(loanQueries(), before + 1);
    EXPECT_EQ(w->tabGeneral->currentIndex(), 1);
    w->hide();
}
