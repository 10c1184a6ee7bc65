/*
 * Counts the operation-log rows that match a filter panel, one sheet row per group the statement
 * returns, with a total row at the end. The panel's signal brings toolbar keys to
 * Toolbar1_ButtonClick, which counts, prints or unloads; titles and columns are laid down on load
 * and CountLog replaces the rows alone. Form_Resize sets out the window in twips from the size
 * hints of the panel and the toolbar, so both have to exist before the first resize.
 */
#include "logs/frmLogStat.h"

#include "controls/inputhelpers.h"
#include "controls/legacycontrol.h"
#include "controls/spreadsheet.h"
#include "desk/frmCircMain.h"
#include "logs/logpanel.h"
#include "platform/busycursor.h"
#include "runtime/basLibCommon.h"
#include "dialogs/inputguard.h"
#include "dialogs/windowkit.h"

#include <QApplication>
#include <algorithm>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

using controls::SpreadSheet;
using controls::pxToTwips;
using controls::twipsToPx;
using namespace basLibCommon;

namespace {
// Same order as the columns of the count statement: area code, operation type, worker, count.
const char *const kTitles[4] = {"业务类型", "操作类型", "工作人员", "操作次数"};
}

frmLogStat::frmLogStat(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogStat"));
    setWindowTitle(QStringLiteral("日志统计"));
    Frame1 = new logs::LogPanel(this, false, "Label12");
    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Label1 = new QLabel(QStringLiteral("指定按操作日期，按操作类型分组列出各类型日志的操作次数。"), Frame2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    spdShow = new SpreadSheet(this);
    spdShow->setObjectName(QStringLiteral("spdShow"));
    spdShow->setUserEditing(false);
    picButton = new QFrame(this);
    picButton->setObjectName(QStringLiteral("picButton"));
    Frame1->makeToolbar(picButton);
    connect(Frame1, &logs::LogPanel::buttonClicked, this, &frmLogStat::Toolbar1_ButtonClick);
    setMinimumSize(twipsToPx(9680), twipsToPx(7245));
    // the count stays until 返回 or the close box
    dialogs::keepOpenOnEscape(this);
    Form_Load();
}

void frmLogStat::Form_Load()
{
    resize(twipsToPx(11025), twipsToPx(7455));
    CenterForm(this, 0);
    if (frmCircMain::exists())
        setWindowIcon(frmCircMain::instance()->windowIcon());
}

void frmLogStat::ShowModeless(frmCircMain *owner, const QString &head)
{
    frmLogStat *w = instance();
    dialogs::showOwnedLoaded(w, owner, w->m_loaded, [w, head] {
        w->m_strLogHead = head;
        w->Frame1->Load(w->m_strLogHead);
        w->InitResultSheet();
    });
}

void frmLogStat::InitResultSheet()
{
    spdShow->setMaxRows(0);
    spdShow->setMaxCols(4);
    for (int c = 1; c <= 4; ++c)
        spdShow->setText(c, 0, QString::fromUtf8(kTitles[c - 1]));
}

void frmLogStat::Toolbar1_ButtonClick(const QString &key)
{
    if (key == QLatin1String("go"))
        CountLog();
    else if (key == QLatin1String("print"))
        Frame1->PrintResult(spdShow, QStringLiteral("日志统计"));
    else if (key == QLatin1String("exit")) {
        frmLogStat *self = this;
        UnloadForm(self);
    }
}

void frmLogStat::CountLog()
{
    platform::BusyCursor busy;
    gstrSql = logs::LogStatSql(Frame1->filter());
    QueryResult rows;
    if (DbSelect(gstrSql, rows) < 0) {
        // the sheet keeps the previous count
        busy.release();
        ShowDbError();
        return;
    }
    spdShow->setRedraw(false);
    // Emptied once the statement has succeeded. The total row fills columns 1 and 4, so old text
    // in 2 and 3 has to be gone by then.
    spdShow->setMaxRows(0);
    qint64 total = 0;
    const int n = rows.recordCount();
    // One row more for the total; with no records the sheet shows a total of 0 alone.
    spdShow->setMaxRows(n + 1);
    for (int r = 0; r < n; ++r) {
        const int row = r + 2;
        spdShow->setText(1, r + 1, logs::AreaNameOfCode(rows.text(row, 0)));
        spdShow->setText(2, r + 1, rows.text(row, 1));
        spdShow->setText(3, r + 1, rows.text(row, 2));
        spdShow->setText(4, r + 1, rows.text(row, 3));
        // Text that is not a whole number converts to 0 and adds nothing to the total.
        total += rows.text(row, 3).toLongLong();
    }
    spdShow->setText(1, n + 1, QStringLiteral("合计"));
    spdShow->setText(spdShow->maxCols(), n + 1, QString::number(total));
    AutoFitSpreadCols(spdShow, 1, spdShow->maxCols());
    spdShow->setRedraw(true);
    busy.release();
}

void frmLogStat::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    Form_Resize();
}

