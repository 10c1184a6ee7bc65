#pragma once
// Reaching windows and controls by name for themes: the one place that says what a theme may
// address and how a text becomes a property's value.
//
// Windows: every top-level widget (shown or hidden), by objectName; a theme styles each window of
// the name. Controls: the widgets of a window
// (not of the windows it owns), in the order of their parents' child lists, by objectName and the
// "index" of a control array (-1 outside one). Names compare without regard to case.
//
// Properties every widget understands: Caption, Text, BackColor, ForeColor (colour numbers &HBBGGRR),
// Visible and Enabled (of controls; showing and locking windows stays with the program), Left, Top,
// Width, Height (twips), FontName, FontSize, FontBold, FontItalic, ToolTipText and Picture (a label's
// picture, a button's icon, a window's background); after those any writable Qt property of the
// object. A property with arguments (an index before the value) is the
// invokable setter "set<Name>" of one of our own classes, taking the arguments and then the value.
//
// Methods: only the public invokable methods and slots our own window and control classes declare,
// with as many arguments as values given (0 to 3); what Qt's classes offer (close, deleteLater ...)
// stays out of reach.
//
// Every call answers false when it did nothing: no such name, a value that does not convert, a value
// the target refuses.
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QStringList>
#include <QVariant>

class QObject;

namespace themes {

// The windows open when it is made (or the one window given) and, once asked for, their controls,
// looked up by name. A widget deleted since is not found.
class NamedWidgets {
public:
    NamedWidgets();
    explicit NamedWidgets(QWidget *onlyWindow);
    // Every window of that name: Qt lists its windows in no fixed order, so "the first" would differ
    // from run to run.
    QList<QWidget *> windows(const QString &name) const;
    QWidget *control(QWidget *window, const QString &name, int index);

private:
    using ByName = QHash<QString, QList<QPointer<QWidget>>>;  // lower-case name -> widgets in order
    ByName m_windows;
    QHash<QWidget *, ByName> m_controls;
};

// values: texts, numbers (converted colours) or a QPixmap; the last one is the new value.
bool SetPropertyByName(QObject *target, const QString &name, const QVariantList &values);
bool CallMethodByName(QObject *target, const QString &name, const QStringList &arguments);

// A number as a theme writes it: decimal ("12", "-3.5") or hexadecimal with "&H"; false otherwise.
bool ThemeNumber(const QString &text, double *value);

}
