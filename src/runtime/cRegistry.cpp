/*
 * Reads, writes, deletes and lists entries of the key store, addressed by the public fields
 * ClassKey, SectionKey and ValueKey, which the caller fills before a call. Failures that are
 * reported go through raise, which throws. ValueType works in both directions: value() sets it to
 * the stored type, and setValue() chooses the format to write by it. The two association methods
 * register file types by pointing the same fields at one key after another and calling setValue()
 * for each, so they leave the fields changed when they return.
 */
#include "runtime/cRegistry.h"
#include "platform/gbk.h"
#include "platform/keystore.h"
#include "runtime/raisederror.h"

#include <QtEndian>

namespace ks = platform::keystore;
using basLibCommon::ObjectErrorNumber;

namespace {

// The root constants are negative when held in a long. Narrowing to 32 bits first gives the key
// store the plain handle value whatever the width of long: -2147483648 becomes 0x80000000.
std::uint32_t rootOf(long classKey)
{
    return static_cast<std::uint32_t>(static_cast<qint32>(classKey));
}

// Error texts show the root as a signed number, so HKEY_LOCAL_MACHINE appears as -2147483646.
QString rootText(long classKey)
{
    return QString::number(static_cast<qint32>(classKey));
}

// The second "%" must leave room for at least one character between the two: "%A%" qualifies,
// "100%%" does not.
bool wantsExpand(const QString &text)
{
    const qsizetype first = text.indexOf(u'%');
    return first >= 0 && text.indexOf(u'%', first + 2) >= 0;
}

// 64-bit integers, booleans, doubles and numeric texts are all refused, so a caller has to convert
// to a 16- or 32-bit integer before it writes a DWORD.
bool isShortOrLong(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
        return true;
    default:
        return false;
    }
}

// Counterpart of the NUL that setValue() appends to each text it stores.
QString textOf(const QByteArray &data)
{
    // the stored bytes less the terminator; a value stored without any byte reads as ""
    return platform::fromGbk(data.isEmpty() ? data : data.left(data.size() - 1));
}

} // namespace

// Never returns, so the code after a call to it runs only when the step before succeeded.
void cRegistry::raise(long number, const QString &description) const
{
    basLibCommon::RaiseError(number, basLibCommon::ProgramName() + QStringLiteral(".cRegistry"), description);
}

QString cRegistry::setValueMessage(const QVariant &newValue) const
{
    return QStringLiteral("Failed to set registry value Key: '") + rootText(ClassKey) + QStringLiteral("',Section: '")
        + SectionKey + QStringLiteral("',Key: '") + ValueKey + QStringLiteral("' to value: '") + newValue.toString()
        + QStringLiteral("'");
}

bool cRegistry::KeyExists() const
{
    return ks::keyExists(rootOf(ClassKey), SectionKey);
}

bool cRegistry::CreateKey()
{
    if (ks::createKey(rootOf(ClassKey), SectionKey) != ks::kSuccess)
        raise(26001, QStringLiteral("Failed to create registry Key: '") + SectionKey);
    return true;
}

bool cRegistry::DeleteKey()
{
    if (ks::deleteKey(rootOf(ClassKey), SectionKey) != ks::kSuccess)
        raise(26001, QStringLiteral("Failed to delete registry Key: '") + rootText(ClassKey)
                         + QStringLiteral("',Section: '") + SectionKey);
    return true;
}

bool cRegistry::DeleteValue()
{
    // Checked separately so that a missing key gets its own message, distinct from a value that
    // could not be deleted.
    if (!ks::keyExists(rootOf(ClassKey), SectionKey))
        raise(26001, QStringLiteral("Failed to open key '") + rootText(ClassKey) + QStringLiteral("',Section: '")
                         + SectionKey + QStringLiteral("' for delete access"));
    if (ks::deleteValue(rootOf(ClassKey), SectionKey, ValueKey) != ks::kSuccess)
        raise(26001, QStringLiteral("Failed to delete registry Key: '") + rootText(ClassKey)
                         + QStringLiteral("',Section: '") + SectionKey + QStringLiteral("',Key: '") + ValueKey);
    return true;
}

