// The reader-barcode read rule's editor, opened by the desk's command: what it shows, what OK stores,
// and the next scan that applies it.
#include "settingsfixture.h"
#include "keyentry.h"
#include "press.h"

#include "circ/barreadrule.h"
#include "desk/deskglobals.h"
#include "platform/gbk.h"
#include "platform/settingsstore.h"
#include "runtime/basLibCommon.h"
#include "settings/frmBarReadRule.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {
QString setting(const char *key)
{
    return platform::GetSetting(QStringLiteral("LT"), QStringLiteral("BarReadRule"), QLatin1String(key), QStringLiteral("<none>"));
}
QStringList rows(frmBarReadRule *e)
{
    QStringList out;
    for (int i = 0; i < e->lstContent->count(); ++i)
        out << e->lstContent->item(i)->text();
    return out;
}
// Goes through the boxes and the button as staff do, so the editor's own checks decide whether a
// row appears; callers look at the rows or the message boxes afterwards.
void add(frmBarReadRule *e, const QString &start, const QString &length)
{
    e->txtStart->setText(start);
    e->txtLength->setText(length);
    e->cmdNew->click();
}
}

// The base fixture loads the rule before the desk window is built. A test that changes the file
// with writeFile must therefore call LoadBarReadRule again before the desk sees the change.
class BarReadRuleEditor : public SettingsDesk
{
protected:
    QString ruleFile() const { return home() + QStringLiteral("/CFG/LT/BarReadRule.ini"); }
    QByteArray fileBytes() const
    {
        QFile f(ruleFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // A failed ASSERT leaves only this helper; the calling test goes on.
    void writeFile(const QByteArray &bytes)
    {
        QFile f(ruleFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
};

TEST_F(BarReadRuleEditor, SegmentsStoredByOkCutTheNextScannedCode)
{
    ASSERT_EQ(setting("Type"), "<none>");
    // An empty file gives the editor no segments to list, so the rows added below start at 01.
    writeFile("");
    basLTFunc::LoadBarReadRule();
    bool ok = command("mnuBarReadRule", [](QDialog *d) {
        auto *e = static_cast<frmBarReadRule *>(d);
        EXPECT_TRUE(e->optType[1]->isChecked());  // Type absent: by separator
        EXPECT_FALSE(e->chkBarReadRule->isChecked());
        e->cmdOK->click();
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(setting("Type"), "False");
    EXPECT_EQ(setting("Used"), "0");

    QStringList listed;
    // The script may capture locals by reference because the command returns only after the dialog
    // has run.
    ok = command("mnuBarReadRule", [&](QDialog *d) {
        auto *e = static_cast<frmBarReadRule *>(d);
        // The blanks around the 3 are typed on purpose; neither the list nor the file may keep
        // them.
        add(e, QStringLiteral(" 3 "), QStringLiteral("8"));
        add(e, QStringLiteral("12"), QStringLiteral("2"));
        listed = rows(e);
        e->optType[0]->setChecked(true);
        e->chkBarReadRule->setChecked(true);
        e->cmdOK->click();
    });
    ASSERT_TRUE(ok);
    // The number fills 10 columns and the start 14, so the length begins in the same column in
    // both rows.
    EXPECT_EQ(listed, QStringList({"01        3             8", "02        12            2"}));
    EXPECT_EQ(fileBytes(), QByteArray("3,8\r\n12,2\r\n"));
    EXPECT_EQ(setting("Type"), "True");
    EXPECT_EQ(setting("Used"), "1");
    EXPECT_TRUE(basLTFunc::gblnBarReadRuleType);
    EXPECT_EQ(basLTFunc::gintBarReadRuleUsed, 1);

    // the next scan in the reader box looks the cut code up
    QStringList statements;
    basLibCommon::SetStatementObserver([&](const QString &sql) { statements << sql; });
    w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
    // Segment 3,8 cuts CDEFGHIJ and segment 12,2 cuts LM; joined in list order they give the
    // CDEFGHIJLM expected in a statement.
    scan(w->txtRedrBarCode, QStringLiteral("ABCDEFGHIJKLMN"));
    // The observer writes to a local list, so it is taken off before that list goes out of scope.
    basLibCommon::SetStatementObserver({});
    EXPECT_TRUE(statements.filter(QStringLiteral("'CDEFGHIJLM'")).size() > 0) << qPrintable(statements.join(u'\n'));
    // The uncut code must not reach the database beside the cut one.
    EXPECT_TRUE(statements.filter(QStringLiteral("ABCDEFGHIJKLMN")).isEmpty()) << qPrintable(statements.join(u'\n'));
}

// Staff add, remove and store segments with the keys alone: the boxes, the list and the Alt letters.
TEST_F(BarReadRuleEditor, KeysAloneAddDeleteAndStore)
{
    using testsupport::typeKey;
    writeFile("");
    basLTFunc::LoadBarReadRule();
    ASSERT_TRUE(command("mnuBarReadRule", [](QDialog *d) {
        auto *e = static_cast<frmBarReadRule *>(d);
        d->activateWindow();
        for (const char *segment : {"3 8", "12 2", "20 1"}) {
            const QStringList parts = QString::fromLatin1(segment).split(u' ');
            e->txtStart->setFocus();
            // Selecting first makes the typed digits replace what the previous segment left in the
            // box.
            e->txtStart->selectAll();
            QTest::keyClicks(e->txtStart, parts[0]);
            typeKey(d, Qt::Key_Tab);  // over 新增
            typeKey(d, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), e->txtLength);
            e->txtLength->selectAll();
            QTest::keyClicks(e->txtLength, parts[1]);
            typeKey(d, Qt::Key_N, Qt::AltModifier);
        }
        ASSERT_EQ(e->lstContent->count(), 3);
        e->lstContent->setFocus();
        // Home and Down reach the second row, 12,2, and Space selects it for Alt+D. The segment
        // 20,1 then moves up and is renumbered 02.
        typeKey(d, Qt::Key_Home);
        typeKey(d, Qt::Key_Down);
        typeKey(d, Qt::Key_Space);
        typeKey(d, Qt::Key_D, Qt::AltModifier);
        ASSERT_EQ(rows(e), QStringList({"01        3             8", "02        20            1"}));
        typeKey(d, Qt::Key_O, Qt::AltModifier);
    }));
    EXPECT_EQ(fileBytes(), QByteArray("3,8\r\n20,1\r\n"));
    EXPECT_FALSE(frmBarReadRule::exists());
}

TEST_F(BarReadRuleEditor, DeleteRenumbersAndBadSegmentsAreRefused)
{
    writeFile("1,2\r\n3,4\r\n5,6\r\n7,8\r\n");
    basLTFunc::LoadBarReadRule();
    struct Refused {
        const char *start, *length;
    };
    // Either box can cause the refusal: letters, zero, a sign, a fraction, full-width digits, 15
    // characters where 14 fit, and 40000 although it is a positive whole number.
    const Refused refused[] = {{"abc", "2"}, {"0", "2"}, {"-3", "2"}, {"2.5", "2"}, {"123456789012345", "2"},
                               {"2", "0"}, {"2", "x"}, {"１２", "2"}, {"40000", "1"}};
    QStringList after, boxesShown;
    ASSERT_TRUE(command("mnuBarReadRule", [&](QDialog *d) {
        auto *e = static_cast<frmBarReadRule *>(d);
        // no selection, or a blank box: nothing changes and nothing is said
        e->lstContent->setCurrentRow(-1);
        e->cmdDelete->click();
        add(e, QString(), QStringLiteral("2"));
        add(e, QStringLiteral("2"), QStringLiteral("  "));
        EXPECT_EQ(e->lstContent->count(), 4);
        EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());

        // Row 1 is the second segment, 3,4, so the two after it become 02 and 03.
        e->lstContent->setCurrentRow(1);
        e->cmdDelete->click();
        for (const Refused &r : refused) {
            const qsizetype before = platform::seam::shownBoxes().size();
            add(e, QString::fromUtf8(r.start), QString::fromUtf8(r.length));
            // Records the text only if exactly one box appeared; otherwise the empty string fails
            // the comparison after the dialog has closed.
            boxesShown << (platform::seam::shownBoxes().size() == before + 1 ? testsupport::lastBoxText() : QString());
        }
        // A start of 14 characters fills its column, so the expected fourth row has no blank
        // between start and length.
        add(e, QStringLiteral("00000000000012"), QStringLiteral("1"));  // 14 characters still fit
        after = rows(e);
        d->reject();
    }));
    EXPECT_EQ(after, QStringList({"01        1             2", "02        5             6", "03        7             8",
                                  "04        00000000000012" "1"}));
    for (const QString &b : boxesShown)
        EXPECT_EQ(b, QStringLiteral("起始位置和截取长度必须为正整数!"));
    // Without this count the loop above would pass on an empty list.
    EXPECT_EQ(boxesShown.size(), int(std::size(refused)));
    EXPECT_EQ(fileBytes(), QByteArray("1,2\r\n3,4\r\n5,6\r\n7,8\r\n"));  // cancelled
}

TEST_F(BarReadRuleEditor, AFailedWriteStoresNothingAndKeepsTheWindowOpen)
{
    writeFile("3,8\r\n");
    basLTFunc::LoadBarReadRule();
    // the LT folder is gone: the file cannot be written
    ASSERT_TRUE(QDir(home() + QStringLiteral("/CFG/LT")).removeRecursively());
    bool openAfter = false;
    ASSERT_TRUE(command("mnuBarReadRule", [&](QDialog *d) {
        auto *e = static_cast<frmBarReadRule *>(d);
        e->optType[0]->setChecked(true);
        e->chkBarReadRule->setChecked(true);
        e->cmdOK->click();
        // Must be read before the reject below, which closes the window itself. A result of 0
        // alone would not do, since a cancelled dialog has it too.
        openAfter = e->result() == 0 && frmBarReadRule::exists();
        d->reject();
    }));
    EXPECT_TRUE(openAfter);
    ASSERT_EQ(testsupport::boxTexts().size(), 1);
    EXPECT_TRUE(testsupport::boxTexts().front().startsWith(QStringLiteral("读者条码读取规则文件保存失败")));
    EXPECT_EQ(setting("Type"), "<none>");
    EXPECT_EQ(setting("Used"), "<none>");
    EXPECT_FALSE(basLTFunc::gblnBarReadRuleType);
    EXPECT_EQ(basLTFunc::gintBarReadRuleUsed, 0);
    // The rule in memory keeps the segment loaded before the folder went.
    EXPECT_EQ(basLTFunc::gvarBarReadRule.size(), 1);
}

TEST_F(BarReadRuleEditor, AFileWrittenByAnotherProgramOpensAndItsBadSegmentIsReportedAtTheScan)
{
    // A start that is no number, a start of invalid bytes, a line of 300 digits without a comma,
    // and a good segment after it. Only the first two are listed.
    writeFile("x,y\r\n" + QByteArray("\xff\xfe,4\r\n") + QByteArray(300, '7') + "\r\n9,9\r\n");
    platform::SaveSetting(QStringLiteral("LT"), QStringLiteral("BarReadRule"), QStringLiteral("Type"), QStringLiteral("True"));
    platform::SaveSetting(QStringLiteral("LT"), QStringLiteral("BarReadRule"), QStringLiteral("Used"), QStringLiteral("1"));
    basLTFunc::LoadBarReadRule();
    QStringList listed;
    ASSERT_TRUE(command("mnuBarReadRule", [&](QDialog *d) {
        listed = rows(static_cast<frmBarReadRule *>(d));
        d->reject();
    }));
    // the 300-character start ends the list
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0], "01        x             y");

    // Empties the recorded boxes so that those found after the scan come from the scan.
    platform::seam::clear();
    // Cleared first, so that still being empty after the scan shows that no reader was taken.
    basZE1Main::gstrCurCertId.clear();
    w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
    scan(w->txtRedrBarCode, QStringLiteral("R0000001"));
    EXPECT_FALSE(testsupport::boxTexts().isEmpty());
    EXPECT_TRUE(basZE1Main::gstrCurCertId.isEmpty()) << boxes();
}

// The kind cannot be stored after the new segments were written: the file gets its segments back, so
// the next login does not cut codes by new segments under the old kind.
TEST_F(BarReadRuleEditor, AFailedSettingsWriteIsReportedAndTheWindowStaysOpen)
{
    writeFile("3,8\r\n");
    basLTFunc::LoadBarReadRule();
    // the settings store's file cannot be written: a folder stands in its place
    ASSERT_TRUE(QDir(platform::settingsFolder()).mkpath(QStringLiteral("LT.ini")));
    bool openAfter = false;
    QByteArray fileWhileOpen;
    ASSERT_TRUE(command("mnuBarReadRule", [&](QDialog *d) {
        auto *e = static_cast<frmBarReadRule *>(d);
        testsupport::clickBox(e->optType[0]);
        testsupport::clickBox(e->chkBarReadRule);
        // Makes the new content differ from the file's, so that a file left with the new segments
        // would show.
        add(e, QStringLiteral("12"), QStringLiteral("2"));
        QTest::mouseClick(e->cmdOK, Qt::LeftButton);
        openAfter = e->result() == 0 && frmBarReadRule::exists() && e->isVisible();
        // Read before Cancel, which proves that the failed OK itself put the old segments back.
        fileWhileOpen = fileBytes();
        QTest::mouseClick(e->cmdCancel, Qt::LeftButton);
    }));
    EXPECT_TRUE(openAfter);
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("读者条码读取规则的类型和启用设置保存失败!")});
    EXPECT_FALSE(basLTFunc::gblnBarReadRuleType);
    EXPECT_EQ(basLTFunc::gintBarReadRuleUsed, 0);
    EXPECT_EQ(fileWhileOpen, QByteArray("3,8\r\n"));
    EXPECT_EQ(fileBytes(), QByteArray("3,8\r\n"));
    // Replaces the segments in memory with those on disk, so the last two checks test what a
    // restart would use.
    basLTFunc::LoadBarReadRule();  // as the next login reads it
    ASSERT_EQ(basLTFunc::gvarBarReadRule.size(), 1);
    EXPECT_EQ(basLTFunc::gvarBarReadRule[0].start, QStringLiteral("3"));
}
