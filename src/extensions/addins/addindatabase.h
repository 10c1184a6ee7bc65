#pragma once
// The program's one connection as an add-in sees it ("%B001%"): a QObject called by name.
#include <QObject>
#include <QVariantList>

class AddinDatabase : public QObject {
    Q_OBJECT
public:
    // The one object, owned by the program.
    static AddinDatabase *instance();

    // The rows of the query, each a list of the fields' texts; empty when it failed (see lastError).
    Q_INVOKABLE QVariantList select(const QString &sql);
    // 0, or -1 when the statement failed.
    Q_INVOKABLE int execute(const QString &sql);
    Q_INVOKABLE QString lastError() const { return m_lastError; }

private:
    AddinDatabase() = default;
    QString m_lastError;
};
