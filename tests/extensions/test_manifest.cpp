// Reading add-in manifests: which names are matched in which letter case, the imports and their
// registration, and manifests that are broken or huge.
#include "addinfixture.h"
#include "extensions/addins/cAddin.h"
#include "modalscript.h"
#include "platform/gbk.h"

#include <QStringDecoder>

namespace {
// The class of the other plugin. Its library can be registered, but no usable object comes out of
// it.
const QString kOther = QStringLiteral("ZoviOther.Main");

// Looks for the "Clsid" key below the class name, which is there once a library has been
// registered.
bool registered(const QString &progId)
{
    return platform::keystore::keyExists(platform::keystore::HKEY_CLASSES_ROOT, progId + QStringLiteral("\\Clsid"));
}
}

TEST(AddinManifest, NamesImportsProcessesOptionAndExtensionsAsWritten)
{
    addintest::AddinFolders f;
    // The letter case is mixed on purpose: elements such as RUNTIME and PROCESS match in any case,
    // but "Class" on a Process does not count as "class". The Import under Requires must not be
    // read at all. Only %1 is filled by arg(); the other percent signs are not followed by a digit
    // and stay.
    const QString body = QStringLiteral(
        "<RUNTIME><import assembly=\"%1\" class=\"zovisample.MAIN\"/>"
        "<Import assembly=\"missing.so\" class=\"Missing.Cls\"/></RUNTIME>\n"
        "<Requires><Import assembly=\"x.so\" class=\"Never.Read\"/></Requires>\n"
        "<Initialize><Process shortcut=\"[Interface(Echo,1)]\" class=\"ZoviSample.Main\"/>"
        "<PROCESS shortcut=\"[Program(p)]\" Class=\"ignored\"/></Initialize>\n"
        "<Option SHORTCUT=\"[Interface(First)]\" class=\"A\" other=\"x\"/><option ShortCut=\"[Interface(Option,%A001%)]\"/>\n"
        "<Extension path=\"%frmMain%\\%MainMenu%\\mnuTool\"><!-- a note -->text<MenuItem id=\"m1\" ID=\"m2\" label=\"L\"/>"
        "<menuitem id=\"m3\"><Deeper/></menuitem></Extension>\n"
        "<Extension/>\n").arg(addintest::otherPlugin());
    QByteArray manifest = addintest::manifestWith(QStringLiteral("sample"), body);
    // The root gets another element name, which must not matter, and attributes in two letter
    // cases, of which only the lower-case ones count. Start and end tag have to be replaced
    // together, or the manifest is no longer well-formed.
    manifest.replace("<addin id=\"sample\" name=\"n-sample\">",
                     "<Manifest ID=\"Caps\" NAME=\"Caps\" id=\"sample\" version=\"2.1\" provider=\"p\" url=\"u\" description=\"d\">");
    manifest.replace("</addin>", "</Manifest>");
    const QString file = f.addAddin(QStringLiteral("sample"), manifest);

    // without bLoad only the root is read: nothing is registered or made
    {
        cAddin light;
        ASSERT_EQ(light.Initialize(file, false), 0);
        EXPECT_EQ(light.ID, QStringLiteral("sample"));
        EXPECT_TRUE(light.Assemblys().empty());
        EXPECT_TRUE(light.Extensions().isEmpty());
        EXPECT_FALSE(light.AddinOption);
        EXPECT_FALSE(registered(QStringLiteral("ZoviSample.Main")));
    }

    // Moves away from the program folder first; otherwise the check further down that loading goes
    // back there would pass by itself.
    QDir::setCurrent(f.root.path());
    cAddin addin;
    // The result is 0 although one of the libraries is missing: a failed import does not make the
    // add-in fail.
    ASSERT_EQ(addin.Initialize(file, true), 0);
    EXPECT_EQ(addin.ID, QStringLiteral("sample"));
    EXPECT_EQ(addin.Name, QString());  // "NAME" is not "name"
    EXPECT_EQ(addin.Version, QStringLiteral("2.1"));
    EXPECT_EQ(addin.Description, QStringLiteral("d"));
    EXPECT_EQ(addin.AddinFileName, file);
    EXPECT_EQ(addin.AddinPath, f.addins() + QStringLiteral("/sample"));
    EXPECT_TRUE(addin.DemoIcon.isNull());

    // the first Import of a class wins, though the second library is registered too
    ASSERT_EQ(addin.Assemblys().size(), 1u);
    // "zovisample.MAIN" is the same class as "ZoviSample.Main" and is not kept twice, and the
    // import that could not be registered is dropped, which leaves one entry.
    const cAssembly *main = addin.GetAssemblyByKey(QStringLiteral("ZOVISAMPLE.main"));
    ASSERT_NE(main, nullptr);
    // The file tells which of the two imports won: the sample's library, not the other plugin.
    EXPECT_EQ(main->AssemblyFile, f.addins() + QStringLiteral("/sample/libzovi_sample_addin.so"));
    EXPECT_NE(main->object(), nullptr);
    EXPECT_TRUE(registered(QStringLiteral("ZoviSample.Main")));
    EXPECT_TRUE(registered(kOther));
    EXPECT_EQ(addin.GetAssemblyByKey(QStringLiteral("Missing.Cls")), nullptr);
    // the failed registration was shown, and the current folder is the program folder again
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("注册missing.so文件失败"));
    ASSERT_FALSE(platform::seam::shownBoxes().isEmpty());
    EXPECT_EQ(platform::seam::shownBoxes().last().title, QStringLiteral("提示"));
    EXPECT_EQ(platform::seam::shownBoxes().last().icon, platform::BoxIcon::Error);
    EXPECT_EQ(QDir::currentPath(), QDir(f.program()).absolutePath());

    ASSERT_EQ(addin.AddinInitProcess.size(), 2);
    EXPECT_EQ(addin.AddinInitProcess[0].ShortCut, QStringLiteral("[Interface(Echo,1)]"));
    EXPECT_EQ(addin.AddinInitProcess[0].ClassName, QStringLiteral("ZoviSample.Main"));
    EXPECT_EQ(addin.AddinInitProcess[1].ClassName, QString());  // "Class" is not "class" here
    // The two Option elements are merged. The later shortcut replaces the first, while the class
    // "A" stays because the second element names none.
    ASSERT_TRUE(addin.AddinOption);
    EXPECT_EQ(addin.AddinOption->ShortCut, QStringLiteral("[Interface(Option,%A001%)]"));
    EXPECT_EQ(addin.AddinOption->ClassName, QStringLiteral("A"));

    // The empty Extension element at the end counts too; it is kept with an empty path.
    ASSERT_EQ(addin.Extensions().size(), 2);
    const cExtension &menu = addin.Extensions()[0];
    EXPECT_EQ(menu.Path(), QStringLiteral("%frmMain%\\%MainMenu%\\mnuTool"));
    // The comment, the loose text and the nested Deeper element make no items of their own.
    ASSERT_EQ(menu.Items.size(), 2);
    EXPECT_EQ(menu.Items[0].ItemKey, QStringLiteral("MenuItem"));
    // "id" and "ID" are two attributes in XML and both are kept, so the item has three with its
    // label. The lookup ignores letter case and takes the first, "m1".
    EXPECT_EQ(menu.Items[0].GetAttributeValue(QStringLiteral("Id")), QStringLiteral("m1"));  // first in document order
    EXPECT_EQ(menu.Items[0].attributes().size(), 3);
    EXPECT_EQ(menu.Items[1].ItemKey, QStringLiteral("menuitem"));
    EXPECT_EQ(menu.Items[1].GetAttributeValue(QStringLiteral("label"), QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_EQ(addin.Extensions()[1].Path(), QString());
}

TEST(AddinManifest, BrokenHugeAndForeignManifests)
{
    addintest::AddinFolders f;
    const QByteArray longValue(10000, 'x');
    const QByteArray utf8 = addintest::manifestWith(QStringLiteral("中文"));
    QStringEncoder toUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // Only the two attribute values need converting, as the rest is ASCII and has the same bytes
    // in GBK.
    QByteArray gbk = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<addin id=\"" + platform::toGbk(QStringLiteral("借阅"))
        + "\" name=\"" + platform::toGbk(QStringLiteral("示例")) + "\"/>\n";
    QByteArray huge = "<?xml version=\"1.0\"?><addin id=\"big\">";
    // Whole elements are appended until 10 MiB are reached, so the document stays well-formed at
    // any length.
    while (huge.size() < 10 * 1024 * 1024)
        huge += "<Extension path=\"%frmMain%\\%MainMenu%\\mnuTool\"><MenuItem id=\"a\" label=\"b\"/></Extension>\n";
    huge += "</addin>";
    // A refused manifest leaves ID empty. The malformed row shows this best: its root carries
    // id="x" before the error, and that value must not be kept.
    const struct {
        const char *name;
        QByteArray content;
        int result;
        QString id;
    } cases[] = {
        {"empty file", QByteArray(), -1, {}},
        {"malformed", "<addin id=\"x\"><Runtime></addin>", -1, {}},
        {"not xml", "id=x", -1, {}},
        {"declares an unknown encoding", "<?xml version=\"1.0\" encoding=\"no-such\"?><addin id=\"x\"/>", -1, {}},
        {"long attribute", "<addin id=\"" + longValue + "\"/>", 0, QString::fromLatin1(longValue)},
        {"UTF-16 with its declaration", toUtf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><addin id=\"宽字符\"/>")), 0,
         QStringLiteral("宽字符")},
        {"GBK with its declaration", gbk, 0, QStringLiteral("借阅")},
        {"UTF-8", utf8, 0, QStringLiteral("中文")},
        {"10 MB", huge, 0, QStringLiteral("big")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = f.addAddin(QStringLiteral("m"), c.content, false);
        cAddin addin;
        EXPECT_EQ(addin.Initialize(file, true), c.result);
        EXPECT_EQ(addin.ID, c.id);
    }
    cAddin missing;
    EXPECT_EQ(missing.Initialize(f.addins() + QStringLiteral("/none/addin.xml"), true), -1);
    // AddinPath comes from the file name alone, so it is set even when the file cannot be read.
    EXPECT_EQ(missing.AddinPath, f.addins() + QStringLiteral("/none"));
}

