/*
 * Loads add-in manifests into a collection and runs the shortcuts that add-ins declare. A shortcut
 * goes through ParseShortcut, which sends its arguments one by one to GetMacroValue;
 * ExcuteExtenShortcut then calls a class of a loaded add-in or starts a program. The Interface
 * kind needs a filled collection, and the control macro needs a main form set beforehand.
 */
#include "extensions/addins/cAddinsCollection.h"
#include "extensions/addins/addindatabase.h"
#include "runtime/basLibCommon.h"
#include "runtime/fileutil.h"
#include "runtime/raisederror.h"

#include <QDir>
#include <QFileInfo>

using namespace basLibCommon;

void cAddinsCollection::LoadAddins(const QString &path)
{
    for (const QString &name : folderNames(startLoading(path))) {
        const QString manifest = manifestOf(name);
        if (!QFileInfo(LocalPath(manifest)).isFile())
            continue;
        auto addin = std::make_unique<cAddin>();
        // A manifest that does not initialize drops only its own add-in, and the loop goes on with
        // the next folder.
        if (addin->Initialize(manifest, true) != 0)
            continue;
        addin->Status = 1;
        Add(std::move(addin));
    }
}

void cAddinsCollection::GetExtensByPath(const QString &path, QList<const cExtension *> &cols) const
{
    for (const auto &a : m_items)
        for (const cExtension &e : a->Extensions())
            if (e.ValidPath(path))
                cols.append(&e);
}

void cAddinsCollection::ExcuteExtenShortcut(const QString &sClass, const QString &sShortcut)
{
    QString kind, name;
    QVariantList argv;
    if (!ParseShortcut(sShortcut, &kind, &name, &argv))
        return;
    try {
        if (kind.compare(QLatin1String("Interface"), Qt::CaseInsensitive) == 0) {
            for (const auto &a : m_items)
                if (cAssembly *assembly = a->GetAssemblyByKey(sClass)) {
                    assembly->CallProcessByName(name, argv);
                    break;
                }
        } else if (kind.compare(QLatin1String("Program"), Qt::CaseInsensitive) == 0) {
            // This object only carries the program name and lives until RunExecute returns; no
            // add-in owns it.
            cAssembly program;
            program.ProgName = name;
            program.RunExecute(argv);
        }
    } catch (const RaisedError &) {
        ShowDbError();
    }
}

// For "[Program(calc,%D001%,x)]" p1 is 0 and q1 is 7, so kind is Program, name is calc and argv
// becomes an empty element, the version text and x. The first closing bracket of each sort ends
// its part, so no argument can hold a comma, ')' or ']'. The outputs stay untouched when false is
// returned.
bool cAddinsCollection::ParseShortcut(const QString &shortcut, QString *kind, QString *name, QVariantList *argv) const
{
    const qsizetype p1 = shortcut.indexOf(u'[');
    const qsizetype p2 = shortcut.indexOf(u']');
    // An absent bracket gives -1; when only the closing one is absent, p1 >= p2 catches it.
    if (p1 < 0 || p1 >= p2)
        return false;
    const QString inner = shortcut.mid(p1 + 1, p2 - p1 - 1);
    const qsizetype q1 = inner.indexOf(u'(');
    const qsizetype q2 = inner.indexOf(u')');
    if (q1 < 0 || q1 >= q2)
        return false;
    const QString list = inner.mid(q1 + 1, q2 - q1 - 1);
    if (list.isEmpty())
        return false;
    const QStringList parts = list.split(u',');
    *kind = inner.left(q1);
    *name = parts[0];
    argv->clear();
    argv->append(QVariant());
    for (qsizetype i = 1; i < parts.size(); ++i)
        argv->append(GetMacroValue(parts[i]));
    return true;
}

// A macro must fill the whole argument: "v%D001%" is handed on as written.
QVariant cAddinsCollection::GetMacroValue(const QString &argument) const
{
    const auto is = [&](const char *macro) { return argument.compare(QLatin1String(macro), Qt::CaseInsensitive) == 0; };
    if (is("%A001%"))
        return gstrPath[0];
    if (is("%B001%"))
        return QVariant::fromValue<QObject *>(AddinDatabase::instance());
    if (is("%B002%"))
        return gstrDbDsn;
    if (is("%B003%"))
        return gstrDbUid;
    if (is("%B004%"))
        return gstrDbPwd;
    if (is("%C001%"))
        return gstrWkrNo;
    if (is("%C002%"))
        return gstrWkrPwd;
    if (is("%D003%"))
        return GetSysPara(1);
    if (is("%D001%"))
        return QStringLiteral("%1.%2.%3").arg(ZOVI_VERSION_MAJOR).arg(ZOVI_VERSION_MINOR).arg(ZOVI_VERSION_REVISION);
    if (is("%D004%"))
        return GetSysPara(99);
    if (is("%E001%"))
        return QStringLiteral("TARVEX 3.5");
    if (is("%E002%"))
        return ProgramName();
    if (argument.startsWith(QLatin1String("%OBJECT%"))) {
        // The prefix is 8 characters long, so "%OBJECT%tbMain" looks for "tbMain".
        const QString control = argument.mid(8);
        if (!m_mainForm)
            return QVariant();
        // the desk's own controls: not those of the windows it owns
        for (QWidget *w : m_mainForm->findChildren<QWidget *>())
            if (w->window() == m_mainForm && w->objectName().compare(control, Qt::CaseInsensitive) == 0)
                return QVariant::fromValue<QObject *>(w);
        return QVariant();
    }
    // a literal argument reaches the add-in as written
    return argument;
}
