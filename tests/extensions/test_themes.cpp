// Theme folders and manifests: the naming rule, reading a theme's header, the collection, and the
// colour texts a theme writes.
#include "desk/librarymodules.h"
#include "extensions/themes/cThemesCollection.h"
#include "themefixture.h"

using themetest::manifest;

// A name passes when it has exactly five parts between dots, begins with the two fixed parts in
// any letter case, and carries in part 3 the code of the module asked about. That is why lt2 fails
// for module 3 and passes for module 4.
TEST(ThemeFolderName, FollowsTheModulesNamingRule)
{
    const struct {
        const char *name;
        int module;
        bool theme;
    } cases[] = {
        {"dudo.tarvex.ze1.a.b", 3, true},
        {"DUDO.TARVEX.ZE1.x.y.z", 3, true},
        {"Dudo.Tarvex.Ze1..", 3, true},          // parts 4 and 5 are free, empty too
        {"dudo.tarvex.ze1.a", 3, false},         // four parts
        {"csui-tarvex.ze1.a.b", 3, false},
        {"dudo.tarvex.qq.a.b", 3, false},        // another code
        {"dudo.tarvex.lt2.a.b", 3, false},       // another module's
        {"dudo.tarvex.lt2.a.b", 4, true},
        {"dudo.tarvex..a.b", 3, false},          // empty part 3
        {"dudo.tarvex..a.b", 10, true},          // no module: only the empty code
        {"dudo.tarvex.ze1.a.b", -1, false},
    };
    // Name and module are both printed on failure, since several rows share a name and differ only
    // in the module.
    for (const auto &c : cases)
        EXPECT_EQ(cThemesCollection::IsThemeFolderName(QLatin1String(c.name), c.module), c.theme) << c.name << " " << c.module;
}

TEST(ThemeFolderName, ModuleCodesAreDistinctAndNamedLikeTheModuleSwitcher)
{
    QStringList codes;
    // Modules 0 to 9 are the ones with a code and a name. Two modules sharing a code would both
    // claim the same theme folders.
    for (int m = 0; m < 10; ++m) {
        EXPECT_FALSE(desk::LibraryModuleCode(m).isEmpty()) << m;
        EXPECT_FALSE(desk::LibraryModuleName(m).isEmpty()) << m;
        EXPECT_FALSE(codes.contains(desk::LibraryModuleCode(m))) << m;
        // Appended only after the check above; the other way round every code would find itself
        // and fail.
        codes << desk::LibraryModuleCode(m);
    }
    EXPECT_EQ(desk::LibraryModuleCode(3), QStringLiteral("ze1"));
    EXPECT_EQ(desk::LibraryModuleName(3), QStringLiteral("zovi"));
    EXPECT_EQ(desk::LibraryModuleName(0), QStringLiteral("采访"));
    EXPECT_EQ(desk::LibraryModuleName(9), QStringLiteral("系统管理"));
    // One past the last module answers an empty code instead of failing. The folder name with an
    // empty part 3 matches module 10 for this reason.
    EXPECT_TRUE(desk::LibraryModuleCode(10).isEmpty());
}

