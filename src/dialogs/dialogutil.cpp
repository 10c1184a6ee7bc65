/*
 * Supplies the pieces small dialogs are built from: buttons, period boxes, a choice panel, tab
 * order and a save-file prompt. The builders give their widgets a Qt parent, which owns them, and
 * object names to find them by. Two key handlers carry the behaviour: one lets a focused button
 * take Enter without being a default, the other is an event filter that moves the focus on Tab
 * before the watched box sees the key.
 */
#include "dialogs/dialogutil.h"

#include "controls/inputhelpers.h"
#include "platform/modal.h"
#include "runtime/forms.h"

#include <QDateEdit>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace dialogs {

namespace {
// Qt presses a focused push button on Return only when it is an auto-default one, and an auto-default
// button of a dialog also takes the Enter typed into the dialog's text boxes.
class FocusButton final : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        // Enter on the number pad carries KeypadModifier, so that one is masked out; with Ctrl,
        // Alt or Shift held the key goes to the base class.
        if (!enter || (e->modifiers() & ~Qt::KeypadModifier)) {
            QPushButton::keyPressEvent(e);
            return;
        }
        // The event is taken even for a repeat, so a held Enter clicks once and does not reach the
        // dialog, which would press its default button.
        e->accept();
        if (!e->isAutoRepeat())
            click();
    }
};
}

Qt::WindowFlags noCloseBoxFlags()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
}

PeriodBoxes periodBoxes(QWidget *parent)
{
    PeriodBoxes p;
    p.from = new QDateEdit(parent);
    p.from->setObjectName(QStringLiteral("dtpFrom"));
    p.fromTime = new QTimeEdit(parent);
    p.fromTime->setObjectName(QStringLiteral("dtpFromTime"));
    p.to = new QDateEdit(parent);
    p.to->setObjectName(QStringLiteral("dtpTo"));
    p.toTime = new QTimeEdit(parent);
    p.toTime->setObjectName(QStringLiteral("dtpToTime"));
    for (QDateEdit *d : {p.from, p.to}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        tabLeavesBox(d);
    }
    for (QTimeEdit *t : {p.fromTime, p.toTime}) {
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        tabLeavesBox(t);
    }
    return p;
}

QPushButton *plainButton(const QString &caption, QWidget *parent, const QString &name)
{
    auto *b = new FocusButton(caption, parent);
    b->setObjectName(name);
    // A push button inside a QDialog is auto-default unless told otherwise, and would then take
    // Enter from the text boxes.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

void unloadSelf(QWidget *dialog)
{
    QWidget *w = dialog;
    basLibCommon::UnloadForm(w);
}

void tabChain(const QList<QWidget *> &widgets)
{
    // Each pair hangs a widget behind the one before it, so the pairs must run in list order; a
    // list of fewer than two sets nothing.
    for (qsizetype i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

namespace {
class TabLeaves : public QObject
{
public:
    explicit TabLeaves(QWidget *control) : QObject(control), m_control(control) {}

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, e);
        const auto *k = static_cast<QKeyEvent *>(e);
        // Shift+Tab can arrive as Backtab or as Tab with Shift, so both count as going back.
        const bool back = k->key() == Qt::Key_Backtab || (k->key() == Qt::Key_Tab && (k->modifiers() & Qt::ShiftModifier));
        if ((k->key() != Qt::Key_Tab && !back) || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return QObject::eventFilter(watched, e);
        QWidget *to = m_control;
        // The focus chain is a ring, so the walk ends at the control itself when nothing else
        // qualifies. It passes over the control's own children, other windows, and what is hidden,
        // disabled or not reached by Tab.
        do
            to = back ? to->previousInFocusChain() : to->nextInFocusChain();
        while (to != m_control && (m_control->isAncestorOf(to) || to->window() != m_control->window() ||
                                   !to->isVisible() || !to->isEnabled() || !(to->focusPolicy() & Qt::TabFocus)));
        if (to != m_control)
            to->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        // Taken even when the focus stayed where it was, so that the watched box does not walk its
        // fields on Tab.
        return true;
    }

private:
    QWidget *m_control;
};
}

QObject *tabLeavesFilter(QWidget *control) { return new TabLeaves(control); }

void tabLeavesBox(QWidget *box)
{
    box->installEventFilter(tabLeavesFilter(box));
    // its fields take digits only, typed as keys
    basLibCommon::DeclareBox(box, basLibCommon::BoxTakes::Number);
}

void tabRowArrowsForTheMouse(QTabBar *tabs)
{
    for (QToolButton *arrow : tabs->findChildren<QToolButton *>())
        arrow->setFocusPolicy(Qt::NoFocus);
}

QFrame *choicePanel(QWidget *parent, const char *name, QListWidget *&list, QPushButton *(&buttons)[4],
                    const char *const (&names)[4])
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::Box);
    list = new QListWidget(panel);
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    const char *const captions[] = {"全选", "全不选", "确定", "取消"};
    auto *row = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        buttons[i] = plainButton(QString::fromUtf8(captions[i]), panel, QString::fromLatin1(names[i]));
        row->addWidget(buttons[i]);
    }
    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(list);
    layout->addLayout(row);
    panel->setVisible(false);
    return panel;
}

QString AskSaveFile(QWidget *parent, const SaveDialogSetup &setup, int *filterIndex)
{
    QFileDialog dialog(parent, setup.title, setup.folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList parts = setup.filter.split(u'|');
    QStringList filters;
    // Description and pattern come in pairs, and a description without a pattern is dropped.
    // "Text|*.txt" becomes "Text (*.txt)", while "Text (*.txt)|*.txt" keeps its description as it
    // is.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString desc = parts[i], pattern = parts[i + 1];
        filters << (desc.endsWith(u'(' + pattern + u')') ? desc : desc + QStringLiteral(" (") + pattern + u')');
    }
    dialog.setNameFilters(filters);
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters.first());
    if (!setup.defaultExt.isEmpty())
        dialog.setDefaultSuffix(setup.defaultExt);
    dialog.selectFile(QString());
    if (platform::runModal(&dialog) != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    // indexOf gives -1 for a filter not in the list, so 0 means none; after a cancel the caller's
    // value is untouched.
    if (filterIndex)
        *filterIndex = filters.indexOf(dialog.selectedNameFilter()) + 1;
    return files.isEmpty() ? QString() : files.first();
}

}
