// Loading a theme's targets and carrying them out by name on the open windows.
#include "extensions/themes/cTheme.h"
#include "themefixture.h"
#include "themewindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPalette>
#include <memory>

using themetest::FixtureWindow;

namespace {

// Builds one Property element. A null type leaves the Type element out, and an empty list writes
// no Value at all, so a test can produce incomplete items. Values are escaped, which turns the &
// of a text such as &H0000FF into valid XML.
QString property(const QString &name, const QString &type, const QStringList &values)
{
    QString v;
    for (const QString &value : values)
        v += QStringLiteral("<Value>%1</Value>").arg(value.toHtmlEscaped());
    // The arg overload with several strings replaces all markers in one pass, so a % sequence
    // inside a value is not taken for a marker.
    return QStringLiteral("<Property><Name>%1</Name>%2%3</Property>")
        .arg(name, type.isNull() ? QString() : QStringLiteral("<Type>%1</Type>").arg(type), v);
}

QString method(const QString &name, const QStringList &values = {})
{
    QString v;
    for (const QString &value : values)
        v += QStringLiteral("<Value>%1</Value>").arg(value.toHtmlEscaped());
    return QStringLiteral("<Method><Name>%1</Name>%2</Method>").arg(name, v);
}

// A Control element of the fixture window; index as written (none when null).
QString control(const QString &id, const QString &items, const char *index = nullptr)
{
    // A null pointer and an empty string differ here: null writes no index attribute, while ""
    // writes one that is empty, which ABadIndexEndsTheReadingKeepingEarlierTargets relies on.
    return QStringLiteral("<Control id=\"%1\"%2><ApplyParam>%3</ApplyParam></Control>")
        .arg(id, index ? QStringLiteral(" index=\"%1\"").arg(QLatin1String(index)) : QString(), items);
}

// Wraps controls in a Form element. formTheme holds the items for the window itself and follows
// the controls; when it is empty the FormTheme element is left out. The default name is that of a
// FixtureWindow built without arguments.
QString form(const QString &controls, const QString &formTheme = QString(), const QString &name = QStringLiteral("frmThemeFixture"))
{
    return QStringLiteral("<Form id=\"%1\"><Controls>%2</Controls>%3</Form>")
        .arg(name, controls, formTheme.isEmpty() ? QString() : QStringLiteral("<FormTheme><ApplyParam>%1</ApplyParam></FormTheme>").arg(formTheme));
}

// Takes a body through the full path of the tests: manifest on disk, Initialize with its path,
// then LoadTheme, which has to come second because it gets no path of its own.
struct Engine : themetest::ThemeFolders {
    // A theme of that body, read and loaded.
    std::unique_ptr<cTheme> theme(const QString &body)
    {
        const QString path = addTheme(QStringLiteral("dudo.tarvex.ze1.t.1"), themetest::manifest(QStringLiteral("id=\"T\""), body));
        auto t = std::make_unique<cTheme>();
        EXPECT_TRUE(t->Initialize(path));
        EXPECT_TRUE(t->LoadTheme());
        return t;
    }
    // The theme lives only until the end of this statement, so what it sets must stay on the
    // widgets without it.
    void apply(const QString &body) { theme(body)->ApplyTheme(); }
};

} // namespace

