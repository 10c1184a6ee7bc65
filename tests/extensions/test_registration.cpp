// Registering add-in libraries in the classes root and making their objects by identifier.
#include "addinfixture.h"
#include "extensions/addins/mRegisterTypeLib.h"
#include "platform/filedialog.h"
#include "runtime/cRegistry.h"

#include <QFileDialog>

using namespace mRegisterTypeLib;
using platform::keystore::HKEY_CLASSES_ROOT;

namespace {
const QString kLib = QStringLiteral("{6B1D7C52-3E0A-4C6F-9A51-2F1E8D0C7A10}");
const QString kMain = QStringLiteral("{6B1D7C52-3E0A-4C6F-9A51-2F1E8D0C7A11}");
const QString kTools = QStringLiteral("{6B1D7C52-3E0A-4C6F-9A51-2F1E8D0C7A12}");

// Reads one value below the classes root through cRegistry. An empty name stands for the key's
// default value.
QString readValue(const QString &path, const QString &name = QString())
{
    cRegistry r;
    r.ClassKey = cRegistry::HKEY_CLASSES_ROOT;
    r.SectionKey = path;
    r.ValueKey = name;
    // A key that exists with an empty value reads as "", so an absent one needs a text of its own;
    // otherwise the rows that expect {} below would pass on a key that was never written.
    r.Default = QStringLiteral("<missing>");
    return r.value().toString();
}

// The raw bytes of the store's file, so that two states can be compared exactly. A file that
// cannot be opened gives an empty array, the same as a file with nothing in it.
QByteArray storeFile(const addintest::AddinFolders &f)
{
    QFile file(f.registry.path() + QStringLiteral("/HKEY_CLASSES_ROOT.reg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}

TEST(AddinRegistration, WritesTheClassKeysOnceAndRemovesThemOnce)
{
    addintest::AddinFolders f;
    // The library is copied into the test's own folder because its path ends up as the value of
    // InprocServer32, and the table below compares that with lib.
    const QString lib = f.root.path() + QStringLiteral("/libzovi_sample_addin.so");
    ASSERT_TRUE(QFile::copy(addintest::sampleLibrary(), lib));

    // a file that is no plugin, and one that does not exist, register nothing
    QFile text(f.root.path() + QStringLiteral("/readme.so"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a library");
    text.close();
    EXPECT_FALSE(RegisterTypeLibClasses(text.fileName(), true));
    EXPECT_FALSE(RegisterTypeLibClasses(f.root.path() + QStringLiteral("/none.so"), true));
    // The answer is a number, not a truth value: -1 here for a file that is no library, 0 further
    // down for a library that is registered. Testing it as a bool would turn the meaning round.
    EXPECT_EQ(IsTypeLibRegistered(text.fileName()), -1);
    EXPECT_TRUE(storeFile(f).isEmpty());

    ASSERT_TRUE(RegisterTypeLibClasses(lib, true));
    const QString main = QStringLiteral("CLSID\\") + kMain;
    // One row per value: key path, value name, expected content. {} as the name means the default
    // value, and {} as the content means that the key exists but is empty. The last row spells its
    // key in lower case, so the lookup has to ignore case.
    const struct {
        QString path, name, value;
    } keys[] = {
        {QStringLiteral("TypeLib\\") + kLib + QStringLiteral("\\1.0"), {}, QStringLiteral("zovi sample add-in")},
        {main, {}, QStringLiteral("ZoviSample.Main")},
        {main + QStringLiteral("\\Implemented Categories"), {}, {}},
        {main + QStringLiteral("\\Implemented Categories\\{40FC6ED5-2438-11CF-A3DB-080036F12502}"), {}, {}},
        {main + QStringLiteral("\\InprocServer32"), {}, lib},
        {main + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel"), QStringLiteral("Apartment")},
        {main + QStringLiteral("\\ProgID"), {}, QStringLiteral("ZoviSample.Main")},
        {main + QStringLiteral("\\Programmable"), {}, {}},
        {main + QStringLiteral("\\TypeLib"), {}, kLib},
        {main + QStringLiteral("\\VERSION"), {}, QStringLiteral("1.0")},
        {QStringLiteral("ZoviSample.Main"), {}, QStringLiteral("ZoviSample.Main")},
        {QStringLiteral("ZoviSample.Main\\Clsid"), {}, kMain},
        {QStringLiteral("CLSID\\") + kTools + QStringLiteral("\\VERSION"), {}, QStringLiteral("1.2")},
        {QStringLiteral("zovisample.tools\\CLSID"), {}, kTools},
    };
    for (const auto &k : keys)
        EXPECT_EQ(readValue(k.path, k.name), k.value) << k.path.toStdString();
    QStringList subkeys;
    platform::keystore::enumKeys(HKEY_CLASSES_ROOT, main, &subkeys);
    EXPECT_EQ(subkeys, (QStringList{"Implemented Categories", "InprocServer32", "ProgID", "Programmable", "TypeLib", "VERSION"}));
    EXPECT_EQ(IsTypeLibRegistered(lib), 0);

    // a second registration rewrites the same keys
    const QByteArray once = storeFile(f);
    EXPECT_TRUE(RegisterTypeLibClasses(lib, true));
    // Equal bytes mean that the second run added no duplicate and changed no order.
    EXPECT_EQ(storeFile(f), once);

    EXPECT_TRUE(RegisterTypeLibClasses(lib, false));
    for (const auto &k : keys)
        EXPECT_EQ(readValue(k.path, k.name), QStringLiteral("<missing>")) << k.path.toStdString();
    // subkeys still holds the six names from above; the two names expected next show that enumKeys
    // replaces the list's content instead of appending.
    platform::keystore::enumKeys(HKEY_CLASSES_ROOT, QString(), &subkeys);
    EXPECT_EQ(subkeys, (QStringList{"TypeLib", "CLSID"}));  // only the emptied parents stay
    // a second removal finds the first key missing
    EXPECT_FALSE(RegisterTypeLibClasses(lib, false));
}

TEST(AddinRegistration, TypeLibraryKeyHasHexadecimalVersions)
{
    TypeLibInfo info;
    info.guid = kLib;
    // Only the first entry names std::tuple, and the bare braces after it take their type from
    // there. 10 and 11 come out as a and b, so the first key ends in \a.b, while 2 and 10 give
    // \2.a.
    for (const auto &[major, minor, tail] : {std::tuple{10, 11, "\\a.b"}, {2, 10, "\\2.a"}, {1, 0, "\\1.0"}}) {
        info.major = major;
        info.minor = minor;
        EXPECT_EQ(TypeLibKey(info), QStringLiteral("TypeLib\\") + kLib + QString::fromLatin1(tail));
    }
}

TEST(AddinRegistration, ObjectsAreMadeByIdentifierThroughTheRegistration)
{
    addintest::AddinFolders f;
    CreateFailure why = CreateFailure::None;
    EXPECT_EQ(CreateObject(QStringLiteral("ZoviSample.Main"), &why), nullptr);
    EXPECT_EQ(why, CreateFailure::NotRegistered);

    ASSERT_TRUE(RegisterTypeLibClasses(addintest::sampleLibrary(), true));
    std::unique_ptr<QObject> made(CreateObject(QStringLiteral("zovisample.MAIN"), &why));
    ASSERT_NE(made, nullptr);
    // why still held NotRegistered from the first call, so None shows that a success resets it.
    EXPECT_EQ(why, CreateFailure::None);
    EXPECT_STREQ(made->metaObject()->className(), "SampleMain");
    std::unique_ptr<QObject> tools(CreateObject(QStringLiteral("ZoviSample.Tools")));
    ASSERT_NE(tools, nullptr);
    EXPECT_STREQ(tools->metaObject()->className(), "SampleTools");

    // a plugin of another interface registers, but nothing of it is made
    ASSERT_TRUE(RegisterTypeLibClasses(addintest::otherPlugin(), true));
    // The identifier is found this time, so the reason is NotLoadable and no longer NotRegistered.
    EXPECT_EQ(CreateObject(QStringLiteral("ZoviOther.Main"), &why), nullptr);
    EXPECT_EQ(why, CreateFailure::NotLoadable);
}

TEST(AddinRegistration, OpenFileDialogStartsInTheGivenFolderWithTheFilter)
{
    addintest::AddinFolders f;
    QFile program(f.program() + QStringLiteral("/update.exe"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    // A filter is a row of caption and pattern pairs, each part closed by a zero character. The
    // dialog shows a pair as the caption, a space and the pattern in brackets, which is why *.exe
    // appears twice in seenFilter.
    const QString filter = QStringLiteral("执行程序(*.exe)") + QChar(0) + QStringLiteral("*.exe") + QChar(0);
    QString seenFolder, seenFilter, seenTitle;
    // The handler has to be queued before the call, since ShowOpenFileDialog returns only when the
    // dialog is done. It can therefore write to the locals by reference.
    platform::seam::queueDialog([&](QDialog *d) {
        auto *dialog = qobject_cast<QFileDialog *>(d);
        ASSERT_NE(dialog, nullptr);
        seenFolder = dialog->directory().absolutePath();
        seenFilter = dialog->nameFilters().join(u'|');
        seenTitle = dialog->windowTitle();
        dialog->selectFile(program.fileName());
        d->done(QDialog::Accepted);
    });
    EXPECT_EQ(ShowOpenFileDialog(nullptr, QStringLiteral("选择升级执行程序"), filter, f.program()), program.fileName());
    EXPECT_EQ(seenFolder, QDir(f.program()).absolutePath());
    EXPECT_EQ(seenFilter, QStringLiteral("执行程序(*.exe) (*.exe)"));
    EXPECT_EQ(seenTitle, QStringLiteral("选择升级执行程序"));
    // cancelled, or a name that does not exist: ""
    EXPECT_EQ(ShowOpenFileDialog(nullptr, QString(), filter, f.program()), QString());
    platform::seam::queueDialog([&](QDialog *d) {
        static_cast<QFileDialog *>(d)->selectFile(f.program() + QStringLiteral("/none.exe"));
        d->done(QDialog::Accepted);  // past the dialog's own check, as a typed name would come
    });
    EXPECT_EQ(ShowOpenFileDialog(nullptr, QString(), filter, f.program()), QString());
    EXPECT_TRUE(SetCurrentFolder(f.addins()));
    EXPECT_EQ(QDir::currentPath(), QDir(f.addins()).absolutePath());
    EXPECT_FALSE(SetCurrentFolder(f.root.path() + QStringLiteral("/none")));
}
