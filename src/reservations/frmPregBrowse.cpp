/*
 * Lists the reservation shelf's records of one type, location and date range, and prints the list.
 * The index of cboType is the type: it sets the columns in subInitGrid, picks the query in
 * fillList and names the report. fillList lets events run between rows, so the window can be
 * closed or unloaded in the middle of a search; m_stop and a guarded pointer end the loop then,
 * and m_blnSearching keeps out a second search and a print. Closing goes through cmdExit_Click,
 * which asks during a search, or through closeEvent, which does not.
 */
#include "reservations/frmPregBrowse.h"

#include "controls/flexgrid.h"
#include "controls/inputhelpers.h"
#include "controls/legacycontrol.h"
#include "desk/frmCircMain.h"
#include "platform/busycursor.h"
#include "platform/modal.h"
#include "platform/sound.h"
#include "printing/printwindows.h"
#include "reservations/shelfqueries.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "dialogs/dialogutil.h"
#include "dialogs/windowkit.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/printtable.h"
#include "runtime/raisederror.h"
#include "runtime/textutil.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <optional>

using namespace basLibCommon;
using controls::FlexGrid;

using controls::twipsToPx;

namespace {

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    QPushButton *b = dialogs::plainButton(text, parent, QLatin1String(name));
    b->resize(twipsToPx(1200), twipsToPx(375));
    return b;
}

QDateEdit *datePicker(QWidget *parent, const char *name)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dialogs::tabLeavesBox(d);
    return d;
}
}

