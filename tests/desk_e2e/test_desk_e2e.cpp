// The desk as staff use it: the real window, offscreen, wired as the program wires it, driven only
// through its boxes and toolbar with the keys a scanner sends.
#include "keyentry.h"
#include "modalscript.h"
#include "wireddesk.h"

#include "controls/flexgrid.h"
#include "desk/deskglobals.h"
#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"
#include "desk/ltlog.h"
#include "platform/gbk.h"
#include "platform/modal.h"
#include "platform/settingsstore.h"
#include "returning/renew.h"
#include "returning/returnjob.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QTest>

using testsupport::scan;

// Lends three copies to one reader by scanning into the real desk window, returns them, and checks
// each half against the database, the loan grid and the day's log file. The fixture prepares the
// desk, and its log reader turns the file into lines the test can match. Order matters: the
// returns close the loans made just before, and the history rows read afterwards supply the times
// expected in the log.
class DeskEndToEnd : public testsupport::WiredDesk<>
{
protected:
    void SetUp() override
    {
        // These members are set before the base SetUp runs, so that it finds them when it prepares
        // the desk.
        m_timeOfDay = QStringLiteral("10:30:00");
        m_caches = CodeTables | CreditTypes | Campus | OperLocations;
        WiredDesk::SetUp();
    }

    // Decodes the log file of the client's current date from GBK and splits it at CRLF. Empty
    // parts are dropped, so the line break ending the last entry does not count as a line. A file
    // that cannot be opened gives an empty list.
    QStringList logLines() const
    {
        QFile f(basLTMore::LTLogFileName(basLibCommon::ClientNow().date()));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return platform::fromGbk(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
};

TEST_F(DeskEndToEnd, ScannedCardAndCopiesAreLentThenReturned)
{
    const QStringList copies{QStringLiteral("10000101"), QStringLiteral("10000102"), QStringLiteral("10000106")};
    const QString reader = QStringLiteral("S000113");

    w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
    ASSERT_EQ(w->m_intStatus, 0);
    scan(w->txtRedrBarCode, QStringLiteral("R0000113"));
    // Stops here if the reader was not accepted, since the copies need an enabled lend box.
    ASSERT_TRUE(w->txtLendBookBarCode->isEnabled()) << boxes();
    for (const QString &copy : copies)
        scan(w->txtLendBookBarCode, copy);
    EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << boxes();

    // The codes are aggregated in ascending order, so the copies must be listed ascending for the
    // joined texts to match. With no loans left the aggregate is null, which is expected to read
    // as empty after the returns.
    const QString onLoan = QStringLiteral("select string_agg(i.bar_code, ',' order by i.bar_code) from lend_lst l "
                                          "join item i using (prop_no) where l.cert_id = '%1'")
                               .arg(reader);
    EXPECT_EQ(scalar(onLoan), copies.join(u','));
    // Three loans and the heading row.
    EXPECT_EQ(w->vsLend->rows(), 4);
    EXPECT_EQ(scalar("select count(*) from item where book_lend_flag='1' and bar_code in "
                     "('10000101','10000102','10000106')"),
              QStringLiteral("3"));

    w->tbToolBar_ButtonClick(QStringLiteral("Ret"));
    ASSERT_EQ(w->m_intStatus, 1);
    for (const QString &copy : copies)
        scan(w->txtRetBookBarCode, copy);
    EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << boxes();
    EXPECT_TRUE(scalar(onLoan).isEmpty());
    EXPECT_EQ(scalar("select count(*) from item where book_lend_flag='0' and bar_code in "
                     "('10000101','10000102','10000106')"),
              QStringLiteral("3"));

    // The history holds the three loans, each closed; the daily log has one lend and one return line
    // per loan, with the times the database stored.
    const QueryResult hist = check(QStringLiteral("select prop_no_f, lend_date, ret_date from lend_hist "
                                                  "where cert_id_f = '%1' and lend_date like '%2%' order by prop_no_f")
                                       .arg(reader, m_today.toString(QStringLiteral("yyyy-MM-dd"))));
    ASSERT_EQ(hist.recordCount(), 3);
    const QStringList lines = logLines();
    // The three records are addressed as rows 2 to 4, while columns count from 0.
    for (int r = 2; r < 5; ++r) {
        const QString prop = hist.text(r, 0);
        EXPECT_FALSE(hist.text(r, 2).isEmpty()) << prop.toStdString();
        // The closing bar keeps a property number from matching a longer one that begins with it.
        const QString lend = QStringLiteral("L|%1|%2|%3|").arg(hist.text(r, 1), reader, prop);
        const QString back = QStringLiteral("R|%1|%2|%3|").arg(hist.text(r, 2), reader, prop);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(lend); }), 1)
            << lend.toStdString() << "\n" << lines.join(u'\n').toStdString();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(back); }), 1)
            << back.toStdString() << "\n" << lines.join(u'\n').toStdString();
    }
    // Three lends and three returns, with no further line in the day's file.
    EXPECT_EQ(lines.size(), 6) << lines.join(u'\n').toStdString();
    EXPECT_EQ(scalar("select count(*) from log_detl where cert_id = 'S000113' and log_type in ('41001','41002')"),
              QStringLiteral("6"));
}
