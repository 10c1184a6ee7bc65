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

#include <QPointer>
#include <QWidget>

class cAddinsCollection {
public:
    cAddinsCollection() = default;
    cAddinsCollection(const cAddinsCollection &) = delete;
    cAddinsCollection &operator=(const cAddinsCollection &) = delete;

    QString Path;        // the add-ins folder, without a trailing separator once LoadAddins ran
    QString ConfigFile;  // the manifest's file name in every add-in folder
    void setMainForm(QWidget *vForm) { m_mainForm = vForm; }
    QWidget *mainForm() const { return m_mainForm; }

    // The add-ins in collection order; their IDs compare without regard to case.
    QList<cAddin *> Addins() const;
    cAddin *Addin(const QString &id) const;
    // Adds the add-in unless one of its ID is there (then it is destroyed and false comes back).
    bool Add(std::unique_ptr<cAddin> addin);
    // Takes the add-in out and destroys it (with its assemblies and their objects).
    void Remove(cAddin *addin);
    void Clear();

    // Reads every subfolder of Path (sorted by name) that holds ConfigFile; valid add-ins get Status 1.
    void LoadAddins(const QString &path);
    // Appends the extension points at path or below it, add-ins in order, points in document order.
    void GetExtensByPath(const QString &path, QList<const cExtension *> &cols) const;
    void ExcuteExtenShortcut(const QString &sClass, const QString &sShortcut);

    // The split of a shortcut: false when it does not split. Argv's element 0 is empty.
    bool ParseShortcut(const QString &shortcut, QString *kind, QString *name, QVariantList *argv) const;
    QVariant GetMacroValue(const QString &argument) const;

private:
    std::vector<std::unique_ptr<cAddin>> m_addins;
    QPointer<QWidget> m_mainForm;
};