TEST(ThemeInitialize, ReadsTheHeaderOrRefusesTheFolder)
{
    themetest::ThemeFolders f;
    const QString folder = f.themes() + QStringLiteral("/dudo.tarvex.ze1.t.1");
    QDir().mkpath(folder);
    themetest::ThemeFolders::writePicture(folder + QStringLiteral("/icon.png"));
    // The preview is 20 wide and the icon 8, so the width checks at the end would show the two
    // pictures being swapped.
    themetest::ThemeFolders::writePicture(folder + QStringLiteral("/pic.png"), Qt::blue, 20);
    // This file exists but does not decode, which separates the "icon no picture" case from "icon
    // missing".
    QFile notImage(folder + QStringLiteral("/broken.png"));
    notImage.open(QIODevice::WriteOnly);
    notImage.write("this is no picture");
    notImage.close();
    const struct {
        const char *name;
        QByteArray text;  // empty: no file
        bool theme;
    } cases[] = {
        {"full header", manifest(QStringLiteral("id=\"T\" name=\"名\" description=\"d\" version=\"2.1\" icon=\"icon.png\" pic=\"pic.png\" url=\"u\"")), true},
        {"no pictures", manifest(QStringLiteral("id=\"T\"")), true},
        {"names of any case and prefix", "<x:Theme xmlns:x=\"urn:t\" ID=\"T\" x:Name=\"n\"/>", true},
        {"missing file", QByteArray(), false},
        {"not XML", "<theme id=\"T\"", false},
        {"empty id", manifest(QStringLiteral("id=\"\" name=\"n\"")), false},
        {"no id", manifest(QStringLiteral("name=\"n\"")), false},
        {"icon missing", manifest(QStringLiteral("id=\"T\" icon=\"none.png\"")), false},
        {"icon no picture", manifest(QStringLiteral("id=\"T\" icon=\"broken.png\"")), false},
        {"icon given rooted", manifest(QStringLiteral("id=\"T\" icon=\"%1\"").arg(folder + QStringLiteral("/icon.png"))), false},
        {"preview missing", manifest(QStringLiteral("id=\"T\" pic=\"none.png\"")), false},
    };
    // Every case uses the same folder and pictures, so only the manifest text decides the answer.
    // The rooted icon names the very file that passes as plain icon.png, so it is the full path
    // that gets refused.
    for (const auto &c : cases) {
        const QString path = folder + QStringLiteral("/theme.xml");
        // Without this the "missing file" case would read the manifest left by the case before it.
        QFile::remove(path);
        if (!c.text.isEmpty()) {
            // The file object ends with this block, which closes it and puts the text on disk
            // before Initialize reads it.
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(c.text);
        }
        cTheme theme;
        EXPECT_EQ(theme.Initialize(path), c.theme) << c.name;
    }

    // The last case left a refused manifest behind, so the full header is written again before the
    // fields are checked.
    QFile file(folder + QStringLiteral("/theme.xml"));
    file.open(QIODevice::WriteOnly);
    file.write(cases[0].text);
    // This object lives until the end of the test, so it has to be closed by hand or the text
    // might still sit in its buffer.
    file.close();
    cTheme theme;
    ASSERT_TRUE(theme.Initialize(folder + QStringLiteral("/theme.xml")));
    EXPECT_EQ(theme.ID, QStringLiteral("T"));
    EXPECT_EQ(theme.Name, QStringLiteral("名"));
    EXPECT_EQ(theme.Description, QStringLiteral("d"));
    EXPECT_EQ(theme.Version, QStringLiteral("2.1"));
    EXPECT_EQ(theme.UpgradeURL, QStringLiteral("u"));
    EXPECT_EQ(theme.DemoIcon.width(), 8);
    EXPECT_EQ(theme.DemoPic.width(), 20);
    // The path is kept with a closing slash, so a file name can be appended directly.
    EXPECT_EQ(theme.ThemePath, folder + u'/');
    EXPECT_FALSE(theme.Selected);
}

