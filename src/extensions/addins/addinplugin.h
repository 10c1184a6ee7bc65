#pragma once
// The one header an add-in includes. An add-in library is a Qt plugin whose root object implements
// AddinFactory; the desk makes the add-in's objects through it and calls their methods by name.
//
// The plugin's JSON metadata (Q_PLUGIN_METADATA(IID ZoviAddinFactory_iid FILE "x.json")) describes its
// classes; the desk reads it without running the add-in's code:
//   { "TypeLib": { "guid": "{...}", "name": "LibName", "major": 1, "minor": 0, "description": "...",
//                  "classes": [ { "name": "Main", "guid": "{...}", "major": 1, "minor": 0 } ] } }
// A class is addressed by its programmatic identifier, "LibName.Main".
//
// Calls by name: the desk calls a public invokable method (Q_INVOKABLE or a slot) whose name matches
// without regard to case and which takes as many parameters as the shortcut passes (0 to 5). Each
// argument arrives by value, as a QVariant (or converted to the parameter's type); a change the
// method makes to it does not reach the desk. Texts come as QString. The desk's database and its window
// controls come as QObject* (qvariant_cast<QObject *>): the database object offers
//   Q_INVOKABLE QVariantList select(const QString &sql)   rows, each a QVariantList of texts
//   Q_INVOKABLE int execute(const QString &sql)           0, or -1 when the statement failed
//   Q_INVOKABLE QString lastError()
// and a control is the desk's own widget (its properties, e.g. "text", are set with setProperty).
// An exception thrown by a method is caught by the desk and ends that call only.
#include <QObject>
#include <QString>
#include <QStringList>

class AddinFactory {
public:
    virtual ~AddinFactory() = default;
    // The class names (without the library name) this library makes.
    virtual QStringList classNames() const = 0;
    // A new object of the class, owned by the caller; nullptr for an unknown class.
    virtual QObject *create(const QString &className) = 0;
};

#define ZoviAddinFactory_iid "org.zovi.desk.AddinFactory/1.0"
Q_DECLARE_INTERFACE(AddinFactory, ZoviAddinFactory_iid)
