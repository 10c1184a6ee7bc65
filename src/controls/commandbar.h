#pragma once
// The menu bar and toolbar of the desk window: commands found by key, bars of commands, check
// items and shortcuts. Keys are unique within one CommandBar and compared case-sensitively; the menu
// bar and the toolbar are two CommandBars with their own key spaces.

#include "controls/legacycontrol.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QWidget>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;

namespace controls {

class CommandBar;
class CommandBarBar;

class CommandBarItem : public QObject {
    Q_OBJECT
public:
    enum Style { Plain = 0, Separator = 1, Check = 4 };

    QString key() const { return m_key; }
    int style() const { return m_style; }
    int displayValue() const { return m_displayValue; }
    QString caption() const;
    void setCaption(const QString& s);
    QString toolTip() const;
    bool checked() const;
    void setChecked(bool on);            // no itemClicked
    // A click refused by the command's handler: a check item's mark goes back to what it was before.
    void turnBack();
    bool isVisible() const;
    void setVisible(bool on);
    bool isEnabled() const;
    void setEnabled(bool on);
    QKeySequence shortcut() const;
    CommandBarBar* dropDown() const { return m_dropDown; }
    void setDropDown(CommandBarBar* bar);
    bool popup() const { return m_popup; }
    void setPopup(bool on) { m_popup = on; }
    bool creationFlag() const { return m_creationFlag; }
    void setCreationFlag(bool on) { m_creationFlag = on; }
    QAction* action() const { return m_action; }

private:
    friend class CommandBar;
    CommandBarItem(CommandBar* owner, const QString& key, int displayValue, const QString& caption, int style,
                   const QString& toolTip, int vkCode, int shiftMask);
    CommandBar* m_owner;
    QString m_key;
    int m_style;
    int m_displayValue;
    QAction* m_action;
    QPointer<CommandBarBar> m_dropDown;
    bool m_popup = false;
    bool m_creationFlag = false;
};

class CommandBarBar : public QObject {
    Q_OBJECT
public:
    QString key() const { return m_key; }
    QString caption() const { return m_caption; }
    QList<CommandBarItem*> items() const { return m_items; }
    void append(CommandBarItem* item);
    // A reference command that the bar does not hold raises ControlError and adds nothing.
    void insertBefore(CommandBarItem* ref, CommandBarItem* item);
    void insertAfter(CommandBarItem* ref, CommandBarItem* item);

private:
    friend class CommandBar;
    CommandBarBar(CommandBar* owner, const QString& key, const QString& caption);
    int indexOfRef(CommandBarItem* ref) const;
    CommandBar* m_owner;
    QString m_key, m_caption;
    QList<CommandBarItem*> m_items;
};

class CommandBar : public QWidget, public LegacyControl {
    Q_OBJECT
public:
    enum Mode { MenuBarMode, ToolBarMode };
    explicit CommandBar(Mode mode = MenuBarMode, QWidget* parent = nullptr);
    ~CommandBar() override;
    QString typeName() const override { return QStringLiteral("csCommandBar"); }
    Mode mode() const { return m_mode; }

    // A key the bar already holds raises ControlError (errKeyExists) and adds nothing. The shortcut
    // is a Windows key code with a shift mask (2 = Ctrl); 0 for none. Commands work their shortcut
    // while the window holding the bar is active.
    CommandBarItem* addItem(const QString& key, int displayValue, const QString& caption, int style,
                            const QString& toolTip = {}, int vkCode = 0, int shiftMask = 0);
    CommandBarItem* item(const QString& key) const;   // nullptr when absent
    CommandBarBar* addBar(const QString& key, const QString& caption);   // taken key: ControlError
    CommandBarBar* bar(const QString& key) const;
    void setActiveBar(CommandBarBar* bar);
    CommandBarBar* activeBar() const { return m_activeBar; }
    void setRedraw(bool on);             // off: changes of the bars show when switched on again
    bool redraw() const { return m_redraw; }
    // Accepted and kept; their meaning is open, nothing depends on them.
    void setImageList(int which, QObject* list);
    void setDisplaySetting(int which, const QVariant& value);
    int heightTwips() const;

    QMenuBar* menuBar() const { return m_menuBar; }
    QToolBar* toolBar() const { return m_toolBar; }

signals:
    void itemClicked(controls::CommandBarItem* item);   // a check item is already turned over

private:
    friend class CommandBarBar;
    friend class CommandBarItem;
    void barsChanged();
    void rebuild();
    void fillMenu(QMenu* menu, CommandBarBar* bar, int depth);

    Mode m_mode;
    QHash<QString, CommandBarItem*> m_items;
    QHash<QString, CommandBarBar*> m_bars;
    QPointer<CommandBarBar> m_activeBar;
    QList<QMenu*> m_menus;
    QMenuBar* m_menuBar = nullptr;
    QToolBar* m_toolBar = nullptr;
    bool m_redraw = true;
    bool m_dirty = false;
    QHash<int, QVariant> m_settings;
};

} // namespace controls
