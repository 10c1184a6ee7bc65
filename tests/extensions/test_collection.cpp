// The add-in collection: loading the folders, extension points, shortcuts, macros and calls by name.
#include "addinfixture.h"
#include "extensions/addins/addindatabase.h"
#include "extensions/addins/cAddinsCollection.h"
#include "modalscript.h"
#include "runtime/raisederror.h"

#include <QLineEdit>
#include <QCoreApplication>
#include <QPointer>

namespace {
// The collection of the add-ins "a" (the sample) loaded from the fixture's folder.
struct Loaded : addintest::AddinFolders {
    // The folder has to be on disk and ConfigFile has to be set before LoadAddins runs, since
    // loading looks for a manifest of that name in the folders it finds.
    explicit Loaded(const QByteArray &manifest = addintest::manifestWith(QStringLiteral("a")))
    {
        addAddin(QStringLiteral("a"), manifest);
        addins_.ConfigFile = QStringLiteral("addin.xml");
        addins_.LoadAddins(addins());
    }
    // Each step falls back to null: value(0) gives a null pointer for an empty list, so a failed
    // load comes out as nullptr and the caller's assertion reports it instead of a crash.
    QObject *mainObject() const
    {
        const cAddin *a = addins_.Addins().value(0);
        const cAssembly *m = a ? a->GetAssemblyByKey(QStringLiteral("ZoviSample.Main")) : nullptr;
        return m ? m->object() : nullptr;
    }
    // As a member of the derived struct this is destroyed before the AddinFolders base, so the
    // folders outlive the collection loaded from them.
    cAddinsCollection addins_;
};
}

