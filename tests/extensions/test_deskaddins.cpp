// The sample add-in loaded from an add-ins folder, called with the desk's connection and window.
#include "addinfixture.h"
#include "deskfixture.h"
#include "desk/frmCircMain.h"
#include "extensions/addins/cAddinsCollection.h"

#include <QLineEdit>

namespace {
class DeskAddins : public testsupport::DeskTest {
protected:
    void SetUp() override
    {
        DeskTest::SetUp();
        // Made here and not as a plain member, so that it comes after the desk's set-up and goes
        // before the desk's tear-down.
        folders = std::make_unique<addintest::AddinFolders>();
        QDir().mkpath(folders->addins() + QStringLiteral("/sample"));
        QFile::copy(addintest::sampleLibrary(), folders->addins() + QStringLiteral("/sample/libzovi_sample_addin.so"));
        QFile::copy(addintest::sampleManifest(), folders->addins() + QStringLiteral("/sample/addin.xml"));
        addins.ConfigFile = QStringLiteral("addin.xml");
    }
    void TearDown() override
    {
        folders.reset();
        DeskTest::TearDown();
    }
    // A log that cannot be opened reads as no lines, so a sample that never ran shows up as a
    // plain mismatch. Skipping empty parts removes the one after the final line break.
    QStringList logLines() const
    {
        QFile log(folders->program() + QStringLiteral("/sample_addin.log"));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    std::unique_ptr<addintest::AddinFolders> folders;
    cAddinsCollection addins;
};
}

TEST_F(DeskAddins, TheSampleQueriesTheDesksDatabaseAndSetsADeskControl)
{
    openWindow();
    // openWindow comes first because it provides w, and the %OBJECT% macro below searches this
    // window.
    addins.setMainForm(w);
    addins.LoadAddins(folders->addins());
    ASSERT_EQ(addins.Addins().size(), 1);
    const cAddin *sample = addins.Addins()[0];
    EXPECT_EQ(sample->Name, QStringLiteral("示例插件"));
    ASSERT_EQ(sample->Assemblys().size(), 2u);
    ASSERT_EQ(sample->AddinInitProcess.size(), 1);
    // Loading does not run the start process; the test does it here, which gives the single
    // "Main.Start" line in the log.
    addins.ExcuteExtenShortcut(sample->AddinInitProcess[0].ClassName, sample->AddinInitProcess[0].ShortCut);

    // The expected name is read from the database itself. It must not be empty, or a query that
    // found nothing would look the same in the log as a successful one.
    const QString name = scalar(QStringLiteral("select wkr_name from lib_worker where wkr_no = '0001'"));
    ASSERT_FALSE(name.isEmpty());
    // %B001% hands over the database object. The statement must hold no comma, because commas
    // separate the arguments of a shortcut.
    addins.ExcuteExtenShortcut(QStringLiteral("ZoviSample.Main"),
                               QStringLiteral("[Interface(Query,%A001%,%B001%,select wkr_name from lib_worker where wkr_no = '0001')]"));
    // The macro finds txtRedrBarCode in spite of the letter case and passes the live widget, so
    // the add-in changes the desk's control directly.
    addins.ExcuteExtenShortcut(QStringLiteral("ZoviSample.Main"),
                               QStringLiteral("[Interface(SetText,%A001%,%OBJECT%txtredrbarcode,R0001)]"));
    EXPECT_EQ(w->txtRedrBarCode->text(), QStringLiteral("R0001"));
    // a failing query reaches the add-in as its own failure; the desk shows nothing
    addins.ExcuteExtenShortcut(QStringLiteral("ZoviSample.Main"),
                               QStringLiteral("[Interface(Query,%A001%,%B001%,select no_such_column from lib_worker)]"));
    addins.ExcuteExtenShortcut(QStringLiteral("ZoviSample.Main"), QStringLiteral("[Interface(Fail,%A001%)]"));
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
    addins.ExcuteExtenShortcut(QStringLiteral("ZoviSample.Main"), QStringLiteral("[Interface(Echo,%C001%,%D003%)]"));

    // The whole log is compared, so an extra, missing or reordered call fails too. The failed
    // query is the line with nothing after its last bar.
    EXPECT_EQ(logLines(), (QStringList{
                              QStringLiteral("Main.Start|") + folders->program() + QStringLiteral("/|0001"),
                              QStringLiteral("Main.Query|select wkr_name from lib_worker where wkr_no = '0001'|") + name,
                              QStringLiteral("Main.SetText|object:txtRedrBarCode|R0001"),
                              QStringLiteral("Main.Query|select no_such_column from lib_worker|"),
                              QStringLiteral("Main.Fail"),
                              QStringLiteral("Main.Echo|0001|") + basLibCommon::GetSysPara(1).toString(),
                          }));
}
