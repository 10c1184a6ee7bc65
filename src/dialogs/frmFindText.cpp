/*
 * Searches the grids of a window, or of the child windows of an MDI window, for a text and selects
 * the next matching cell. SetSource or losing activation makes collectGrids rebuild the list of
 * grids from the range option; cmdFind_Click then walks that list from m_gridPos and lets
 * searchGrid try the cells. m_row and m_col hold the next cell to try, and m_searching tells
 * whether a click goes on from there or starts afresh. The mode of the grid being searched is kept
 * in m_savedMode, so restoreMode has to run before m_curGrid moves on.
 */
#include "dialogs/frmFindText.h"
#include "controls/inputhelpers.h"

#include "controls/flexgrid.h"
#include "controls/foundcell.h"
#include "controls/listfocus.h"
#include "controls/spreadsheet.h"
#include "platform/modal.h"
#include "platform/modalowner.h"
#include "dialogs/dialogutil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using controls::FlexGrid;
using controls::SpreadSheet;

namespace {
enum class Kind { Flex, Spread, Other };

// The name and the cast must both fit, which is what makes the static_casts after a kindOf check
// valid.
Kind kindOf(const QWidget *w)
{
    const QString type = controls::legacyTypeName(w).toUpper();
    if (type == QLatin1String("VSFLEXGRID") && qobject_cast<const FlexGrid *>(w))
        return Kind::Flex;
    if ((type == QLatin1String("VASPREAD") || type == QLatin1String("FPSPREAD")) && qobject_cast<const SpreadSheet *>(w))
        return Kind::Spread;
    return Kind::Other;
}

// Goes by the name alone, so a widget listed here may still be Kind::Other for the search, which
// then finds nothing in it.
bool isGridType(const QWidget *w)
{
    const QString type = controls::legacyTypeName(w);
    return type == QLatin1String("VSFlexGrid") || type == QLatin1String("vaSpread") || type == QLatin1String("fpSpread");
}

QMdiArea *mdiAreaOf(QWidget *w) { return w ? w->findChild<QMdiArea *>() : nullptr; }

bool cellMatches(QString cell, QString text, bool whole, bool matchCase)
{
    if (!matchCase) {
        cell = cell.toUpper();
        text = text.toUpper();
    }
    return whole ? cell == text : cell.contains(text);
}
}