TEST(AddinCalls, MethodsAreCalledByNameWithUpToFiveArguments)
{
    Loaded f;
    QObject *main = f.mainObject();
    ASSERT_NE(main, nullptr);
    cAssembly *assembly = f.addins_.Addins()[0]->GetAssemblyByKey(QStringLiteral("ZoviSample.Main"));
    // The first entry of argv is a placeholder that never reaches the method: {QVariant(), 1}
    // records "Main.Echo|1", and five arguments therefore take six entries. A vector with no
    // entries at all counts as a call without arguments. An invalid argument in the middle arrives
    // as empty text, which gives the "||" in the row "five".
    const struct {
        const char *name;
        QString method;
        QVariantList argv;
        QString recorded;  // "" when nothing is called
    } cases[] = {
        {"none", QStringLiteral("echo"), {QVariant()}, QStringLiteral("Main.Echo")},
        {"an empty array", QStringLiteral("ECHO"), {}, QStringLiteral("Main.Echo")},
        {"one", QStringLiteral("Echo"), {QVariant(), 1}, QStringLiteral("Main.Echo|1")},
        {"five", QStringLiteral("Echo"), {QVariant(), "a", 2, "c", QVariant(), "e"}, QStringLiteral("Main.Echo|a|2|c||e")},
        {"six", QStringLiteral("Echo"), {QVariant(), 1, 2, 3, 4, 5, 6}, QString()},
        {"missing method", QStringLiteral("NoSuch"), {QVariant()}, QString()},
        {"wrong count", QStringLiteral("SetText"), {QVariant(), 1}, QString()},
        {"typed parameter", QStringLiteral("SetText"), {QVariant(), QString(), QVariant(), 42}, QStringLiteral("Main.SetText||42")},
        {"a method that throws", QStringLiteral("Fail"), {QVariant(), QString()}, QStringLiteral("Main.Fail")},
        // slots every object has are no commands of the add-in
        {"deleteLater", QStringLiteral("deleteLater"), {QVariant()}, QString()},
        {"destroyed", QStringLiteral("destroyed"), {QVariant()}, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The object keeps recording through all rows, so a row is judged by how much the list
        // grows, not by its absolute length.
        const qsizetype before = addintest::callsOf(main).size();
        assembly->CallProcessByName(c.method, c.argv);
        const QStringList calls = addintest::callsOf(main);
        if (c.recorded.isEmpty()) {
            EXPECT_EQ(calls.size(), before);
        } else {
            // This must stop the test on a mismatch, because last() on an empty list is not
            // allowed.
            ASSERT_EQ(calls.size(), before + 1);
            EXPECT_EQ(calls.last(), c.recorded);
        }
    }
    // This covers every row above, the method that throws included: its failure is swallowed
    // without a message to the user.
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
    // deleteLater only posts an event, so an object wrongly deleted through the table would still
    // look alive here. Delivering the DeferredDelete events now makes such a deletion happen, and
    // the QPointer then turns null.
    const QPointer<QObject> alive(main);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(alive.isNull()) << "a command took the add-in's object away";
    // released, the assembly calls nothing
    assembly->Release();
    // There is no object behind the assembly any more, so the call has to return without touching
    // one.
    assembly->CallProcessByName(QStringLiteral("Echo"), {QVariant()});
    EXPECT_EQ(assembly->object(), nullptr);
}

TEST(AddinCalls, ExtensionPathLookups)
{
    // A query fits when its parts equal the leading parts of the path, ignoring letter case. Whole
    // parts are compared: "mnuTo" does not fit "mnuTool", and a query longer than the path never
    // fits. An empty query is one empty part, so it fits "" and "\x", whose first part is empty
    // too, but not a path that starts with "%frmMain%".
    const struct {
        const char *path, *query;
        bool valid;
    } paths[] = {
        {"%frmMain%\\%MainMenu%\\mnuTool", "%frmMain%\\%MainMenu%\\mnuTool", true},
        {"%frmMain%\\%MainMenu%\\mnuTool", "%FRMMAIN%\\%mainmenu%", true},
        {"%frmMain%\\%MainMenu%\\mnuTool", "%frmMain%\\%MainMenu%\\mnuTo", false},
        {"%frmMain%\\%MainMenu%\\mnuTool", "%frmMain%\\%MainMenu%\\mnuTool\\x", false},
        {"%frmMain%\\%MainMenu%", "%frmMain%\\%MainMenu%\\mnuTool", false},
        {"%frmMain%\\%MainMenu%\\mnuTool", "", false},
        {"", "", true},
        {"\\x", "", true},
    };
    for (const auto &p : paths) {
        cExtension e;
        e.setPath(QString::fromUtf8(p.path));
        EXPECT_EQ(e.ValidPath(QString::fromUtf8(p.query)), p.valid) << p.path << " / " << p.query;
    }
    // The answer is the part right after the first match of the key: "a\K\b\K\c" asked for "k"
    // gives "b", not "c". A key in last place, or one that is not found, gives an empty string. A
    // doubled backslash makes an empty part, and that empty part is the answer, not the "x" behind
    // it.
    const struct {
        const char *path, *key, *child;
    } children[] = {
        {"%frmMain%\\%MainMenu%\\mnuTool", "%MainMenu%", "mnuTool"},
        {"%frmMain%\\%MAINMENU%\\mnuTool\\sub", "%mainmenu%", "mnuTool"},
        {"%frmMain%\\%MainMenu%", "%MainMenu%", ""},
        {"%frmMain%\\%MainMenu%\\\\x", "%MainMenu%", ""},
        {"a\\K\\b\\K\\c", "k", "b"},
        {"", "x", ""},
    };
    for (const auto &c : children) {
        cExtension e;
        e.setPath(QString::fromUtf8(c.path));
        EXPECT_EQ(e.GetChildPathKey(QString::fromUtf8(c.key)), QString::fromUtf8(c.child)) << c.path;
    }
    // An item without attributes hands back the caller's default.
    cExtenItem bare;
    EXPECT_EQ(bare.GetAttributeValue(QStringLiteral("id"), QStringLiteral("dflt")), QStringLiteral("dflt"));
}

TEST(AddinCalls, ShortcutsSplitAsWritten)
{
    cAddinsCollection c;
    // Only what stands inside the brackets and the parentheses counts; text around them is
    // dropped, while blanks inside belong to the parts. Commas separate the parts and empty ones
    // survive, so "(Echo,,)" is the method Echo with two empty arguments. The rows of 10,000
    // brackets check that a long run of openings is refused like any other malformed text.
    const struct {
        const char *name;
        QString shortcut;
        bool ok;
        QString kind, method;
        QStringList arguments;
    } cases[] = {
        {"plain", QStringLiteral("[Interface(Echo,a,b)]"), true, QStringLiteral("Interface"), QStringLiteral("Echo"), {"a", "b"}},
        {"text around", QStringLiteral("x[Program(/bin/p)]y]"), true, QStringLiteral("Program"), QStringLiteral("/bin/p"), {}},
        {"blanks kept", QStringLiteral("[ Interface ( Echo , a )]"), true, QStringLiteral(" Interface "), QStringLiteral(" Echo "), {" a "}},
        {"after the parenthesis", QStringLiteral("[Interface(Echo,a)ignored]"), true, QStringLiteral("Interface"), QStringLiteral("Echo"), {"a"}},
        {"empty parts kept", QStringLiteral("[Interface(Echo,,)]"), true, QStringLiteral("Interface"), QStringLiteral("Echo"), {"", ""}},
        {"no brackets", QStringLiteral("Interface(Echo)"), false, {}, {}, {}},
        {"] before [", QStringLiteral("]Interface(Echo)["), false, {}, {}, {}},
        {") before (", QStringLiteral("[Interface)Echo(]"), false, {}, {}, {}},
        {"empty parenthesis", QStringLiteral("[Interface()]"), false, {}, {}, {}},
        {"no parenthesis", QStringLiteral("[Interface]"), false, {}, {}, {}},
        {"10,000 [", QString(10000, u'['), false, {}, {}, {}},
        {"10,000 [ and a ]", QString(10000, u'[') + u']', false, {}, {}, {}},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.name);
        QString kind, method;
        QVariantList argv;
        ASSERT_EQ(c.ParseShortcut(t.shortcut, &kind, &method, &argv), t.ok);
        // What a refused shortcut leaves in the output parameters is not checked.
        if (!t.ok)
            continue;
        EXPECT_EQ(kind, t.kind);
        EXPECT_EQ(method, t.method);
        // The result is already in the layout CallProcessByName takes, with an invalid entry in
        // front: "[Interface(Echo,a,b)]" gives three entries, the arguments at 1 and 2.
        ASSERT_EQ(argv.size(), t.arguments.size() + 1);
        EXPECT_FALSE(argv[0].isValid());
        for (qsizetype i = 0; i < t.arguments.size(); ++i)
            EXPECT_EQ(argv[i + 1].toString(), t.arguments[i]);
    }
}