TEST(ThemesCollection, HoldsTheFirstFolderOfAnIdAndKeysWithoutCase)
{
    themetest::ThemeFolders f;
    // Folder b is created before folder a, yet "first" from a is the one expected: the folder's
    // name decides which theme keeps an ID, not the order of creation.
    f.addTheme(QStringLiteral("dudo.tarvex.ze1.b.1"), manifest(QStringLiteral("id=\"defaulttheme\" name=\"second\"")));
    f.addTheme(QStringLiteral("dudo.tarvex.ze1.a.1"), manifest(QStringLiteral("id=\"DefaultTheme\" name=\"first\"")));
    f.addTheme(QStringLiteral("dudo.tarvex.ze1.c.1"), manifest(QStringLiteral("id=\"Other\" name=\"other\"")));
    f.addTheme(QStringLiteral("dudo.tarvex.ze1.d"), manifest(QStringLiteral("id=\"Short\"")));         // four parts
    f.addTheme(QStringLiteral("dudo.tarvex.ze1.e.1"), manifest(QStringLiteral("id=\"\"")));            // no theme
    QDir().mkpath(f.themes() + QStringLiteral("/dudo.tarvex.ze1.f.1"));                                  // no manifest

    cThemesCollection themes;
    // Module and ConfigFile go in before loading, because they decide which folders count and
    // which file in them is read.
    themes.Module = 3;
    themes.ConfigFile = QStringLiteral("theme.xml");
    // The path is given with a trailing backslash, and Path must come back without it.
    ASSERT_TRUE(themes.LoadThemes(f.themes() + u'\\'));
    EXPECT_EQ(themes.Path, f.themes());
    QStringList names;
    for (const cTheme *t : themes.Themes())
        names << t->Name;
    EXPECT_EQ(names, (QStringList{"first", "other"}));
    ASSERT_NE(themes.Theme(QStringLiteral("DEFAULTTHEME")), nullptr);
    EXPECT_EQ(themes.Theme(QStringLiteral("DEFAULTTHEME"))->ID, QStringLiteral("DefaultTheme"));
    EXPECT_EQ(themes.SelectedItem(), nullptr);

    // an ID present in another case is refused
    auto again = std::make_unique<cTheme>();
    again->ID = QStringLiteral("OTHER");
    // "OTHER" collides with the loaded "Other", so Add answers false and the collection stays at
    // two.
    EXPECT_FALSE(themes.Add(std::move(again)));
    EXPECT_EQ(themes.Themes().size(), 2);

    // an empty path reads the folder set before; a missing folder answers no with nothing held
    QDir(f.themes() + QStringLiteral("/dudo.tarvex.ze1.c.1")).removeRecursively();
    // Loading starts afresh instead of adding: with folder c gone only one theme remains, where a
    // list that was kept would still hold "other".
    ASSERT_TRUE(themes.LoadThemes(QString()));
    EXPECT_EQ(themes.Themes().size(), 1);
    EXPECT_FALSE(themes.LoadThemes(f.program() + QStringLiteral("/nothing")));
    EXPECT_TRUE(themes.Themes().isEmpty());
}

TEST(ThemeColours, RgbAndHexadecimalTexts)
{
    // Red is the lowest byte: 0,128,255 gives 128 * 256 + 255 * 65536 = 16744448. Halves round to
    // the even number (12.5 to 12, 13.5 to 14), 300 is held at 255 but 40000 gives 0, fewer than
    // three parts give 0, and a fourth part is ignored.
    const struct {
        const char *text;
        int colour;
    } rgb[] = {
        {"255,0,0", 255}, {"0,128,255", 16744448}, {"300,0,0", 255}, {"255,0", 0}, {"12.5,0,0", 12},
        {"13.5,0,0", 14}, {"-1,0,0", 0}, {"a,b,c", 0}, {"", 0}, {"1,2,3,4", 1 + 2 * 256 + 3 * 65536},
        {"40000,0,0", 0}, {"0,0,255", 16711680},
    };
    for (const auto &c : rgb)
        EXPECT_EQ(cTheme::ParseRGBColor(QLatin1String(c.text)), c.colour) << c.text;
    // The digits count only after &H or 0x, and the value is taken as it stands, with no swapping
    // of bytes. Eight F digits fill 32 bits and read as -1; nine digits no longer fit and give 0.
    const struct {
        const char *text;
        int colour;
    } hex[] = {
        {"&H00FF00", 65280}, {"0x00FF00", 65280}, {"FF0000", 0}, {"&HFFFFFFFF", -1}, {"&H", 0},
        {"&Hxyz", 0}, {"&H123456789", 0}, {"", 0},
    };
    for (const auto &c : hex)
        EXPECT_EQ(cTheme::ParseStrColor(QLatin1String(c.text)), c.colour) << c.text;
    EXPECT_EQ(cTheme::GetValueKind(QStringLiteral("rgbcolor")), cTheme::RGBColor);
    EXPECT_EQ(cTheme::GetValueKind(QStringLiteral("LONG")), cTheme::Long);
    // Kind names match in any letter case, and an unknown one gives None instead of an error.
    EXPECT_EQ(cTheme::GetValueKind(QStringLiteral("Colour")), cTheme::None);
}
