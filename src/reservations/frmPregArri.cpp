/*
 * Shows a reader's arrived reservations in a coloured grid that the desk has to close before going
 * on. ShowPregArri is the entry: it takes the one window, lets fill write the notice into the grid
 * and the heading, runs the window over the desk and then unloads it. The grid's columns come from
 * kColumns, so the order of a notice row's cells has to follow that table, shifted by one.
 */
#include "reservations/frmPregArri.h"

#include "controls/flexgrid.h"
#include "controls/inputhelpers.h"
#include "dialogs/windowkit.h"
#include "readerid/readerloans.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using controls::FlexGrid;

namespace {
// One grid column: its caption, its starting width and whether it is set left-aligned.
struct Column {
    const char *caption;
    int width;
    bool left;
};
// Entry 0 is the narrow column without caption or text, which shows the row's colour alone; a
// notice row's cell 0 goes to entry 1.
const Column kColumns[] = {
    {"", 30, false},          {"书名", 2400, false},   {"索书号", 1400, false}, {"财产号", 1200, true},
    {"条码号", 1200, true},   {"到书日期", 1200, false}, {"截止日期", 1200, false}, {"取书地", 1600, false},
    {"馆藏地", 1600, false},  {"状态", 1000, false},   {"责任者", 1800, false}, {"出版社", 1800, false},
    {"ISBN", 1600, false},    {"送书地", 1600, false},
};
constexpr int kCols = int(std::size(kColumns));
}

frmPregArri::frmPregArri(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmPregArri"));
    setWindowTitle(QStringLiteral("预约到书提示"));
    imgTitle = new QLabel(this);
    imgTitle->setObjectName(QStringLiteral("imgTitle"));
    imgMenu = new QLabel(this);
    imgMenu->setObjectName(QStringLiteral("imgMenu"));
    lblTitle = new QLabel(QStringLiteral("您有预约到书："), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setWordWrap(true);
    vsPregArri = new FlexGrid(this);
    vsPregArri->setObjectName(QStringLiteral("vsPregArri"));
    cmdOK = new QPushButton(QStringLiteral("确认(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);

    basLibCommon::SetCtlFont(vsPregArri);
    vsPregArri->setCols(kCols);
    vsPregArri->setRows(1);
    vsPregArri->setFixedRows(1);
    vsPregArri->setFixedCols(0);
    vsPregArri->setHighLight(0);  // a row's background says where the copy is; no selection may hide it
    vsPregArri->setRowHeight(0, 500);
    for (int c = 0; c < kCols; ++c) {
        vsPregArri->setColWidth(c, kColumns[c].width);
        if (kColumns[c].left)
            vsPregArri->setColAlignment(c, FlexGrid::LeftCenter);
    }
    // c counts columns but also serves as a row number for the heights: 14 columns give rows 1 to
    // 13 their height ahead of time.
    for (int c = 1; c < kCols; ++c) {
        vsPregArri->setRowHeight(c, 600);  // rows past the count are kept for when they exist
        vsPregArri->setText(0, c, QString::fromUtf8(kColumns[c].caption));
        vsPregArri->setCell(FlexGrid::CellAlignment, 0, c, 0, c, FlexGrid::CenterCenter);
    }
    // The tip carries the full text of the cell under the mouse, header included; outside the
    // cells the last tip stays.
    connect(vsPregArri, &FlexGrid::mouseMoved, this, [this](int, int, int, int) {
        const int r = vsPregArri->mouseRow(), c = vsPregArri->mouseCol();
        if (r >= 0 && c >= 0 && r < vsPregArri->rows() && c < vsPregArri->cols())
            vsPregArri->setToolTipText(vsPregArri->text(r, c));
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // The result is set before unloading, while the window still exists.
        setResult(QDialog::Accepted);
        QWidget *self = this;
        basLibCommon::UnloadForm(self);
    });

    auto *top = new QHBoxLayout;
    top->addWidget(imgTitle);
    top->addWidget(lblTitle, 1);
    top->addWidget(imgMenu);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cmdOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(vsPregArri, 1);
    layout->addLayout(bottom);
    resize(900, 360);
    basLibCommon::CenterForm(this, 0);
    dialogs::focusOnEachActivation(this, cmdOK);
}

void frmPregArri::fill(const readerid::ArrivalNotice &notice)
{
    vsPregArri->setRedraw(FlexGrid::RedrawOff);
    vsPregArri->setRows(int(notice.rows.size()) + 1);
    for (int i = 0; i < notice.rows.size(); ++i) {
        const readerid::NoticeRow &row = notice.rows[i];
        const int r = i + 1;
        // A row with fewer than 13 cells leaves the last columns unwritten, and cells beyond 13
        // are ignored.
        for (int c = 1; c < kCols && c - 1 < row.cells.size(); ++c)
            vsPregArri->setText(r, c, row.cells[c - 1]);
        vsPregArri->setCell(FlexGrid::CellBackColor, r, 0, r, kCols - 1, qlonglong(row.back));
        vsPregArri->setCell(FlexGrid::CellForeColor, r, 0, r, kCols - 1, qlonglong(row.fore));
    }
    // Needs the texts in place. Replaces the table's widths except that of column 0.
    vsPregArri->autoSize(1, kCols - 1);
    vsPregArri->setRedraw(FlexGrid::RedrawOn);
    lblTitle->setText(notice.title);
}

void frmPregArri::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    cmdOK->setFocus();
}

namespace reservations {
void ShowPregArri(QWidget *desk, const readerid::ArrivalNotice &notice)
{
    frmPregArri *w = frmPregArri::instance();
    w->fill(notice);
    dialogs::runOwned(w, desk);
    // The OK button has already unloaded the window; after another way of closing it may still
    // exist, and the next notice should start with a new one.
    if (frmPregArri::exists())
        frmPregArri::unload();
}
}