TEST(AddinCalls, MacrosStandForTheDesksValues)
{
    using namespace basLibCommon;
    addintest::AddinFolders f;
    // GetMacroValue reads the connection and worker values from these globals, so they are filled
    // before the table is run.
    gstrDbDsn = QStringLiteral("host=/s dbname=z");
    gstrDbUid = QStringLiteral("desk");
    gstrDbPwd = QStringLiteral("secret");
    gstrWkrNo = QStringLiteral("0001");
    gstrWkrPwd = QStringLiteral("5F4DCC3B");
    // The edit box sits two levels below the form, so finding it takes a search through nested
    // children and not just the direct ones.
    QWidget form;
    auto *panel = new QWidget(&form);
    auto *box = new QLineEdit(panel);
    box->setObjectName(QStringLiteral("txtRedrBarCode"));
    // a window the desk owns is no part of the desk, nor are its controls
    auto *owned = new QWidget(&form, Qt::Window);
    owned->setObjectName(QStringLiteral("frmOwned"));
    (new QLineEdit(owned))->setObjectName(QStringLiteral("txtOwned"));
    cAddinsCollection c;
    c.setMainForm(&form);
    // The coded macros match in any letter case but must be the whole argument; a leading blank
    // already makes it plain text. The %OBJECT% prefix must be upper case, while the control name
    // after it may be in any case. A control that is not found gives an invalid value, not the
    // text as written. Rows holding an object compare pointers, so they ask for the very same
    // instance.
    const struct {
        QString argument;
        QVariant value;
    } cases[] = {
        {QStringLiteral("%A001%"), f.program() + u'/'},
        {QStringLiteral("%a001%"), f.program() + u'/'},
        {QStringLiteral("%B002%"), QStringLiteral("host=/s dbname=z")},
        {QStringLiteral("%b003%"), QStringLiteral("desk")},
        {QStringLiteral("%B004%"), QStringLiteral("secret")},
        {QStringLiteral("%C001%"), QStringLiteral("0001")},
        {QStringLiteral("%C002%"), QStringLiteral("5F4DCC3B")},
        {QStringLiteral("%D001%"), QStringLiteral("%1.%2.%3").arg(ZOVI_VERSION_MAJOR).arg(ZOVI_VERSION_MINOR).arg(ZOVI_VERSION_REVISION)},
        {QStringLiteral("%E001%"), QStringLiteral("TARVEX 3.5")},
        {QStringLiteral("%e002%"), ProgramName()},
        {QStringLiteral(" %A001%"), QStringLiteral(" %A001%")},  // no macro: passes as written
        {QStringLiteral("literal"), QStringLiteral("literal")},
        {QString(), QString()},
        {QStringLiteral("%B001%"), QVariant::fromValue<QObject *>(AddinDatabase::instance())},
        {QStringLiteral("%OBJECT%TXTREDRBARCODE"), QVariant::fromValue<QObject *>(box)},
        {QStringLiteral("%object%txtRedrBarCode"), QStringLiteral("%object%txtRedrBarCode")},
        {QStringLiteral("%OBJECT%noSuchControl"), QVariant()},
        {QStringLiteral("%OBJECT%txtOwned"), QVariant()},
        {QStringLiteral("%OBJECT%frmOwned"), QVariant()},
    };
    for (const auto &t : cases)
        EXPECT_EQ(c.GetMacroValue(t.argument), t.value) << t.argument.toStdString();
    // Without a main form there is nothing to search, and the macro gives the same invalid value
    // as for an unknown control.
    c.setMainForm(nullptr);
    EXPECT_EQ(c.GetMacroValue(QStringLiteral("%OBJECT%txtRedrBarCode")), QVariant());
}

