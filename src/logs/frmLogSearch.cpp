/*
 * Queries the operation log with a filter panel's conditions, lists the rows found and details the
 * chosen one in a lower pane. Toolbar keys arrive through the panel's signal; SearchLog fills the
 * upper sheet and then selects row 1 itself, so a click and a new search fill the pane by the same
 * path. Result rows are read from index 2 on with columns from 0, while sheet cells take the
 * column first, count from 1 and keep row 0 for titles. Layout is worked out in twips, with
 * m_split shared between ArrangeControls and the splitter handlers.
 */
#include "logs/frmLogSearch.h"

#include "controls/inputhelpers.h"
#include "controls/legacycontrol.h"
#include "controls/spreadsheet.h"
#include "desk/cardorder.h"
#include "desk/frmCircMain.h"
#include "logs/logpanel.h"
#include "dialogs/inputguard.h"
#include "platform/busycursor.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "dialogs/windowkit.h"
#include "runtime/marc/dumpselect.h"

#include <QApplication>
#include <algorithm>
#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QLabel>
#include <QMouseEvent>
#include <QToolBar>

using controls::SpreadSheet;
using controls::pxToTwips;
using controls::twipsToPx;
using namespace basLibCommon;

namespace {
// Titles of columns 1 to 9 in the order the search statement returns its columns; columns 10 to 12
// take theirs from the panel.
const char *const kTitles[9] = {"操作日期", "操作类型", "业务类型", "工作人员", "计算机名", "计算机馆藏地", "MARC记录号", "财产号", "读者证件号"};
const char *const kItemCaptions[8] = {"书目信息", "索  书 号", "题      名", "责  任 者", "I  S  B N", "出  版 社", "出  版 年", "文献类型"};
const char *const kReaderCaptions[8] = {"读者信息", "姓      名", "证  件 号", "条  码 号", "读者类型", "单       位", "年       级", "系       别"};
constexpr int kLeft = 120;
constexpr int kDetailDesignHeight = 2600;  // the seven rows and their titles
constexpr int kSplitBar = 60;
}

frmLogSearch::frmLogSearch(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogSearch"));
    setWindowTitle(QStringLiteral("日志查询"));
    Frame1 = new logs::LogPanel(this, true, "Label1");
    spdLog = new SpreadSheet(this);
    spdLog->setObjectName(QStringLiteral("spdLog"));
    spdLog->setUserEditing(false);
    spdLog->setOperationMode(SpreadSheet::ModeSingleSelect);
    picSplit = new QFrame(this);
    picSplit->setObjectName(QStringLiteral("picSplit"));
    picSplit->setCursor(Qt::SizeVerCursor);
    picSplit->setFrameShape(QFrame::HLine);
    lblSplit = new QFrame(this);
    lblSplit->setObjectName(QStringLiteral("lblSplit"));
    lblSplit->setStyleSheet(QStringLiteral("background: rgb(128, 128, 128);"));
    lblSplit->hide();
    spdInfo = new SpreadSheet(this);
    spdInfo->setObjectName(QStringLiteral("spdInfo"));
    spdInfo->setUserEditing(false);
    spdInfo->setMaxCols(4);
    spdInfo->setMaxRows(7);
    for (int r = 0; r <= 7; ++r) {
        spdInfo->setText(1, r, QString::fromUtf8(kItemCaptions[r]));
        spdInfo->setText(3, r, QString::fromUtf8(kReaderCaptions[r]));
    }
    spdInfo->setText(2, 0, QString());
    spdInfo->setText(4, 0, QString());
    picBotton = new QFrame(this);
    picBotton->setObjectName(QStringLiteral("picBotton"));
    Frame1->makeToolbar(picBotton);
    // picSplit is a plain frame without mouse handlers of its own; a drag reaches
    // picSplit_MouseDown, MouseMove and MouseUp through eventFilter.
    picSplit->installEventFilter(this);
    connect(Frame1, &logs::LogPanel::buttonClicked, this, &frmLogSearch::Toolbar1_ButtonClick);
    connect(spdLog, &SpreadSheet::clicked, this, &frmLogSearch::spdLog_Click);
    setMinimumSize(twipsToPx(kFormWidth), twipsToPx(kFormHeight));
    // the listed result goes only by 返回
    dialogs::keepOpenOnEscape(this);
    Form_Load();
}

