/*
 * Turns a manifest into a cAddin and carries out its commands. Initialize parses the XML into a
 * shallow Node tree, takes the root's attributes and, on a full load, lets the read functions walk
 * the tree; importing registers libraries and makes objects, while the others only copy texts. The
 * tree ends with Initialize, so whatever must last is copied out. Each cAssembly owns at most one
 * object and reaches its methods through Qt's meta-object data, which is why an add-in's classes
 * need not be known when the desk is built.
 */
#include "extensions/addins/cAddin.h"
#include "extensions/addins/mRegisterTypeLib.h"
#include "platform/modal.h"
#include "platform/process.h"
#include "runtime/basLibCommon.h"
#include "runtime/fileutil.h"

#include <QFile>
#include <QMetaMethod>
#include <QObject>
#include <QXmlStreamReader>
#include <exception>

using basLibCommon::LocalPath;

namespace {

void errorBox(const QString &title, const QString &text)
{
    platform::MessageBoxRequest box;
    box.title = title;
    box.text = text;
    box.icon = platform::BoxIcon::Error;
    platform::messageBox(box);
}

QString programFolder()
{
    // gstrPath[0] may still be empty, and then the folder is asked for directly.
    const QString folder = basLibCommon::gstrPath[0].isEmpty() ? basLibCommon::ProgramFolder() : basLibCommon::gstrPath[0];
    return mUtility::SetPathSlash(LocalPath(folder), true);
}

bool sameName(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

// ---- the manifest's elements ------------------------------------------------------------------

// The root and its children and grandchildren, the only levels a manifest gives meaning to; the
// attributes in document order.
struct cAddin::Node {
    QString name;  // local name
    cExtenItem::AttributeTable attributes;
    QList<Node> children;

    // Letter case counts here, unlike in element names: "Class" on an Import is not found as
    // "class". A missing attribute and an empty one look the same to the caller.
    QString attribute(const char *exactName) const
    {
        for (const auto &a : attributes)
            if (a.first == QLatin1String(exactName))
                return a.second;
        return QString();
    }
};

namespace {

bool readManifest(const QString &file, cAddin::Node *root);

} // namespace

// ---- cAssembly --------------------------------------------------------------------------------

cAssembly::~cAssembly() { Release(); }

// Takes ownership. The object held before is deleted first, so the new one must be a different
// object.
void cAssembly::setObject(QObject *object)
{
    Release();
    m_object = object;
}

// The object is made from ClassName alone, so that must be set before the call; libraryFile only
// serves to register when no object could be made.
bool cAssembly::LoadAssemblyLibrary(const QString &libraryFile)
{
    mRegisterTypeLib::CreateFailure why = mRegisterTypeLib::CreateFailure::None;
    if (!m_object)
        m_object = mRegisterTypeLib::CreateObject(ClassName, &why);
    if (m_object)
        return true;
    // Registering again helps a class that was not registered yet; it cannot make a library load that
    // is no add-in of this program, so that one is reported instead of passed as registered.
    if (why != mRegisterTypeLib::CreateFailure::NotLoadable
        && mRegisterTypeLib::RegisterTypeLibClasses(libraryFile, true))
        return true;
    errorBox(QStringLiteral("错误提示"), QStringLiteral("装载") + ClassName + QStringLiteral("对象失败！"));
    return false;
}

bool cAssembly::UnRegisteLibrary()
{
    return mRegisterTypeLib::RegisterTypeLibClasses(AssemblyFile, false);
}

void cAssembly::Release()
{
    // Deleting null does nothing, so a second Release, or the destructor after one, is harmless.
    delete m_object;
    m_object = nullptr;
}

void cAssembly::CallProcessByName(const QString &ProcName, const QVariantList &Argv)
{
    if (!m_object)
        return;
    // Element 0 is a placeholder: three elements mean two arguments, and an empty list calls a
    // method without parameters just as a list of one does.
    const qsizetype n = Argv.isEmpty() ? 0 : Argv.size() - 1;
    // The limit matches the fixed arrays below, five values and six pointers.
    if (n > 5)
        return;
    const QMetaObject *meta = m_object->metaObject();
    QMetaMethod method;
    // only the add-in's own commands: a slot every object has (deleteLater among them) would take the
    // add-in's object away under the desk
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        // Signals are public in the meta-object data too, so the kind of method is tested as well.
        if (m.access() != QMetaMethod::Public
            || (m.methodType() != QMetaMethod::Method && m.methodType() != QMetaMethod::Slot))
            continue;
        // The first match wins: of two methods with the same name and parameter count the one
        // listed earlier is called, inherited ones before the class's own.
        if (QString::fromLatin1(m.name()).compare(ProcName, Qt::CaseInsensitive) == 0 && m.parameterCount() == n) {
            method = m;
            break;
        }
    }
    if (!method.isValid()) {
        basLibCommon::ShowDbError();
        return;
    }
    QVariant values[5];
    // The layout qt_metacall expects: slot 0 is for the return value, null because it is dropped,
    // and the arguments start at slot 1. The pointers lead into values, which therefore has to
    // outlive the call.
    void *argv[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    for (int k = 0; k < n; ++k) {
        const QMetaType type = method.parameterMetaType(k);
        // A QVariant parameter needs the address of the variant itself, any other type the address
        // of the value inside it.
        if (type.id() == QMetaType::QVariant) {
            values[k] = Argv[k + 1];
            argv[k + 1] = &values[k];
            continue;
        }
        // An argument that cannot be converted becomes the type's default value: for an int
        // parameter "12" arrives as 12 and "abc" as 0.
        QVariant v = Argv[k + 1];
        if (!v.convert(type))
            v = QVariant(type);
        values[k] = v;
        // Taken from values[k] and not from v, which is gone at the end of this turn.
        argv[k + 1] = values[k].data();
    }
    // Called on the object itself, so that an exception of the add-in meets only its own frames
    // before it is caught here.
    try {
        // methodIndex counts from the topmost base class, as qt_metacall requires. The method runs
        // in the calling thread and has finished when this returns.
        m_object->qt_metacall(QMetaObject::InvokeMetaMethod, method.methodIndex(), argv);
    } catch (...) {
    }
    basLibCommon::ShowDbError();
}

void cAssembly::RunExecute(const QVariantList &Argv)
{
    QStringList arguments;
    // An argument without a text form is passed as an empty text, so those after it keep their
    // positions.
    for (qsizetype i = 1; i < Argv.size(); ++i)
        arguments.append(Argv[i].toString());
    if (!platform::startDetached(ProgName, arguments))
        errorBox(QStringLiteral("错误提示"), QStringLiteral("外部调用执行失败！"));
}

// ---- cExtenItem, cExtension -------------------------------------------------------------------

QString cExtenItem::GetAttributeValue(const QString &key, const QString &DefaultValue) const
{
    // An attribute that is present but empty returns its empty text, not DefaultValue.
    for (const auto &a : m_attributes)
        if (a.first.compare(key, Qt::CaseInsensitive) == 0)
            return a.second;
    return DefaultValue;
}

void cExtension::setPath(const QString &path)
{
    m_path = path;
    m_segments = path.split(u'\\');
}

bool cExtension::ValidPath(const QString &p) const
{
    // The added separator makes whole segments match: for p = "A\B", the path "A\B\C" is cut to
    // "A\B\" and matches, while "A\BC" is cut to "A\BC" and does not.
    const QString own = (m_path + u'\\').left(p.size() + 1);
    return own.compare(p + u'\\', Qt::CaseInsensitive) == 0;
}

QString cExtension::GetChildPathKey(const QString &key) const
{
    // Stopping one short of the end keeps m_segments[i + 1] inside the list.
    for (qsizetype i = 0; i + 1 < m_segments.size(); ++i)
        if (m_segments[i].compare(key, Qt::CaseInsensitive) == 0)
            return m_segments[i + 1];
    return QString();
}

// ---- cAddin -----------------------------------------------------------------------------------

cAssembly *cAddin::GetAssemblyByKey(const QString &sKey) const
{
    // readImports refuses a second assembly with the same class name, so the first match is the
    // only one.
    for (const auto &a : m_assemblys)
        if (a->ClassName.compare(sKey, Qt::CaseInsensitive) == 0)
            return a.get();
    return nullptr;
}

namespace {

QPixmap pictureOf(const QString &addinPath, const QString &name)
{
    // Without a name the path would be the folder itself. A picture that cannot be read also ends
    // as a null pixmap.
    if (name.isEmpty())
        return QPixmap();
    return QPixmap(LocalPath(addinPath + u'\\' + name));
}

bool readManifest(const QString &file, cAddin::Node *root)
{
    QFile f(LocalPath(file));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // the reader decodes by the document's own declaration (UTF-8, UTF-16, GBK ...)
    QXmlStreamReader xml(&f);
    // The elements now open, outermost first, down to the third level; the last one receives the
    // next child.
    QList<cAddin::Node *> open;
    bool haveRoot = false;
    int depth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth > 3)
                continue;
            cAddin::Node node;
            node.name = xml.name().toString();
            for (const QXmlStreamAttribute &a : xml.attributes())
                node.attributes.append({a.name().toString(), a.value().toString()});
            if (depth == 1) {
                *root = std::move(node);
                haveRoot = true;
                open = {root};
            } else {
                open.back()->children.append(std::move(node));
                // Appending may move earlier siblings in memory, but those are closed and no
                // longer in open. An open element stays put, because its parent's list grows only
                // after it has closed.
                open.append(&open.back()->children.back());
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // Deeper elements were counted but not put in open: a fourth-level end tag sees depth
            // 4, removes nothing and brings depth back to 3.
            if (depth <= 3)
                open.removeLast();
            --depth;
        }
    }
    // XML that breaks off partway fails here although *root may already be partly filled.
    return haveRoot && !xml.hasError();
}

} // namespace

