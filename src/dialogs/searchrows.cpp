#include "dialogs/searchrows.h"

#include "controls/flexgrid.h"
#include "controls/inputhelpers.h"
#include "dialogs/dialogutil.h"
#include "runtime/marc/marcidxpara.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace dialogs {

namespace {
void openCell(controls::FlexGrid *cell, bool selectAll)
{
    if (selectAll) {
        basLibCommon::EditInputGrid(cell);
    } else if (cell->rows() >= 2 && cell->cols() >= 2) {
        cell->select(1, 1);
        cell->editCell();
    }
}

class EscapeCancels : public QObject
{
public:
    EscapeCancels(QObject *parent, std::function<void()> cancel) : QObject(parent), m_cancel(std::move(cancel)) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const auto *k = static_cast<QKeyEvent *>(e);
            if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier) {
                m_cancel();
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> m_cancel;
};
}

int indexKindCount()
{
    return std::min<int>(basBMFunc::gintIndexFieldCount, basBMFunc::gudtIndexField.size());
}

QString indexKindCode(const QComboBox *kinds)
{
    const int k = kinds->currentIndex();
    if (k < 0 || k >= indexKindCount())
        return {};
    return basBMFunc::gudtIndexField[k].Code;
}

QString cellValue(const controls::FlexGrid *cell)
{
    return cell->rows() > 1 && cell->cols() > 1 ? cell->text(1, 1) : QString();
}

void setCellValue(controls::FlexGrid *cell, const QString &text)
{
    if (cell->rows() > 1 && cell->cols() > 1)
        cell->setText(1, 1, text);
}

void wireValueCell(controls::FlexGrid *cell, QObject *context, bool selectOnClick, const std::function<void()> &onEnter)
{
    using controls::FlexGrid;
    QObject::connect(cell, &FlexGrid::clicked, context, [cell, selectOnClick] { openCell(cell, selectOnClick); });
    auto enter = [onEnter](int &key) {
        if (key == 13) {
            key = 0;
            onEnter();
        }
    };
    QObject::connect(cell, &FlexGrid::editorKeyPressed, context, enter);
    QObject::connect(cell, &FlexGrid::keyPressed, context, [enter](int &key, int) { enter(key); });
}

void openCellOnFocus(controls::FlexGrid *cell, bool selectAll)
{
    // Tab in the open editor leaves the cell, as Tab outside it does; without this the focus falls back
    // into the grid, which opens the editor again
    QObject *tab = tabLeavesFilter(cell);
    QObject::connect(qApp, &QApplication::focusChanged, cell, [cell, selectAll, tab](QWidget *old, QWidget *now) {
        const auto inside = [cell](const QWidget *w) { return w && (w == cell || cell->isAncestorOf(w)); };
        // an editor left open is taken up again when the focus comes from another control of the window
        // (Tab); coming back from another window (a box, a dialog) it is left as it was
        if (inside(now) && !inside(old) && (!cell->isEditing() || (old && old->window() == cell->window())))
            openCell(cell, selectAll);
        if (auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget()); editor && inside(editor))
            editor->installEventFilter(tab);
    });
}

void EscapeInCellsCancels(QWidget *window, const QList<controls::FlexGrid *> &cells, const std::function<void()> &cancel)
{
    // The cell's own filter is on the editor before the editor takes the focus; one installed then
    // sees the key first.
    auto *filter = new EscapeCancels(window, cancel);
    QObject::connect(qApp, &QApplication::focusChanged, window, [cells, filter](QWidget *, QWidget *now) {
        auto *editor = qobject_cast<QLineEdit *>(now);
        for (controls::FlexGrid *cell : cells)
            if (editor && cell->isAncestorOf(editor))
                editor->installEventFilter(filter);
    });
}
}