// The design layout in twips; a window too small for it keeps sizes at 0.
void frmLogStat::Form_Resize()
{
    if (isMinimized())
        return;
    const int innerW = pxToTwips(width()), innerH = pxToTwips(height());
    // In pixels, as the size hint is; the panel gets at least 1500 twips.
    const int frameH = std::max(Frame1->sizeHint().height(), twipsToPx(1500));
    Frame1->setGeometry(twipsToPx(120), twipsToPx(60), Frame1->sizeHint().width(), frameH);
    QToolBar *bar = Frame1->Toolbar1;
    const int barW = pxToTwips(bar->sizeHint().width()), barH = pxToTwips(bar->sizeHint().height());
    // Kept when the window is too low for the toolbar. Otherwise, with a height of 7455 and a bar
    // of 600, the top is 7455 - 600 - 180 = 6675.
    int buttonTop = pxToTwips(picButton->y());
    if (innerH - barH - 180 > 0)
        buttonTop = innerH - barH - 180;
    picButton->setGeometry(twipsToPx(std::max(0, innerW - barW)), twipsToPx(buttonTop), twipsToPx(barW), twipsToPx(barH));
    bar->setGeometry(0, 0, twipsToPx(barW), twipsToPx(barH));
    const int frame1W = pxToTwips(Frame1->width());
    // 280 is the left margin of 120 plus the gap of 160 between the frames, so Frame2 reaches the
    // window's right edge.
    const int frame2W = std::max(0, innerW - frame1W - 280);
    Frame2->setGeometry(Frame1->geometry().right() + twipsToPx(160), Frame1->y(), twipsToPx(frame2W), frameH);
    Label1->setGeometry(twipsToPx(225), twipsToPx(300), twipsToPx(std::max(0, frame2W - 450)), frameH - twipsToPx(400));
    const int sheetLeft = 120, sheetTop = pxToTwips(Frame1->geometry().bottom()) + 120;
    const int sheetW = std::max(0, innerW - sheetLeft - 120);
    // As with the toolbar, the sheet keeps its present height when no room is left above the
    // buttons.
    int sheetH = pxToTwips(spdShow->height());
    if (buttonTop - sheetTop - 120 > 0)
        sheetH = buttonTop - sheetTop - 120;
    spdShow->setGeometry(twipsToPx(sheetLeft), twipsToPx(sheetTop), twipsToPx(sheetW), twipsToPx(sheetH));
    // An even share after holding back 750 twips: a sheet of 10785 gives (10785 - 750) / 4 = 2508
    // per column. With no columns the loop does not run, so nothing is divided by 0.
    for (int c = 1; c <= spdShow->maxCols(); ++c)
        spdShow->setColWidth(c, spdShow->twipsToColWidth(std::max(0, (sheetW - 750) / spdShow->maxCols())));
}

void frmLogStat::closeEvent(QCloseEvent *e)
{
    QDialog::closeEvent(e);
    UnloadWhenClosedByOperator(this);
}