TEST(ThemeEngine, SetsPropertiesByNameAndKind)
{
    Engine e;
    FixtureWindow w;
    // Qt lets a style sheet win over the palette, so a ForeColor that went into the palette alone
    // would stay invisible behind this white.
    w.lblTitle->setStyleSheet(QStringLiteral("color: white;"));
    // The mixed case of caption, cbool and CBool must not matter. The Text items of cmdGo have an
    // unknown kind or none and are passed over, so its text stays go.
    e.apply(form(control(QStringLiteral("spnCount"), property(QStringLiteral("Value"), QStringLiteral("Long"), {"12"}))
                 + control(QStringLiteral("lblTitle"),
                           property(QStringLiteral("caption"), QStringLiteral("String"), {"主题"})
                               + property(QStringLiteral("ForeColor"), QStringLiteral("StrColor"), {"&H0000FF"})
                               + property(QStringLiteral("Width"), QStringLiteral("Long"), {"1500"})
                               + property(QStringLiteral("FontBold"), QStringLiteral("CBool"), {"True"})
                               + property(QStringLiteral("ToolTipText"), QStringLiteral("String"), {"tip"}))
                 + control(QStringLiteral("cmdGo"),
                           property(QStringLiteral("Enabled"), QStringLiteral("cbool"), {"0"})
                               + property(QStringLiteral("Text"), QStringLiteral("Colour"), {"unknown kind"})
                               + property(QStringLiteral("Text"), QString(), {"no kind"})
                               + property(QStringLiteral("Visible"), QStringLiteral("CBool"), {})),
                 property(QStringLiteral("BackColor"), QStringLiteral("RGBColor"), {"0,128,255"})
                     + property(QStringLiteral("Caption"), QStringLiteral("String"), {"窗口"})));
    EXPECT_EQ(w.spnCount->value(), 12);
    EXPECT_EQ(w.lblTitle->text(), QStringLiteral("主题"));
    // The hexadecimal text is read as blue, green, red: in &H0000FF the last pair FF is the red
    // part, hence QColor(255, 0, 0). RGBColor below lists red first instead.
    EXPECT_EQ(w.lblTitle->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(w.lblTitle->styleSheet().endsWith(QStringLiteral("color:#ff0000;")));  // over the sheet's white
    // Widths in a manifest count 15 units to the pixel: 1500 / 15 = 100.
    EXPECT_EQ(w.lblTitle->width(), 100);
    EXPECT_TRUE(w.lblTitle->font().bold());
    EXPECT_EQ(w.lblTitle->toolTip(), QStringLiteral("tip"));
    EXPECT_FALSE(w.cmdGo->isEnabled());
    EXPECT_EQ(w.cmdGo->text(), QStringLiteral("go"));
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(0, 128, 255));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("窗口"));

    // texts that do not convert leave the property as it was
    e.apply(form(control(QStringLiteral("spnCount"), property(QStringLiteral("Value"), QStringLiteral("Long"), {"abc"}))
                 + control(QStringLiteral("lblTitle"),
                           property(QStringLiteral("FontSize"), QStringLiteral("Double"), {"-3"})
                               + property(QStringLiteral("BackColor"), QStringLiteral("Long"), {"garbage"})
                               + property(QStringLiteral("Width"), QStringLiteral("Long"), {"wide"})
                               + property(QStringLiteral("NoSuchProperty"), QStringLiteral("String"), {"x"})
                               + property(QStringLiteral("Caption"), QStringLiteral("String"), {"still applied"}))));
    // Still the 12 of the first theme; a failed conversion must not turn into 0.
    EXPECT_EQ(w.spnCount->value(), 12);
    EXPECT_GT(w.lblTitle->font().pointSizeF(), 0);
    EXPECT_EQ(w.lblTitle->width(), 100);
    EXPECT_EQ(w.lblTitle->text(), QStringLiteral("still applied"));
}

TEST(ThemeEngine, PicturesRelativeToTheThemeOrRooted)
{
    Engine e;
    FixtureWindow w;
    const QString folder = e.themes() + QStringLiteral("/dudo.tarvex.ze1.t.1");
    // The folder must exist before the pictures are written, as the manifest is added to the same
    // folder only later by e.apply.
    QDir().mkpath(folder);
    // The widths 10 and 12 tell the two pictures apart; the checks below look at nothing else.
    themetest::ThemeFolders::writePicture(folder + QStringLiteral("/logo.png"), Qt::green, 10);
    themetest::ThemeFolders::writePicture(e.root.path() + QStringLiteral("/elsewhere.png"), Qt::blue, 12);
    QFile broken(folder + QStringLiteral("/broken.png"));
    broken.open(QIODevice::WriteOnly);
    broken.write("no picture");
    broken.close();
    // Starting from a folder without logo.png shows that the relative name is resolved against the
    // theme's folder. The same line prepares the check after the call, which expects the program
    // folder as the current one.
    QDir::setCurrent(e.root.path());

    e.apply(form(control(QStringLiteral("imgLogo"), property(QStringLiteral("Picture"), QStringLiteral("Picture"), {"logo.png"}))
                 + control(QStringLiteral("cmdGo"), property(QStringLiteral("Picture"), QStringLiteral("Picture"),
                                                             {e.root.path() + QStringLiteral("/elsewhere.png")}))));
    EXPECT_EQ(w.imgLogo->pixmap().width(), 10);
    EXPECT_EQ(w.cmdGo->icon().availableSizes().value(0).width(), 12);
    EXPECT_EQ(QDir::currentPath(), e.program());

    QDir::setCurrent(e.root.path());
    e.apply(form(control(QStringLiteral("imgLogo"), property(QStringLiteral("Picture"), QStringLiteral("Picture"), {"broken.png"})
                                                        + property(QStringLiteral("Picture"), QStringLiteral("Picture"), {"missing.png"}))));
    // Neither the unreadable file nor the missing one clears the label, which keeps the first
    // picture.
    EXPECT_EQ(w.imgLogo->pixmap().width(), 10);
    EXPECT_EQ(QDir::currentPath(), e.program());
}

