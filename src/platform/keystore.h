#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

// The registry: a file-backed key store with the Windows registry's shape. One GBK text file per root
// key in the folder `registryFolder()`; key and value names compare without regard to case and keep
// the letter case they were created with; values stay in the order they were first written; data are
// the bytes the Windows functions would store (texts as GBK bytes with their closing NUL).
//
// Every call reads the root's file afresh. A change is made under a lock file and written whole
// through a save-and-rename, so two processes writing at once lose nothing and a reader never sees
// half a file. A line that cannot be read (a file edited by hand) is skipped.
//
// Answers are Windows error codes: 0 success, kFileNotFound for a missing key or value,
// kAccessDenied for a key that still has subkeys or a file that cannot be written, kInvalidParameter
// for an unknown root or a name that the file cannot hold.
namespace platform::keystore {

constexpr std::uint32_t HKEY_CLASSES_ROOT = 0x80000000u;
constexpr std::uint32_t HKEY_CURRENT_USER = 0x80000001u;
constexpr std::uint32_t HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr std::uint32_t HKEY_USERS = 0x80000003u;
constexpr std::uint32_t HKEY_PERFORMANCE_DATA = 0x80000004u;
constexpr std::uint32_t HKEY_CURRENT_CONFIG = 0x80000005u;
constexpr std::uint32_t HKEY_DYN_DATA = 0x80000006u;

enum ValueType : std::uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_DWORD_BIG_ENDIAN = 5,
    REG_LINK = 6,
    REG_MULTI_SZ = 7,
};

constexpr long kSuccess = 0;
constexpr long kFileNotFound = 2;
constexpr long kAccessDenied = 5;
constexpr long kInvalidParameter = 87;

// The file name of a root's file ("HKEY_CLASSES_ROOT"), "" for an unknown root.
QString rootName(std::uint32_t root);

// Key paths are parts separated by "\"; empty parts (a leading, doubled or trailing "\") are ignored.
bool keyExists(std::uint32_t root, const QString &path);
// Creates every missing key of the path; an existing key is left as it is.
long createKey(std::uint32_t root, const QString &path);
// Deletes the last key of the path with its values; refused while it has subkeys. The root itself
// (an empty path) cannot be deleted.
long deleteKey(std::uint32_t root, const QString &path);
long queryValue(std::uint32_t root, const QString &path, const QString &name, std::uint32_t *type,
                QByteArray *data);
// Writes the value into an existing key (kFileNotFound when the key is missing), replacing one of the
// same name in its place.
long setValue(std::uint32_t root, const QString &path, const QString &name, std::uint32_t type,
              const QByteArray &data);
long deleteValue(std::uint32_t root, const QString &path, const QString &name);
// Names in the order written; kFileNotFound (and an empty list) for a missing key.
long enumValues(std::uint32_t root, const QString &path, QStringList *names);
long enumKeys(std::uint32_t root, const QString &path, QStringList *names);

// "%NAME%" references replaced by the environment's value; an unknown name, a lone "%" and "%%" are
// kept as written.
QString expandEnvironmentStrings(const QString &text);

// The store's folder: the one set here, else "registry" in the settings store's folder.
QString registryFolder();
// Tests point the store at a folder of their own; an empty path restores the default.
void setRegistryFolder(const QString &folder);
}
