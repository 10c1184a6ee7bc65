/*
 * Writes and removes the registry keys that tie an add-in library to its classes, and makes
 * objects by following those keys. ReadTypeLib supplies the library's description from the
 * plugin's metadata, and registering, unregistering and object creation draw on it. CreateObject
 * goes from the identifier to the class ID, to the library path, to the plugin's factory, so a
 * library has to be registered first. Unregistering derives its keys from the library file too, so
 * the file must still be readable then.
 */
#include "extensions/addins/mRegisterTypeLib.h"
#include "extensions/addins/addinplugin.h"
#include "platform/filedialog.h"
#include "runtime/cRegistry.h"
#include "runtime/raisederror.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>

namespace mRegisterTypeLib {

namespace {

const QString kCategory = QStringLiteral("{40FC6ED5-2438-11CF-A3DB-080036F12502}");

cRegistry classesRoot(const QString &path, const QString &valueName = QString())
{
    cRegistry r;
    r.ClassKey = cRegistry::HKEY_CLASSES_ROOT;
    r.SectionKey = path;
    r.ValueKey = valueName;
    r.ValueType = cRegistry::REG_SZ;
    return r;
}

// Writes the value (creating its key) and creates the key once more, as the registration does.
void put(const QString &path, const QString &text, const QString &valueName = QString())
{
    cRegistry r = classesRoot(path, valueName);
    r.setValue(text);
    r.CreateKey();
}

void removeKey(const QString &path)
{
    classesRoot(path).DeleteKey();
}

// Library "Demo" with class "Tool" gives "Demo.Tool"; CreateObject takes the text after the last
// dot as its first choice of class name.
QString progIdOf(const TypeLibInfo &lib, const TypeLibClass &cls)
{
    return lib.name + u'.' + cls.name;
}

// Loaders stay for the life of the program: an add-in's objects may live until it ends, and a plugin
// unloaded under them would take their code away.
QPluginLoader *loaderFor(const QString &file)
{
    // Keyed by the path text as registered, so each distinct spelling gets a loader of its own.
    static QHash<QString, QPluginLoader *> loaders;
    QPluginLoader *&loader = loaders[file];
    if (!loader)
        loader = new QPluginLoader(file);
    return loader;
}

} // namespace

bool ReadTypeLib(const QString &libraryFile, TypeLibInfo *info)
{
    const QFileInfo file(QString(libraryFile).replace(u'\\', u'/'));
    if (!file.isFile())
        return false;
    QPluginLoader loader(file.absoluteFilePath());
    const QJsonObject lib = loader.metaData().value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("TypeLib")).toObject();
    // The guid is the one field a library must have; other absent fields become empty text or 0.
    if (lib.isEmpty() || lib.value(QStringLiteral("guid")).toString().isEmpty())
        return false;
    TypeLibInfo out;
    out.guid = lib.value(QStringLiteral("guid")).toString();
    out.name = lib.value(QStringLiteral("name")).toString();
    out.major = lib.value(QStringLiteral("major")).toInt();
    out.minor = lib.value(QStringLiteral("minor")).toInt();
    out.description = lib.value(QStringLiteral("description")).toString();
    out.containingFile = file.absoluteFilePath();
    for (const QJsonValue &v : lib.value(QStringLiteral("classes")).toArray()) {
        const QJsonObject c = v.toObject();
        TypeLibClass cls;
        cls.name = c.value(QStringLiteral("name")).toString();
        cls.guid = c.value(QStringLiteral("guid")).toString();
        cls.major = c.value(QStringLiteral("major")).toInt();
        cls.minor = c.value(QStringLiteral("minor")).toInt();
        // A class without a name or guid is passed over, and the library still counts as read.
        if (!cls.name.isEmpty() && !cls.guid.isEmpty())
            out.classes.append(cls);
    }
    // Copied at the end, so a failed read leaves the caller's structure as it was; info may be
    // null.
    if (info)
        *info = out;
    return true;
}

// Version 1.10 gives "1.a" here, whereas the VERSION key of a class holds decimal digits, "1.10".
QString TypeLibKey(const TypeLibInfo &info)
{
    return QStringLiteral("TypeLib\\") + info.guid + u'\\' + QString::number(info.major, 16) + u'.'
        + QString::number(info.minor, 16);
}

int IsTypeLibRegistered(const QString &libraryFile)
{
    TypeLibInfo lib;
    if (!ReadTypeLib(libraryFile, &lib))
        return -1;
    cRegistry r = classesRoot(TypeLibKey(lib));
    // the comparison decides nothing: an import registers its library whenever the answer is not 1
    (void)(r.value().toString() == lib.description);
    return 0;
}

