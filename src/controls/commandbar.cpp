/*
 * Shows commands as a menu bar or a toolbar and keeps them apart from the widget that displays
 * them. Each command wraps one QAction, and commands and bars are found by key. A change to a
 * bar's contents, a drop-down or the active bar ends in barsChanged(), which rebuilds the widget
 * at once or, with redraw off, leaves that to setRedraw(true). A rebuild discards the menus and
 * makes new ones, while the actions live on in their commands. Clicks go the other way:
 * QAction::triggered is passed on as the owner's itemClicked.
 */
#include "controls/commandbar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace controls {

// ---- command -----------------------------------------------------------------------------------

CommandBarItem::CommandBarItem(CommandBar* owner, const QString& key, int displayValue, const QString& caption,
                               int style, const QString& toolTip, int vkCode, int shiftMask)
    : QObject(owner), m_owner(owner), m_key(key), m_style(style), m_displayValue(displayValue)
{
    // Owned by the command and shared by the widgets that show it, so a caption, visibility or
    // enabled state set on it appears there without a rebuild, even with redraw off.
    m_action = new QAction(caption, this);
    m_action->setObjectName(key);
    m_action->setToolTip(toolTip);
    m_action->setSeparator(style == Separator);
    m_action->setCheckable(style == Check);
    if (vkCode != 0) {
        const int qtKey = qtKeyFromVk(vkCode);
        if (qtKey != 0) {
            m_action->setShortcut(QKeySequence(QKeyCombination(modifiersFromShiftMask(shiftMask), Qt::Key(qtKey))));
            m_action->setShortcutContext(Qt::WindowShortcut);
        }
    }
    // triggered comes after a check item has turned its mark over
    connect(m_action, &QAction::triggered, owner, [this] { emit m_owner->itemClicked(this); });
}

QString CommandBarItem::caption() const { return m_action->text(); }
void CommandBarItem::setCaption(const QString& s) { m_action->setText(s); }
QString CommandBarItem::toolTip() const { return m_action->toolTip(); }
bool CommandBarItem::checked() const { return m_action->isChecked(); }
void CommandBarItem::setChecked(bool on) { m_action->setChecked(on); }
void CommandBarItem::turnBack()
{
    // The mark has already turned when itemClicked runs, so one more turn restores it: off,
    // clicked on, back to off. The old state is not stored, so a second call would undo the first.
    if (m_style == Check)
        m_action->setChecked(!m_action->isChecked());
}
bool CommandBarItem::isVisible() const { return m_action->isVisible(); }
void CommandBarItem::setVisible(bool on) { m_action->setVisible(on); }
bool CommandBarItem::isEnabled() const { return m_action->isEnabled(); }
void CommandBarItem::setEnabled(bool on) { m_action->setEnabled(on); }
QKeySequence CommandBarItem::shortcut() const { return m_action->shortcut(); }

void CommandBarItem::setDropDown(CommandBarBar* bar)
{
    m_dropDown = bar;
    m_owner->barsChanged();
}

// ---- bar ---------------------------------------------------------------------------------------

CommandBarBar::CommandBarBar(CommandBar* owner, const QString& key, const QString& caption)
    : QObject(owner), m_owner(owner), m_key(key), m_caption(caption)
{
}

int CommandBarBar::indexOfRef(CommandBarItem* ref) const
{
    const int i = m_items.indexOf(ref);
    // Thrown before insertBefore() or insertAfter() touches the list, so a failed insert leaves
    // the bar as it was.
    if (i < 0)
        throw ControlError(errInvalidIndex, QStringLiteral("命令不在此栏中：%1").arg(ref ? ref->key() : QString()));
    return i;
}

void CommandBarBar::append(CommandBarItem* item)
{
    m_items.append(item);
    // Needed for a bar that is not active too, since it may be the drop-down of a command that is
    // shown.
    m_owner->barsChanged();
}

void CommandBarBar::insertBefore(CommandBarItem* ref, CommandBarItem* item)
{
    m_items.insert(indexOfRef(ref), item);
    m_owner->barsChanged();
}

void CommandBarBar::insertAfter(CommandBarItem* ref, CommandBarItem* item)
{
    // With A, B, C in the bar and B as reference, the index is 1 and the new command goes in at 2,
    // between B and C.
    m_items.insert(indexOfRef(ref) + 1, item);
    m_owner->barsChanged();
}

// ---- control -----------------------------------------------------------------------------------