TEST(AddinCalls, ProgramShortcutsStartWithAnArgumentVector)
{
    addintest::AddinFolders f;
    basLibCommon::gstrWkrNo = QStringLiteral("0001");
    cAddinsCollection c;
    // The text is split at the commas first and macros are replaced argument by argument, so
    // "%C001%" becomes "0001" while "a b" and "x;y" each stay one argument. No shell takes them
    // apart again. The class name "any" plays no part for a program, and the kind is matched in
    // any letter case.
    c.ExcuteExtenShortcut(QStringLiteral("any"), QStringLiteral("[program(/bin/sh,%C001%,a b,x;y)]"));
    ASSERT_EQ(platform::seam::startedPrograms().size(), 1);
    EXPECT_EQ(platform::seam::startedPrograms()[0].program, QStringLiteral("/bin/sh"));
    EXPECT_EQ(platform::seam::startedPrograms()[0].arguments, (QStringList{"0001", "a b", "x;y"}));
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());

    // No such file exists below the fixture's root, so the start fails and the user gets the error
    // box.
    c.ExcuteExtenShortcut(QString(), QStringLiteral("[Program(") + f.root.path() + QStringLiteral("/none)]"));
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("外部调用执行失败！"));
    EXPECT_EQ(platform::seam::shownBoxes().last().title, QStringLiteral("错误提示"));

    // another kind, or a class nobody imported, does nothing
    platform::seam::clear();
    c.ExcuteExtenShortcut(QStringLiteral("x"), QStringLiteral("[Script(/bin/sh)]"));
    c.ExcuteExtenShortcut(QStringLiteral("No.Class"), QStringLiteral("[Interface(Echo)]"));
    // Two is the number of starts tried before clear(), the failed one included. Neither of the
    // last two shortcuts added one.
    EXPECT_EQ(platform::seam::startedPrograms().size(), 2);
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
}