TEST(ThemeEngine, CallsOurOwnMethodsWithUpToThreeTexts)
{
    Engine e;
    FixtureWindow w;
    // Shown first, so that isVisible below can tell whether the theme hid the window.
    w.show();
    e.apply(form(control(QStringLiteral("lblTitle"),
                         method(QStringLiteral("MARK")) + method(QStringLiteral("mark"), {"a"})
                             + method(QStringLiteral("note"), {"7", "s", "true"}) + method(QStringLiteral("note"), {"x", "s", "true"})
                             + method(QStringLiteral("mark"), {"1", "2", "3", "4"}) + method(QStringLiteral("reset"))
                             + method(QStringLiteral("nothingLikeThis"))),
                 method(QStringLiteral("close")) + method(QStringLiteral("deleteLater")) + method(QStringLiteral("hide"))
                     + property(QStringLiteral("Visible"), QStringLiteral("CBool"), {"False"})
                     + property(QStringLiteral("Enabled"), QStringLiteral("CBool"), {"False"}) + method(QStringLiteral("countUp"))));
    // Seven items lead to four calls. note converts its texts, 7 to a number and true to 1, while
    // x is no number and drops that call; four texts are more than a method takes, and
    // nothingLikeThis has no match.
    EXPECT_EQ(w.lblTitle->calls, (QStringList{"mark()", "mark(a)", "note(7,s,1)", "reset()"}));
    // deleteLater only posts an event, so it would take effect here and not during the apply.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isVisible());  // Qt's own slots are out of reach, and windows stay shown and usable
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(w.counted, 1);
}

TEST(ThemeEngine, PropertyWithAnArgumentConvertsTheNewValue)
{
    Engine e;
    FixtureWindow w;
    e.apply(form(control(QStringLiteral("lblTitle"), property(QStringLiteral("CellColor"), QStringLiteral("RGBColor"), {"2", "255,0,0"})
                                                         + property(QStringLiteral("CellColor"), QStringLiteral("StrColor"), {"3", "&H00FF00"}))));
    // The first value is the argument, the second the new content, converted by its kind into a
    // number with red in the lowest byte: 255,0,0 gives 255 and &H00FF00 gives 0xFF00 = 65280.
    EXPECT_EQ(w.lblTitle->calls, (QStringList{"cell 2=255", "cell 3=65280"}));
}

