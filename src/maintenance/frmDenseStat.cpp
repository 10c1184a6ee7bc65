/*
 * Counts the queue's requests between two dates, grouped by type and status, and shows or prints
 * the totals. The toolbar passes a key to Toolbar1_ButtonClick, which leads to count, print or
 * unloading the window. count turns the filter boxes into codes, runs the statement and refills
 * spdShow; print takes its rows from that sheet and not from the database, so a count has to come
 * first. An event filter on the sheet keeps its three columns in step with its width.
 */
#include "maintenance/frmDenseStat.h"

#include "dialogs/dialogutil.h"
#include "controls/legacycontrol.h"
#include "controls/spreadsheet.h"
#include "desk/frmCircMain.h"
#include "desk/unownedwindow.h"
#include "maintenance/densequeue.h"
#include "printing/printwindows.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "dialogs/keyedtoolbar.h"
#include "dialogs/windowkit.h"
#include "runtime/printtable.h"

#include <QApplication>
#include <algorithm>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

using controls::SpreadSheet;
using namespace basLibCommon;

namespace {
const QString kCaption = QStringLiteral("密集库队列统计");
// Indexed by the row of cboType: row 0, no limit, gives an empty code, row 1 the open queue "0",
// row 2 the return queue "1". Entries here and in the box have to be changed together.
const char *const kTypeCodes[] = {"", "0", "1"};
// Runs parallel to cboTypeDetail in the same way: row 3, finished, gives "8" and row 5, cancelled,
// gives "A". The bounds in count are the last indexes of these two arrays.
const char *const kStatusCodes[] = {"", "3", "7", "8", "9", "A"};
}

// Sets up the filters, the empty result sheet and the toolbar. Both dates start at today, so a
// first count covers the current day.
frmDenseStat::frmDenseStat(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmDenseStat"));
    setWindowTitle(kCaption);
    auto *filters = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *form = new QFormLayout(filters);
    for (int i = 0; i < 2; ++i) {
        DTPicker1[i] = new QDateEdit(filters);
        DTPicker1[i]->setObjectName(QStringLiteral("DTPicker1_%1").arg(i));
        DTPicker1[i]->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        DTPicker1[i]->setCalendarPopup(true);
        DTPicker1[i]->setDate(QDate::currentDate());
        dialogs::tabLeavesBox(DTPicker1[i]);
    }
    cboType = new QComboBox(filters);
    cboType->setObjectName(QStringLiteral("cboType"));
    cboType->addItems({QStringLiteral("[不限]"), QStringLiteral("开架队列"), QStringLiteral("回库队列")});
    cboTypeDetail = new QComboBox(filters);
    cboTypeDetail->setObjectName(QStringLiteral("cboTypeDetail"));
    cboTypeDetail->addItems({QStringLiteral("[不限]"), QStringLiteral("申请中"), QStringLiteral("处理中"),
                             QStringLiteral("完成"), QStringLiteral("故障终止"), QStringLiteral("申请取消")});
    cboType->setCurrentIndex(0);
    cboTypeDetail->setCurrentIndex(0);
    form->addRow(QStringLiteral("起始日期"), DTPicker1[0]);
    form->addRow(QStringLiteral("截止日期"), DTPicker1[1]);
    form->addRow(QStringLiteral("队列类型"), cboType);
    form->addRow(QStringLiteral("队列状态"), cboTypeDetail);
    auto *about = new QGroupBox(this);
    auto *aboutText = new QLabel(QStringLiteral("指定按队列日期，按队列类型分组列出各类型的队列申请及处理情况。"), about);
    aboutText->setWordWrap(true);
    (new QVBoxLayout(about))->addWidget(aboutText);

    spdShow = new SpreadSheet(this);
    spdShow->setObjectName(QStringLiteral("spdShow"));
    spdShow->setMaxCols(3);
    spdShow->setMaxRows(0);
    spdShow->setText(1, 0, QStringLiteral("队列类型"));
    spdShow->setText(2, 0, QStringLiteral("队列状态"));
    spdShow->setText(3, 0, QStringLiteral("队列次数"));
    // The sheet just shows results; together with the line below it keeps the user from altering
    // totals that print would then take over.
    spdShow->setOperationMode(SpreadSheet::ModeReadOnly);
    spdShow->setUserEditing(false);
    // Installed before the layout gives the sheet its size, so the first resize already sets the
    // column widths.
    spdShow->installEventFilter(this);

    Toolbar1 = dialogs::keyedToolBar(this, {{"go", "查询(&S)", "统计"}, {"print", "打印(&P)", "打印"}, {"exit", "退出(&E)", "退出"}},
                                     [this](const QString &key) { Toolbar1_ButtonClick(key); });
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));

    auto *top = new QHBoxLayout;
    top->addWidget(filters);
    top->addWidget(about, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Toolbar1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(spdShow, 1);
    layout->addLayout(bottom);
    setMinimumSize(controls::twipsToPx(9680), controls::twipsToPx(7245));
    resize(controls::twipsToPx(11025), controls::twipsToPx(7455));
    if (frmCircMain::exists())
        setWindowIcon(frmCircMain::instance()->windowIcon());
    dialogs::focusOnEachActivation(this, DTPicker1[0]);
}

