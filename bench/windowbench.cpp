/*
 * Times the desk's windows on a live database by doing what staff do at their controls and
 * printing one line of figures per look-up. RunWindowBench brings up the desk, takes today's date
 * from the server and runs the cases one after another on the same Desk and Sql. A case here draws
 * its keys or days, opens its window, wraps single actions in desk.time, gathers the samples in a
 * Timed and hands that to report. Modal dialogs are answered by handlers queued before the call
 * that raises them. The highest return code is the result, so a case that could not run does not
 * stop the next.
 */
#include "windowbench.h"

#include "benchstats.h"
#include "restorebench.h"

#include "cashbook/cashbook.h"
#include "cashbook/frmMoneyAccount.h"
#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "fines/frmLendFine.h"
#include "iteminfo/frmBookInfo.h"
#include "logs/frmLTLog.h"
#include "logs/frmLogSearch.h"
#include "logs/frmLogStat.h"
#include "logs/logpanel.h"
#include "platform/modal.h"
#include "readerinfo/frmRedrInfo.h"
#include "readerinfo/frmRedrSearch.h"
#include "reservations/frmPregBrowse.h"
#include "reservations/shelfqueries.h"
#include "dialogs/frmDataType.h"
#include "runtime/marc/marcidxpara.h"
#include "runtime/marc/searchresult.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimeEdit>
#include <QWidget>