frmPregBrowse::frmPregBrowse(QWidget *parent) : QDialog(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmPregBrowse"));
    setWindowTitle(QStringLiteral("预约（委托）书架"));

    imgTitle = label(this, "imgTitle", QString());
    imgMenu = label(this, "imgMenu", QString());
    lblLoca = label(this, "lblLoca", QStringLiteral("馆藏地："));
    cboLoca = new QComboBox(this);
    cboLoca->setObjectName(QStringLiteral("cboLoca"));
    lblCaption[0] = label(this, "lblCaption0", QStringLiteral("读者预约时间："));
    dtStar = datePicker(this, "dtStar");
    lblCaption[1] = label(this, "lblCaption1", QStringLiteral("-"));
    dtEnd = datePicker(this, "dtEnd");
    Label1 = label(this, "Label1", QStringLiteral("类型："));
    cboType = new QComboBox(this);
    cboType->setObjectName(QStringLiteral("cboType"));
    chkOver = new QCheckBox(QStringLiteral("包含已结束（取消）"), this);
    chkOver->setObjectName(QStringLiteral("chkOver"));
    vsPregLst = new FlexGrid(this);
    vsPregLst->setObjectName(QStringLiteral("vsPregLst"));
    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    basLibCommon::DeclareBox(txtFind, basLibCommon::BoxTakes::Text);
    txtFind->resize(twipsToPx(2000), twipsToPx(375));
    cmdFind = button(this, "cmdFind", QStringLiteral("定位"));
    cmdSearch = button(this, "cmdSearch", QStringLiteral("检索(&S)"));
    cmdPrt = button(this, "cmdPrt", QStringLiteral("打印(&P)"));
    cmdExit = button(this, "cmdExit", QStringLiteral("退出(&Q)"));
    cmdOK = button(this, "cmdOK", QStringLiteral("确定(&O)"));

    // the line along the top, left to right
    int x = twipsToPx(120);
    const int y = twipsToPx(90);
    for (QWidget *wgt : std::initializer_list<QWidget *>{lblLoca, cboLoca, lblCaption[0], dtStar, lblCaption[1], dtEnd,
                                                         Label1, cboType, chkOver}) {
        // Each control is sized first, since its final width decides where the next one starts;
        // after the last, x is the right edge plus the gap of 60 twips.
        wgt->adjustSize();
        if (wgt == cboLoca || wgt == cboType)
            wgt->resize(twipsToPx(1800), wgt->height());
        if (wgt == dtStar || wgt == dtEnd)
            wgt->resize(twipsToPx(1600), wgt->height());
        wgt->move(x, y);
        x += wgt->width() + twipsToPx(60);
    }
    setMinimumWidth(twipsToPx(kMinWidthTw));
    resize(qMax(x + twipsToPx(120), twipsToPx(12600)), twipsToPx(7200));

    vsPregLst->setFixedCols(0);
    vsPregLst->setSelectionMode(FlexGrid::SelByRow);
    connect(cboType, &QComboBox::currentIndexChanged, this, [this](int) { subInitGrid(); });
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(cmdPrt, &QPushButton::clicked, this, [this] { cmdPrt_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    // the report preview and the desk are windows too: coming back from them counts as well; back
    // from its own "nothing found" the focus stays where the search was started, so Return searches again
    dialogs::onEachActivation(this, [this] {
        // Reading the flag also clears it, so one return from the message box leaves the focus
        // alone and the next activation moves it again.
        if (!std::exchange(m_backFromOwnBox, false))
            cmdExit->setFocus(Qt::ActiveWindowFocusReason);
    });
    Form_Load();
}

void frmPregBrowse::Form_Load()
{
    CenterForm(this, 0);
    const QueryResult &loca = basCodeFunc::gvarOperLoca;
    for (int i = 0; i < loca.recordCount(); ++i) {
        // m_locaCodes runs parallel to the entries of cboLoca: with two locations, entries 0 and 1
        // are theirs and entry 2 is 所有馆藏地. An entry added to one has to be added to the other, or
        // chosenLocation returns the wrong code.
        m_locaCodes << loca.text(i + 2, 0);
        cboLoca->addItem(basCodeFunc::GetLocationName(loca.text(i + 2, 0)));
    }
    m_locaCodes << QString();
    cboLoca->addItem(QStringLiteral("所有馆藏地"));
    cboLoca->setCurrentIndex(cboLoca->count() - 1);

    // Adding the first entry changes the current index, which would call subInitGrid while the box
    // is still being filled; it is called once below instead.
    const QSignalBlocker quiet(cboType);
    // Entries go in by rising kind and the index is later used as the kind, so ShelfPreg has to be
    // 0 and the kinds have to follow without gaps.
    for (int kind = reservations::ShelfPreg; kind <= reservations::ShelfReleArri; ++kind)
        cboType->addItem(reservations::ShelfKindText(kind));
    cboType->setCurrentIndex(0);
    subInitGrid();

    const QDate today = basLibCommon::DayOfText(GetSysInfo(1).toString());
    dtStar->setDate(today);
    dtEnd->setDate(today);
    cmdOK->setEnabled(false);
    vsPregLst->setRow(-1);
    SetCtlFont(vsPregLst);
    m_blnSearching = false;
}

// Lays out an empty grid for the current type, dropping rows listed before, so the rows on show
// and the chosen type belong together. Ten headers give twelve columns: 0 for the row number, 1 to
// 10 for the headers, 11 hidden for the record's key.
void frmPregBrowse::subInitGrid()
{
    using namespace reservations;
    const int kind = cboType->currentIndex();
    const QStringList headers = ShelfHeaders(kind);
    lblCaption[0]->setText(ShelfDateCaption(kind));
    lblCaption[0]->adjustSize();
    vsPregLst->setRows(1);
    vsPregLst->setCols(int(headers.size()) + 2);
    vsPregLst->setFixedRows(1);
    vsPregLst->setColWidth(0, 600);
    const int last = vsPregLst->cols() - 1;
    for (int c = 1; c <= last; ++c) {
        vsPregLst->setText(0, c, headers.value(c - 1));
        vsPregLst->setColWidth(c, 1600);
        // A column hidden as the last one of a narrower type may be an ordinary one now.
        vsPregLst->setColHidden(c, false);
    }
    vsPregLst->setText(0, 0, QString());
    vsPregLst->setColHidden(last, true);
}

QString frmPregBrowse::chosenLocation() const { return m_locaCodes.value(cboLoca->currentIndex()); }

void frmPregBrowse::subSelectPreg() { fillList(reservations::ShelfPreg); }
void frmPregBrowse::subSelectRele() { fillList(reservations::ShelfRele); }
void frmPregBrowse::subSelectReleArri() { fillList(reservations::ShelfReleArri); }
void frmPregBrowse::subSelectPregArri()
{
    fillList(cboType->currentIndex() == reservations::ShelfPriorityArri ? reservations::ShelfPriorityArri
                                                                        : reservations::ShelfPregArri);
}

// Runs the query of one kind and writes its records into the grid under the existing headers.
// After each DoEvents, self and m_stop are tested before the window is used again, because it may
// be gone or closing.
void frmPregBrowse::fillList(int kind)
{
    using namespace reservations;
    QPointer<frmPregBrowse> self(this);
    platform::BusyCursor busy;
    // Turns drawing back on for the early returns and the errors too; skipped when the window is
    // gone.
    auto redrawOn = qScopeGuard([self] {
        if (self)
            self->vsPregLst->setRedraw(FlexGrid::RedrawOn);
    });
    // the error path: a window unloaded under the report is closed for good
    auto fail = [self, &busy](const RuntimeError *error) {
        // The wait cursor ends before the report opens. A null error means a database failure,
        // which ShowDbError reports.
        busy.release();
        const bool unloaded = error ? ReportRuntimeError(*error) : ShowDbError();
        if (unloaded && self) {
            QWidget *w = self.data();
            UnloadForm(w);
        }
    };
    try {
        DoEvents();
        if (!self || m_stop)
            return;
        vsPregLst->setRows(1);
        ShelfFilter f;
        f.kind = kind;
        f.from = dtStar->date();
        f.to = dtEnd->date();
        f.finishedToo = chkOver->isChecked();
        f.location = chosenLocation();
        gstrSql = ShelfSql(f);
        gintRet = DbSelect(gstrSql, m_varResult);
        if (gintRet < 0) {
            fail(nullptr);
            return;
        }
        const int n = m_varResult.recordCount();
        // the rows' own copy: whatever the events below load replaces the cache
        std::optional<basBMFunc::MarcBriefCopy> briefs;
        // ShelfCells gets brief records for these three kinds, loaded by a subquery of the same
        // filter, and a null pointer for the other kinds.
        if (n > 0 && (kind == ShelfPregArri || kind == ShelfPriorityArri || kind == ShelfReleArri)) {
            basBMFunc::GetBriefMarcInfo(ShelfBriefSubquery(f), 0);
            briefs.emplace();
        }

        vsPregLst->setRedraw(FlexGrid::RedrawOff);
        vsPregLst->setRows(n + 1);
        const bool numbered = kind != ShelfPreg && kind != ShelfRele;
        TitleFields titles;
        ShelfReadTitles(kind, m_varResult, titles);
        for (int i = 0; i < n; ++i) {
            DoEvents();
            if (!self || m_stop)
                return;  // closed meanwhile: leave the window alone
            // Record i stands at row i + 2 of the result and goes to grid row i + 1, below the
            // header.
            const QStringList cells = ShelfCells(kind, m_varResult, i + 2, titles, briefs ? &*briefs : nullptr);
            const int r = i + 1;
            if (numbered)
                vsPregLst->setText(r, 0, QString::number(r));
            for (int c = 0; c < cells.size() && c + 1 < vsPregLst->cols(); ++c)
                vsPregLst->setText(r, c + 1, cells[c]);
        }
        vsPregLst->setText(0, 0, QString::number(n));
        vsPregLst->setRow(0);
        vsPregLst->setCol(0);
        // The guard above acts at the end of the function, which is too late for the box below:
        // the list has to be drawn and the cursor released before it opens.
        vsPregLst->setRedraw(FlexGrid::RedrawOn);
        busy.release();
        if (n == 0) {
            const QScopedValueRollback<bool> own(m_ownBoxShowing, true);
            ShowMsg(QStringLiteral("I没有找到匹配记录！"));
        }
    } catch (const RaisedError &e) {
        fail(&e.error());
    } catch (const std::exception &e) {
        const RuntimeError error{1000, QString::fromUtf8(e.what()), QStringLiteral("frmPregBrowse.fillList")};
        fail(&error);
    }
}

// Starts the list for the chosen type and holds off a second search until it ends. fillList
// catches standard exceptions itself, so the lines after the switch are reached and the boxes come
// back unless the window is gone.
void frmPregBrowse::cmdSearch_Click()
{
    if (m_blnSearching) {
        platform::beep();
        return;
    }
    QPointer<frmPregBrowse> self(this);
    m_blnSearching = true;
    // the kind and location stay as the running search found them
    cboType->setEnabled(false);
    cboLoca->setEnabled(false);
    switch (cboType->currentIndex()) {
    case reservations::ShelfPreg:
        subSelectPreg();
        break;
    case reservations::ShelfPregArri:
    case reservations::ShelfPriorityArri:
        subSelectPregArri();
        break;
    case reservations::ShelfRele:
        subSelectRele();
        break;
    case reservations::ShelfReleArri:
        subSelectReleArri();
        break;
    default:
        break;
    }
    if (!self)
        return;
    m_blnSearching = false;
    cboType->setEnabled(true);
    cboLoca->setEnabled(true);
}

void frmPregBrowse::cmdPrt_Click()
{
    // A print during a search is refused as soon as there are rows; with just the header it falls
    // through and ends at the rowBound test.
    const int rows = vsPregLst->rows(), cols = vsPregLst->cols();
    if (rows > 1 && m_blnSearching) {
        platform::beep();
        return;
    }
    FlexGrid *g = vsPregLst;
    // Changing the type empties the grid, so this name fits the rows still listed.
    const QString kind = reservations::ShelfKindText(cboType->currentIndex());
    // the count in the corner; each record's number, in the last (hidden) column, keys its row
    basLibCommon::PrtTable table = printing::GridTable({.lastRow = rows - 1,
                                                         .cols = cols - 2,
                                                         .text = [g](int r, int c) { return g->text(r, c); },
                                                         .key = [g, cols](int r) { return g->text(r, r == 0 ? 0 : cols - 1); }});
    // an empty shelf opens nothing, so it asks the server nothing either
    if (table.rowBound() < 1)
        return;
    printing::ShowReport(
        {.table = std::move(table),
         .name = kind + QStringLiteral("单"),
         .captions = {cboLoca->currentText() + kind + QStringLiteral("单"),
                      QStringLiteral("起始时间：") + dtStar->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("00:00:00"),
                      QStringLiteral("截止时间：") + dtEnd->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("00:00:00"),
                      printing::DateLine(), QString(), QStringLiteral("总记录数：") + QString::number(rows - 1),
                      printing::WorkerLine()},
         .simple = false});
}

void frmPregBrowse::cmdExit_Click()
{
    // A click during a search arrives from DoEvents inside fillList, so the search stands still
    // while the box is open and goes on if the answer is not 1.
    if (m_blnSearching) {
        platform::MessageBoxRequest box;
        box.title = QStringLiteral("提示");
        box.text = QStringLiteral("是否中止检索关闭该窗体？");
        box.icon = platform::BoxIcon::Question;
        box.okCancel = true;
        if (platform::messageBox(box) != 1)
            return;
    }
    // Set before unloading: the interrupted fillList finds it, or the empty pointer, at its next
    // test and returns.
    m_stop = true;
    QWidget *self = this;
    UnloadForm(self);
}

// Escape leaves as 退出 does, asking first while a search runs.
void frmPregBrowse::reject() { cmdExit_Click(); }

// Notes at each deactivation whether the window's own box caused it; the handler set up in the
// constructor uses that at the next activation.
bool frmPregBrowse::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate)
        m_backFromOwnBox = m_ownBoxShowing;
    return QDialog::event(event);
}

