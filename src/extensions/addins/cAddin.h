#pragma once
// An add-in as its manifest ("addin.xml") describes it: identity, the library classes it imports
// (with the objects made of them), its start processes, its option command and its extension points.
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class QObject;

// One shortcut text (see cAddinsCollection) and the class key of the assembly it addresses.
struct cAddinShortCut {
    QString ShortCut;
    QString ClassName;
};

// One imported class of a library and the object made of it; or, made for a moment, a program to start.
class cAssembly {
public:
    cAssembly() = default;
    cAssembly(const cAssembly &) = delete;
    cAssembly &operator=(const cAssembly &) = delete;
    ~cAssembly();

    QString AssemblyFile;  // full path of the library file
    QString ClassName;     // programmatic identifier of the class
    QString ProgName;      // the program RunExecute starts

    // Makes the object. True when one is held, or when it could not be made yet the library
    // registered (calls do nothing until the next login). False, after "装载…对象失败！", otherwise,
    // and always when the library does not load as an add-in (another IID, another Qt, not a plugin).
    bool LoadAssemblyLibrary(const QString &libraryFile);
    bool UnRegisteLibrary();
    void Release();
    // Calls the object's method by name with Argv(1) to Argv(n), n = Argv's upper bound (0 to 5;
    // element 0 carries nothing). Anything else, a missing method or an exception in the method ends
    // the call quietly (a pending database error is reported).
    void CallProcessByName(const QString &ProcName, const QVariantList &Argv);
    // Starts ProgName with the texts of Argv(1) to Argv(n) as its argument vector, without waiting;
    // "外部调用执行失败！" when it cannot be started.
    void RunExecute(const QVariantList &Argv);

    QObject *object() const { return m_object; }
    // Tests and the class registration: hands an object to the assembly, which owns it from then on.
    void setObject(QObject *object);

private:
    QObject *m_object = nullptr;
};

// One item of an extension point: its element name and its attributes in document order.
class cExtenItem {
public:
    using AttributeTable = QList<QPair<QString, QString>>;  // name, text

    QString ItemKey;
    void SetAttributeValue(const AttributeTable &attr) { m_attributes = attr; }
    // The text of the first attribute whose name matches without regard to case, else DefaultValue.
    QString GetAttributeValue(const QString &key, const QString &DefaultValue = QString()) const;
    const AttributeTable &attributes() const { return m_attributes; }

private:
    AttributeTable m_attributes;
};

// An extension point: a path of segments separated by "\" (a logical path, not a file's) and its items.
class cExtension {
public:
    QList<cExtenItem> Items;

    QString Path() const { return m_path; }
    void setPath(const QString &path);
    // True when p is this point's path or a path above it, in whole segments, letter case ignored.
    bool ValidPath(const QString &p) const;
    // The segment after the first segment equal to key (letter case ignored) that is not the last; "".
    QString GetChildPathKey(const QString &key) const;

private:
    QString m_path;
    QStringList m_segments;
};

class cAddin {
public:
    cAddin() = default;
    cAddin(const cAddin &) = delete;
    cAddin &operator=(const cAddin &) = delete;

    QString ID;
    QString Name;
    QString Version;
    QString Provider;
    QPixmap DemoIcon;
    QPixmap DemoPic;
    QString UpgradeURL;
    QString Description;
    QString AddinFileName;
    QString AddinPath;  // the manifest's folder, without a trailing separator
    // 0 installed after the collection was loaded, 1 loaded at login, 2 marked for removal at close.
    long Status = 0;
    std::unique_ptr<cAddinShortCut> AddinOption;  // null without an Option element
    QList<cAddinShortCut> AddinInitProcess;
    const std::vector<std::unique_ptr<cAssembly>> &Assemblys() const { return m_assemblys; }
    const QList<cExtension> &Extensions() const { return m_extensions; }

    // Reads the manifest: 0 valid, -1 missing, malformed or unreadable. bLoad false reads the root's
    // attributes only; true also imports the libraries (registering them, making their objects) and
    // reads the processes, the option and the extension points.
    int Initialize(const QString &strFileName, bool bLoad);
    // The assembly keyed sKey (letter case ignored), or null.
    cAssembly *GetAssemblyByKey(const QString &sKey) const;

    // The manifest's elements as read (root, children, grandchildren).
    struct Node;

private:
    void readImports(const Node &root);
    void readProcesses(const Node &root);
    void readOption(const Node &root);
    void readExtensions(const Node &root);

    std::vector<std::unique_ptr<cAssembly>> m_assemblys;
    QList<cExtension> m_extensions;
};