namespace bench {

namespace {

// Shared by all the cases. Text ended with a plain newline stays in its buffer, so report flushes
// once its figures are written; the other messages end with Qt::endl.
QTextStream out(stdout);

// The samples of one look-up. The first three vectors grow together, one entry per run, while rows
// may stay empty when the caller has no count to give.
struct Timed {
    QVector<double> ms;
    QVector<long> statements, trips;
    QVector<double> rows;
    int failed = 0;
    // A negative count means that none was taken and leaves no entry in rows; a count of 0 is a
    // real result and is kept.
    void add(const Sample &s, int shown = -1)
    {
        ms << s.screenMs;
        statements << s.statements;
        trips << s.roundTrips;
        if (shown >= 0)
            rows << shown;
        // Adds 1 for a return code other than 0, whatever its value. The time of such a run stays
        // among the figures, so a high failure count makes them doubtful.
        failed += s.rc != 0;
    }
};

void report(const QString &what, const Timed &t)
{
    const Figures f = summarize(t.ms, t.statements, t.trips);
    QString rows;
    if (!t.rows.isEmpty()) {
        // Sorted in a copy for the lowest and highest count, as the samples are const: counts of
        // 3, 0 and 8 print as "rows 0-8" with the median behind.
        QVector<double> sorted = t.rows;
        std::sort(sorted.begin(), sorted.end());
        rows = QStringLiteral("  rows %1-%2 (p50 %3)")
                   .arg(sorted.first())
                   .arg(sorted.last())
                   .arg(percentile(t.rows, 50));
    }
    out << figuresLine(what, f) << rows << '\n';
    if (t.failed)
        out << "  " << t.failed << " of them found nothing or failed" << Qt::endl;
    out.flush();
}

// Keys picked at random but the same for the same seed.
QStringList column(Sql &sql, const QString &query)
{
    QStringList keys;
    for (const QStringList &row : sql.rows(query))
        keys << row.value(0);
    // The query may have failed or simply matched nothing, so the error text is printed either
    // way. Callers see only the empty list and give up with 2.
    if (keys.isEmpty())
        out << "no keys: " << sql.error() << Qt::endl;
    return keys;
}

// Builds an ORDER BY expression that hashes the key together with the seed, so the order looks
// random but repeats. With seed 1, bar_code becomes md5(bar_code || '1'). The key is put in as
// SQL, so a joined expression works too, but it must not contain a marker such as %2, which the
// next arg would fill.
QString shuffled(const QString &key, const WindowOptions &o)
{
    return QStringLiteral("md5(%1 || '%2')").arg(key).arg(o.seed);
}

// Days of the last year, at random; a period of `length` days ends on each.
QList<QDate> randomDays(const QDate &today, int n, unsigned seed)
{
    // The offset runs from 0 to 364, so today itself can come up and a day can occur twice. The
    // same seed gives the same days in the same order.
    QRandomGenerator rng(seed);
    QList<QDate> days;
    for (int i = 0; i < n; ++i)
        days << today.addDays(-int(rng.bounded(365)));
    return days;
}

// Runs a menu command by its key with the desk's window as argument, then lets pending events
// finish. True means only that the command was run; callers still ask exists() whether the window
// came up.
bool openCommand(Desk &desk, const char *key)
{
    const auto &commands = upcalls::Get().commands;
    const auto it = commands.find(QLatin1String(key));
    // A key can be missing or be present with nothing behind it. The end test must come first, as
    // the iterator may not be read there.
    if (it == commands.end() || !*it) {
        out << "no window behind " << key << Qt::endl;
        return false;
    }
    (*it)(desk.window());
    Desk::settle();
    return true;
}

// ---- the item window ------------------------------------------------------------------------------

// The position of a search kind (index group, or 91 call number, 93 barcode) in the quick-search list.
int kindPosition(const QString &code)
{
    // The smaller of the stated count and the real size, so the loop stays inside the array if the
    // two disagree.
    const int kinds = std::min<int>(basBMFunc::gintIndexFieldCount, basBMFunc::gudtIndexField.size());
    for (int i = 0; i < kinds; ++i)
        if (basBMFunc::gudtIndexField[i].Code.trimmed() == code)
            return i;
    // quickSearch refuses -1, so an unknown kind shows up as failed samples and never as a search
    // of another kind.
    return -1;
}

// The item window's quick search as staff run it: the kind chosen, the text typed, Enter.
int quickSearch(iteminfo::frmBookInfo *b, int kind, const QString &text)
{
    if (kind < 0 || kind >= b->cboQuickSearch->count())
        return -1;
    b->cboQuickSearch->setCurrentIndex(kind);
    b->setQuickText(text);
    // 13 is the carriage return, the code of the Enter key; the handler is called directly instead
    // of sending a key event.
    b->txtQuickSearch_KeyPress(13);
    return b->m_strMarcNo.isEmpty() ? -1 : 0;
}

// Draws all its keys before it opens the window, times three kinds of quick search, then loads the
// title with the most copies and times each tab on it. The tab part relies on that title still
// being loaded.
int itemWindow(Desk &desk, Sql &sql, const WindowOptions &o)
{
    const QStringList barcodes =
        column(sql, QStringLiteral("SELECT bar_code FROM item ORDER BY %1 LIMIT %2").arg(shuffled("bar_code", o)).arg(o.iterations));
    const QStringList callNos = column(
        sql, QStringLiteral("SELECT call_no FROM call_no_lst ORDER BY %1 LIMIT %2").arg(shuffled("call_no", o)).arg(o.iterations));
    // the first four characters of a title, as staff type a title's first word
    const QStringList titleWords = column(sql, QStringLiteral("SELECT left(marc_idx_cont, 4) FROM marc_idx WHERE marc_idx_grp = '01' "
                                                              " ORDER BY %1 LIMIT %2")
                                                   .arg(shuffled("marc_rec_no || marc_idx_cont", o))
                                                   .arg(o.iterations));
    // The title with the most copies.
    const auto most = sql.rows(QStringLiteral(
        "SELECT i.bar_code, c.n FROM (SELECT marc_rec_no, count(*) n FROM item GROUP BY marc_rec_no "
        " ORDER BY 2 DESC LIMIT 1) c JOIN item i ON i.marc_rec_no = c.marc_rec_no LIMIT 1"));
    // Tested before the window is opened, so there is nothing to unload on this way out.
    if (barcodes.isEmpty() || callNos.isEmpty() || titleWords.isEmpty() || most.isEmpty())
        return 2;
    upcalls::Call(upcalls::Get().iteminfo.ShowBookInfo, desk.window(), upcalls::ItemWindowArgs{});
    if (!iteminfo::frmBookInfo::exists()) {
        out << "the item window did not open" << Qt::endl;
        return 2;
    }
    iteminfo::frmBookInfo *b = iteminfo::frmBookInfo::instance();
    // The table refers to the key lists and does not copy them, so they must live as long as the
    // loop below.
    const struct {
        const char *what;
        const char *code;
        const QStringList &keys;
    } searches[] = {{"item window, quick search by barcode", "93", barcodes},
                    {"item window, quick search by call number", "91", callNos},
                    {"item window, quick search by title word", "01", titleWords}};
    for (const auto &s : searches) {
        const int kind = kindPosition(QLatin1String(s.code));
        Timed t;
        for (const QString &key : s.keys) {
            const Sample x = desk.time([&] { return quickSearch(b, kind, key); });
            t.add(x, basBMFunc::gvarMarcNoList.recordCount());  // records found
        }
        report(QString::fromUtf8(s.what), t);
    }

    const int barcodeKind = kindPosition(QStringLiteral("93"));
    out << "the title with the most copies (" << most[0][1] << ", barcode " << most[0][0] << "):" << Qt::endl;
    // A single sample, which also loads the title that the tabs are then timed on.
    Timed open;
    open.add(desk.time([&] { return quickSearch(b, barcodeKind, most[0][0]); }));
    report(QStringLiteral("  quick search"), open);
    // selectTab is given numbers from 1, while QTabBar counts from 0, hence the tab - 1 where the
    // name is read.
    for (int tab = 1; tab <= b->tbsBookInfo->count(); ++tab) {
        Timed t;
        // each tab from another one, as a click on it reloads it
        for (int round = 0; round < 3; ++round) {
            // Tab 1 is entered from tab 2 and the others from tab 1. This step is settled before
            // the clock starts, so its work does not count.
            b->selectTab(tab == 1 ? 2 : 1);
            Desk::settle();
            t.add(desk.time([&] {
                b->selectTab(tab);
                return 0;
            }));
        }
        // The row count is read after the last round, while the tab is still selected; one row of
        // the grid is left out of it.
        report(QStringLiteral("  tab %1 (%2 rows)").arg(b->tbsBookInfo->tabText(tab - 1)).arg(b->vsInfo->rows() - 1),
               t);
    }
    iteminfo::frmBookInfo::unload();
    return 0;
}

// ---- the reader window and the batch search -------------------------------------------------------

int readerWindow(Desk &desk, Sql &sql, const WindowOptions &o)
{
    const QStringList cards = column(sql, QStringLiteral("SELECT redr_cert_id FROM reader_cert ORDER BY %1 LIMIT %2")
                                              .arg(shuffled("redr_cert_id", o))
                                              .arg(o.iterations));
    // Ordered by cert_id and not by name, so readers are drawn and a common name can come up more
    // than once.
    const QStringList names = column(
        sql, QStringLiteral("SELECT name FROM reader ORDER BY %1 LIMIT %2").arg(shuffled("cert_id", o)).arg(o.iterations));
    // The window is opened only when both lists hold keys, because the tests stop at the first
    // that is true.
    if (cards.isEmpty() || names.isEmpty() || !openCommand(desk, "mnuInfoSeekReader"))
        return 2;
    if (!readerinfo::frmRedrInfo::exists()) {
        out << "the reader window did not open" << Qt::endl;
        return 2;
    }
    readerinfo::frmRedrInfo *w = readerinfo::frmRedrInfo::instance();
    const struct {
        const char *what;
        int kind;
        const QStringList &keys;
    } searches[] = {{"reader window, by card", readerinfo::ByBarcode, cards},
                    {"reader window, by name", readerinfo::ByName, names}};
    for (const auto &s : searches) {
        Timed t;
        for (const QString &key : s.keys) {
            w->cboQuery->setCurrentIndex(s.kind);
            w->txtQuery->setText(key);
            const Sample x = desk.time([&] {
                // Cleared before each search, so a reader left from the previous key cannot pass
                // as found.
                w->m_strCertId.clear();
                w->txtQuery_KeyPress(13);
                return w->m_strCertId.isEmpty() ? -1 : 0;
            });
            t.add(x, w->vsRedrInfo()->rows());
        }
        report(QString::fromUtf8(s.what), t);
    }

    // The batch search from the reader window's search with an empty box: a file of 1,000 cards.
    QTemporaryDir dir;
    Timed batch;
    // A tenth of the iterations but at least 3: 50 gives 5 runs, 20 gives 3.
    const int runs = std::max(3, o.iterations / 10);
    for (int run = 0; run < runs; ++run) {
        // The run number goes into the hash as well, so each run gets its own order of cards. Seed
        // 1 and run 2 sort by md5(redr_cert_id || '1-2'), and the same seed writes the same files
        // again.
        const QStringList keys = column(sql, QStringLiteral("SELECT redr_cert_id FROM reader_cert ORDER BY md5(redr_cert_id || '%1-%2') "
                                                            " LIMIT 1000")
                                                 .arg(o.seed)
                                                 .arg(run));
        const QString path = dir.filePath(QStringLiteral("cards%1.txt").arg(run));
        QFile f(path);
        if (keys.isEmpty() || !f.open(QIODevice::WriteOnly))
            return 2;
        f.write((keys.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
        f.close();
        // Stays -1 unless the handler below gets as far as the search, which tells a window that
        // never came up from a search with 0 rows.
        int shown = -1;
        Sample x;
        // the batch window is modal: the timed search runs while it is up
        platform::seam::queueDialog([&](QDialog *d) {
            // Another kind of dialog gives null here; the handler then leaves without touching
            // shown, and the check after the call ends the case.
            auto *s = qobject_cast<readerinfo::frmRedrSearch *>(d);
            if (!s)
                return;
            s->optSel[5]->setChecked(true);
            Desk::settle();
            // The answers to the format dialog and the file picker are queued in that order before
            // the click, because the click does not return until both are dealt with. The sample
            // therefore includes the two dialogs as well as the search.
            x = desk.time([&] {
                platform::seam::queueDialog([](QDialog *d) {
                    if (auto *format = qobject_cast<frmDataType *>(d)) {
                        format->optSelect[0]->setChecked(true);
                        format->txtInput->clear();
                        format->cmdOK_Click();
                    }
                });
                // The path is captured by value, so this handler does not depend on the enclosing
                // scope.
                platform::seam::queueDialog([path](QDialog *d) {
                    if (auto *files = qobject_cast<QFileDialog *>(d)) {
                        files->selectFile(path);
                        d->accept();
                    }
                });
                s->cmdFile_Click();
                return s->spdQueryResult->maxRows() > 0 ? 0 : -1;
            });
            shown = s->spdQueryResult->maxRows();
        });
        QString certId, barcode;
        // The handler queued above runs inside this call. It writes to shown and x by reference,
        // so both have a value only once the call is back.
        readerinfo::ShowBatchSearch(w, readerinfo::ByBarcode, QString(), certId, barcode);
        Desk::settle();
        if (shown < 0) {
            out << "the batch search did not come up" << Qt::endl;
            return 2;
        }
        batch.add(x, shown);
        // Unloaded after each run, once the row count has been taken, so the next run starts with
        // a new search.
        readerinfo::UnloadBatchSearch();
    }
    report(QStringLiteral("batch search, a file of 1,000 cards"), batch);
    w->close();
    Desk::settle();
    return 0;
}

// ---- the lending and return log, the operation log ---------------------------------------------------

int ltLog(Desk &desk, const QDate &today, const WindowOptions &o)
{
    if (!openCommand(desk, "mnuInfoLTlog") || !frmLTLog::exists())
        return 2;
    frmLTLog *w = frmLTLog::instance();
    // A month is a heavier query, so it gets a fifth of the runs but at least 5: 50 iterations
    // give 10.
    const int monthRuns = std::max(5, o.iterations / 5);
    const struct {
        const char *what;
        int type;  // 0 lends, 1 returns
        int days;
        int runs;
        bool recent;  // the period ends today, where the open loans are
    } queries[] = {{"lending log, one day", 0, 1, o.iterations, false},
                   {"return log, one day", 1, 1, o.iterations, false},
                   {"lending log, one month", 0, 30, monthRuns, false},
                   {"return log, one month", 1, 30, monthRuns, false},
                   {"lending log, the last 30 days", 0, 30, monthRuns, true}};
    for (const auto &q : queries) {
        Timed t;
        // A recent query repeats today for every run. The others add the length and type to the
        // seed, so each gets its own days: with seed 1 the four seeds are 2, 3, 31 and 32.
        const QList<QDate> ends = q.recent ? QList<QDate>(q.runs, today) : randomDays(today, q.runs, o.seed + q.days + q.type);
        for (const QDate &last : ends) {
            w->cboType->setCurrentIndex(q.type);
            // Qt sends activated only when a user picks an entry, not for setCurrentIndex, so it
            // is emitted by hand to run whatever the window does on a choice.
            emit w->cboType->activated(q.type);
            // Both ends belong to the period: 30 days ending on 30 June start on 1 June, and a
            // single day starts and ends on the same date. The times below stretch it from
            // midnight to the last second.
            w->dtpFrom->setDate(last.addDays(1 - q.days));
            w->dtpFromTime->setTime(QTime(0, 0, 0));
            w->dtpTo->setDate(last);
            w->dtpToTime->setTime(QTime(23, 59, 59));
            Desk::settle();
            // Lends and returns are listed in different grids, so the rows must be read from the
            // one that belongs to the type.
            controls::SpreadSheet *grid = q.type == 1 ? w->spdRet : w->spdLend;
            const Sample x = desk.time([&] {
                w->cmdSeek->click();
                return grid->maxRows() > 0 ? 0 : -1;
            });
            t.add(x, grid->maxRows());
        }
        report(QString::fromUtf8(q.what), t);
    }
    w->cmdExit->click();
    Desk::settle();
    return 0;
}

// Keeps the search and the statistics windows open together and gives both the same periods, so
// their figures can be compared.
int opLog(Desk &desk, const QDate &today, const WindowOptions &o)
{
    // as the desk opens them: the circulation rows of the signed-in worker
    if (!openCommand(desk, "mnuLogSearch") || !openCommand(desk, "mnuLogStat") || !frmLogSearch::exists()
        || !frmLogStat::exists())
        return 2;
    frmLogSearch *s = frmLogSearch::instance();
    frmLogStat *st = frmLogStat::instance();
    const int runs = std::max(5, o.iterations / 5);
    Timed search, stat;
    for (const QDate &last : randomDays(today, runs, o.seed + 77)) {
        for (logs::LogPanel *p : {s->Frame1, st->Frame1}) {
            // Going back 29 days gives a period of 30 with both ends counted.
            p->DTPicker1[0]->setDate(last.addDays(-29));
            p->DTPicker1[1]->setDate(last);
        }
        // Both windows are open, so the one to be timed is brought to the front and settled before
        // the clock starts.
        s->raise();
        Desk::settle();
        const Sample found = desk.time([&] {
            s->Toolbar1_ButtonClick(QStringLiteral("go"));
            return s->spdLog->maxRows() > 0 ? 0 : -1;
        });
        search.add(found, s->spdLog->maxRows());
        st->raise();
        Desk::settle();
        const Sample counted = desk.time([&] {
            st->Toolbar1_ButtonClick(QStringLiteral("go"));
            return st->spdShow->maxRows() > 0 ? 0 : -1;
        });
        stat.add(counted, st->spdShow->maxRows());
    }
    report(QStringLiteral("operation-log search, one month"), search);
    report(QStringLiteral("operation-log statistics, one month"), stat);
    s->Toolbar1_ButtonClick(QStringLiteral("exit"));
    st->Toolbar1_ButtonClick(QStringLiteral("exit"));
    Desk::settle();
    return 0;
}

// ---- the cash book ----------------------------------------------------------------------------------

int cashBook(Desk &desk, Sql &sql, const QDate &today, const WindowOptions &o)
{
    // The inner DISTINCT lists each payer once, so a reader with many entries is no likelier to be
    // drawn than one with few. It needs its own subquery because a DISTINCT select cannot be
    // sorted by an expression that it does not return.
    const QStringList payers = column(sql, QStringLiteral("SELECT cert_id FROM (SELECT DISTINCT cert_id FROM deposit_account_lst) p "
                                                          " ORDER BY %1 LIMIT %2")
                                               .arg(shuffled("cert_id", o))
                                               .arg(o.iterations));
    if (payers.isEmpty() || !openCommand(desk, "mnuMoney") || !cashbook::frmMoneyAccount::exists())
        return 2;
    cashbook::frmMoneyAccount *f = cashbook::frmMoneyAccount::instance();
    Timed byReader, byDay;
    // Clicked and not merely checked, so that the button's clicked signal is sent too. The mode is
    // set once; only the card changes between samples.
    f->optSel[2]->click();
    f->cboCert->setCurrentIndex(0);
    f->optRedr[0]->setChecked(true);
    for (const QString &cert : payers) {
        f->txtRedrCert->setText(cert);
        Desk::settle();
        const Sample x = desk.time([&] {
            f->cmdSeek->click();
            return f->accountList().recordCount() > 0 ? 0 : -1;
        });
        byReader.add(x, f->accountList().recordCount());
    }
    report(QStringLiteral("cash book, one reader"), byReader);
    // Switches the same window from one reader to one day, so this must wait until the reader
    // samples are done.
    f->optSel[0]->click();
    f->optStatType[cashbook::Query::Day]->click();
    for (const QDate &day : randomDays(today, o.iterations, o.seed + 5)) {
        f->dtpYMD->setDate(day);
        Desk::settle();
        const Sample x = desk.time([&] {
            f->cmdSeek->click();
            return f->accountList().recordCount() > 0 ? 0 : -1;
        });
        byDay.add(x, f->accountList().recordCount());
    }
    report(QStringLiteral("cash book, one day"), byDay);
    f->close();
    Desk::settle();
    return 0;
}

// ---- the reservation shelf ----------------------------------------------------------------------------

int shelf(Desk &desk, const QDate &today, const WindowOptions &o)
{
    if (!openCommand(desk, "mnuPregShelf") || !frmPregBrowse::exists())
        return 2;
    frmPregBrowse *w = frmPregBrowse::instance();
    const struct {
        const char *what;
        int kind;
        int days;
    } lists[] = {{"reservation shelf, copies arrived in 10 days", reservations::ShelfPregArri, 10},
                 {"reservation shelf, reservations of 30 days", reservations::ShelfPreg, 30},
                 {"reservation shelf, fetch requests of 30 days", reservations::ShelfRele, 30},
                 {"reservation shelf, fetched copies of 7 days", reservations::ShelfReleArri, 7}};
    // The runs of one list repeat the same query with the same dates, so their spread shows the
    // variation of the timing and not of the keys.
    const int runs = std::max(5, o.iterations / 5);
    for (const auto &l : lists) {
        w->cboType->setCurrentIndex(l.kind);
        // Takes the last location in the list, whatever their number; with an empty list the index
        // is -1, which selects nothing.
        w->cboLoca->setCurrentIndex(w->cboLoca->count() - 1);
        // Today counts as one of the days: 10 days start 9 days ago.
        w->dtStar->setDate(today.addDays(1 - l.days));
        w->dtEnd->setDate(today);
        Desk::settle();
        Timed t;
        for (int run = 0; run < runs; ++run) {
            const Sample x = desk.time([&] {
                w->cmdSearch->click();
                // The grid has one row even when nothing was found, so a hit needs more than 1,
                // and that row is taken off the count reported below.
                return w->vsPregLst->rows() > 1 ? 0 : -1;
            });
            t.add(x, w->vsPregLst->rows() - 1);
        }
        report(QString::fromUtf8(l.what), t);
    }
    w->cmdExit->click();
    Desk::settle();
    return 0;
}

// ---- the overdue-fine dialog ------------------------------------------------------------------------

int fineDialog(Desk &desk, Sql &sql, const WindowOptions &o)
{
    // Takes readers with at least 50 open fines and a card flagged '1', together with the number
    // of fines. The fixed sort order makes repeated runs visit them in the same order.
    const auto debtors = sql.rows(QStringLiteral(
        "SELECT c.redr_cert_id, f.n FROM (SELECT cert_id, count(*) n FROM exceed_fine_lst WHERE debt_deal_flag = '0' "
        " GROUP BY cert_id HAVING count(*) >= 50) f JOIN reader_cert c ON c.cert_id = f.cert_id AND c.cert_flag = '1' "
        " ORDER BY 1"));
    if (debtors.isEmpty()) {
        out << "no reader with 50 open fines: " << sql.error() << Qt::endl;
        return 2;
    }
    Timed t;
    for (int i = 0; i < o.iterations; ++i) {
        // Starts over when there are fewer readers than iterations: with 3 readers, run 3 is back
        // at the first.
        const QStringList &d = debtors[i % debtors.size()];
        // The reader is read in at the desk before the clock starts, so only the dialog is timed.
        desk.readReader(d[0]);
        Desk::settle();
        int shown = -1;
        const Sample x = desk.time([&] {
            // the dialog is modal: it is timed until it has painted its fines, then closed
            platform::seam::queueDialog([&](QDialog *dialog) {
                // Lets the dialog finish its pending work, painting included, before its rows are
                // counted.
                Desk::settle();
                if (auto *f = qobject_cast<frmLendFine *>(dialog))
                    shown = f->spdFine->maxRows();
            });
            upcalls::Call(upcalls::Get().fines.ShowLendFine, desk.window(), upcalls::FineFrom::Menu);
            // The dialog must show at least as many fines as the query counted. With 63 open
            // fines, 62 rows count as a failure, and so does the -1 of a dialog that never
            // appeared.
            return shown >= d[1].toInt() ? 0 : -1;
        });
        t.add(x, shown);
        Desk::settle();
    }
    report(QStringLiteral("overdue-fine dialog, 50-80 open fines"), t);
    return 0;
}
}

// Answers 0 when every case ran, otherwise the highest code of a case, or 2 at once when the desk
// or the date is not to be had. Samples that found nothing are printed but do not change the code.
int RunWindowBench(const WindowOptions &o)
{
    Desk desk;
    Sql sql(o.server);
    if (!desk.startWith(sql, o.server, o.login))
        return 2;
    // Today comes from the server and not from this machine, so the periods fit the database even
    // if the two clocks differ.
    const auto now = sql.rows(QStringLiteral("SELECT to_char(current_date, 'YYYY-MM-DD')"));
    // value() gives an empty text where there is no row or column, so a failed query ends as an
    // invalid date and not as a read out of range.
    const QDate today = QDate::fromString(now.value(0).value(0), QStringLiteral("yyyy-MM-dd"));
    if (!today.isValid()) {
        out << "no date from the server: " << sql.error() << Qt::endl;
        return 2;
    }
    out << "windows on " << o.server.db << ", " << o.iterations << " random keys per look-up; times until painted"
        << Qt::endl;
    int rc = 0;
    // The cases capture the locals by reference and run in this order, one at a time, before those
    // locals go out of scope.
    const std::function<int()> windows[] = {
        [&] { return itemWindow(desk, sql, o); },
        [&] { return readerWindow(desk, sql, o); },
        [&] { return ltLog(desk, today, o); },
        [&] { return opLog(desk, today, o); },
        [&] { return cashBook(desk, sql, today, o); },
        [&] { return shelf(desk, today, o); },
        [&] { return fineDialog(desk, sql, o); },
        [&] { return RestoreCase(desk, sql, today, o); },
    };
    for (const auto &window : windows)
        rc = std::max(rc, window());
    return rc;
}
}
