#pragma once
// Registration of add-in libraries in the key store's classes root, and making objects of their
// classes by programmatic identifier (identifier -> Clsid -> InprocServer32 -> plugin -> factory).
// A library's "type information" is its plugin metadata (addinplugin.h), read without loading it.
#include <QList>
#include <QString>

class QObject;
class QWidget;

namespace mRegisterTypeLib {

struct TypeLibClass {
    QString name;
    QString guid;
    int major = 0;
    int minor = 0;
};

struct TypeLibInfo {
    QString guid;
    QString name;
    int major = 0;
    int minor = 0;
    QString containingFile;  // the absolute path it was read from
    QString description;
    QList<TypeLibClass> classes;
};

// Reads the type information of a library file: false for a missing file, a file that is no plugin or
// a plugin whose metadata holds no type library.
bool ReadTypeLib(const QString &libraryFile, TypeLibInfo *info);
// "TypeLib\{guid}\a.b", the versions in lower-case hexadecimal digits.
QString TypeLibKey(const TypeLibInfo &info);

// 0 when the library could be read and its type-library key looked at (whatever it holds), -1 when
// the library cannot be read. Never 1: callers register whenever the answer is not 1.
int IsTypeLibRegistered(const QString &libraryFile);
// True registers (the type-library key and ten keys per class), false removes the registration; true
// when the whole sequence ran. A failure leaves what was written, or not yet deleted, in place.
bool RegisterTypeLibClasses(const QString &libraryFile, bool bRegister);

// The wrappers of the open-file dialog and the current folder (platform/filedialog.h).
QString ShowOpenFileDialog(QWidget *owner, const QString &title, const QString &filter, const QString &initialFolder);
bool SetCurrentFolder(const QString &path);

// Why CreateObject made nothing.
enum class CreateFailure {
    None,
    NotRegistered,   // no Clsid or InprocServer32 for the identifier
    NotLoadable,     // the library does not load as an add-in factory (missing, another IID or Qt)
    NoSuchClass,     // the factory loads but makes no object of the class
};
// A new object of the class the identifier names (compared without regard to case), owned by the
// caller; nullptr with the reason in *failure.
QObject *CreateObject(const QString &progId, CreateFailure *failure = nullptr);
}