TEST(AddinManifest, ImportsThatCannotBeUsedShowTheirMessage)
{
    addintest::AddinFolders f;
    QFile text(f.root.path() + QStringLiteral("/text.so"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain text");
    text.close();
    // An import can fail at two stages. If the library cannot be registered, the message names the
    // file as the manifest wrote it and the assembly is dropped. If registering works but no
    // object can be made, the assembly stays without an object; a class the library does not have
    // ends this way without any message.
    const struct {
        const char *name;
        QString assembly, cls, box;
        bool assembly_kept;
    } cases[] = {
        {"missing file", QStringLiteral("gone.so"), QStringLiteral("Gone.Main"), QStringLiteral("注册gone.so文件失败"), false},
        {"text file", text.fileName(), QStringLiteral("Text.Main"), QStringLiteral("注册") + text.fileName() + QStringLiteral("文件失败"), false},
        {"plugin of another interface", addintest::otherPlugin(), kOther, QStringLiteral("装载ZoviOther.Main对象失败！"), true},
        {"class the library does not have", QStringLiteral("libzovi_sample_addin.so"), QStringLiteral("ZoviSample.Nothing"), QString(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes of the row before must be gone, or the last row, which expects none, would find an
        // old text.
        platform::seam::clear();
        const QString file = f.addAddin(QStringLiteral("imp"),
                                        QStringLiteral("<addin id=\"i\"><Runtime><Import assembly=\"%1\" class=\"%2\"/></Runtime></addin>")
                                            .arg(c.assembly, c.cls).toUtf8());
        cAddin addin;
        EXPECT_EQ(addin.Initialize(file, true), 0);  // the add-in itself stays valid
        EXPECT_EQ(testsupport::lastBoxText(), c.box);
        const cAssembly *a = addin.GetAssemblyByKey(c.cls);
        EXPECT_EQ(a != nullptr, c.assembly_kept);
        // A kept assembly must report its missing object as null, which is what callers have to
        // test for.
        if (a)
            EXPECT_EQ(a->object(), nullptr);
    }
}