CommandBar::CommandBar(Mode mode, QWidget* parent) : QWidget(parent), m_mode(mode)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    if (mode == MenuBarMode) {
        m_menuBar = new QMenuBar(this);
        m_menuBar->setNativeMenuBar(false);
        lay->addWidget(m_menuBar);
    } else {
        m_toolBar = new QToolBar(this);
        m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        lay->addWidget(m_toolBar);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

CommandBar::~CommandBar() = default;

CommandBarItem* CommandBar::addItem(const QString& key, int displayValue, const QString& caption, int style,
                                    const QString& toolTip, int vkCode, int shiftMask)
{
    // Checked before anything is created: QHash::insert would replace the entry, and the earlier
    // command could no longer be found by its key.
    if (m_items.contains(key))
        throw ControlError(errKeyExists, QStringLiteral("关键字已存在：%1").arg(key));
    auto* item = new CommandBarItem(this, key, displayValue, caption, style, toolTip, vkCode, shiftMask);
    m_items.insert(key, item);
    // on the bar itself as well, so the shortcut works whichever menu holds the command
    addAction(item->action());
    return item;
}

CommandBarItem* CommandBar::item(const QString& key) const
{
    return m_items.value(key, nullptr);
}

CommandBarBar* CommandBar::addBar(const QString& key, const QString& caption)
{
    if (m_bars.contains(key))
        throw ControlError(errKeyExists, QStringLiteral("关键字已存在：%1").arg(key));
    auto* bar = new CommandBarBar(this, key, caption);
    m_bars.insert(key, bar);
    return bar;
}

CommandBarBar* CommandBar::bar(const QString& key) const
{
    return m_bars.value(key, nullptr);
}

void CommandBar::setActiveBar(CommandBarBar* bar)
{
    m_activeBar = bar;
    barsChanged();
}

void CommandBar::setRedraw(bool on)
{
    m_redraw = on;
    // Any number of changes made with redraw off cost one rebuild here, and none if nothing was
    // marked.
    if (on && m_dirty)
        rebuild();
}

void CommandBar::setImageList(int which, QObject* list)
{
    m_settings.insert(1000 + which, QVariant::fromValue(list));
}

void CommandBar::setDisplaySetting(int which, const QVariant& value)
{
    m_settings.insert(which, value);
}

int CommandBar::heightTwips() const
{
    return pxToTwips(sizeHint().height());
}

void CommandBar::barsChanged()
{
    if (!m_redraw) {
        m_dirty = true;
        return;
    }
    rebuild();
}

void CommandBar::fillMenu(QMenu* menu, CommandBarBar* bar, int depth)
{
    for (CommandBarItem* it : bar->items()) {
        // The depth limit ends the recursion when drop-downs lead back to a bar already open
        // further up. rebuild() starts at 1, so submenus are made at depths 1 to 7, and a command
        // met at depth 8 is added without going deeper.
        if (it->dropDown() && depth < 8) {
            // A child of the menu above it, so it is deleted along with the top menu, and m_menus
            // needs to list the top menus only.
            auto* sub = new QMenu(it->caption(), menu);
            fillMenu(sub, it->dropDown(), depth + 1);
            it->action()->setMenu(sub);
        }
        menu->addAction(it->action());
    }
}

void CommandBar::rebuild()
{
    m_dirty = false;
    if (m_menuBar)
        m_menuBar->clear();
    if (m_toolBar)
        m_toolBar->clear();
    // Goes through all commands, not just the active bar's, because those inside submenus hold
    // menus too. They have to let go before the menus are deleted below. The cast gives the
    // setMenu() template its menu type.
    for (CommandBarItem* it : std::as_const(m_items))
        it->action()->setMenu(static_cast<QMenu*>(nullptr));
    qDeleteAll(m_menus);
    m_menus.clear();
    if (!m_activeBar)
        return;
    for (CommandBarItem* it : m_activeBar->items()) {
        // On a toolbar no menu is built, and a command with a drop-down is added as a plain
        // button.
        if (m_menuBar && it->dropDown()) {
            // owned by the menu bar, so the menus go with the bar
            auto* menu = new QMenu(it->caption(), m_menuBar);
            m_menus.append(menu);
            fillMenu(menu, it->dropDown(), 1);
            it->action()->setMenu(menu);
        }
        if (m_menuBar)
            m_menuBar->addAction(it->action());
        else
            m_toolBar->addAction(it->action());
    }
}

} // namespace controls