void frmPregBrowse::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    cmdExit->setFocus();
}

void frmPregBrowse::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (width() < twipsToPx(kMinWidthTw)) {
        resize(twipsToPx(kMinWidthTw), height());
        return;
    }
    const int W = width(), H = height();
    // 120 twips stay free on either side, 500 above and 500 below; the limit of 0 keeps a small
    // window from giving a negative size.
    vsPregLst->setGeometry(twipsToPx(120), twipsToPx(500), qMax(0, W - twipsToPx(240)), qMax(0, H - twipsToPx(1000)));
    // The bottom row hangs on txtFind: the others take its top, two going left to right from it
    // and three right to left from the window's edge. Each move needs the neighbour's new place,
    // so the order matters.
    txtFind->move(twipsToPx(120), H - txtFind->height() - twipsToPx(60));
    const int top = txtFind->y();
    cmdFind->move(txtFind->x() + txtFind->width() + twipsToPx(60), top);
    cmdOK->move(cmdFind->x() + cmdFind->width() + twipsToPx(60), top);
    cmdExit->move(W - cmdExit->width() - twipsToPx(90), top);
    cmdPrt->move(cmdExit->x() - cmdPrt->width() - twipsToPx(60), top);
    cmdSearch->move(cmdPrt->x() - cmdSearch->width() - twipsToPx(60), top);
}

void frmPregBrowse::closeEvent(QCloseEvent *event)
{
    // Stops a running fillList at its next test, without the question cmdExit_Click asks.
    m_stop = true;
    // not QDialog's, which would reject and so ask again: the close box asks nothing
    QWidget::closeEvent(event);
    UnloadWhenClosedByOperator(this);
}