// Watches the sheet's own resize, because its width is set by the layout and is known when the
// sheet itself gets the event. The event is passed on, so the sheet still handles it.
bool frmDenseStat::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == spdShow && event->type() == QEvent::Resize)
        shareColumns();
    return QWidget::eventFilter(watched, event);
}

// The three columns share the list's width less 750 twips, its row numbers and scroll bar.
void frmDenseStat::shareColumns()
{
    // The floor of 0 applies before the division, so a sheet narrower than 750 twips gives width 0
    // and not a negative one. At 15 twips to the pixel, 760 pixels are 11400 twips; less 750 that
    // leaves 10650, or 3550 a column.
    const int each = std::max(0, controls::pxToTwips(spdShow->width()) - 750) / 3;
    for (int c = 1; c <= 3; ++c)
        spdShow->setColWidth(c, spdShow->twipsToColWidth(each));
}

// Centres the window before presenting it, so it does not appear in one place and jump to another.
void frmDenseStat::ShowModeless(frmCircMain *desk)
{
    frmDenseStat *w = desk::unownedWindow<frmDenseStat>(desk);
    CenterForm(w, 0);
    dialogs::present(w);
}

// The keys are those given to keyedToolBar in the constructor; a key not listed here does nothing.
void frmDenseStat::Toolbar1_ButtonClick(const QString &key)
{
    if (key == QLatin1String("go")) {
        count();
    } else if (key == QLatin1String("print")) {
        print();
    } else if (key == QLatin1String("exit")) {
        frmDenseStat *self = this;
        UnloadForm(self);
    }
}

// Runs the count for the chosen dates, type and status and replaces the rows shown. A failed query
// is reported and leaves the former totals in the sheet.
void frmDenseStat::count()
{
    // A box without a choice has index -1, which becomes 0 and so means no limit, instead of
    // reading before the array.
    const int type = qBound(0, cboType->currentIndex(), 2);
    const int status = qBound(0, cboTypeDetail->currentIndex(), 5);
    gstrSql = maintenance::QueueCountSql(DTPicker1[0]->date().toString(QStringLiteral("yyyy-MM-dd")),
                                         DTPicker1[1]->date().toString(QStringLiteral("yyyy-MM-dd")),
                                         QString::fromLatin1(kTypeCodes[type]), QString::fromLatin1(kStatusCodes[status]));
    if (DbSelect(gstrSql, gvarResult) < 0) {
        QApplication::restoreOverrideCursor();
        ShowDbError();
        return;
    }
    // The loop works from its own QueryResult and not from the shared gvarResult, which other code
    // can fill.
    const QueryResult rows = gvarResult;
    // Emptied first and then sized to the new result, so no text of a longer earlier result stays
    // behind.
    spdShow->setMaxRows(0);
    spdShow->setRedraw(false);
    spdShow->setMaxRows(rows.recordCount());
    for (int r = 0; r < rows.recordCount(); ++r) {
        // Result columns 0, 1 and 2 are type, status and count. The first record is at result row
        // 2 and goes to sheet row 1, below the heading; codes are turned into words here.
        spdShow->setText(1, r + 1, maintenance::QueueTypeName(rows.text(r + 2, 0)));
        spdShow->setText(2, r + 1, maintenance::QueueStatusWord(rows.text(r + 2, 1)));
        spdShow->setText(3, r + 1, rows.text(r + 2, 2));
    }
    spdShow->setRedraw(true);
}

void frmDenseStat::print()
{
    // GridTable asks for text by row and column while the sheet takes column first, so the lambda
    // swaps them. The heading is row 0 and lastRow the last counted row.
    basLibCommon::PrtTable table = printing::GridTable(
        {.lastRow = spdShow->maxRows(), .cols = 3, .text = [this](int r, int c) { return spdShow->text(c, r); }});
    // an empty result opens nothing, so it asks the server nothing either
    if (table.rowBound() < 1)
        return;
    // The table is moved into the report, so its row bound has to be tested before this call. The
    // empty third caption holds its place, which keeps the type, status, worker and date lines at
    // their positions.
    printing::ShowReport(
        {.table = std::move(table),
         .captions = {kCaption,
                      QStringLiteral("统计时期: ") + DTPicker1[0]->date().toString(QStringLiteral("yyyy-MM-dd"))
                          + QStringLiteral("到") + DTPicker1[1]->date().toString(QStringLiteral("yyyy-MM-dd")),
                      QString(), QStringLiteral("队列类型：") + cboType->currentText(),
                      QStringLiteral("队列状态：") + cboTypeDetail->currentText(), printing::WorkerLine(),
                      printing::DateLine()},
         .centred = true});
}