QVariant cRegistry::value()
{
    std::uint32_t type = 0;
    QByteArray data;
    // On this path ValueType keeps what it held before, so a caller cannot take it as the type of
    // a stored value when Default comes back.
    if (ks::queryValue(rootOf(ClassKey), SectionKey, ValueKey, &type, &data) != ks::kSuccess)
        return Default;
    ValueType = static_cast<long>(type);
    switch (type) {
    case ks::REG_SZ:
    case ks::REG_MULTI_SZ:
        return textOf(data);
    case ks::REG_EXPAND_SZ:
        return ks::expandEnvironmentStrings(textOf(data));
    case ks::REG_DWORD:
        // Fewer than four stored bytes read as 0, which keeps the conversion from reading past the
        // end of the array.
        return data.size() >= 4 ? QVariant(qFromLittleEndian<qint32>(data.constData())) : QVariant(0);
    case ks::REG_DWORD_BIG_ENDIAN:
        return data.size() >= 4 ? QVariant(qFromBigEndian<qint32>(data.constData())) : QVariant(0);
    default:
        return data;
    }
}

void cRegistry::setValue(const QVariant &newValue)
{
    const std::uint32_t root = rootOf(ClassKey);
    // The key is created before the value is looked at, so a refused value can still leave a new,
    // empty key behind.
    if (ks::createKey(root, SectionKey) != ks::kSuccess)
        raise(26001, setValueMessage(newValue));
    // Stays in force when no branch below writes, so a ValueType without a case, such as 0 or
    // REG_MULTI_SZ, ends in the raise at the bottom.
    long rc = ks::kInvalidParameter;
    switch (ValueType) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        const QString text = newValue.toString();
        // The text decides the stored type, not ValueType: "%TEMP%\x" is stored as REG_EXPAND_SZ
        // even when ValueType is REG_SZ.
        rc = ks::setValue(root, SectionKey, ValueKey, wantsExpand(text) ? ks::REG_EXPAND_SZ : ks::REG_SZ,
                          platform::toGbk(text) + '\0');
        break;
    }
    case REG_BINARY:
        if (newValue.typeId() != QMetaType::QByteArray)
            raise(26001, QString());
        rc = ks::setValue(root, SectionKey, ValueKey, ks::REG_BINARY, newValue.toByteArray());
        break;
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN:
        // a value that is no 16- or 32-bit integer is a failed write, not a silent success
        if (isShortOrLong(newValue)) {
            char bytes[4];
            // Keeps the low 32 bits, so an unsigned 4294967295 is stored as four FF bytes and
            // value() reads it back as -1. The bytes are little-endian for both DWORD types, to
            // match the REG_DWORD type written with them.
            qToLittleEndian<qint32>(static_cast<qint32>(newValue.toLongLong()), bytes);
            rc = ks::setValue(root, SectionKey, ValueKey, ks::REG_DWORD, QByteArray(bytes, 4));
        }
        break;
    default:
        break;
    }
    if (rc != ks::kSuccess)
        raise(ObjectErrorNumber(27049), setValueMessage(newValue));
}

// A failed enumeration raises nothing here, unlike in EnumerateSections.
bool cRegistry::EnumerateValues(QStringList &sKeyNames, int &iKeyCount) const
{
    QStringList names;
    ks::enumValues(rootOf(ClassKey), SectionKey, &names);
    iKeyCount = int(names.size());
    // Two names a and b give the list "", a, b with a count of 2. Without names the list has no
    // elements at all, so even element 0 must not be read.
    sKeyNames = names.isEmpty() ? QStringList() : QStringList{QString()} + names;
    return true;
}

bool cRegistry::EnumerateSections(QStringList &sSect, int &iSectCount) const
{
    QStringList names;
    const long rc = ks::enumKeys(rootOf(ClassKey), SectionKey, &names);
    // A missing key counts as one without sections and gives a count of 0; other failures raise.
    if (rc != ks::kSuccess && rc != ks::kFileNotFound)
        raise(ObjectErrorNumber(27050), QStringLiteral("Registry error %1").arg(rc));
    iSectCount = int(names.size());
    sSect = names.isEmpty() ? QStringList() : QStringList{QString()} + names;
    return true;
}

// Writes one text under HKEY_CLASSES_ROOT and again under SOFTWARE\Classes of HKEY_LOCAL_MACHINE.
// ClassKey is left at HKEY_LOCAL_MACHINE. SectionKey is put back only when both writes succeed, so
// callers set it anew before each call.
void cRegistry::writeBothClassRoots(const QString &text)
{
    ClassKey = HKEY_CLASSES_ROOT;
    setValue(text);
    ClassKey = HKEY_LOCAL_MACHINE;
    const QString path = SectionKey;
    SectionKey = QStringLiteral("SOFTWARE\\Classes\\") + path;
    setValue(text);
    SectionKey = path;
}