frmFindText::frmFindText(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmFindText"));
    setWindowTitle(QStringLiteral("查找文本"));
    lblCaption = new QLabel(QStringLiteral("查找内容(&F)："), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    cmbValue = new QComboBox(this);
    cmbValue->setObjectName(QStringLiteral("cmbValue"));
    cmbValue->setEditable(true);
    basLibCommon::DeclareBox(cmbValue, basLibCommon::BoxTakes::Text);
    // Enter would otherwise add the typed text to the list; addHistory decides what goes in,
    // without duplicates.
    cmbValue->setInsertPolicy(QComboBox::NoInsert);
    lblCaption->setBuddy(cmbValue);

    Frame1 = new QGroupBox(QStringLiteral("查找"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *range = new QVBoxLayout(Frame1);
    const char *ranges[] = {"当前列表(&G)", "当前窗体(&W)", "所有窗体(&A)"};
    for (int i = 0; i < 3; ++i) {
        optSearch[i] = new QRadioButton(QString::fromUtf8(ranges[i]), Frame1);
        optSearch[i]->setObjectName(QStringLiteral("optSearch%1").arg(i));
        range->addWidget(optSearch[i]);
    }
    Frame2 = new QGroupBox(QStringLiteral("方向"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto *way = new QVBoxLayout(Frame2);
    const char *ways[] = {"向前", "向后"};
    for (int i = 0; i < 2; ++i) {
        optWay[i] = new QRadioButton(QString::fromUtf8(ways[i]), Frame2);
        optWay[i]->setObjectName(QStringLiteral("optWay%1").arg(i));
        way->addWidget(optWay[i]);
    }
    chkWhole = new QCheckBox(QStringLiteral("全字匹配(&O)"), this);
    chkWhole->setObjectName(QStringLiteral("chkWhole"));
    chkCase = new QCheckBox(QStringLiteral("区分大小写(&S)"), this);
    chkCase->setObjectName(QStringLiteral("chkCase"));
    cmdFind = new QPushButton(QStringLiteral("查找下一个(&N)"), this);
    cmdFind->setObjectName(QStringLiteral("cmdFind"));
    cmdFind->setDefault(true);
    cmdCancel = dialogs::plainButton(QStringLiteral("取消"), this, QStringLiteral("cmdCancel"));
    cmdHelp = dialogs::plainButton(QStringLiteral("帮助(&H)"), this, QStringLiteral("cmdHelp"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(lblCaption, 0, 0);
    grid->addWidget(cmbValue, 0, 1, 1, 2);
    grid->addWidget(Frame1, 1, 0);
    grid->addWidget(Frame2, 1, 1);
    auto *checks = new QVBoxLayout;
    checks->addWidget(chkWhole);
    checks->addWidget(chkCase);
    grid->addLayout(checks, 2, 0, 1, 2);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdFind);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 3, 3, 1);
    // Tab row by row: find beside the text, cancel and help beside the option frames, then the ticks
    const QList<QWidget *> rows{cmbValue, cmdFind, optSearch[0], optSearch[1], optSearch[2], optWay[0], optWay[1],
                                cmdCancel, cmdHelp, chkWhole, chkCase};
    dialogs::tabChain(rows);

    optSearch[0]->setChecked(true);
    // optWay[0] is read as backward by cmdFind_Click, so the dialog starts out searching towards
    // the end.
    optWay[1]->setChecked(true);
    connect(cmbValue, &QComboBox::editTextChanged, this,
            [this](const QString &text) { cmdFind->setEnabled(!text.trimmed().isEmpty()); });
    connect(cmdFind, &QPushButton::clicked, this, &frmFindText::cmdFind_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFindText::cmdCancel_Click);
    m_lastText.clear();
    m_searching = false;
    updateControls();
    basLibCommon::CenterForm(this, 0);
}

QList<QWidget *> frmFindText::grids() const
{
    QList<QWidget *> out;
    // An entry is null once its grid has been destroyed; it stays in the list, so the positions do
    // not shift.
    for (const auto &g : m_grids)
        out << g.data();
    return out;
}

void frmFindText::SetSource(QWidget *source)
{
    // A null source leaves the former one and its grids in place.
    if (!source)
        return;
    m_children.clear();
    m_source = source;
    QMdiArea *area = mdiAreaOf(source);
    m_mdi = area != nullptr;
    if (area) {
        for (QMdiSubWindow *sub : area->subWindowList())
            if (sub->widget() && sub->widget() != this && sub->widget() != source && sub->isEnabled())
                m_children << sub->widget();
    }
    // Goes before updateControls, which clears the option for all windows that collectGrids reads.
    collectGrids();
    updateControls();
}

// Starts the list over. m_gridPos counts from 1, with 0 for an empty list, and -1 in m_savedMode
// means restoreMode has nothing to put back. The match position in m_row and m_col is left as it
// is.
void frmFindText::collectGrids()
{
    m_searchForm = nullptr;
    m_curGrid = nullptr;
    m_grids.clear();
    m_savedMode = -1;
    m_gridPos = 0;
    if (m_source) {
        QWidget *form = m_source;
        if (m_mdi) {
            QMdiArea *area = mdiAreaOf(m_source);
            // With no active child window there is no form, and the first two ranges then find no
            // grid.
            form = area && area->activeSubWindow() ? area->activeSubWindow()->widget() : nullptr;
        }
        m_searchForm = form;
        // Only the lists the worker sees in the window itself: the windows it owns (the lending log,
        // a notice closed to hidden) are windows of their own, and a list it hides shows no match.
        auto gridsOf = [](QWidget *w) {
            QList<QPointer<QWidget>> out;
            if (w)
                for (QWidget *child : w->findChildren<QWidget *>())
                    if (isGridType(child) && child->window() == w->window() && child->isVisibleTo(w))
                        out << child;
            return out;
        };
        if (optSearch[0]->isChecked()) {
            // the active control: a grid's inner view counts as the grid
            QWidget *focus = form ? form->focusWidget() : nullptr;
            QWidget *control = focus;
            // Climbs from the widget with the focus to the nearest legacy control; if the form is
            // reached first, the focused widget itself is kept.
            for (QWidget *w = focus; w && w != form; w = w->parentWidget())
                if (dynamic_cast<controls::LegacyControl *>(w)) {
                    control = w;
                    break;
                }
            // A window that gives the focus back to its input box after each click (the desk) has a
            // box as its active control nearly always: its current list is then the one left last.
            if (form && !(control && isGridType(control))) {
                QWidget *list = controls::lastListLeft(form->window());
                if (list && form->isAncestorOf(list) && list->isVisibleTo(form))
                    control = list;
            }
            // Added even when it is no grid: the search then ends with its message, whereas an
            // empty list makes Find return without a word.
            if (control)
                m_grids << control;
        } else if (optSearch[1]->isChecked()) {
            m_grids = gridsOf(form);
        } else if (optSearch[2]->isChecked()) {
            for (const auto &child : m_children)
                m_grids += gridsOf(child);
        }
    }
    if (!m_grids.isEmpty())
        m_gridPos = 1;
}

void frmFindText::updateControls()
{
    cmdFind->setEnabled(false);
    optSearch[0]->setEnabled(false);
    optSearch[1]->setEnabled(false);
    optSearch[2]->setEnabled(false);
    if (optSearch[2]->isChecked()) {
        // Qt keeps the checked button of an exclusive set checked, so the exclusiveness is lifted
        // while this one is cleared.
        optSearch[2]->setAutoExclusive(false);
        optSearch[2]->setChecked(false);
        optSearch[2]->setAutoExclusive(true);
    }
    if (m_source) {
        optSearch[2]->setEnabled(m_mdi);
        cmdFind->setEnabled(true);
        optSearch[0]->setEnabled(true);
        optSearch[1]->setEnabled(true);
    }
}

void frmFindText::addHistory(const QString &text)
{
    // Case counts here, so "Abc" and "abc" are kept as two entries.
    if (cmbValue->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        cmbValue->addItem(text);
}

void frmFindText::restoreMode()
{
    QWidget *grid = m_curGrid;
    if (!grid)
        return;
    switch (kindOf(grid)) {
    case Kind::Flex:
        // Modes outside the grid's range, such as the -1 of a new list, are not set.
        if (m_savedMode >= 0 && m_savedMode <= 3)
            static_cast<FlexGrid *>(grid)->setSelectionMode(m_savedMode);
        break;
    case Kind::Spread:
        if (m_savedMode >= 0 && m_savedMode <= 5)
            static_cast<SpreadSheet *>(grid)->setOperationMode(m_savedMode);
        break;
    case Kind::Other:
        break;
    }
}

void frmFindText::cmdFind_Click()
{
    const QString text = cmbValue->currentText().trimmed();
    const bool backward = optWay[0]->isChecked();
    // Taken before a changed text resets m_searching below: the new text is then looked for from
    // the present position, not from the start of the grid.
    const bool fresh = !m_searching;
    const bool wasSearching = m_searching;
    if (m_searching && text != m_lastText) {
        addHistory(text);
        m_searching = false;
    }
    if (m_grids.isEmpty())
        return;
    // rows added or removed above the match since it was found: go on after it, not after the row
    // that took its place. The match's own row removed: the row that took its place is searched whole,
    // forwards from its first cell, backwards from the row before it.
    if (m_searching && m_shownGrid && m_shownGrid == m_curGrid) {
        // With the match in row 5 and row 2 removed, found.row is 4 and the search goes on in row
        // 4 at the kept m_col. With row 5 itself removed, it goes on backwards from the last cell
        // of row 4, or forwards from column 0 of the new row 5.
        const controls::FoundPlace found = controls::FoundCellPlace(*m_shownGrid);
        if (found.row >= 0)
            m_row = found.row;
        if (found.gone && backward) {
            m_row = found.row - 1;
            m_col = m_shownGrid->cols() - 1;
        } else if (found.gone) {
            m_col = 0;
        }
    }
    // The grid of the last match comes first again, as it may hold more matches after m_row and
    // m_col.
    const int first = qMax(m_gridPos, 1);
    for (int i = first; i <= m_grids.size(); ++i) {
        // Puts back the mode of the grid left behind, before m_curGrid and m_savedMode are
        // overwritten for the next.
        restoreMode();
        QWidget *grid = m_grids.at(i - 1);
        m_curGrid = grid;
        switch (grid ? kindOf(grid) : Kind::Other) {
        case Kind::Flex: m_savedMode = static_cast<FlexGrid *>(grid)->selectionMode(); break;
        case Kind::Spread: m_savedMode = static_cast<SpreadSheet *>(grid)->operationMode(); break;
        case Kind::Other: m_savedMode = 0; break;
        }
        // a grid the search moves on to is searched from its own start, not from the position
        // reached in the grid before
        const bool freshGrid = fresh || i > first;
        if (grid && searchGrid(grid, text, freshGrid, backward, chkWhole->isChecked(), chkCase->isChecked())) {
            m_gridPos = i;
            m_lastText = text;
            m_searching = true;
            return;
        }
        // The last grid had no match either: its mode and the mark are put back before the box
        // appears, and with m_searching off the next click is a fresh search.
        if (i == m_grids.size()) {
            restoreMode();
            showFound(nullptr, -1, -1);
            showEndBox(wasSearching ? QStringLiteral("已搜索指定区域！") : QStringLiteral("未找到搜索文本！"));
            m_lastText.clear();
            m_row = m_col = 0;
            m_searching = false;
        }
    }
}

void frmFindText::showEndBox(const QString &text)
{
    platform::MessageBoxRequest box;
    box.title = QStringLiteral("提示");
    box.icon = platform::BoxIcon::Warning;
    box.text = text;
    // The box is the dialog's own: going to it is no move to another window, so the grids stay those
    // collected, whatever has the focus in the searched window meanwhile; the dialog takes the keys back.
    m_inOwnBox = true;
    platform::messageBoxOver(this, box);
    m_inOwnBox = false;
    if (isVisible()) {
        raise();
        activateWindow();
    }
}

// Tries the cells from m_row and m_col on, and on a match selects the cell and moves the position
// past it. False leaves the caller to go on to the next grid.
bool frmFindText::searchGrid(QWidget *grid, const QString &text, bool fresh, bool backward, bool whole,
                             bool matchCase)
{
    const Kind kind = kindOf(grid);
    if (kind == Kind::Other)
        return false;
    auto *flex = kind == Kind::Flex ? static_cast<FlexGrid *>(grid) : nullptr;
    auto *spread = kind == Kind::Spread ? static_cast<SpreadSheet *>(grid) : nullptr;
    // bounds of the cells, fixed rows and columns of a flexible grid included
    const int firstRow = flex ? 0 : 1, firstCol = flex ? 0 : 1;
    // A flexible grid counts from 0, so 10 rows end at 9; a spread counts from 1 and ends at
    // maxRows().
    const int lastRow = flex ? flex->rows() - 1 : spread->maxRows();
    const int lastCol = flex ? flex->cols() - 1 : spread->maxCols();
    if (fresh) {
        if (backward) {
            // from the last cell, not one past it
            m_row = lastRow;
            m_col = lastCol;
        } else {
            m_row = 0;
            m_col = 0;
        }
    }
    // a grid whose rows are all fixed (the desk's book panel) holds its data there and is searched all the same
    if (flex && flex->rows() > flex->fixedRows() && flex->rows() - flex->fixedRows() < m_row)
        return false;

    auto colHidden = [&](int c) { return flex ? flex->colHidden(c) : spread->colHidden(c); };
    auto rowHidden = [&](int r) { return flex && flex->rowHidden(r); };
    // The two grids take row and column in opposite order.
    auto cellText = [&](int r, int c) { return flex ? flex->text(r, c) : spread->text(c, r); };
    auto tryCell = [&](int r, int c) {
        // The start position may lie outside the grid, after a match in the last column or rows
        // removed since, so it is checked here and not by the loops below.
        if (r < 0 || c < 0 || r > lastRow || c > lastCol || colHidden(c))
            return false;
        if (!cellMatches(cellText(r, c), text, whole, matchCase))
            return false;
        if (flex) {
            flex->setRow(r);
            flex->setCol(c);
            flex->select(r, c);
            flex->editCell();
            showFound(flex, r, c);
        } else {
            spread->setRowSelected(r, true);
            spread->setActiveCell(c, r);
            spread->setSelection(c, r, c, r);
        }
        m_row = r;
        // A match in column 4 leaves 5 to go on from forwards, 3 backwards; past the edge, the
        // next click moves to the neighbouring row.
        m_col = backward ? c - 1 : c + 1;
        return true;
    };

    if (!backward) {
        for (int c = qMax(m_col, 0); c <= lastCol; ++c)
            if (tryCell(m_row, c))
                return true;
        // The rest of the starting row is done; the rows after it are searched in full, from
        // firstCol.
        for (int r = qMax(m_row + 1, firstRow); r <= lastRow; ++r) {
            if (rowHidden(r))
                continue;
            for (int c = firstCol; c <= lastCol; ++c)
                if (tryCell(r, c))
                    return true;
        }
    } else {
        // qMin brings the start back inside a grid that has lost columns since the last match.
        for (int c = qMin(m_col, lastCol); c >= firstCol; --c)
            if (tryCell(m_row, c))
                return true;
        for (int r = qMin(m_row - 1, lastRow); r >= firstRow; --r) {
            if (rowHidden(r))
                continue;
            for (int c = lastCol; c >= firstCol; --c)
                if (tryCell(r, c))
                    return true;
        }
    }
    return false;
}

void frmFindText::cmdCancel_Click()
{
    if (m_searching) {
        const QString text = cmbValue->currentText().trimmed();
        if (!text.isEmpty())
            addHistory(text);
        m_searching = false;
    }
    hide();
}

void frmFindText::showFound(FlexGrid *grid, int row, int col)
{
    // One grid at a time carries the mark: a former one is cleared before the new one is noted. A
    // null grid just clears.
    if (m_shownGrid && m_shownGrid != grid)
        controls::ShowFoundCell(*m_shownGrid, -1, -1);
    m_shownGrid = grid;
    if (grid)
        controls::ShowFoundCell(*grid, row, col);
}

frmFindText::~frmFindText()
{
    // The mark sits in a grid of the searched window and could outlive the dialog.
    showFound(nullptr, -1, -1);
}

void frmFindText::hideEvent(QHideEvent *event)
{
    // the lists look as they did before the search
    showFound(nullptr, -1, -1);
    QDialog::hideEvent(event);
}

void frmFindText::Form_Deactivate()
{
    // The mode goes back first, since collectGrids forgets m_curGrid and m_savedMode. The list is
    // then built anew because the focus may move to another grid while the dialog is inactive.
    restoreMode();
    collectGrids();
    updateControls();
}

void frmFindText::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible() && !m_inOwnBox)
        Form_Deactivate();
}

namespace mCommonPlus3 {
// A null window keeps the dialog's present owner and source.
void ShowFindText(QWidget *window)
{
    frmFindText *dialog = frmFindText::instance();
    // owned by the window, so that it stays above it when the window takes the keys back
    if (window && dialog->parentWidget() != window)
        dialog->setParent(window, dialog->windowFlags());
    // setParent hides the dialog, so showing it comes after the change of owner.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    dialog->SetSource(window);
}
}
