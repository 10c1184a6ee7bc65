#pragma once
#include <QStringList>
#include <QVariant>

// One registry value or key addressed by root, path and value name, over the key store of
// platform/keystore.h. A new object for each use; no key stays open between calls.
//
// Failures raise basLibCommon::RaisedError with the source "<program>.cRegistry": 26001 for keys and
// deletions, ObjectErrorNumber(27049) for a value that could not be written (also a value of a type
// the chosen value type cannot hold), ObjectErrorNumber(27050) from EnumerateSections, 27052 and 27053
// from CreateAdditionalEXEAssociations. Reading a value, KeyExists and EnumerateValues raise nothing.
class cRegistry {
public:
    enum ERegistryClassConstants : long {
        HKEY_CLASSES_ROOT = long(qint32(0x80000000u)),
        HKEY_CURRENT_USER = long(qint32(0x80000001u)),
        HKEY_LOCAL_MACHINE = long(qint32(0x80000002u)),
        HKEY_USERS = long(qint32(0x80000003u)),
    };
    enum ERegistryValueTypes : long {
        REG_SZ = 1,
        REG_EXPAND_SZ = 2,
        REG_BINARY = 3,
        REG_DWORD = 4,
        REG_DWORD_BIG_ENDIAN = 5,
        REG_MULTI_SZ = 7,
    };

    bool KeyExists() const;
    bool CreateKey();
    bool DeleteKey();  // refused (26001) while the key has subkeys
    bool DeleteValue();
    // The value converted by its stored type (texts without their closing NUL, REG_EXPAND_SZ expanded,
    // the two DWORD types as int, other types as QByteArray), ValueType set to the stored type; Default
    // when the key or value is missing.
    QVariant value();
    // Writes in the type ValueType: 1 and 2 a text (REG_EXPAND_SZ when it holds a "%" and another "%"
    // at least two characters after it), 3 a QByteArray, 4 and 5 a 16- or 32-bit integer as REG_DWORD.
    // Creates the key when missing.
    void setValue(const QVariant &newValue);
    // Names in elements 1 to count (element 0 unused), in the order written.
    bool EnumerateValues(QStringList &sKeyNames, int &iKeyCount) const;
    bool EnumerateSections(QStringList &sSect, int &iSectCount) const;
    void CreateEXEAssociation(const QString &sExePath, const QString &sClassName, const QString &sClassDescription,
                              const QString &sAssociation, const QString &sOpenMenuText = QStringLiteral("&Open"),
                              bool bSupportPrint = false, const QString &sPrintMenuText = QStringLiteral("&Print"),
                              bool bSupportNew = false, const QString &sNewMenuText = QStringLiteral("&New"),
                              bool bSupportInstall = false, const QString &sInstallMenuText = QString(),
                              long lDefaultIconIndex = -1);
    // vItems: triples of verb name, menu text and command.
    void CreateAdditionalEXEAssociations(const QString &sClassName, const QVariantList &vItems);

    long ValueType = 0;
    long ClassKey = 0;
    QString SectionKey;
    QString ValueKey;
    QVariant Default;

private:
    void writeBothClassRoots(const QString &text);
    [[noreturn]] void raise(long number, const QString &description) const;
    QString setValueMessage(const QVariant &newValue) const;
};
