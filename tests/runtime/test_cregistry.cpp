// cRegistry over the key store: the types of a value as written and read back, and the errors.
#include "platform/keystore.h"
#include "runtime/cRegistry.h"
#include "runtime/raisederror.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using basLibCommon::ObjectErrorNumber;
using basLibCommon::RaisedError;

namespace {
// Gives each test an empty key store in a temporary folder of its own. GoogleTest builds a new
// fixture object per test, so dir is new each time and nothing written by one test is seen by the
// next. The tests reach the store through at(), which makes a configured cRegistry, and catch its
// errors through raised().
class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::keystore::setRegistryFolder(dir.path());
    }
    // Runs before the member dir is destroyed, so the store no longer points at the folder when
    // QTemporaryDir removes it.
    void TearDown() override { platform::keystore::setRegistryFolder(QString()); }
    // Returns a separate object per call, fixed to HKEY_CLASSES_ROOT. Left at its default, the
    // value name is a null string, which addresses the key's unnamed default value.
    static cRegistry at(const QString &path, const QString &value = QString(), long type = cRegistry::REG_SZ)
    {
        cRegistry r;
        r.ClassKey = cRegistry::HKEY_CLASSES_ROOT;
        r.SectionKey = path;
        r.ValueKey = value;
        r.ValueType = type;
        return r;
    }
    // The error a call raises: number and description; {0, ""} when it raised nothing.
    template <typename F>
    static std::pair<long, QString> raised(F f)
    {
        // Only RaisedError is turned into a result. Another exception type would leave this
        // function and fail the test by itself.
        try {
            f();
        } catch (const RaisedError &e) {
            // Checked here once for every error the tests provoke. It has to be an EXPECT, because
            // the ASSERT macros return without a value and this function returns a pair.
            EXPECT_TRUE(e.error().Source.endsWith(QStringLiteral(".cRegistry")));
            return {e.number(), e.error().Description};
        }
        return {0, QString()};
    }
    QTemporaryDir dir;
};
}

