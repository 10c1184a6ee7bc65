/*
 * Builds a read-only dialog with two views of the same rows: boxes for one row and a grid for the
 * whole list. Derived windows fetch rows through select, add them with appendRow and pick the view
 * with showDetail or showList. Going back to the boxes or printing reads the grid's cells and runs
 * no query. Grid column c and box c - 1 hold the same field, which ties the order of labels,
 * headers and texts together.
 */
#include "cashbook/billdetail.h"

#include "controls/flexgrid.h"
#include "controls/inputhelpers.h"
#include "controls/spreadsheet.h"
#include "platform/busycursor.h"
#include "printing/printwindows.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "dialogs/dialogutil.h"
#include "runtime/forms.h"
#include "runtime/printtable.h"

#include <QTableView>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

using controls::SpreadSheet;
using namespace basLibCommon;

namespace cashbook {

// Both views start hidden, so the derived window has to choose one after loading. Each index in
// labels must occur in one of the groups: fillBoxes writes to every entry of txt, and an index
// left out would stay null.
BillDetail::BillDetail(QWidget *parent, const Layout &layout) : QDialog(parent), m_listTitle(layout.listTitle)
{
    const int n = int(layout.labels.size());
    auto *top = new QVBoxLayout(this);

    fraPage = new QGroupBox(this);
    fraPage->setObjectName(QStringLiteral("fraPage"));
    auto *pageLayout = new QVBoxLayout(fraPage);
    txt.resize(n);
    lbl.resize(n);
    txtValue.fill(nullptr, n);
    for (const QVector<int> &group : layout.groups) {
        auto *frame = new QFrame(fraPage);
        frame->setFrameShape(QFrame::StyledPanel);
        auto *grid = new QGridLayout(frame);
        grid->setContentsMargins(6, 4, 6, 4);
        grid->setVerticalSpacing(3);
        for (int j = 0; j < group.size(); ++j) {
            const int i = group[j];
            lbl[i] = new QLabel(layout.labels[i], frame);
            txt[i] = new QLineEdit(frame);
            txt[i]->setObjectName(QStringLiteral("txt%1").arg(i));
            txt[i]->setReadOnly(true);
            // Two pairs of label and box per row: j = 3 gives row 1 and column 2, so its box goes
            // in column 3.
            const int row = j / 2, col = (j % 2) * 2;
            grid->addWidget(lbl[i], row, col);
            if (layout.valueBoxes.contains(i)) {
                // the box keeps the text, the one-cell grid in its place shows it
                txt[i]->setVisible(false);
                auto *cell = new controls::FlexGrid(frame);
                cell->setObjectName(QStringLiteral("txtValue%1").arg(i));
                cell->setFixedHeight(24);
                InitInputGrid(cell);
                DeclareCells(cell->view(), BoxTakes::Text);
                txtValue[i] = cell;
                grid->addWidget(cell, row, col + 1);
            } else {
                grid->addWidget(txt[i], row, col + 1);
            }
        }
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(3, 1);
        pageLayout->addWidget(frame);
    }
    pageLayout->addStretch(1);

    fraLst = new QGroupBox(this);
    fraLst->setObjectName(QStringLiteral("fraLst"));
    auto *lstLayout = new QVBoxLayout(fraLst);
    spd = new SpreadSheet(fraLst);
    spd->setObjectName(QStringLiteral("spd"));
    spd->setMaxCols(int(layout.headers.size()));
    spd->setMaxRows(0);
    spd->setUserEditing(false);
    spd->setOperationMode(SpreadSheet::ModeExtendedSelect);
    for (int c = 1; c <= layout.headers.size(); ++c)
        spd->setText(c, 0, layout.headers[c - 1]);
    SetCtlFont(spd);
    lstLayout->addWidget(spd);
    connect(spd, &SpreadSheet::doubleClicked, this, &BillDetail::spd_DblClick);
    // Return on a row opens it as the double click does
    connect(spd, &SpreadSheet::enterPressed, this, [this] { spd_DblClick(spd->activeCol(), spd->activeRow()); });

    // Both frames share cell (0, 0), so the views replace each other in place and only one may be
    // visible at a time.
    auto *views = new QGridLayout;
    views->addWidget(fraPage, 0, 0);
    views->addWidget(fraLst, 0, 0);
    top->addLayout(views, 1);
    fraPage->setVisible(false);
    fraLst->setVisible(false);

    auto *buttons = buttonRow = new QHBoxLayout;
    buttons->addStretch(1);
    cmdLst = dialogs::plainButton(QStringLiteral("列表显示"), this, QStringLiteral("cmdLst"));
    cmdPrint = dialogs::plainButton(QStringLiteral("打印列表"), this, QStringLiteral("cmdPrint"));
    for (QPushButton *b : {cmdLst, cmdPrint})
        buttons->addWidget(b);
    top->addLayout(buttons);
    connect(cmdLst, &QPushButton::clicked, this, &BillDetail::cmdLst_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &BillDetail::cmdPrint_Click);

    resize(820, 600);
    CenterForm(this, 0);
}

void BillDetail::setCaptions(const QString &window, const QString &frames)
{
    setWindowTitle(window);
    fraPage->setTitle(frames);
    fraLst->setTitle(frames);
}

void BillDetail::showDetail()
{
    fraPage->setVisible(true);
    fraLst->setVisible(false);
    cmdLst->setEnabled(true);
    cmdPrint->setEnabled(false);
}

void BillDetail::showList(bool lstEnabled, bool printEnabled)
{
    fraPage->setVisible(false);
    fraLst->setVisible(true);
    cmdLst->setEnabled(lstEnabled);
    cmdPrint->setEnabled(printEnabled);
}

// Missing texts become empty strings, so a short list clears the remaining boxes. It ends with
// syncValues because the hidden line edits and their visible grids are separate widgets.
void BillDetail::fillBoxes(const QStringList &texts)
{
    for (int i = 0; i < txt.size(); ++i)
        txt[i]->setText(texts.value(i));
    syncValues();
}

// Row 0 holds the headers, so the first call on an empty grid writes row 1; text i goes to column
// i + 1.
void BillDetail::appendRow(const QStringList &texts)
{
    const int r = spd->maxRows() + 1;
    spd->setMaxRows(r);
    for (int c = 1; c <= spd->maxCols(); ++c)
        spd->setText(c, r, texts.value(c - 1));
}

void BillDetail::syncValues()
{
    for (int i = 0; i < txtValue.size(); ++i)
        if (txtValue[i])
            txtValue[i]->setText(1, 1, txt[i]->text());
}

// A negative return from DbSelect counts as failure. Nothing here sets m_loaded back to true, so
// one failed bill marks the whole window, and callers must stop on false. The statement and its
// return code stay behind in shared globals.
bool BillDetail::select(const QString &sql, QueryResult &result)
{
    gstrSql = sql;
    gintRet = DbSelect(gstrSql, result);
    if (gintRet < 0) {
        ShowDbError();
        m_loaded = false;
        return false;
    }
    return true;
}

// With no rows in the grid the current view stays.
void BillDetail::cmdLst_Click()
{
    if (spd->maxRows() == 0)
        return;
    showList(false, true);
}

// Cells count from 1, so a double click on a header (row 0) is ignored, as is Return without a
// valid active row.
void BillDetail::spd_DblClick(int col, int row)
{
    if (col < 1 || row < 1 || row > spd->maxRows())
        return;
    QStringList texts;
    for (int c = 1; c <= spd->maxCols(); ++c)
        texts << spd->text(c, row);
    fillBoxes(texts);
    showDetail();
}

void BillDetail::cmdPrint_Click()
{
    platform::BusyCursor busy;
    const int rows = spd->maxRows();
    // The report asks for row then column while the grid takes column then row, hence the swapped
    // arguments in the callback.
    const printing::Report report{
        .table = printing::GridTable(
            {.lastRow = rows, .cols = spd->maxCols(), .text = [this](int r, int c) { return spd->text(c, r); }}),
        .name = windowTitle(),
        .captions = {printing::LibraryTitle(windowTitle() + m_listTitle), QString(), QString(), printing::DateLine(),
                     printing::WorkerLine(), QStringLiteral("总记录：") + QString::number(rows), QString()},
        .emptyOpens = true};
    // Released by hand, as the destructor would run only after ShowReport returns.
    busy.release();
    printing::ShowReport(report);
}

}