TEST(ThemeEngine, ControlArraysByIndex)
{
    Engine e;
    FixtureWindow w;
    // Index 2 selects one member of the array, a control without an index selects the widget that
    // stands alone, and index 9 has no member and is dropped.
    e.apply(form(control(QStringLiteral("txtCell"), method(QStringLiteral("mark"), {"2"}), "2")
                 + control(QStringLiteral("TXTCELL"), method(QStringLiteral("mark"), {"alone"}))
                 + control(QStringLiteral("txtCell"), method(QStringLiteral("mark"), {"9"}), "9")));
    EXPECT_TRUE(w.txtCell[0]->calls.isEmpty());
    EXPECT_TRUE(w.txtCell[1]->calls.isEmpty());
    EXPECT_EQ(w.txtCell[2]->calls, QStringList{"mark(2)"});
    EXPECT_EQ(w.txtCellAlone->calls, QStringList{"mark(alone)"});

    // windows that name an array's members with their index in the name: "txtRow1", "optPick_1"
    FixtureWindow v(QStringLiteral("frmNumbered"));
    themetest::RecordingLabel *row[2], *pick[2];
    for (int i = 0; i < 2; ++i) {
        row[i] = new themetest::RecordingLabel(&v);
        row[i]->setObjectName(QStringLiteral("txtRow%1").arg(i));
        pick[i] = new themetest::RecordingLabel(&v);
        pick[i]->setObjectName(QStringLiteral("optPick_%1").arg(i));
    }
    e.apply(form(control(QStringLiteral("txtRow"), method(QStringLiteral("mark"), {"r1"}), "1")
                     + control(QStringLiteral("optPick"), method(QStringLiteral("mark"), {"p0"}), "0")
                     + control(QStringLiteral("txtCell"), method(QStringLiteral("mark"), {"none"}), "7"),
                 QString(), QStringLiteral("frmNumbered")));
    EXPECT_TRUE(row[0]->calls.isEmpty());
    // The index is joined to the id in two spellings: txtRow with 1 finds txtRow1, and optPick
    // with 0 finds optPick_0.
    EXPECT_EQ(row[1]->calls, QStringList{"mark(r1)"});
    EXPECT_EQ(pick[0]->calls, QStringList{"mark(p0)"});
    EXPECT_TRUE(pick[1]->calls.isEmpty());
}

TEST(ThemeEngine, OpenWindowsOnlyAndEachTargetOncePerApply)
{
    Engine e;
    // Two targets, one per window, each counting its runs. frmLater does not exist yet, so its
    // target has nothing to act on at first.
    const std::unique_ptr<cTheme> theme = e.theme(form(QString(), method(QStringLiteral("countUp")))
                                                  + form(QString(), method(QStringLiteral("countUp")), QStringLiteral("frmLater")));
    FixtureWindow first;
    theme->ApplyTheme();
    EXPECT_EQ(first.counted, 1);

    FixtureWindow later(QStringLiteral("frmLater"));
    EXPECT_EQ(later.counted, 0);
    // loaded again and applied: the window opened since is styled, and no target runs twice
    EXPECT_TRUE(theme->LoadTheme());
    // Still two and not four: LoadTheme replaces the targets it read before.
    EXPECT_EQ(theme->Targets().size(), 2);
    theme->ApplyTheme();
    EXPECT_EQ(first.counted, 2);
    EXPECT_EQ(later.counted, 1);

    // applied to one window only
    theme->ApplyTheme(&later);
    EXPECT_EQ(first.counted, 2);
    // Given a window, ApplyTheme passes over the targets of the others, so only this count rises.
    EXPECT_EQ(later.counted, 2);
}

TEST(ThemeEngine, ReadsTheListsAsWritten)
{
    Engine e;
    // Several parts here yield no target: the Other element, the empty FormTheme, the Control
    // without an id and the Form without one. The form in lower case is read like any other.
    const std::unique_ptr<cTheme> theme = e.theme(
        QStringLiteral("<Other/><form id=\"frmA\"><FormTheme><AfterParam>%1</AfterParam><ApplyParam>%2<Junk/>%3</ApplyParam>"
                       "<ApplyParam>%4</ApplyParam></FormTheme><FormTheme/>"
                       "<Controls><Control id=\"c\" index=\"2.5\"><BeforeParam>%5</BeforeParam></Control><Control index=\"1\"><ApplyParam>%5</ApplyParam></Control></Controls></form>"
                       "<Form><FormTheme><ApplyParam>%5</ApplyParam></FormTheme></Form>")
            .arg(method(QStringLiteral("after")), property(QStringLiteral("Caption"), QStringLiteral("String"), {"a", "b"}),
                 QStringLiteral("<Property><Type>String</Type><Value>nameless</Value></Property>"), method(QStringLiteral("second list")),
                 method(QStringLiteral("m"))));
    ASSERT_EQ(theme->Targets().size(), 2);
    const ThemeTarget &window = theme->Targets()[0];
    EXPECT_EQ(window.FormName, QStringLiteral("frmA"));
    EXPECT_TRUE(window.ControlName.isEmpty());
    EXPECT_EQ(window.ControlIndex, -1);
    EXPECT_TRUE(window.BeforeParams.isEmpty());
    ASSERT_EQ(window.ApplyParams.size(), 1);  // the nameless item is skipped, the second list ignored
    EXPECT_EQ(window.ApplyParams[0].ItemKind, ThemeParamItem::Property);
    EXPECT_EQ(window.ApplyParams[0].ValueKind, cTheme::String);
    EXPECT_EQ(window.ApplyParams[0].Values, (QStringList{"a", "b"}));
    ASSERT_EQ(window.AfterParams.size(), 1);
    EXPECT_EQ(window.AfterParams[0].ItemKind, ThemeParamItem::Method);
    const ThemeTarget &c = theme->Targets()[1];
    EXPECT_EQ(c.ControlName, QStringLiteral("c"));
    EXPECT_EQ(c.ControlIndex, 2);  // 2.5 rounds to the even neighbour
    EXPECT_EQ(c.BeforeParams.size(), 1);
}

