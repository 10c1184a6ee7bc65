#include "gridbench.h"

#include "benchstats.h"
#include "gridfloors.h"

#include "controls/flexgrid.h"
#include "controls/printcontrol.h"
#include "controls/spreadsheet.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "exports/frmExpTable.h"
#include "logs/frmLTLog.h"
#include "logs/ltlogquery.h"
#include "platform/modal.h"
#include "printing/frmFlexPrint.h"
#include "runtime/basLibCommon.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QPageLayout>
#include <QTextStream>
#include <QThread>
#include <QTimeEdit>
#include <QFileInfo>
#include <sqlite3.h>

namespace bench {

namespace {

QTextStream out(stdout);

struct Timed {
    QVector<double> ms, cpu;
    QVector<long> statements, trips;
    void add(double t, double c, const Sample &s)
    {
        ms << t;
        cpu << c;
        statements << s.statements;
        trips << s.roundTrips;
    }
};

void report(const QString &what, const Timed &t, const QString &note = QString())
{
    const Figures f = summarize(t.ms, t.statements, t.trips);
    out << QStringLiteral("%1  n=%2  p50 %3 ms  p99 %4 ms  max %5 ms  cpu p50 %6 ms  statements %7  round trips %8")
               .arg(what, -40)
               .arg(f.n)
               .arg(ms(f.p50))
               .arg(ms(f.p99))
               .arg(ms(f.max))
               .arg(ms(percentile(t.cpu, 50)))
               .arg(f.statements, 0, 'f', 1)
               .arg(f.roundTrips, 0, 'f', 1);
    if (!note.isEmpty())
        out << "  " << note;
    out << Qt::endl;
}

// "  target <= T: met" or "missed" for a ratio; nothing for no target (0).
QString ratioTarget(double ratio, double target)
{
    if (target <= 0)
        return {};
    const bool met = ratio > 0 && ratio <= target;
    return QStringLiteral("  target <= %1: %2").arg(target, 0, 'f', 2).arg(QLatin1String(met ? "met" : "missed"));
}

// A measurement beside its floor, the cheapest way this machine does the same work, measured in the
// same run: "floor: WHAT p50 .. ms  ratio .. (cpu ..)", and the target when the floor is one the
// measurement can come near (target 0: the ratio only).
void reportFloor(const QString &what, const Timed &measured, const Timed &floor, double target)
{
    if (measured.ms.isEmpty() || floor.ms.isEmpty())
        return;
    const double m = percentile(measured.ms, 50), f = percentile(floor.ms, 50);
    const double mc = percentile(measured.cpu, 50), fc = percentile(floor.cpu, 50);
    const double ratio = f > 0 ? m / f : 0.0;
    out << QStringLiteral("  floor: %1  n=%2  p50 %3 ms  p99 %4 ms  cpu p50 %5 ms  ratio %6 (cpu %7)%8")
               .arg(what)
               .arg(floor.ms.size())
               .arg(ms(f))
               .arg(ms(percentile(floor.ms, 99)))
               .arg(ms(fc))
               .arg(ratio, 0, 'f', 2)
               .arg(fc > 0 ? mc / fc : 0.0, 0, 'f', 2)
               .arg(ratioTarget(ratio, target))
        << Qt::endl;
}

// After run i of an export: the file's size noted at the first run, its floor measured, and for a
// workbook or a database file (own given) the cost of its kind alone; the file removed.
void floorThenRemove(const QString &path, int i, QString &size, Timed &written, QStringList &problems,
                     Timed *own = nullptr)
{
    if (i == 0)
        size = QStringLiteral("%1 MB").arg(double(QFileInfo(path).size()) / 1e6, 0, 'f', 1);
    double floorCpu = 0;
    const double floorMs = writeFloor(path, &floorCpu);
    if (floorMs < 0)
        problems << QStringLiteral("run %1: the floor's copy was not written").arg(i + 1);
    else
        written.add(floorMs, floorCpu, Sample{});
    if (own && (path.endsWith(QLatin1String(".xlsx")) || path.endsWith(QLatin1String(".db")))) {
        double ownCpu = 0;
        const double ownMs =
            path.endsWith(QLatin1String(".xlsx")) ? deflateAlone(path, &ownCpu) : insertAlone(path, &ownCpu);
        if (ownMs < 0)
            problems << QStringLiteral("run %1: the kind's own cost was not measured").arg(i + 1);
        else
            own->add(ownMs, ownCpu, Sample{});
    }
    QFile::remove(path);
}

// The cost of the kind alone beside the floor: how near the floor any export of these bytes can come,
// and so what a workbook or a database file is judged against.
constexpr double kOwnCostTarget = 2.5;

void reportOwnCost(const QString &what, const Timed &measured, const Timed &own, const Timed &floor)
{
    if (measured.ms.isEmpty() || own.ms.isEmpty() || floor.ms.isEmpty())
        return;
    const double m = percentile(measured.ms, 50), o = percentile(own.ms, 50), f = percentile(floor.ms, 50);
    const double ratio = o > 0 ? m / o : 0.0;
    out << QStringLiteral("  the kind alone: %1  n=%2  p50 %3 ms  cpu p50 %4 ms  its ratio to the floor %5, the export's to it %6%7")
               .arg(what)
               .arg(own.ms.size())
               .arg(ms(o))
               .arg(ms(percentile(own.cpu, 50)))
               .arg(f > 0 ? o / f : 0.0, 0, 'f', 2)
               .arg(ratio, 0, 'f', 2)
               .arg(ratioTarget(ratio, kOwnCostTarget))
        << Qt::endl;
}

QString databaseRowsAlone() { return QStringLiteral("the rows from memory, one insert, one transaction"); }

// Notes when a widget or any widget inside it is painted.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *root)
    {
        root->installEventFilter(this);
        for (QWidget *w : root->findChildren<QWidget *>())
            w->installEventFilter(this);
    }
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// The lending log's period set to the first `rows` loans of the history, as staff set the four
// boxes; answers the first and last loan time ("" when the history is empty).
bool setPeriod(frmLTLog *w, Sql &sql, int rows, QString *span)
{
    const auto r = sql.rows(QStringLiteral("SELECT min(lend_date), (SELECT lend_date FROM lend_hist ORDER BY lend_date "
                                           "OFFSET %1 LIMIT 1) FROM lend_hist")
                                .arg(rows - 1));
    if (r.isEmpty() || r[0][0].isEmpty())
        return false;
    const QString from = r[0][0], to = r[0][1].isEmpty() ? QStringLiteral("2099-12-3123:59:59") : r[0][1];
    const auto at = [](const QString &v) { return QDateTime::fromString(v, QStringLiteral("yyyy-MM-ddHH:mm:ss")); };
    w->cboType->setCurrentIndex(0);
    w->dtpFrom->setDate(at(from).date());
    w->dtpFromTime->setTime(at(from).time());
    w->dtpTo->setDate(at(to).date());
    w->dtpToTime->setTime(at(to).time());
    *span = from + QStringLiteral(" .. ") + to;
    return true;
}

// The query button, timed until the list is painted.
bool fill(Desk &desk, frmLTLog *w, Sql &sql, int rows)
{
    QString span;
    if (!setPeriod(w, sql, rows, &span)) {
        out << "no loan history to list: " << sql.error() << Qt::endl;
        return false;
    }
    const double cpu0 = cpuMs();
    const Sample s = desk.time([w] {
        w->cmdSeek->click();
        return 0;
    });
    Timed t;
    t.add(s.screenMs, cpuMs() - cpu0, s);
    report(QStringLiteral("query and fill (%1 rows)").arg(w->spdLend->maxRows()), t, span);
    if (!s.boxes.isEmpty())
        out << "  boxes: " << s.boxes.join(QStringLiteral(" | ")) << Qt::endl;
    return w->spdLend->maxRows() > 0;
}

// The fill apart from the query: the window's own statement answered first, then the window's fill
// timed from the result in hand until the list is painted.
bool fillAlone(Desk &desk, frmLTLog *w, int iterations, Timed *fills = nullptr)
{
    const logs::LTLogQuery q = w->conditions();
    QueryResult rows;
    if (basLibCommon::DbSelect(logs::LTLogSql(q), rows) < 0) {
        out << "the log's statement failed" << Qt::endl;
        return false;
    }
    Timed t;
    for (int i = 0; i < iterations; ++i) {
        const double cpu0 = cpuMs();
        const Sample s = desk.time([&] { return w->fillList(q, rows) ? 0 : -1; });
        t.add(s.screenMs, cpuMs() - cpu0, s);
    }
    report(QStringLiteral("fill, result in hand until painted (%1 rows)").arg(w->spdLend->maxRows()), t,
           rows.recordCount() >= 100000 ? QStringLiteral("target < 1000 ms") : QString());
    if (fills)
        *fills = t;
    return w->spdLend->maxRows() == rows.recordCount();
}

int pdfPages(const QString &pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    if (!info.waitForFinished(120000))
        return -1;
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Runs body on the report preview once it opens; any other window opening instead is a problem.
void onPreview(QStringList &problems, std::function<void(printing::frmFlexPrint *)> body)
{
    platform::seam::queueDialog([&problems, body = std::move(body)](QDialog *d) {
        if (auto *p = qobject_cast<printing::frmFlexPrint *>(d))
            body(p);
        else
            problems << QStringLiteral("not the preview: ") + d->objectName();
    });
}

// The preview just opened, once its grid has painted: the time since clock started, the processor
// time since cpu0 and the rows it lists; a grid that did not paint is noted as a problem.
struct Opened {
    double ms = -1, cpu = 0;
    int rows = 0;
};
Opened awaitPainted(printing::frmFlexPrint *p, const QElapsedTimer &clock, double cpu0, QStringList &problems)
{
    PaintWatch watch(p->grdOrder);
    Desk::settle();
    if (!watch.painted)
        problems << QStringLiteral("the preview's grid was not painted");
    return {double(clock.nsecsElapsed()) / 1e6, cpuMs() - cpu0, p->grdOrder->rows() - p->grdOrder->fixedRows()};
}

// 打印: the list into the print table and the preview, timed until its grid is painted; then the
// preview's 打印 command to a PDF file, answered in the print dialog as the tests answer it.
void preview(Desk &desk, frmLTLog *w, int iterations, const QString &dir, const Timed &fillFloor)
{
    Timed open, print, whole, drawn;
    int floorPages = -1;
    int pages = -1, gridRows = 0;
    qint64 bytes = 0;
    QStringList problems;
    for (int i = 0; i < iterations; ++i) {
        const QString pdf = dir + QStringLiteral("/preview%1.pdf").arg(i);
        Opened opened;
        double printMs = -1, printCpu = 0;
        QVector<controls::PrintPage> pagesPrinted;
        QPageLayout layout;
        int dpi = 0, pageW = 0, pageH = 0;
        QElapsedTimer clock;
        const double cpu0 = cpuMs();
        const Sample s = desk.time([&] {
            clock.start();
            onPreview(problems, [&](printing::frmFlexPrint *p) {
                opened = awaitPainted(p, clock, cpu0, problems);
                gridRows = opened.rows;
                platform::seam::queueDialog([&, pdf, p](QDialog *pd) {
                    if (auto *printDialog = qobject_cast<QPrintDialog *>(pd)) {
                        printDialog->printer()->setOutputFormat(QPrinter::PdfFormat);
                        printDialog->printer()->setOutputFileName(pdf);
                        // the document as laid out for this print, kept for its floor
                        pagesPrinted = p->vpOrder->pages();
                        layout = printDialog->printer()->pageLayout();
                        dpi = printDialog->printer()->resolution();
                        pageW = p->vpOrder->pageWidth();
                        pageH = p->vpOrder->pageHeight();
                        pd->done(QDialog::Accepted);
                    }
                });
                QElapsedTimer printClock;
                printClock.start();
                const double printCpu0 = cpuMs();
                p->menuPrint->trigger();
                printMs = double(printClock.nsecsElapsed()) / 1e6;
                printCpu = cpuMs() - printCpu0;
            });
            w->cmdPrint->click();
            return 0;
        });
        if (opened.ms < 0 || printMs < 0 || !QFile::exists(pdf)) {
            problems << QStringLiteral("run %1: the preview did not open or print").arg(i + 1);
            continue;
        }
        if (!s.boxes.isEmpty())
            problems << s.boxes;
        open.add(opened.ms, opened.cpu, s);
        print.add(printMs, printCpu, s);
        whole.add(s.screenMs, cpuMs() - cpu0, s);
        if (i == 0) {
            pages = pdfPages(pdf);
            bytes = QFileInfo(pdf).size();
        }
        QFile::remove(pdf);
        const QString floorPdf = dir + QStringLiteral("/floor%1.pdf").arg(i);
        double floorCpu = 0;
        const double floorMs = drawFloor(pagesPrinted, layout, dpi, pageW, pageH, floorPdf, &floorCpu);
        if (floorMs < 0)
            problems << QStringLiteral("run %1: the floor's PDF was not written").arg(i + 1);
        else
            drawn.add(floorMs, floorCpu, Sample{});
        if (i == 0)
            floorPages = pdfPages(floorPdf);
        QFile::remove(floorPdf);
    }
    report(QStringLiteral("preview open until painted (%1 rows)").arg(gridRows), open, QStringLiteral("target < 2000 ms"));
    reportFloor(QStringLiteral("fill of the same rows, result in hand until painted"), open, fillFloor, 1.5);
    report(QStringLiteral("print to PDF (%1 pages, %2 MB)").arg(pages).arg(double(bytes) / 1e6, 0, 'f', 1), print);
    reportFloor(QStringLiteral("the same texts and lines straight onto the PDF painter (%1 pages)").arg(floorPages), print,
                drawn, 2);
    report(QStringLiteral("print button to preview closed"), whole);
    problems.removeDuplicates();
    for (const QString &p : problems)
        out << "  " << p << Qt::endl;
}

// 保存到历史报表 of the open preview, repeated: each save timed from the menu command until it has
// answered, then checked in the database (its header's row count, its detail rows, and how many
// (sub)transactions wrote them, from the rows' xmin). With a pause, the saves start that many seconds
// apart, as a statistics desk saving now and then while the circulation desks work. The saved results
// are deleted afterwards, so the library stays as it was.
void saves(Desk &desk, frmLTLog *w, Sql &sql, int iterations, int pauseSeconds)
{
    Timed saved;
    QStringList problems;
    QVector<double> writers;
    const auto first = sql.rows(QStringLiteral("SELECT coalesce(max(result_no), '0') FROM stat_result"));
    if (first.isEmpty()) {
        out << "stat_result cannot be read: " << sql.error() << Qt::endl;
        return;
    }
    int gridRows = 0;
    desk.time([&] {
        onPreview(problems, [&](printing::frmFlexPrint *p) {
            Desk::settle();
            gridRows = p->grdOrder->rows() - 2;
            QElapsedTimer since;
            since.start();
            for (int i = 0; i < iterations; ++i) {
                while (pauseSeconds > 0 && since.elapsed() < qint64(i) * pauseSeconds * 1000)
                    QThread::msleep(100);
                platform::seam::clear();
                const long st0 = basLibCommon::StatementCount(), rt0 = basLibCommon::RoundTrips();
                const double cpu0 = cpuMs();
                QElapsedTimer clock;
                clock.start();
                p->menuSave->trigger();
                const double took = double(clock.nsecsElapsed()) / 1e6;
                Sample s;
                s.statements = basLibCommon::StatementCount() - st0;
                s.roundTrips = basLibCommon::RoundTrips() - rt0;
                saved.add(took, cpuMs() - cpu0, s);
                QStringList boxes;
                for (const auto &b : platform::seam::shownBoxes())
                    boxes << b.text;
                if (boxes != QStringList{QStringLiteral("保存完毕！")})
                    problems << QStringLiteral("save %1: %2").arg(i + 1).arg(boxes.join(QStringLiteral(" | ")));
                const auto r = sql.rows(QStringLiteral(
                    "SELECT h.rowcount, (SELECT count(*) FROM stat_result_detl d WHERE d.result_no = h.result_no), "
                    "(SELECT count(DISTINCT x) FROM (SELECT h.xmin::text AS x UNION ALL SELECT d.xmin::text "
                    "FROM stat_result_detl d WHERE d.result_no = h.result_no) w) "
                    "FROM stat_result h WHERE h.result_no = (SELECT max(result_no) FROM stat_result)"));
                if (r.isEmpty() || r[0][0].toInt() != gridRows || r[0][1].toInt() != gridRows + 1)
                    problems << QStringLiteral("save %1: not stored whole (%2)")
                                    .arg(i + 1)
                                    .arg(r.isEmpty() ? sql.error() : r[0].join(u'/'));
                else
                    writers << r[0][2].toDouble();
            }
        });
        w->cmdPrint->click();
        return 0;
    });
    report(QStringLiteral("保存到历史报表 (%1 rows)").arg(gridRows), saved,
           QStringLiteral("(sub)transactions that wrote a save: %1").arg(percentile(writers, 50)));
    const QString cleanup = sql.exec(QStringLiteral("DELETE FROM stat_result_detl WHERE result_no > '%1'; "
                                                    "DELETE FROM stat_result WHERE result_no > '%1'")
                                         .arg(first[0][0]));
    if (!cleanup.isEmpty())
        problems << QStringLiteral("the saved results stay: ") + cleanup;
    for (const QString &p : problems)
        out << "  " << p << Qt::endl;
}

qint64 countLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    qint64 n = 0;
    while (!f.atEnd()) {
        const QByteArray block = f.read(1 << 20);
        n += block.count('\n');
    }
    return n;
}

qint64 sqliteRows(const QString &path, const QString &table)
{
    sqlite3 *db = nullptr;
    qint64 n = -1;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        const QByteArray q = QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table).toUtf8();
        if (sqlite3_prepare_v2(db, q.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

// The number of the workbook's last row (1-based), read from its first sheet.
qint64 lastSheetRow(const QString &path)
{
    const QByteArray xml = sheetXml(path);
    const qsizetype at = xml.lastIndexOf("<row r=\"");
    if (at < 0)
        return -1;
    const qsizetype from = at + 8, to = xml.indexOf('"', from);
    return xml.mid(from, to - from).toLongLong();
}

struct Target {
    const char *part;
    const char *name;
    int filter;  // the entry of the save dialog's list, 1-based
    const char *suffix;
    const char *target;
};

// The save dialog answered with path (and the kind filter, counted from 1, when not 0); the choice's
// moment and processor time kept, from which an export is timed.
void chooseFile(const QString &path, int filter, QElapsedTimer &chosenAt, double &chosenCpu)
{
    platform::seam::queueDialog([path, filter, &chosenAt, &chosenCpu](QDialog *d) {
        auto *fd = qobject_cast<QFileDialog *>(d);
        if (!fd)
            return;
        if (filter > 0)
            fd->selectNameFilter(fd->nameFilters().value(filter - 1));
        fd->selectFile(path);
        d->accept();
        chosenAt.start();
        chosenCpu = cpuMs();
    });
}

// The database file's table dialog answered with a new table, "loans".
void answerNewTable()
{
    platform::seam::queueDialog([](QDialog *d) {
        auto *table = qobject_cast<basExport::ExpTableDialog *>(d);
        if (!table)
            return;
        table->optTable[0]->click();
        table->txtTable->setText(QStringLiteral("loans"));
        table->cmdOK->click();
    });
}

// 导出: the save dialog answered with a new file and the kind, the table dialog (a database file) with
// a new table; timed from the button and from the moment the file was chosen.
void exports(Desk &desk, frmLTLog *w, int iterations, const QString &dir, const QStringList &parts)
{
    const Target targets[] = {
        {"text", "\"|\" text (GBK)", 1, "txt", "target < 3000 ms"},
        {"unicode", "\"|\" text (UNICODE choice)", 2, "txt", ""},
        {"xlsx", "Excel workbook", 4, "xlsx", "target < 3000 ms"},
        {"sqlite", "SQLite database file", 3, "db", "target < 1000 ms"},
    };
    const int rows = w->spdLend->maxRows();
    const QString saved = QStringLiteral("数据已成功保存!");
    for (const Target &t : targets) {
        if (!parts.isEmpty() && !parts.contains(QLatin1String(t.part)))
            continue;
        Timed chosen, button, written, own;
        QStringList problems;
        QString size;
        for (int i = 0; i < iterations; ++i) {
            const QString path = dir + QStringLiteral("/export%1.%2").arg(i).arg(QLatin1String(t.suffix));
            QFile::remove(path);
            QElapsedTimer afterChoice;
            double choiceCpu = 0;
            const double cpu0 = cpuMs();
            const Sample s = desk.time([&] {
                chooseFile(path, t.filter, afterChoice, choiceCpu);
                if (t.filter == 3)
                    answerNewTable();
                w->cmdExport->click();
                return 0;
            });
            const double afterMs = afterChoice.isValid() ? double(afterChoice.nsecsElapsed()) / 1e6 : -1;
            const double afterCpu = cpuMs() - choiceCpu, buttonCpu = cpuMs() - cpu0;
            // what the file holds: every row and the header
            qint64 stored = -1;
            if (t.filter == 1 || t.filter == 2)
                stored = countLines(path) - 1;
            else if (t.filter == 3)
                stored = sqliteRows(path, QStringLiteral("loans"));
            else
                stored = lastSheetRow(path) - 1;  // the header goes below the rows
            if (s.boxes.size() != 1 || !s.boxes[0].contains(saved) || stored != rows || afterMs < 0) {
                problems << QStringLiteral("run %1: boxes [%2], %3 rows stored of %4")
                                .arg(i + 1)
                                .arg(s.boxes.join(QStringLiteral(" | ")))
                                .arg(stored)
                                .arg(rows);
                continue;
            }
            // the time until the file is written, before the box saying so was answered
            chosen.add(afterMs, afterCpu, s);
            button.add(s.screenMs, buttonCpu, s);
            floorThenRemove(path, i, size, written, problems, &own);
        }
        report(QStringLiteral("%1, after the file is chosen").arg(QString::fromUtf8(t.name)), chosen,
               QStringLiteral("%1 %2").arg(size, QLatin1String(t.target)).trimmed());
        // no export comes near the plain write of its bytes: a text's ratio is shown, a workbook or a
        // database file is judged against what its kind costs alone
        reportFloor(QStringLiteral("the file's bytes written from memory"), chosen, written, 0);
        reportOwnCost(t.filter == 3 ? databaseRowsAlone() : QStringLiteral("the sheet from memory, deflated as the export does"),
                      chosen, own, written);
        report(QStringLiteral("  from the button"), button);
        for (const QString &p : problems)
            out << "  " << p << Qt::endl;
    }
}

// 打印 on the export's list: the preview opened and timed until its grid is painted, then closed, N
// times, so that the open of the long list has a p50 and p99 of its own.
void previewOpens(Desk &desk, frmLTLog *w, int iterations, const Timed &fillFloor)
{
    Timed open;
    QStringList problems;
    int gridRows = 0;
    for (int i = 0; i < iterations; ++i) {
        Opened opened;
        QElapsedTimer clock;
        const double cpu0 = cpuMs();
        const Sample s = desk.time([&] {
            clock.start();
            onPreview(problems, [&](printing::frmFlexPrint *p) {
                opened = awaitPainted(p, clock, cpu0, problems);
                gridRows = opened.rows;
            });
            w->cmdPrint->click();
            return 0;
        });
        if (opened.ms < 0) {
            problems << QStringLiteral("run %1: the preview did not open").arg(i + 1);
            continue;
        }
        if (!s.boxes.isEmpty())
            problems << s.boxes;
        open.add(opened.ms, opened.cpu, s);
    }
    report(QStringLiteral("preview open until painted (%1 rows)").arg(gridRows), open, QStringLiteral("target < 2000 ms"));
    reportFloor(QStringLiteral("fill of the same rows, result in hand until painted"), open, fillFloor, 1.5);
    problems.removeDuplicates();
    for (const QString &p : problems)
        out << "  " << p << Qt::endl;
}

// The preview's 导出SQLite数据库文件 of the whole list: the preview opened on the rows, then the menu
// command run N times, the save dialog answered with a new file and the table dialog with a new table;
// timed from the moment the file is chosen until the copy has ended, and checked by the box and the
// table's rows.
void previewToDatabase(Desk &desk, frmLTLog *w, int iterations, const QString &dir)
{
    Timed chosen, open, written, own;
    QStringList problems;
    int gridRows = 0;
    QString size;
    const double cpu0 = cpuMs();
    const Sample whole = desk.time([&] {
        QElapsedTimer openClock;
        openClock.start();
        onPreview(problems, [&](printing::frmFlexPrint *p) {
            Desk::settle();
            open.add(double(openClock.nsecsElapsed()) / 1e6, cpuMs() - cpu0, Sample{});
            gridRows = p->grdOrder->rows() - 2;  // the copy starts below the two title rows
            for (int i = 0; i < iterations; ++i) {
                const QString path = dir + QStringLiteral("/preview%1.db").arg(i);
                QFile::remove(path);
                platform::seam::clear();
                QElapsedTimer afterChoice;
                double choiceCpu = 0;
                chooseFile(path, 0, afterChoice, choiceCpu);
                answerNewTable();
                const long st0 = basLibCommon::StatementCount(), rt0 = basLibCommon::RoundTrips();
                p->menuExp02->trigger();
                const double afterMs = afterChoice.isValid() ? double(afterChoice.nsecsElapsed()) / 1e6 : -1;
                Sample s;
                s.statements = basLibCommon::StatementCount() - st0;
                s.roundTrips = basLibCommon::RoundTrips() - rt0;
                QStringList boxes;
                for (const auto &b : platform::seam::shownBoxes())
                    boxes << b.text;
                const qint64 stored = sqliteRows(path, QStringLiteral("LOANS"));
                if (boxes != QStringList{QStringLiteral("数据导出完毕!")} || stored != gridRows || afterMs < 0) {
                    problems << QStringLiteral("run %1: boxes [%2], %3 rows stored of %4")
                                    .arg(i + 1)
                                    .arg(boxes.join(QStringLiteral(" | ")))
                                    .arg(stored)
                                    .arg(gridRows);
                    continue;
                }
                chosen.add(afterMs, cpuMs() - choiceCpu, s);
                floorThenRemove(path, i, size, written, problems, &own);
            }
        });
        w->cmdPrint->click();
        return 0;
    });
    report(QStringLiteral("preview open until painted (%1 rows)").arg(gridRows), open);
    report(QStringLiteral("preview's SQLite database file, after the file is chosen"), chosen,
           QStringLiteral("%1 target < 1000 ms").arg(size).trimmed());
    reportFloor(QStringLiteral("the file's bytes written from memory"), chosen, written, 0);
    reportOwnCost(databaseRowsAlone(), chosen, own, written);
    QStringList others = whole.boxes;
    others.removeAll(QStringLiteral("数据导出完毕!"));
    if (!others.isEmpty())
        problems << QStringLiteral("boxes: ") + others.join(QStringLiteral(" | "));
    for (const QString &p : problems)
        out << "  " << p << Qt::endl;
}
}

int RunGridBench(const GridOptions &o)
{
    Desk desk;
    Sql sql(o.server);
    if (!desk.startWith(sql, o.server, o.login))
        return 2;
    const auto open = upcalls::Get().commands.value(QStringLiteral("mnuInfoLTlog"));
    if (!open) {
        out << "the lending log command is not registered" << Qt::endl;
        return 2;
    }
    open(desk.window());
    Desk::settle();
    if (!frmLTLog::exists()) {
        out << "the lending log window did not open" << Qt::endl;
        return 2;
    }
    frmLTLog *w = frmLTLog::instance();
    QTemporaryDir dir;
    out << "large grids on " << o.server.db << " through the lending log window (流通日志查询), " << o.iterations
        << " runs each" << Qt::endl;

    const auto wanted = [&](const char *part) { return o.parts.isEmpty() || o.parts.contains(QLatin1String(part)); };
    if (wanted("preview")) {
        Timed fills;
        if (!fill(desk, w, sql, o.previewRows) || !fillAlone(desk, w, o.iterations, &fills))
            return 2;
        preview(desk, w, o.iterations, dir.path(), fills);
    }
    // only when asked for: it writes into the library while it runs
    if (o.parts.contains(QLatin1String("save"))) {
        // the preview's part has just filled the same rows
        if (!wanted("preview") && !fill(desk, w, sql, o.previewRows))
            return 2;
        saves(desk, w, sql, o.iterations, o.savePause);
    }
    if (wanted("text") || wanted("unicode") || wanted("xlsx") || wanted("sqlite") || wanted("preview-open")
        || wanted("preview-sqlite")) {
        Timed fills;
        if (!fill(desk, w, sql, o.exportRows) || !fillAlone(desk, w, o.iterations, &fills))
            return 2;
        exports(desk, w, o.iterations, dir.path(), o.parts);
        if (wanted("preview-open"))
            previewOpens(desk, w, o.iterations, fills);
        if (wanted("preview-sqlite"))
            previewToDatabase(desk, w, o.iterations, dir.path());
    }
    // the list staff print most: the lending log of the last 30 days, the open loans among them
    if (wanted("log30")) {
        const QDate today = QDate::fromString(sql.rows(QStringLiteral("SELECT to_char(current_date, 'YYYY-MM-DD')")).value(0).value(0),
                                              QStringLiteral("yyyy-MM-dd"));
        if (!today.isValid()) {
            out << "no date from the server: " << sql.error() << Qt::endl;
            return 2;
        }
        w->cboType->setCurrentIndex(0);
        w->dtpFrom->setDate(today.addDays(-29));
        w->dtpFromTime->setTime(QTime(0, 0, 0));
        w->dtpTo->setDate(today);
        w->dtpToTime->setTime(QTime(23, 59, 59));
        Desk::settle();
        Timed query;
        const double cpu0 = cpuMs();
        const Sample s = desk.time([w] {
            w->cmdSeek->click();
            return w->spdLend->maxRows() > 0 ? 0 : -1;
        });
        query.add(s.screenMs, cpuMs() - cpu0, s);
        report(QStringLiteral("lending log, the last 30 days: query and fill (%1 loans)").arg(w->spdLend->maxRows()), query);
        Timed fills;
        if (w->spdLend->maxRows() == 0 || !fillAlone(desk, w, o.iterations, &fills))
            return 2;
        previewOpens(desk, w, o.iterations, fills);
    }
    frmLTLog::unload();
    return 0;
}
}