TEST_F(Registry, ValuesReadBackInTheirStoredType)
{
    qputenv("HOME", "/home/desk");
    // Two types are kept per row because the stored type may differ from the requested one. Text
    // holding %HOME% is written as 1 but reads back as 2, with the variable replaced; "50% off" is
    // written as 2 and reads back as 1. A 16-bit 7 written as type 5 returns as an int of type 4.
    const struct {
        const char *name;
        long writeType;
        QVariant written;
        long readType;
        QVariant read;
    } cases[] = {
        {"GBK text", 1, QStringLiteral("借阅台 注册"), 1, QStringLiteral("借阅台 注册")},
        {"environment reference", 1, QStringLiteral("%HOME%/x"), 2, QStringLiteral("/home/desk/x")},
        {"single percent", 2, QStringLiteral("50% off"), 1, QStringLiteral("50% off")},
        {"adjacent percents", 1, QStringLiteral("a%%b"), 1, QStringLiteral("a%%b")},
        {"binary", 3, QByteArray("\x00\x01\xfe\xff\x00", 5), 3, QByteArray("\x00\x01\xfe\xff\x00", 5)},
        {"empty binary", 3, QByteArray(), 3, QByteArray()},
        {"16-bit under big-endian", 5, QVariant::fromValue<short>(7), 4, 7},
        {"32-bit", 4, -2, 4, -2},
        {"default value", 1, QStringLiteral("default"), 1, QStringLiteral("default")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row's name doubles as its value name, except for the last row, which uses a null
        // name to reach the key's default value.
        const QString valueName = QString::fromUtf8(c.name) == QLatin1String("default value") ? QString() : QString::fromUtf8(c.name);
        cRegistry w = at(QStringLiteral("Types\\Sub"), valueName, c.writeType);
        w.setValue(c.written);
        // Path and name are given in a different case than at the write, which must still find the
        // value. Type 0 is none of the expected types, so a matching ValueType below can only have
        // been set by the read.
        cRegistry r = at(QStringLiteral("types\\SUB"), valueName.toUpper(), 0);
        EXPECT_EQ(r.value(), c.read);
        // Has to follow the value() call above, since that call is what fills in ValueType.
        EXPECT_EQ(r.ValueType, c.readType);
    }
    // the GBK bytes with their terminator are what is stored
    std::uint32_t type = 0;
    QByteArray data;
    platform::keystore::queryValue(platform::keystore::HKEY_CLASSES_ROOT, QStringLiteral("Types\\Sub"),
                                   QStringLiteral("GBK text"), &type, &data);
    // Five Chinese characters take two bytes each, the blank one and the terminator one: 10 + 1 +
    // 1 = 12. The length is passed explicitly because a QByteArray built from the bare literal
    // would end before the zero byte.
    EXPECT_EQ(data, QByteArray("\xbd\xe8\xd4\xc4\xcc\xa8 \xd7\xa2\xb2\xe1\x00", 12));
}

TEST_F(Registry, MissingValuesAnswerTheDefaultAndLeaveTheType)
{
    // Type 3 differs from the default REG_SZ, so the check after the failed read shows that the
    // type was left as the caller set it.
    cRegistry r = at(QStringLiteral("Nowhere"), QStringLiteral("x"), 3);
    r.Default = QStringLiteral("fallback");
    EXPECT_EQ(r.value(), QVariant(QStringLiteral("fallback")));
    EXPECT_EQ(r.ValueType, 3);
    EXPECT_FALSE(r.KeyExists());
    // Both outputs start with wrong contents to show that enumerating a missing key resets them.
    // The call still answers true: no key counts as no values, not as a failure.
    QStringList names{"stale"};
    int count = 9;
    EXPECT_TRUE(r.EnumerateValues(names, count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(names.isEmpty());
}

TEST_F(Registry, ListsNamesFromElementOne)
{
    at(QStringLiteral("L\\b")).CreateKey();
    at(QStringLiteral("L\\a")).CreateKey();
    at(QStringLiteral("L"), QStringLiteral("v2")).setValue(QStringLiteral("x"));
    at(QStringLiteral("L"), QStringLiteral("v1")).setValue(QStringLiteral("y"));
    QStringList names;
    int count = 0;
    at(QStringLiteral("L")).EnumerateSections(names, count);
    EXPECT_EQ(count, 2);
    // Element 0 is an empty filler, so the names run from 1 to count and the list is one longer
    // than count. The order is not alphabetical; here it matches the order of creation.
    EXPECT_EQ(names, (QStringList{QString(), "b", "a"}));
    at(QStringLiteral("L")).EnumerateValues(names, count);
    EXPECT_EQ(names, (QStringList{QString(), "v2", "v1"}));
}

TEST_F(Registry, FailuresRaiseTheirNumbersAndTexts)
{
    // Parent gets a subkey and a value, so the rows below can tell a refusal because of subkeys
    // from a missing key, and a missing value from a missing key.
    at(QStringLiteral("Parent\\Child")).CreateKey();
    at(QStringLiteral("Parent"), QStringLiteral("v")).setValue(QStringLiteral("x"));
    const long setFailed = ObjectErrorNumber(27049);
    // 27049 is 0x69A9, and the helper places it on 0x80040000. The sum has its top bit set, so as
    // a signed 32-bit number it is negative. The rows with 26001 expect the plain number without
    // this offset.
    EXPECT_EQ(setFailed, long(qint32(0x800469A9u)));
    const struct {
        const char *name;
        // The call is stored and not run while the table is built, so that each error is raised
        // inside raised(), where it is caught.
        std::function<void()> call;
        long number;
        QString text;
    } cases[] = {
        {"key with subkeys", [] { at(QStringLiteral("Parent")).DeleteKey(); }, 26001,
         QStringLiteral("Failed to delete registry Key: '-2147483648',Section: 'Parent")},
        {"missing key", [] { at(QStringLiteral("Gone")).DeleteKey(); }, 26001,
         QStringLiteral("Failed to delete registry Key: '-2147483648',Section: 'Gone")},
        {"value of a missing key", [] { at(QStringLiteral("Gone"), QStringLiteral("v")).DeleteValue(); }, 26001,
         QStringLiteral("Failed to open key '-2147483648',Section: 'Gone' for delete access")},
        {"missing value", [] { at(QStringLiteral("Parent"), QStringLiteral("w")).DeleteValue(); }, 26001,
         QStringLiteral("Failed to delete registry Key: '-2147483648',Section: 'Parent',Key: 'w")},
        {"binary of a text", [] { at(QStringLiteral("Parent"), QStringLiteral("b"), 3).setValue(QStringLiteral("x")); }, 26001,
         QString()},
        {"number of a text", [] { at(QStringLiteral("Parent"), QStringLiteral("n"), 4).setValue(QStringLiteral("7")); },
         setFailed, QStringLiteral("Failed to set registry value Key: '-2147483648',Section: 'Parent',Key: 'n' to value: '7'")},
        {"unknown type", [] { at(QStringLiteral("Parent"), QStringLiteral("m"), 7).setValue(QStringLiteral("a")); },
         setFailed, QStringLiteral("Failed to set registry value Key: '-2147483648',Section: 'Parent',Key: 'm' to value: 'a'")},
        {"key that cannot be made", [] {
             cRegistry r = at(QStringLiteral("x"));
             // 0x1234 is no root the store can write under. The message shows the class key in
             // decimal, hence '4660' in the expected text; HKEY_CLASSES_ROOT appears as
             // -2147483648 for the same reason.
             r.ClassKey = 0x1234;
             r.setValue(QStringLiteral("a"));
         }, 26001, QStringLiteral("Failed to set registry value Key: '4660',Section: 'x',Key: '' to value: 'a'")},
        {"additional verbs not in triples", [] {
             // Two entries cannot form a Name/Text/Command triple. Parent does exist, so the error
             // can only come from the length of the list.
             at(QString()).CreateAdditionalEXEAssociations(QStringLiteral("Parent"), {1, 2});
         }, ObjectErrorNumber(27052), QStringLiteral("Invalid parameter list passed to CreateAdditionalEXEAssociations - expected Name/Text/Command")},
        {"additional verbs before the class", [] {
             // Three entries form one whole triple, so this call gets past the length check and
             // fails on the class key that was never created.
             at(QString()).CreateAdditionalEXEAssociations(QStringLiteral("NoClass"), {1, 2, 3});
         }, ObjectErrorNumber(27053), QStringLiteral("Error - attempt to create additional associations before class defined.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [number, text] = raised(c.call);
        // The number is what proves that a call raised. One row expects an empty text, which is
        // also what raised() returns when there was no error.
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(text, c.text);
    }
    // nothing of the refused writes was stored
    QStringList names;
    int count = 0;
    at(QStringLiteral("Parent")).EnumerateValues(names, count);
    // The rows tried to write b, n and m under Parent; only v from the setup may remain.
    EXPECT_EQ(names, (QStringList{QString(), "v"}));
    // The child has to go first, because a key with subkeys refuses deletion, as the first row
    // shows. Both deletions succeeding also proves that the refused DeleteKey left the two keys in
    // place.
    EXPECT_TRUE(at(QStringLiteral("Parent\\Child")).DeleteKey());
    EXPECT_TRUE(at(QStringLiteral("Parent")).DeleteKey());
}

TEST_F(Registry, FileTypeAssociationWritesBothClassRoots)
{
    cRegistry r;
    // The program path is passed with blanks around it and the extension without its dot. The rows
    // below expect the path trimmed and quoted and the key named ".hpz". The caption "&Open" is
    // not among the arguments, so the call has to supply it.
    r.CreateEXEAssociation(QStringLiteral(" /opt/zovi/zovi "), QStringLiteral("Zovi.Package"), QStringLiteral("Add-in package"),
                           QStringLiteral("hpz"), QString(), true, QString(), false, QString(), false, QString(), 0);
    const struct {
        long root;
        const char *path, *text;
    } cases[] = {
        {cRegistry::HKEY_CLASSES_ROOT, ".hpz", "Zovi.Package"},
        {cRegistry::HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.hpz", "Zovi.Package"},
        {cRegistry::HKEY_CLASSES_ROOT, "Zovi.Package\\shell\\open", "&Open"},
        {cRegistry::HKEY_CLASSES_ROOT, "Zovi.Package\\shell\\open\\command", "\"/opt/zovi/zovi\" \"%1\""},
        {cRegistry::HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\Zovi.Package\\shell\\print\\command", "\"/opt/zovi/zovi\" /p \"%1\""},
        {cRegistry::HKEY_CLASSES_ROOT, "Zovi.Package\\DefaultIcon", "\"/opt/zovi/zovi\",0"},
    };
    for (const auto &c : cases) {
        cRegistry read;
        // The root changes from row to row, so at() with its fixed root cannot be used. ValueKey
        // stays unset, which reads each key's default value.
        read.ClassKey = c.root;
        read.SectionKey = QString::fromUtf8(c.path);
        EXPECT_EQ(read.value().toString(), QString::fromUtf8(c.text)) << c.path;
    }
    // The call must write only the verbs it was asked for, so no "new" key may appear beside open
    // and print.
    EXPECT_FALSE(at(QStringLiteral("Zovi.Package\\shell\\new")).KeyExists());
}