TEST(AddinCollection, LoadsFoldersInNameOrderAndKeepsTheFirstOfAnId)
{
    addintest::AddinFolders f;
    // arg() replaces only a percent sign followed by a digit, so "%frmMain%" and "%MainMenu%" pass
    // through and just %1 is filled.
    const QString extension = QStringLiteral("<Extension path=\"%frmMain%\\%MainMenu%\\%1\"/>");
    // "b" is written before "a" on purpose: finding "first" below shows that the order comes from
    // the folder names, not from their creation. The ids "SAME" and "same" count as equal, so "b"
    // is the one dropped.
    f.addAddin(QStringLiteral("b"), addintest::manifestWith(QStringLiteral("SAME"), extension.arg(QStringLiteral("second"))));
    f.addAddin(QStringLiteral("a"), addintest::manifestWith(QStringLiteral("same"), extension.arg(QStringLiteral("first"))));
    f.addAddin(QStringLiteral("c"), addintest::manifestWith(QStringLiteral("other"), extension.arg(QStringLiteral("third"))
                                                                                   + extension.arg(QStringLiteral("third\\deeper"))));
    // From here on come the things that must not count: a broken manifest, a folder without one,
    // and a manifest lying directly in the add-ins folder. That leaves "a" and "c".
    f.addAddin(QStringLiteral("d"), "<broken", false);
    QDir().mkpath(f.addins() + QStringLiteral("/e-empty"));
    QFile stray(f.addins() + QStringLiteral("/addin.xml"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write(addintest::manifestWith(QStringLiteral("root")));
    stray.close();

    cAddinsCollection c;
    c.ConfigFile = QStringLiteral("addin.xml");
    // The trailing slash is given to show that Path is stored without it.
    c.LoadAddins(f.addins() + u'/');
    EXPECT_EQ(c.Path, f.addins());
    ASSERT_EQ(c.Addins().size(), 2);
    EXPECT_EQ(c.Addins()[0]->ID, QStringLiteral("same"));
    EXPECT_EQ(c.Addins()[0]->Status, 1);
    EXPECT_EQ(c.Addins()[1]->ID, QStringLiteral("other"));
    // The lookup by id ignores letter case and returns the pointer held in the list, not another
    // object.
    EXPECT_EQ(c.Addin(QStringLiteral("OTHER")), c.Addins()[1]);

    QList<const cExtension *> points;
    c.GetExtensByPath(QStringLiteral("%frmMain%\\%MainMenu%"), points);
    QStringList found;
    // section() drops the two leading parts, so "%frmMain%\%MainMenu%\third\deeper" is listed as
    // "third\deeper".
    for (const cExtension *e : points)
        found.append(e->Path().section(u'\\', 2));
    EXPECT_EQ(found, (QStringList{"first", "third", "third\\deeper"}));
    points.clear();
    // The point itself and the one below it both start with this path, hence two.
    c.GetExtensByPath(QStringLiteral("%frmMain%\\%MainMenu%\\third"), points);
    EXPECT_EQ(points.size(), 2);

    // Interface shortcuts reach the first add-in that imports the class
    c.ExcuteExtenShortcut(QStringLiteral("zovisample.main"), QStringLiteral("[Interface(Echo,hi)]"));
    EXPECT_EQ(addintest::callsOf(c.Addins()[0]->GetAssemblyByKey(QStringLiteral("ZoviSample.Main"))->object()),
              QStringList{QStringLiteral("Main.Echo|hi")});
    // Each add-in has its own object of the class, so an empty record here shows that the call was
    // not handed to both.
    EXPECT_TRUE(addintest::callsOf(c.Addins()[1]->GetAssemblyByKey(QStringLiteral("ZoviSample.Main"))->object()).isEmpty());

    // loading again starts from an empty collection; an empty path keeps the folder
    c.LoadAddins(QString());
    EXPECT_EQ(c.Addins().size(), 2);
    // A folder that does not exist still clears the collection; the add-ins loaded before do not
    // stay behind.
    c.LoadAddins(f.root.path() + QStringLiteral("/none"));
    EXPECT_TRUE(c.Addins().isEmpty());
}