int cAddin::Initialize(const QString &strFileName, bool bLoad)
{
    // Both are set before the manifest is read, so they hold even when -1 is returned; the
    // pictures and imports below build on AddinPath.
    AddinFileName = strFileName;
    AddinPath = mUtility::SetPathSlash(mUtility::GetParentFolder(strFileName), false);
    Node root;
    if (!readManifest(strFileName, &root))
        return -1;
    ID = root.attribute("id");
    Name = root.attribute("name");
    Version = root.attribute("version");
    Provider = root.attribute("provider");
    DemoIcon = pictureOf(AddinPath, root.attribute("icon"));
    DemoPic = pictureOf(AddinPath, root.attribute("pic"));
    UpgradeURL = root.attribute("url");
    Description = root.attribute("description");
    // Nothing clears the lists first, so a second full load of the same object would double its
    // start processes and extension points.
    if (bLoad) {
        readImports(root);
        readProcesses(root);
        readOption(root);
        readExtensions(root);
    }
    return 0;
}

void cAddin::readImports(const Node &root)
{
    for (const Node &runtime : root.children) {
        if (!sameName(runtime.name, "Runtime"))
            continue;
        for (const Node &import : runtime.children) {
            if (!sameName(import.name, "Import"))
                continue;
            const QString assembly = import.attribute("assembly");
            const QString cls = import.attribute("class");
            const bool rooted = mUtility::IsRootedPath(assembly);
            // A relative name is taken from the add-in's folder: "bin\a.dll" under
            // "C:\desk\addins\Foo" becomes "C:\desk\addins\Foo\bin\a.dll".
            const QString library = rooted ? assembly : mUtility::SetPathSlash(AddinPath, true) + assembly;
            // The current folder is the add-in's own only while a relative library is checked and
            // registered; both ways out below set it to the program folder.
            if (!rooted)
                mRegisterTypeLib::SetCurrentFolder(mUtility::SetPathSlash(AddinPath, true));
            if (mRegisterTypeLib::IsTypeLibRegistered(library) != 1
                && !mRegisterTypeLib::RegisterTypeLibClasses(library, true)) {
                platform::MessageBoxRequest box;
                box.title = QStringLiteral("提示");
                box.text = QStringLiteral("注册") + assembly + QStringLiteral("文件失败");
                box.icon = platform::BoxIcon::Error;
                platform::messageBox(box);
                mRegisterTypeLib::SetCurrentFolder(programFolder());
                // No assembly is kept for this import, so GetAssemblyByKey will not find its
                // class; the other imports still go on.
                continue;
            }
            mRegisterTypeLib::SetCurrentFolder(programFolder());
            // The first import of a class name wins, even if a later one names another library,
            // which has been registered by then all the same.
            if (GetAssemblyByKey(cls))
                continue;
            auto assemblyObject = std::make_unique<cAssembly>();
            assemblyObject->ClassName = cls;
            assemblyObject->AssemblyFile = library;
            // The result is not needed: an assembly without an object is kept too, its calls do
            // nothing, and its AssemblyFile still lets the library be unregistered.
            assemblyObject->LoadAssemblyLibrary(library);
            m_assemblys.push_back(std::move(assemblyObject));
        }
    }
}

