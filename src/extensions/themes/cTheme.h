#pragma once
// One theme: a folder below the themes folder whose manifest (theme.xml) names windows and controls
// and, for each, property settings and method calls carried out by name (themeaccess.h).
//
// The manifest: a root element (any name) with the attributes id, name, description, version, icon,
// pic and url, and "Form" children (attribute id = the window's name) holding "FormTheme" (the window
// itself) and "Controls" with "Control" children (attributes id and index). Each of those holds the
// lists "BeforeParam", "ApplyParam" and "AfterParam" of "Property" and "Method" items with "Name",
// "Type" and "Value" children. Element and attribute names are local names compared without regard
// to case.
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QWidget;

struct ThemeParamItem {
    enum Kind : short { Property = 1, Method = 2 };
    short ItemKind = 0;
    QString ItemName;
    int ValueKind = 0;  // the Type text's code, 0 for none or an unknown one
    QStringList Values;
};

struct ThemeTarget {
    QString FormName;
    QString ControlName;     // empty: the window itself
    short ControlIndex = -1;  // -1 for the window and for a control outside an array
    QList<ThemeParamItem> BeforeParams, ApplyParams, AfterParams;
};

class cTheme {
public:
    // The value kinds, by their Type texts.
    enum ValueKind { None = 0, CBool, Integer, Long, String, Double, Picture, RGBColor, StrColor, LongColor };

    QString Name;
    QString ID;  // the key in the collection
    QString Description;
    QString Version;
    QPixmap DemoPic;
    QPixmap DemoIcon;
    QString UpgradeURL;  // kept, not used
    QString ThemePath;   // the manifest's folder, ending with "\"
    QString ConfigFile;  // the manifest's full path
    bool Selected = false;

    // Reads the manifest's header; false when there is no file, it is not XML, the id is empty or an
    // icon or preview does not load (members read before stay).
    bool Initialize(const QString &strConfigFile);
    // Reads the targets anew. False when an index is no 16-bit number: the targets before it stay and
    // the rest is not read. A manifest that does not load gives no targets and true.
    bool LoadTheme();
    // Carries out every target on the windows open now; a missing window, control, property or method,
    // or a value that is refused, skips that target or item.
    bool ApplyTheme();
    // Only the targets of that window.
    bool ApplyTheme(QWidget *window);

    const QList<ThemeTarget> &Targets() const { return m_targets; }
    // The last ApplyTheme: the items that reached an open window or control, and those of them that
    // took effect.
    int ItemsTried() const { return m_itemsTried; }
    int ItemsApplied() const { return m_itemsApplied; }

    static int GetValueKind(const QString &text);
    // "r,g,b" as a colour number; 0 for anything else.
    static int ParseRGBColor(const QString &text);
    // The text from its third character on as a hexadecimal number; 0 when it is none.
    static int ParseStrColor(const QString &text);

private:
    bool apply(QWidget *only);
    bool applyItem(QWidget *target, const ThemeParamItem &item) const;

    QList<ThemeTarget> m_targets;
    int m_itemsTried = 0;
    int m_itemsApplied = 0;
};
