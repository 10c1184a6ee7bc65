#pragma once
// The add-ins of the running program (one collection at a time, made anew at every login), the
// extension points at a path and the running of shortcuts.
//
// A shortcut: "[" kind "(" name { "," argument } ")" "]". Kind "Interface" calls the method name of the
// object of the class key sClass (the first add-in that imports that class); kind "Program" starts the
// program name with the arguments as its argument vector; letter case of the kind is ignored. Nothing
// is trimmed. Each argument passes through the macros (the desk's folder, connection, worker, version
// ...; "%B001%" is the database object, "%OBJECT%name" the desk's control of that name, see
// addinplugin.h); any other argument passes through as written.
#include "extensions/addins/cAddin.h"
#include "extensions/packages/packagecollection.h"

#include <QPointer>
#include <QWidget>

class cAddinsCollection : public PackageCollection<cAddin> {
public:
    void setMainForm(QWidget *vForm) { m_mainForm = vForm; }
    QWidget *mainForm() const { return m_mainForm; }

    // The add-ins in collection order; their IDs compare without regard to case.
    QList<cAddin *> Addins() const { return items(); }
    cAddin *Addin(const QString &id) const { return item(id); }

    // Reads every subfolder of Path (sorted by name) that holds ConfigFile; valid add-ins get Status 1.
    void LoadAddins(const QString &path);
    // Appends the extension points at path or below it, add-ins in order, points in document order.
    void GetExtensByPath(const QString &path, QList<const cExtension *> &cols) const;
    void ExcuteExtenShortcut(const QString &sClass, const QString &sShortcut);

    // The split of a shortcut: false when it does not split. Argv's element 0 is empty.
    bool ParseShortcut(const QString &shortcut, QString *kind, QString *name, QVariantList *argv) const;
    QVariant GetMacroValue(const QString &argument) const;

private:
    QPointer<QWidget> m_mainForm;
};
