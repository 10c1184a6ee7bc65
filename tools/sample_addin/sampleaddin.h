#pragma once
// A sample add-in: two classes whose methods write every call, with its arguments, as one line
// "Class.Method|arg|arg..." to sample_addin.log in the folder the last call named (the first
// argument of Start, Query, SetText and Fail; Echo writes to the folder Start named).
#include "addinplugin.h"

#include <QObject>
#include <QVariant>

class SampleMain : public QObject {
    Q_OBJECT
public:
    // Remembers the folder and records the worker (the start process of the manifest).
    Q_INVOKABLE void Start(const QVariant &folder, const QVariant &worker);
    // Echo takes 0 to 5 arguments and records them.
    Q_INVOKABLE void Echo();
    Q_INVOKABLE void Echo(const QVariant &a);
    Q_INVOKABLE void Echo(const QVariant &a, const QVariant &b);
    Q_INVOKABLE void Echo(const QVariant &a, const QVariant &b, const QVariant &c);
    Q_INVOKABLE void Echo(const QVariant &a, const QVariant &b, const QVariant &c, const QVariant &d);
    Q_INVOKABLE void Echo(const QVariant &a, const QVariant &b, const QVariant &c, const QVariant &d, const QVariant &e);
    // Runs the query through the desk's database object and records the first field of every row.
    Q_INVOKABLE void Query(const QVariant &folder, const QVariant &database, const QString &sql);
    // Sets the text of the desk's control.
    Q_INVOKABLE void SetText(const QVariant &folder, const QVariant &control, const QString &text);
    // The add-in's option command.
    Q_INVOKABLE void Option(const QVariant &folder);
    // Throws after recording.
    Q_INVOKABLE void Fail(const QVariant &folder);
    // Every line recorded by this object, for a caller that cannot read the file.
    Q_INVOKABLE QStringList calls() const { return m_calls; }

private:
    void record(const QString &method, const QVariantList &arguments);
    QString m_folder;
    QStringList m_calls;
};

class SampleTools : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void Hello(const QVariant &folder);
};

class SampleAddinFactory : public QObject, public AddinFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZoviAddinFactory_iid FILE "sampleaddin.json")
    Q_INTERFACES(AddinFactory)
public:
    QStringList classNames() const override;
    QObject *create(const QString &className) override;
};
