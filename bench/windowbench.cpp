#include "windowbench.h"

#include "benchstats.h"

#include "controls/flexgrid.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "iteminfo/frmBookInfo.h"

#include <QComboBox>
#include <QTabBar>
#include <QTextStream>
#include <QWidget>

namespace bench {

namespace {

QTextStream out(stdout);

struct Timed {
    QVector<double> ms;
    QVector<long> statements, trips;
    void add(const Sample &s)
    {
        ms << s.screenMs;
        statements << s.statements;
        trips << s.roundTrips;
    }
};

void report(const QString &what, const Timed &t)
{
    const Figures f = summarize(t.ms, t.statements, t.trips);
    out << QStringLiteral("%1  n=%2  p50 %3 ms  p99 %4 ms  max %5 ms  statements %6  round trips %7\n")
               .arg(what, -44)
               .arg(f.n)
               .arg(ms(f.p50))
               .arg(ms(f.p99))
               .arg(ms(f.max))
               .arg(f.statements, 0, 'f', 1)
               .arg(f.roundTrips, 0, 'f', 1);
    out.flush();
}

// The item window's quick search as staff run it: the kind chosen, the text typed, Enter.
int quickSearch(iteminfo::frmBookInfo *b, const QString &kind, const QString &text)
{
    const int i = b->cboQuickSearch->findText(kind);
    if (i < 0)
        return -1;
    b->cboQuickSearch->setCurrentIndex(i);
    b->setQuickText(text);
    b->txtQuickSearch_KeyPress(13);
    return b->m_strMarcNo.isEmpty() ? -1 : 0;
}

int itemWindow(Desk &desk, Sql &sql, const WindowOptions &o)
{
    const auto barcodes = sql.rows(QStringLiteral("SELECT bar_code FROM item ORDER BY md5(bar_code || '%1') LIMIT %2")
                                       .arg(o.seed)
                                       .arg(o.iterations));
    // The title with the most copies, and the one with the longest loan history.
    const auto most = sql.rows(QStringLiteral(
        "SELECT i.bar_code, c.n FROM (SELECT marc_rec_no, count(*) n FROM item GROUP BY marc_rec_no "
        " ORDER BY 2 DESC LIMIT 1) c JOIN item i ON i.marc_rec_no = c.marc_rec_no LIMIT 1"));
    if (barcodes.isEmpty() || most.isEmpty()) {
        out << "no copies to look up: " << sql.error() << Qt::endl;
        return 2;
    }
    upcalls::Call(upcalls::Get().iteminfo.ShowBookInfo, desk.window(), upcalls::ItemWindowArgs{});
    if (!iteminfo::frmBookInfo::exists()) {
        out << "the item window did not open" << Qt::endl;
        return 2;
    }
    iteminfo::frmBookInfo *b = iteminfo::frmBookInfo::instance();
    const QString barcodeKind = QStringLiteral("条码号");

    Timed byBarcode;
    int failed = 0;
    for (const QStringList &row : barcodes) {
        const Sample s = desk.time([&] { return quickSearch(b, barcodeKind, row[0]); });
        failed += s.rc != 0;
        byBarcode.add(s);
    }
    report(QStringLiteral("item window, quick search by barcode"), byBarcode);
    if (failed)
        out << "  " << failed << " searches found no record" << Qt::endl;

    out << "the title with the most copies (" << most[0][1] << ", barcode " << most[0][0] << "):" << Qt::endl;
    Timed open;
    open.add(desk.time([&] { return quickSearch(b, barcodeKind, most[0][0]); }));
    report(QStringLiteral("  quick search"), open);
    for (int tab = 1; tab <= b->tbsBookInfo->count(); ++tab) {
        Timed t;
        // each tab from another one, as a click on it reloads it
        for (int round = 0; round < 3; ++round) {
            b->selectTab(tab == 1 ? 2 : 1);
            Desk::settle();
            t.add(desk.time([&] {
                b->selectTab(tab);
                return 0;
            }));
        }
        report(QStringLiteral("  tab %1 (%2 rows)").arg(b->tbsBookInfo->tabText(tab - 1)).arg(b->vsInfo->rows() - 1),
               t);
    }
    iteminfo::frmBookInfo::unload();
    return 0;
}
}

int RunWindowBench(const WindowOptions &o)
{
    Desk desk;
    QString why;
    if (!desk.start(o.server, o.login, why)) {
        out << "the desk did not start: " << why << Qt::endl;
        return 2;
    }
    Sql sql(o.server);
    if (!sql.ok()) {
        out << "no connection of the benchmark's own: " << sql.error() << Qt::endl;
        return 2;
    }
    out << "windows on " << o.server.db << ", " << o.iterations << " random keys per look-up; times until painted"
        << Qt::endl;
    return itemWindow(desk, sql, o);
}
}
