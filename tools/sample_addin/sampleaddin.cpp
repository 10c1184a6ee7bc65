/*
 * Turns calls on plugin objects into log lines that a caller can check afterwards. The factory
 * makes an object by class name, and a SampleMain method passes its name and arguments to
 * record(), which joins them, keeps the line in memory and appends it to the log. The folder is
 * shared state: methods that receive one store it before recording, and Echo reuses whatever was
 * stored last.
 */
#include "sampleaddin.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace {

QString argumentText(const QVariant &v)
{
    // The cast gives null for a variant that holds no QObject pointer, so plain values fall
    // through to toString().
    if (QObject *o = qvariant_cast<QObject *>(v))
        return QStringLiteral("object:") + o->objectName();
    return v.toString();
}

QString folderOf(const QVariant &v)
{
    // the desk hands Windows-style folders ("...\"); either separator names the same folder here
    return v.toString().replace(u'\\', u'/');
}

void appendLine(const QString &folder, const QString &line)
{
    // Echo before any folder is set ends here: the line stays in m_calls but reaches no file.
    if (folder.isEmpty())
        return;
    QFile file(QDir(folder).filePath(QStringLiteral("sample_addin.log")));
    if (file.open(QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

} // namespace

void SampleMain::record(const QString &method, const QVariantList &arguments)
{
    // Echo(1, "a") becomes "Main.Echo|1|a"; with no arguments the line is just "Main.Echo".
    QStringList parts{QStringLiteral("Main.") + method};
    for (const QVariant &a : arguments)
        parts.append(argumentText(a));
    const QString line = parts.join(u'|');
    m_calls.append(line);
    appendLine(m_folder, line);
}

void SampleMain::Start(const QVariant &folder, const QVariant &worker)
{
    m_folder = folderOf(folder);
    record(QStringLiteral("Start"), {folder, worker});
}

void SampleMain::Echo() { record(QStringLiteral("Echo"), {}); }
void SampleMain::Echo(const QVariant &a) { record(QStringLiteral("Echo"), {a}); }
void SampleMain::Echo(const QVariant &a, const QVariant &b) { record(QStringLiteral("Echo"), {a, b}); }
void SampleMain::Echo(const QVariant &a, const QVariant &b, const QVariant &c) { record(QStringLiteral("Echo"), {a, b, c}); }
void SampleMain::Echo(const QVariant &a, const QVariant &b, const QVariant &c, const QVariant &d)
{
    record(QStringLiteral("Echo"), {a, b, c, d});
}
void SampleMain::Echo(const QVariant &a, const QVariant &b, const QVariant &c, const QVariant &d, const QVariant &e)
{
    record(QStringLiteral("Echo"), {a, b, c, d, e});
}

void SampleMain::Query(const QVariant &folder, const QVariant &database, const QString &sql)
{
    m_folder = folderOf(folder);
    QObject *db = qvariant_cast<QObject *>(database);
    QVariantList rows;
    QString error;
    // invokeMethod returns false when the object has no matching invokable select(QString), which
    // is recorded like a null database.
    if (!db || !QMetaObject::invokeMethod(db, "select", Q_RETURN_ARG(QVariantList, rows), Q_ARG(QString, sql)))
        error = QStringLiteral("no database");
    QVariantList firsts;
    // value(0) yields an invalid variant for an empty row, so rows [[1, 2], [], [3]] are recorded
    // as "1,,3".
    for (const QVariant &row : rows)
        firsts.append(row.toList().value(0));
    QStringList texts;
    for (const QVariant &f : firsts)
        texts.append(f.toString());
    record(QStringLiteral("Query"), {sql, error.isEmpty() ? texts.join(u',') : error});
}

void SampleMain::SetText(const QVariant &folder, const QVariant &control, const QString &text)
{
    m_folder = folderOf(folder);
    QObject *target = qvariant_cast<QObject *>(control);
    if (target)
        target->setProperty("text", text);
    record(QStringLiteral("SetText"), {control, text});
}

void SampleMain::Option(const QVariant &folder)
{
    m_folder = folderOf(folder);
    record(QStringLiteral("Option"), {folder});
}

void SampleMain::Fail(const QVariant &folder)
{
    m_folder = folderOf(folder);
    // Recorded before the throw, since nothing after it runs.
    record(QStringLiteral("Fail"), {});
    throw std::runtime_error("sample add-in failure");
}

void SampleTools::Hello(const QVariant &folder)
{
    appendLine(folderOf(folder), QStringLiteral("Tools.Hello"));
}

QStringList SampleAddinFactory::classNames() const
{
    return {QStringLiteral("Main"), QStringLiteral("Tools")};
}

QObject *SampleAddinFactory::create(const QString &className)
{
    // The new object has no parent, so the caller must take ownership; names are case-sensitive
    // and must match classNames().
    if (className == QLatin1String("Main"))
        return new SampleMain;
    if (className == QLatin1String("Tools"))
        return new SampleTools;
    return nullptr;
}