TEST(ThemeEngine, ABadIndexEndsTheReadingKeepingEarlierTargets)
{
    Engine e;
    // No number, a number above 32767, the most a signed 16-bit integer holds, and an attribute
    // that is present but empty.
    for (const char *bad : {"abc", "40000", ""}) {
        const QString path = e.addTheme(QStringLiteral("dudo.tarvex.ze1.t.1"), themetest::manifest(QStringLiteral("id=\"T\""),
            form(control(QStringLiteral("a"), method(QStringLiteral("m"))) + control(QStringLiteral("b"), method(QStringLiteral("m")), bad)
                 + control(QStringLiteral("c"), method(QStringLiteral("m"))))));
        cTheme theme;
        ASSERT_TRUE(theme.Initialize(path));
        EXPECT_FALSE(theme.LoadTheme()) << bad;
        // Control a came before the bad index and stays; c follows it and is not read, although it
        // is well formed.
        ASSERT_EQ(theme.Targets().size(), 1) << bad;
        EXPECT_EQ(theme.Targets()[0].ControlName, QStringLiteral("a"));
    }
}

TEST(ThemeEngine, HostileManifestsLeaveTheWindowUsable)
{
    Engine e;
    FixtureWindow w;
    // 100,000 targets, most of a window that is not open
    QString many;
    many.reserve(100000 * 80);
    // Only 50 different names occur, 0 to 49, each about 2000 times, and none of them is open.
    // With the form added after the loop the count comes to 100,000.
    for (int i = 0; i < 99999; ++i)
        many += QStringLiteral("<Form id=\"frmNotOpen%1\"><FormTheme><ApplyParam>%2</ApplyParam></FormTheme></Form>")
                    .arg(i % 50)
                    .arg(QStringLiteral("<Method><Name>m</Name></Method>"));
    const QString longText(10000, u'长');
    many += form(control(QStringLiteral("lblTitle"), property(QStringLiteral("Caption"), QStringLiteral("String"), {longText})
                                                         + method(QStringLiteral("mark"), {longText.left(20)})));
    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<cTheme> theme = e.theme(many);
    EXPECT_EQ(theme->Targets().size(), 100000);
    theme->ApplyTheme();
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_EQ(w.lblTitle->text(), longText);
    EXPECT_EQ(w.lblTitle->calls.size(), 1);

    // nesting far deeper than a manifest has meaning for
    QString deep;
    for (int i = 0; i < 100000; ++i)
        deep += QStringLiteral("<n>");
    deep += QStringLiteral("x");
    for (int i = 0; i < 100000; ++i)
        deep += QStringLiteral("</n>");
    // The element is written by hand because property() would escape the nested tags into plain
    // text.
    const std::unique_ptr<cTheme> nested = e.theme(
        form(control(QStringLiteral("lblTitle"), QStringLiteral("<Property><Name>Caption</Name><Type>String</Type><Value>%1</Value></Property>").arg(deep))));
    nested->ApplyTheme();
    // The text of a Value is collected from the elements inside it too, here from 100,000 levels
    // down, so x arrives as the caption.
    EXPECT_EQ(w.lblTitle->text(), QStringLiteral("x"));
    w.show();
    EXPECT_TRUE(w.isVisible());
}