void frmLogSearch::Form_Load()
{
    m_detailHeight = kDetailDesignHeight;
    m_dragging = false;
    resize(twipsToPx(kFormWidth), twipsToPx(kFormHeight));
    CenterForm(this, 0);
    if (frmCircMain::exists())
        setWindowIcon(frmCircMain::instance()->windowIcon());
}

void frmLogSearch::ShowModeless(frmCircMain *owner, const QString &head)
{
    frmLogSearch *w = instance();
    // The lambda is the one-time loading that m_loaded keeps track of. The panel is loaded before
    // InitResultSheet, which copies three titles from its labels.
    dialogs::showOwnedLoaded(w, owner, w->m_loaded, [w, head] {
        w->m_strLogHead = head;
        w->Frame1->Load(w->m_strLogHead);
        w->InitResultSheet();
    });
}

void frmLogSearch::InitResultSheet()
{
    // Runs on load and again before each search, so the rows of the last search are gone even when
    // the new statement fails.
    spdLog->setMaxRows(0);
    spdLog->setMaxCols(12);
    for (int c = 1; c <= 9; ++c)
        spdLog->setText(c, 0, QString::fromUtf8(kTitles[c - 1]));
    for (int i = 0; i < 3; ++i)
        spdLog->setText(10 + i, 0, Frame1->lblData[i]->text());
}

void frmLogSearch::Toolbar1_ButtonClick(const QString &key)
{
    if (key == QLatin1String("go"))
        SearchLog();
    else if (key == QLatin1String("print"))
        Frame1->PrintResult(spdLog, QStringLiteral("日志查询"));
    else if (key == QLatin1String("exit")) {
        frmLogSearch *self = this;
        UnloadForm(self);
    }
}

// ---- the search --------------------------------------------------------------------------------

void frmLogSearch::SearchLog()
{
    platform::BusyCursor busy;
    InitResultSheet();
    // gstrSql is shared with other queries: the reader detail at the end of this search can
    // overwrite it.
    gstrSql = logs::LogSearchSql(Frame1->filter());
    QueryResult rows;
    if (DbSelect(gstrSql, rows) < 0) {
        busy.release();
        ShowDbError();
        return;
    }
    const int n = rows.recordCount();
    spdLog->setRedraw(false);
    spdLog->setMaxRows(n);
    for (int r = 0; r < n; ++r) {
        const int row = r + 2;
        // Sheet column c shows result column c - 1; column 3 is the exception in form, its area
        // code (result column 2) being shown as a name.
        for (int c = 1; c <= 12; ++c)
            spdLog->setText(c, r + 1, c == 3 ? logs::AreaNameOfCode(rows.text(row, 2)) : rows.text(row, c - 1));
    }
    // Fitted after the fill, with redraw still off; the next resize replaces these widths by the
    // even ones of ArrangeControls.
    AutoFitSpreadCols(spdLog, 1, spdLog->maxCols());
    spdLog->setRedraw(true);
    busy.release();
    // Details the first row. With no rows found, row 1 is past maxRows and the call just clears
    // the pane.
    spdLog_Click(1, 1);
}

// ---- the detail pane ---------------------------------------------------------------------------

void frmLogSearch::spdLog_Click(int, int row)
{
    // Both halves are emptied first, so a row without a copy or reader does not keep the details
    // of the row before.
    for (int r = 1; r <= 7; ++r) {
        spdInfo->setText(2, r, QString());
        spdInfo->setText(4, r, QString());
    }
    if (row < 1 || row > spdLog->maxRows())
        return;
    const QString marc = spdLog->text(7, row), prop = spdLog->text(8, row), cert = spdLog->text(9, row);
    // A property number leads to the copy and wins over the record number; with both present just
    // the copy is looked up, since its statement reaches the record by MARC_REC_NO.
    if (!prop.isEmpty())
        ShowItemDetail(prop);
    else if (!marc.isEmpty())
        ShowMarcDetail(marc);
    if (!cert.isEmpty())
        ShowReaderDetail(cert);
}