void cAddin::readProcesses(const Node &root)
{
    for (const Node &init : root.children) {
        if (!sameName(init.name, "Initialize"))
            continue;
        // Kept in document order, the order in which RunAddinInitProcesses runs them.
        for (const Node &process : init.children)
            if (sameName(process.name, "Process"))
                AddinInitProcess.append({process.attribute("shortcut"), process.attribute("class")});
    }
}

void cAddin::readOption(const Node &root)
{
    for (const Node &option : root.children) {
        if (!sameName(option.name, "Option"))
            continue;
        if (!AddinOption)
            AddinOption = std::make_unique<cAddinShortCut>();
        // Walked by hand because these names match without regard to case. Several Option elements
        // share one object, a later one overwriting only the attributes it carries.
        for (const auto &a : option.attributes) {
            if (sameName(a.first, "ShortCut"))
                AddinOption->ShortCut = a.second;
            else if (sameName(a.first, "Class"))
                AddinOption->ClassName = a.second;
        }
    }
}

void cAddin::readExtensions(const Node &root)
{
    for (const Node &ext : root.children) {
        if (!sameName(ext.name, "Extension"))
            continue;
        cExtension point;
        point.setPath(ext.attribute("path"));
        for (const Node &item : ext.children) {
            cExtenItem entry;
            // Any element name is accepted; it becomes the kind that LoadAddinMenus and
            // ExecuteExtensionItem compare, and the attributes are kept whole for them to ask by
            // name.
            entry.ItemKey = item.name;
            entry.SetAttributeValue(item.attributes);
            point.Items.append(entry);
        }
        m_extensions.append(point);
    }
}