// Registers the extension, its class, the open command and the optional print, install and new
// verbs. With sAssociation "abc" and sClassName "App.Doc", the key .abc gets the text App.Doc, and
// App.Doc\shell\open\command gets the quoted program path followed by "%1". A write that fails
// raises at once, and the keys written before it stay.
void cRegistry::CreateEXEAssociation(const QString &sExePath, const QString &sClassName,
                                     const QString &sClassDescription, const QString &sAssociation,
                                     const QString &sOpenMenuText, bool bSupportPrint, const QString &sPrintMenuText,
                                     bool bSupportNew, const QString &sNewMenuText, bool bSupportInstall,
                                     const QString &sInstallMenuText, long lDefaultIconIndex)
{
    QString exe = sExePath.trimmed();
    if (!exe.startsWith(u'"'))
        exe.prepend(u'"');
    // The size test covers a path that is just one quote, which both starts and ends with it and
    // still needs its partner. An empty path ends up as a pair of quotes.
    if (!exe.endsWith(u'"') || exe.size() == 1)
        exe.append(u'"');
    ValueType = REG_SZ;
    // An empty value name addresses a key's default value, where the Windows shell looks for the
    // class name, the menu text and the command.
    ValueKey.clear();
    const auto put = [&](const QString &path, const QString &text) {
        SectionKey = path;
        writeBothClassRoots(text);
    };
    const auto orDefault = [](const QString &text, const QString &fallback) { return text.isEmpty() ? fallback : text; };
    put(u'.' + sAssociation, sClassName);
    put(sClassName, sClassDescription);
    put(sClassName + QStringLiteral("\\shell\\open"), orDefault(sOpenMenuText, QStringLiteral("&Open")));
    put(sClassName + QStringLiteral("\\shell\\open\\command"), exe + QStringLiteral(" \"%1\""));
    if (bSupportPrint) {
        put(sClassName + QStringLiteral("\\shell\\print"), orDefault(sPrintMenuText, QStringLiteral("&Print")));
        put(sClassName + QStringLiteral("\\shell\\print\\command"), exe + QStringLiteral(" /p \"%1\""));
    }
    if (bSupportInstall) {
        put(sClassName + QStringLiteral("\\shell\\add"),
            orDefault(sInstallMenuText, QStringLiteral("&Install ") + sAssociation));
        put(sClassName + QStringLiteral("\\shell\\add\\command"), exe + QStringLiteral(" /a \"%1\""));
    }
    if (bSupportNew) {
        put(sClassName + QStringLiteral("\\shell\\new"), orDefault(sNewMenuText, QStringLiteral("&New")));
        put(sClassName + QStringLiteral("\\shell\\new\\command"), exe + QStringLiteral(" /n \"%1\""));
    }
    // The default of -1 leaves the icon key unwritten; index 0 is a real icon and is written.
    if (lDefaultIconIndex >= 0)
        put(sClassName + QStringLiteral("\\DefaultIcon"), exe + u',' + QString::number(lDefaultIconIndex));
}

void cRegistry::CreateAdditionalEXEAssociations(const QString &sClassName, const QVariantList &vItems)
{
    if (vItems.size() % 3 != 0)
        raise(ObjectErrorNumber(27052),
              QStringLiteral("Invalid parameter list passed to CreateAdditionalEXEAssociations - expected Name/Text/Command"));
    // Looks under the ClassKey the caller has set. It has to come before the loop, since
    // writeBothClassRoots changes ClassKey.
    if (!ks::keyExists(rootOf(ClassKey), sClassName))
        raise(ObjectErrorNumber(27053),
              QStringLiteral("Error - attempt to create additional associations before class defined."));
    ValueType = REG_SZ;
    ValueKey.clear();
    for (qsizetype i = 0; i + 2 < vItems.size(); i += 3) {
        const QString verb = sClassName + QStringLiteral("\\shell\\") + vItems[i].toString();
        // Menu text and command are tried separately, so a failed text does not keep the command
        // or the following triples from being written. Within one try, a failure under the first
        // root skips the second. The caller is not told.
        try {
            SectionKey = verb;
            writeBothClassRoots(vItems[i + 1].toString());
        } catch (const basLibCommon::RaisedError &) {
        }
        try {
            SectionKey = verb + QStringLiteral("\\command");
            writeBothClassRoots(vItems[i + 2].toString());
        } catch (const basLibCommon::RaisedError &) {
        }
    }
}