// Fills column 2 from a statement that must return call number, title, author, ISBN, publisher,
// year and document type code in this order. An error, no record or more than one gives false
// without a message and leaves the half as spdLog_Click emptied it.
bool frmLogSearch::fillItemHalf(QString sql)
{
    QueryResult rows;
    if (DbSelectMarcDump(sql, rows) < 0 || rows.recordCount() != 1)
        return false;
    for (int f = 0; f < 6; ++f)
        spdInfo->setText(2, f + 1, rows.text(2, f));
    spdInfo->setText(2, 7, basCodeFunc::GetDocTypeName(rows.text(2, 6)));
    spdInfo->setColWidth(2, spdInfo->maxTextColWidth(2) + 1);
    return true;
}

void frmLogSearch::ShowItemDetail(const QString &propNo)
{
    fillItemHalf(QStringLiteral(" SELECT  a.CALL_NO,b.M_TITLE,b.M_AUTHOR,          b.M_ISBN,b.M_PUBLISHER,          "
                                "b.M_PUB_YEAR,b.DOC_TYPE_CODE  FROM    INDI_ACCT a ,MARC b  WHERE   a.PROP_NO = ")
                 + SqlStr(propNo) + QStringLiteral(" AND     a.MARC_REC_NO = b.MARC_REC_NO "));
}

void frmLogSearch::ShowMarcDetail(const QString &marcRecNo)
{
    fillItemHalf(QStringLiteral(" SELECT  M_CALL_NO,M_TITLE,M_AUTHOR,          M_ISBN,M_PUBLISHER,          "
                                "M_PUB_YEAR,DOC_TYPE_CODE  FROM    MARC  WHERE MARC.MARC_REC_NO = ")
                 + SqlStr(marcRecNo));
}

// The join gives one record per card of the reader, and the first in card order is shown, so
// several records are normal here. A reader without a card gives none and the half stays blank; an
// error is reported, unlike in fillItemHalf.
void frmLogSearch::ShowReaderDetail(const QString &certId)
{
    // the reader's current card, not a cancelled one that sorts first
    gstrSql = QStringLiteral(" SELECT reader.name,        reader.cert_id,        reader_cert.redr_cert_id ,"
                             "        reader.redr_type_code,        reader.dept,        reader.code01,"
                             "        reader.r_dep_id    FROM reader,reader_cert   WHERE reader.cert_id = ")
        + SqlStr(certId) + QStringLiteral("    AND reader.cert_id = reader_cert.cert_id   ORDER BY ")
        + basZE1Main::CurrentCardOrder(QStringLiteral("reader_cert."));
    QueryResult rows;
    if (DbSelect(gstrSql, rows) < 0) {
        ShowDbError();
        return;
    }
    if (rows.recordCount() == 0)
        return;
    spdInfo->setRedraw(false);
    const QString cells[7] = {rows.text(2, 0), rows.text(2, 1), rows.text(2, 2),
                              basCodeFunc::GetRedrTypeName(rows.text(2, 3)), rows.text(2, 4), rows.text(2, 5),
                              basCodeFunc::GetDeptName(rows.text(2, 6))};
    for (int r = 0; r < 7; ++r)
        spdInfo->setText(4, r + 1, cells[r]);
    spdInfo->setColWidth(4, spdInfo->maxTextColWidth(4) + 1);
    spdInfo->setRedraw(true);
}

// ---- layout and splitter -----------------------------------------------------------------------

int frmLogSearch::topOf(const QWidget *w) { return pxToTwips(w->y()); }
int frmLogSearch::heightOf(const QWidget *w) { return pxToTwips(w->height()); }

void frmLogSearch::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    ArrangeControls();
}