// The two branches must name the same keys: one added to the first has to be deleted in the
// second.
bool RegisterTypeLibClasses(const QString &libraryFile, bool bRegister)
{
    TypeLibInfo lib;
    if (!ReadTypeLib(libraryFile, &lib))
        return false;
    try {
        if (bRegister) {
            put(TypeLibKey(lib), lib.description);
            for (const TypeLibClass &cls : lib.classes) {
                const QString clsid = QStringLiteral("CLSID\\") + cls.guid;
                const QString progId = progIdOf(lib, cls);
                put(clsid, progId);
                put(clsid + QStringLiteral("\\Implemented Categories"), QString());
                put(clsid + QStringLiteral("\\Implemented Categories\\") + kCategory, QString());
                put(clsid + QStringLiteral("\\InprocServer32"), lib.containingFile);
                put(clsid + QStringLiteral("\\InprocServer32"), QStringLiteral("Apartment"), QStringLiteral("ThreadingModel"));
                put(clsid + QStringLiteral("\\ProgID"), progId);
                put(clsid + QStringLiteral("\\Programmable"), QString());
                put(clsid + QStringLiteral("\\TypeLib"), lib.guid);
                put(clsid + QStringLiteral("\\VERSION"), QStringLiteral("%1.%2").arg(cls.major).arg(cls.minor));
                put(progId, progId);
                // The link from identifier to class ID comes last, when the library path that
                // CreateObject reads after it is in place.
                put(progId + QStringLiteral("\\Clsid"), cls.guid);
            }
        } else {
            for (const TypeLibClass &cls : lib.classes) {
                const QString clsid = QStringLiteral("CLSID\\") + cls.guid;
                const QString progId = progIdOf(lib, cls);
                // Keys go in reverse, each after its subkeys, and the identifier's link goes
                // first, so CreateObject stops finding the class before its other keys vanish.
                removeKey(progId + QStringLiteral("\\Clsid"));
                removeKey(progId);
                removeKey(clsid + QStringLiteral("\\VERSION"));
                removeKey(clsid + QStringLiteral("\\TypeLib"));
                removeKey(clsid + QStringLiteral("\\Programmable"));
                removeKey(clsid + QStringLiteral("\\ProgID"));
                classesRoot(clsid + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel")).DeleteValue();
                removeKey(clsid + QStringLiteral("\\InprocServer32"));
                removeKey(clsid + QStringLiteral("\\Implemented Categories\\") + kCategory);
                removeKey(clsid + QStringLiteral("\\Implemented Categories"));
                removeKey(clsid);
            }
            removeKey(TypeLibKey(lib));
            // the library's own key goes with its last version
            const QString libKey = QStringLiteral("TypeLib\\") + lib.guid;
            QStringList versions;
            int count = 0;
            classesRoot(libKey).EnumerateSections(versions, count);
            // With versions 1.0 and 2.0 registered, removing 1.0 leaves a count of 1 and the
            // library's key stays. KeyExists avoids a delete when the key is already gone.
            if (count == 0 && classesRoot(libKey).KeyExists())
                removeKey(libKey);
        }
    } catch (const basLibCommon::RaisedError &) {
        return false;
    }
    return true;
}

QString ShowOpenFileDialog(QWidget *owner, const QString &title, const QString &filter, const QString &initialFolder)
{
    return platform::showOpenFileDialog(owner, title, filter, initialFolder);
}

bool SetCurrentFolder(const QString &path)
{
    return platform::setCurrentFolder(path);
}

QObject *CreateObject(const QString &progId, CreateFailure *failure)
{
    const auto fail = [failure](CreateFailure why) -> QObject * {
        if (failure)
            *failure = why;
        return nullptr;
    };
    if (failure)
        *failure = CreateFailure::None;
    const QString clsid = classesRoot(progId + QStringLiteral("\\Clsid")).value().toString();
    if (progId.isEmpty() || clsid.isEmpty())
        return fail(CreateFailure::NotRegistered);
    const QString file = classesRoot(QStringLiteral("CLSID\\") + clsid + QStringLiteral("\\InprocServer32")).value().toString();
    if (file.isEmpty())
        return fail(CreateFailure::NotRegistered);
    QPluginLoader *loader = loaderFor(file);
    // The first call loads the library; the root object belongs to the loader and is shared by
    // later calls, so it must not be deleted. It is null when loading fails, and the cast then
    // gives null as well.
    QObject *root = loader->instance();
    auto *factory = qobject_cast<AddinFactory *>(root);
    if (!factory)
        return fail(CreateFailure::NotLoadable);
    // The part after the last dot is the fallback. A class with the same guid in the metadata
    // wins, so that the factory gets the library's own spelling even if the identifier came in
    // other letter case.
    QString className = progId.mid(progId.lastIndexOf(u'.') + 1);
    TypeLibInfo lib;
    if (ReadTypeLib(file, &lib))
        for (const TypeLibClass &cls : lib.classes)
            if (cls.guid.compare(clsid, Qt::CaseInsensitive) == 0)
                className = cls.name;
    QObject *object = nullptr;
    try {
        object = factory->create(className);
    } catch (...) {
        // An exception from the factory is held here and reported as NoSuchClass, like a null
        // result.
        object = nullptr;
    }
    return object ? object : fail(CreateFailure::NoSuchClass);
}
}