// A window too small for the margins keeps sizes at 0.
void frmLogSearch::ArrangeControls()
{
    if (isMinimized())
        return;
    const int innerW = pxToTwips(width()), innerH = pxToTwips(height());
    QToolBar *bar = Frame1->Toolbar1;
    const int barW = pxToTwips(bar->sizeHint().width()), barH = pxToTwips(bar->sizeHint().height());
    const int bottomTop = std::max(0, innerH - barH - 60);
    picBotton->setGeometry(0, twipsToPx(bottomTop), width(), twipsToPx(barH));
    bar->setGeometry(std::max(0, picBotton->width() - twipsToPx(barW)), 0, twipsToPx(barW), twipsToPx(barH));
    // Outside a drag the split is measured up from the toolbar: with bottomTop at 8000 it is 8000
    // - 2600 - 100 = 5300. A resize therefore returns a dragged bar to this place.
    if (!m_dragging)
        m_split = bottomTop - m_detailHeight - 100;
    const int sheetW = std::max(0, innerW - 2 * kLeft);
    Frame1->setGeometry(twipsToPx(kLeft), twipsToPx(60), twipsToPx(sheetW), Frame1->sizeHint().height());
    // Depends on Frame1's geometry, so it has to follow the setGeometry above.
    const int sheetTop = resultTop();
    const int sheetH = std::max(0, m_split - sheetTop);
    spdLog->setGeometry(twipsToPx(kLeft), twipsToPx(sheetTop), twipsToPx(sheetW), twipsToPx(sheetH));
    // One and a half times an even share, so the columns together are wider than the sheet and
    // scroll: 12000 twips over 12 columns give 1500 each.
    for (int c = 1; c <= spdLog->maxCols(); ++c)
        spdLog->setColWidth(c, 1.5 * spdLog->twipsToColWidth(sheetW / spdLog->maxCols()));
    picSplit->setGeometry(twipsToPx(kLeft), twipsToPx(sheetTop + sheetH), twipsToPx(sheetW), twipsToPx(kSplitBar));
    const int infoTop = sheetTop + sheetH + kSplitBar;
    spdInfo->setGeometry(twipsToPx(kLeft), twipsToPx(infoTop), twipsToPx(sheetW),
                         twipsToPx(std::max(0, bottomTop - infoTop - 80)));
}

int frmLogSearch::resultTop() const { return pxToTwips(Frame1->geometry().bottom()) + 60; }

// The bar dragged up stops where the result sheet still shows its titles, one row and its scroll bar.
int frmLogSearch::splitFloor() const
{
    QTableView *v = spdLog->view();
    const int rows = v->horizontalHeader()->isVisible() ? v->horizontalHeader()->height() : 0;
    const int least = 2 * v->frameWidth() + rows + v->verticalHeader()->defaultSectionSize()
        + v->horizontalScrollBar()->sizeHint().height();
    return std::max(kMinSplit, resultTop() + pxToTwips(least));
}

void frmLogSearch::picSplit_MouseDown()
{
    // lblSplit is the grey bar that follows the mouse; the real bar and the sheets stay put until
    // the release.
    lblSplit->setGeometry(picSplit->geometry());
    lblSplit->show();
    lblSplit->raise();
}

void frmLogSearch::picSplit_MouseMove(Qt::MouseButtons buttons, int y)
{
    if (!(buttons & Qt::LeftButton))
        return;
    const int innerH = pxToTwips(height());
    // picSplit does not move during the drag, so its top plus y is a position in the window.
    int pos = topOf(picSplit) + y;
    // The floor is tested last and so wins when both limits cannot hold. In a window 8670 high the
    // lower limit is 8670 - 800 = 7870.
    if (innerH - pos < kBottomKeep)
        pos = innerH - kBottomKeep;
    if (pos < splitFloor())
        pos = splitFloor();
    lblSplit->move(lblSplit->x(), twipsToPx(pos));
    m_split = pos;
}

void frmLogSearch::picSplit_MouseUp()
{
    lblSplit->hide();
    if (m_split < splitFloor())
        m_split = splitFloor();
    // Keeps ArrangeControls from recomputing m_split, which would throw away the position just
    // dragged to.
    m_dragging = true;
    ArrangeControls();
    m_dragging = false;
}

bool frmLogSearch::eventFilter(QObject *o, QEvent *e)
{
    if (o == picSplit) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            picSplit_MouseDown();
            break;
        case QEvent::MouseMove: {
            auto *m = static_cast<QMouseEvent *>(e);
            picSplit_MouseMove(m->buttons(), pxToTwips(qRound(m->position().y())));
            break;
        }
        case QEvent::MouseButtonRelease:
            picSplit_MouseUp();
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(o, e);
}

void frmLogSearch::closeEvent(QCloseEvent *e)
{
    QDialog::closeEvent(e);
    UnloadWhenClosedByOperator(this);
}
