// The settings dialog, opened by the desk's command: what it shows, what OK stores and applies, the
// sound files it writes, and the one box that names what could not be saved.
#include "settingsfixture.h"

#include "circ/deskconfig.h"
#include "controls/commandbar.h"
#include "controls/inputhelpers.h"
#include "desk/deskglobals.h"
#include "desk/login.h"
#include "platform/gbk.h"
#include "platform/settingsstore.h"
#include "platform/sound.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "settings/frmOption.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace basZE1Main;

namespace {
QString setting(const char *key)
{
    return platform::GetSetting(QStringLiteral("zovi"), QStringLiteral("Settings"), QLatin1String(key), QStringLiteral("<none>"));
}
}

class OptionDialog : public SettingsDesk
{
protected:
    QString sound(const char *name) const { return home() + QStringLiteral("/CFG/sound/") + QLatin1String(name); }
    QStringList soundLines(const char *name) const
    {
        QFile f(sound(name));
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("<none>")};
        const QByteArray bytes = f.readAll();
        QStringList lines = platform::fromGbk(bytes).split(QStringLiteral("\r\n"));
        EXPECT_TRUE(bytes.isEmpty() || bytes.endsWith("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // Changes the file only. A test that needs the desk's caches to follow must call
    // LoadSoundSettings afterwards.
    void writeSound(const char *name, const QStringList &lines)
    {
        QFile f(sound(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QString &l : lines)
            f.write(platform::toGbk(l) + "\r\n");
    }
    // Opens the dialog, runs the script on it and answers whether it opened.
    bool options(std::function<void(frmOption *)> script)
    {
        const qsizetype before = platform::seam::shownDialogs().size();
        platform::seam::queueDialog([script](QDialog *d) { script(static_cast<frmOption *>(d)); });
        w->cmdBar_ItemClick(QStringLiteral("mnuOption"));
        // Looks for the name among the dialogs shown since the call instead of counting them,
        // because a script may open a font dialog inside this one.
        return platform::seam::shownDialogs().mid(before).contains(QStringLiteral("frmOption"));
    }
    static QStringList entries(QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
};

TEST_F(OptionDialog, SupervisorOkStoresAndAppliesAtTheDesk)
{
    // a real login of the supervisor: his code2 and his own rights, not flags set by hand
    basLibCommon::gstrWkrNo = QStringLiteral("0002");
    basLibCommon::gblnWkrCode2 = false;
    // the supervisor's code2 must not reach the next test of this program
    const auto signOff = qScopeGuard([] { basLibCommon::gblnWkrCode2 = false; });
    // 0 is a successful login. It has to set the code2 flag itself, as the flag was cleared just
    // above.
    ASSERT_EQ(basLibCommon::CheckLogin(QStringLiteral("0002"), QStringLiteral("2222")), 0);
    ASSERT_TRUE(basLibCommon::gblnWkrCode2);
    // Different values for the reader box and the other three counters show below which of them OK
    // resets.
    w->m_lngRedrTicks = 7;
    w->m_lngLendTicks = w->m_lngRetTicks = w->m_lngSimTicks = 5;
    gintReadBar = 1;
    ASSERT_TRUE(options([](frmOption *f) {
        EXPECT_TRUE(f->cboRead->isEnabled());
        f->chk["chkPrtLend"]->setChecked(true);
        f->cboRead->setCurrentText(QStringLiteral("100毫秒"));
        f->chk["chkCard"]->setChecked(true);
        f->cmdOK->click();
    }));
    EXPECT_EQ(setting("PrtLend"), "1");
    // The delay is stored as its place in the list, 3, while the desk gets 10 ticks for the 100
    // milliseconds.
    EXPECT_EQ(setting("ReadBarIndex"), "3");
    EXPECT_EQ(setting("Card"), "1");
    // The bold flag is stored as a word, whereas the check boxes above are stored as 1.
    EXPECT_EQ(setting("FontBold"), "False");
    EXPECT_EQ(setting("BM_SUBID_REP"), "31");
    EXPECT_EQ(gintPrtLend, 1);
    EXPECT_EQ(gintReadBarTicks, 10);
    // From here the running desk window is checked: OK has to reach it without a restart.
    EXPECT_TRUE(w->cmdBar->item(QStringLiteral("menuReconn"))->isVisible());
    EXPECT_EQ(w->m_intNoHandInput, -1);
    // All three were 5, and the reader box's counter must keep its 7.
    EXPECT_EQ(w->m_lngLendTicks + w->m_lngRetTicks + w->m_lngSimTicks, 0);
    EXPECT_EQ(w->m_lngRedrTicks, 7);
    EXPECT_EQ(boxes(), "");
}

TEST_F(OptionDialog, PayListFollowsOpenPayAndChannels)
{
    // This right enables the payment box; the last part of the test takes it away and finds the
    // box disabled.
    setRights({"4043"});
    // without the open-pay parameter only three types: a stored 4 shows and stores "现金"
    gintOpenPay = 0;
    gintPayMode = 4;
    ASSERT_TRUE(options([](frmOption *f) {
        EXPECT_EQ(f->cboPay->count(), 3);
        EXPECT_EQ(f->cboPay->currentText(), "现金");
        f->cmdOK->click();
    }));
    EXPECT_EQ(setting("PayMode"), "0");

    gintOpenPay = 1;
    gintPayMode = 1;
    gstrAliPay.clear();
    // With a 微信 account set, the dialog shows it in the label and that case expects no box. The
    // 支付宝 account is empty, and that case expects a notice.
    gstrTenPay = QStringLiteral("TEN-1");
    struct Case {
        const char *choice;
        const char *stored;
        const char *box;
    };
    // A notice does not stop a choice from being stored: 支付宝, 银联 and 其他支付 are saved as 4, 6 and 7.
    // For 积分抵扣 the stored value is the 1 that each case starts from.
    const Case cases[] = {{"积分抵扣", "1", "尚不支持积分抵扣方式,请选择其他方式!"},
                          {"支付宝", "4", "支付宝支付尚未对接,仅作对账记录!"},
                          {"微信", "5", ""},
                          {"银联", "6", "银联支付尚未对接,仅作对账记录!"},
                          {"其他支付", "7", "本支付方式尚未对接,仅作对账记录!"}};
    for (const Case &c : cases) {
        // Forgets the boxes of the previous case, since the comparison below is with all boxes
        // recorded.
        platform::seam::clear();
        // Set again for each case, so that no case opens with the choice of the one before.
        gintPayMode = 1;
        QString label;
        ASSERT_TRUE(options([&](frmOption *f) {
            EXPECT_TRUE(f->cboPay->isEnabled());
            f->cboPay->setCurrentIndex(f->cboPay->findText(QString::fromUtf8(c.choice)));
            label = f->lblPay->text();
            f->cmdOK->click();
        })) << c.choice;
        EXPECT_EQ(setting("PayMode"), c.stored) << c.choice;
        EXPECT_EQ(boxes(), c.box) << c.choice;
        if (QByteArray(c.choice) == "微信")
            EXPECT_EQ(label, "TEN-1");
    }

    setRights({});
    ASSERT_TRUE(options([](frmOption *f) {
        EXPECT_FALSE(f->cboPay->isEnabled());
        EXPECT_FALSE(f->chk["chkPDA"]->isEnabled());
        EXPECT_FALSE(f->chk["chkFirstPreg"]->isEnabled());
        EXPECT_FALSE(f->chk["chkRead"]->isEnabled());
        EXPECT_FALSE(f->cboRead->isVisibleTo(f));
        f->cmdExit->click();
    }));
}

TEST_F(OptionDialog, ReaderKindsFontsMoneyAndRenewMode)
{
    gintRedrChkBar = 2;
    // There is no kind 9, so the second box must open with nothing chosen, which also disables the
    // third.
    gintRedrChkBar2 = 9;
    ASSERT_TRUE(options([](frmOption *f) {
        EXPECT_EQ(f->cboRedrChkBar2->currentIndex(), -1);
        EXPECT_FALSE(f->cboRedrChkBar3->isEnabled());
        f->cboRedrChkBar2->setCurrentIndex(4);
        EXPECT_TRUE(f->cboRedrChkBar3->isEnabled());
        // Index 2 is already the first kind, so the second box drops it, and with no second kind
        // the third is disabled again.
        f->cboRedrChkBar2->setCurrentIndex(2);  // the first kind again
        EXPECT_EQ(f->cboRedrChkBar2->currentIndex(), -1);
        EXPECT_FALSE(f->cboRedrChkBar3->isEnabled());
        f->cmdDefaultFont->click();
        EXPECT_EQ(f->lblFont->text(), "宋体 10.5号");
        f->txtMaxMoney->clear();
        // Changing the text in code does not send editingFinished, so the signal that tidies the
        // amount is sent by hand.
        emit f->txtMaxMoney->editingFinished();
        EXPECT_EQ(f->txtMaxMoney->text(), "0.00");
        // Only the last text is compared: -1 becomes "-1.00", so a negative amount is formatted
        // and not turned down.
        for (const char *typed : {"abc", "-1"}) {
            f->txtMaxMoney->setText(QLatin1String(typed));
            emit f->txtMaxMoney->editingFinished();
        }
        EXPECT_EQ(f->txtMaxMoney->text(), "-1.00");
        f->cmdExit->click();
    }));
    EXPECT_EQ(gintRedrChkBar2, -1) << "put right even on Cancel";
    // The default font button changes the globals at once. Cancel does not take that back; it only
    // leaves the settings store alone.
    EXPECT_EQ(basLibCommon::gstrFontName, "宋体");
    EXPECT_EQ(basLibCommon::gstrFontSize, "10.5");
    EXPECT_EQ(setting("FontName"), "<none>") << "Cancel stores nothing";

    // the font dialog's Cancel changes nothing; its OK changes the globals at once
    basLibCommon::gstrFontName = QStringLiteral("Sans");
    QFont chosen;
    ASSERT_TRUE(options([&chosen](frmOption *f) {
        // Queued before the click, because the font dialog runs inside it and needs its script
        // ready by then.
        platform::seam::queueDialog([](QDialog *d) { d->reject(); });
        f->cmdChangeFont->click();
        EXPECT_EQ(basLibCommon::gstrFontName, "Sans");
        platform::seam::queueDialog([&chosen](QDialog *d) {
            auto *fd = qobject_cast<QFontDialog *>(d);
            ASSERT_NE(fd, nullptr);
            QFont font = fd->currentFont();
            // Three points more make sure the accepted font differs from the one the dialog opened
            // with.
            font.setPointSize(font.pointSize() + 3);
            fd->setCurrentFont(font);
            // Read back from the dialog, which may settle on another family or size than the one
            // asked for.
            chosen = fd->currentFont();
            d->accept();
        });
        f->cmdChangeFont->click();
        // Set without editingFinished, so the tidying does not run and OK meets the raw text. The
        // 300 digits also show that the amount is not cut.
        f->txtMaxMoney->setText(QString(300, u'9'));
        f->optRenewMode[0]->setChecked(true);
        f->cmdOK->click();
    }));
    EXPECT_EQ(setting("FontName"), chosen.family());
    EXPECT_EQ(setting("FontSize"), QString::number(chosen.pointSizeF()));
    EXPECT_EQ(setting("FontBold"), chosen.bold() ? "True" : "False");
    EXPECT_EQ(setting("MaxMoney"), QString(300, u'9')) << "stored as typed";
    EXPECT_EQ(setting("ReNew"), "0");
    ASSERT_TRUE(options([](frmOption *f) {
        f->optRenewMode[1]->setChecked(true);
        f->cmdOK->click();
    }));
    EXPECT_EQ(setting("ReNew"), "1");
}

TEST_F(OptionDialog, OutOfRangeValuesOpenWithFallbacks)
{
    // Gives access to the payment box, so that its fallback from mode 9 can be seen and stored.
    setRights({"4043"});
    gintOpenPay = 1;
    gintPayMode = 9;
    gintReadBarIndex = 7;
    gintBmSubIdRep = 65;
    gintRedrChkBar = -5;
    // A font size that is no number only has to let the dialog open and OK go through.
    basLibCommon::gstrFontSize = QStringLiteral("abc");
    ASSERT_TRUE(options([](frmOption *f) {
        EXPECT_EQ(f->cboPay->currentText(), "现金");
        EXPECT_EQ(f->cboRead->currentIndex(), 1);
        EXPECT_EQ(f->cboSubId_Rep->currentIndex(), -1);
        EXPECT_EQ(f->cboRedrChkBar->currentIndex(), 0);
        f->cmdOK->click();
    }));
    EXPECT_EQ(setting("PayMode"), "0");
    EXPECT_EQ(setting("ReadBarIndex"), "1");
    EXPECT_EQ(setting("RedrChkBar"), "0");
    // The box has no entry for 65 and shows none, yet the stored value stays 65. The other three
    // settings checked here are stored as their fallbacks.
    EXPECT_EQ(setting("BM_SUBID_REP"), "65");
}

TEST_F(OptionDialog, PdaRowCreatedInOneTransactionAndReadAtTheNextLogin)
{
    setRights({"4021"});
    // With the row deleted, OK has to insert it. The reload that follows removes it from the
    // desk's parameter cache as well.
    exec("delete from sys_comm_para where sys_para_code = 'PDA_ONHOLDING'");
    ASSERT_EQ(basLibCommon::LoadMsgAndSysPara(), 0);
    gintPdaOnHolding = 0;
    ASSERT_TRUE(options([](frmOption *f) {
        f->chk["chkPDA"]->setChecked(true);
        f->cmdOK->click();
    }));
    // Description and value are joined into one text, so a single query shows that the new row has
    // both.
    EXPECT_EQ(scalar("select sys_para_descr || '|' || sys_para_value from sys_comm_para where sys_para_code = 'PDA_ONHOLDING'"),
              "PDA借阅归还时书刊状态置为“典藏处理中”|1");
    EXPECT_EQ(gintPdaOnHolding, 1);
    // Zeroed so that the 1 can only come back from the parameter cache when the values are read
    // again.
    gintPdaOnHolding = 0;
    w->ReadCircParaValues();
    EXPECT_EQ(gintPdaOnHolding, 1) << "the reloaded cache holds the new value";
    EXPECT_EQ(boxes(), "");

    // without right 4021 the database is never touched
    setRights({});
    // Starts from 1 with the box then cleared, so that a write made without the right would show
    // as a changed value.
    exec("update sys_comm_para set sys_para_value = '1' where sys_para_code = 'PDA_ONHOLDING'");
    gintPdaOnHolding = 1;
    ASSERT_TRUE(options([](frmOption *f) {
        f->chk["chkPDA"]->setChecked(false);
        f->cmdOK->click();
    }));
    EXPECT_EQ(scalar("select sys_para_value from sys_comm_para where sys_para_code = 'PDA_ONHOLDING'"), "1");
}

TEST_F(OptionDialog, SoundListsBoxesAndSearch)
{
    // Empty files are enough, since the list goes by name. The upper-case extension must be listed
    // and the text file left out.
    for (const char *name : {"b.WAV", "a.wav", "c.txt"})
        QFile(sound(name)).open(QIODevice::WriteOnly);
    ASSERT_TRUE(options([&](frmOption *f) {
        // The second and third characters of each key must be LT, so messages such as ECM001 stay
        // out of this list.
        for (int i = 0; i < f->lvSound->count(); ++i)
            EXPECT_EQ(f->lvSound->item(i)->data(frmOption::KeyRole).toString().mid(1, 2), "LT");
        ASSERT_GT(f->lvSound->count(), 2);
        const QStringList files = entries(f->cboFile);
        // The entry for no sound comes first, then the waves sorted by name, so a.wav stands
        // before the demo's alert.wav.
        EXPECT_EQ(files.mid(0, 3), QStringList({"<无>", "a.wav", "alert.wav"}));
        EXPECT_TRUE(files.contains("b.WAV"));
        EXPECT_FALSE(files.contains("c.txt"));
        EXPECT_EQ(entries(f->txtPwdSound), files);

        const QString third = f->lvSound->item(2)->text();
        // The search selects by the beginning of the text. Another item may share these three
        // characters, so only the beginning of the found item is compared.
        f->txtSearch->setText(third.left(3));
        QListWidgetItem *found = f->lvSound->currentItem();
        ASSERT_NE(found, nullptr);
        EXPECT_TRUE(found->text().startsWith(third.left(3)));
        f->txtSearch->setText(QStringLiteral("没有这样开头的消息"));
        EXPECT_EQ(f->lvSound->currentItem(), found) << "an unmatched text changes nothing";

        f->cboFile->setCurrentIndex(1);
        // setCurrentIndex does not send activated, which Qt keeps for a choice by the user, so the
        // test sends it to hand the file to the item.
        emit f->cboFile->activated(1);
        EXPECT_EQ(found->data(frmOption::TagRole).toString(), "a.wav");
        EXPECT_EQ(found->data(frmOption::IconRole).toString(), "sound");
        f->cmdPlay->click();
        f->cmdExit->click();
    }));
    // The play button uses the file just chosen, though nothing has been saved yet.
    EXPECT_EQ(platform::playedSounds(), QStringList({sound("a.wav")}));
    EXPECT_EQ(soundLines("snd.ini"), QStringList({"ELT101,alert.wav", "ECM001,alert.wav"})) << "Cancel writes nothing";
}

// A Ctrl+click or Ctrl+Space on the item the file box edits leaves it shown chosen, and the file chosen
// next goes to it.
TEST_F(OptionDialog, TheSoundItemTheFileBoxEditsStaysShownChosen)
{
    QFile(sound("a.wav")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(options([](frmOption *f) {
        const std::pair<QListWidget *, QComboBox *> tabs[] = {{f->lvSound, f->cboFile}, {f->lvLocaSound, f->cboLocaFile}};
        for (const auto &[list, box] : tabs) {
            SCOPED_TRACE(qPrintable(list->objectName()));
            // Brings the page that holds this list to the front; mouse events need a list that is
            // shown and laid out.
            for (int i = 0; i < f->sstOption->count(); ++i)
                if (f->sstOption->widget(i)->isAncestorOf(list))
                    f->sstOption->setCurrentIndex(i);
            QApplication::processEvents();
            ASSERT_GT(list->count(), 1);
            QListWidgetItem *item = list->item(1);
            const QPoint at = list->visualItemRect(item).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            // In an ordinary list a second click with Ctrl would deselect the item, and the file
            // box would then edit an item not shown as chosen.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
            EXPECT_EQ(list->selectedItems(), QList<QListWidgetItem *>{item});
            QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
            EXPECT_EQ(list->selectedItems(), QList<QListWidgetItem *>{item});
            const int wave = box->findText(QStringLiteral("a.wav"));
            // 0 is the entry for no sound and -1 means not found, so the wave must stand above
            // both.
            ASSERT_GT(wave, 0);
            box->setCurrentIndex(wave);
            emit box->activated(wave);
            EXPECT_EQ(item->data(frmOption::TagRole).toString(), "a.wav");
            EXPECT_EQ(list->selectedItems(), QList<QListWidgetItem *>{item});
        }
        f->cmdExit->click();
    }));
}

// Enter in a search box looks the typed text up again, after the operator has moved on in the list; it
// presses no button and the dialog stays.
TEST_F(OptionDialog, EnterInASearchBoxSearchesAgainAndPressesNoButton)
{
    ASSERT_TRUE(options([](frmOption *f) {
        // QSignalSpy cannot be copied, so the list holds shared pointers to the spies.
        QList<QPair<QString, QSharedPointer<QSignalSpy>>> clicks;
        for (QPushButton *b : f->findChildren<QPushButton *>())
            clicks.append({b->objectName(), QSharedPointer<QSignalSpy>::create(b, &QPushButton::clicked)});
        const std::pair<QLineEdit *, QListWidget *> boxes[] = {{f->txtSearch, f->lvSound}, {f->txtLocaSearch, f->lvLocaSound}};
        for (const auto &[box, list] : boxes) {
            SCOPED_TRACE(qPrintable(box->objectName()));
            ASSERT_GT(list->count(), 1);
            QListWidgetItem *last = list->item(list->count() - 1);
            // If the first row also began with the search text, the search could stop there and
            // the checks below would mean nothing.
            ASSERT_FALSE(list->item(0)->text().startsWith(last->text()));
            box->setText(last->text());
            ASSERT_EQ(list->currentItem()->text(), last->text());
            // Moves away from the match while the text stays the same, so only the Enter below can
            // lead back to it.
            list->setCurrentRow(0);
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_EQ(list->currentItem()->text(), last->text());
            EXPECT_TRUE(f->isVisible());
        }
        // Covers each button found in the dialog, including a default button that Enter would
        // press.
        for (const auto &spy : clicks)
            EXPECT_EQ(spy.second->count(), 0) << qPrintable(spy.first);
        f->cmdExit->click();
    }));
}

// Staff walk the lists with the arrow keys: each item they land on shows its own sound in the file box, and
// a file chosen there goes to that item.
TEST_F(OptionDialog, ArrowKeysInASoundListShowEachItemsSound)
{
    // One message with a sound among others without, so the walk passes both a file name and the
    // entry for no sound.
    writeSound("snd.ini", {"ELT101,alert.wav"});
    basLTFunc::LoadSoundSettings();
    ASSERT_TRUE(options([](frmOption *f) {
        const std::pair<QListWidget *, QComboBox *> tabs[] = {{f->lvSound, f->cboFile}, {f->lvLocaSound, f->cboLocaFile}};
        for (const auto &[list, box] : tabs) {
            SCOPED_TRACE(qPrintable(list->objectName()));
            ASSERT_GT(list->count(), 1);
            if (list == f->lvLocaSound) {  // give the second location a sound by keys alone
                for (int i = 0; i < f->sstOption->count(); ++i)
                    if (f->sstOption->widget(i)->isAncestorOf(list))
                        f->sstOption->setCurrentIndex(i);
                list->setFocus();
                QTest::keyClick(list, Qt::Key_Down);
                box->setFocus();
                // Unlike a change made in code, an arrow key in the closed box counts as a user's
                // choice and sends activated, so the item gets the file.
                QTest::keyClick(box, Qt::Key_Down);
                ASSERT_EQ(list->currentRow(), 1);
                EXPECT_EQ(list->item(1)->data(frmOption::TagRole).toString(), box->currentText());
            }
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Home);
            // The loop has no end condition of its own and leaves at the last row; the row check
            // stops it if an arrow key fails to move on.
            for (int row = 0;; ++row) {
                ASSERT_EQ(list->currentRow(), row);
                const QString tag = list->currentItem()->data(frmOption::TagRole).toString();
                // An item without a sound holds an empty tag, while the box shows "<无>" for it.
                // Standard strings keep Chinese readable in a failure message.
                EXPECT_EQ(box->currentText().toStdString(), (tag.isEmpty() ? QStringLiteral("<无>") : tag).toStdString())
                    << "row " << row;
                if (row + 1 == list->count())
                    break;
                QTest::keyClick(list, Qt::Key_Down);
            }
        }
        f->cmdExit->click();
    }));
}

TEST_F(OptionDialog, OkWritesTheSoundFilesKeepingWhatTheListsDoNotShow)
{
    // XLT999 is a message the list does not show. OK must carry its line over, although no item
    // stands for it.
    writeSound("snd.ini", {"ELT101,alert.wav", "ECM001,alert.wav", "XLT999,ghost.wav"});
    writeSound("snd_loca.ini", {"LL01,gone.wav", "LZZ9,desk.wav"});
    // The fourth line belongs to the password prompt, and removed.wav does not exist. A fifth line
    // is more than the dialog writes back.
    writeSound("other_loca.ini", {"1,lend.wav", "1,return.wav", "1,overdue.wav", "1,removed.wav", "1,fifth.wav"});
    basLTFunc::LoadSoundSettings();  // as the login does
    ASSERT_TRUE(options([](frmOption *f) {
        // a stored file that is gone shows by its name and is kept
        EXPECT_EQ(f->txtPwdSound->currentText(), "removed.wav");
        EXPECT_EQ(f->lvLocaSound->item(0)->data(frmOption::KeyRole).toString(), "LL01");
        EXPECT_EQ(f->cboLocaFile->currentText(), "gone.wav");
        // This is the item for ELT101: once its sound is taken away, that line is gone from
        // snd.ini.
        QListWidgetItem *first = f->lvSound->findItems(QStringLiteral("没有找到该读者!"), Qt::MatchExactly).value(0);
        ASSERT_NE(first, nullptr);
        f->lvSound->setCurrentItem(first);
        // Making an item current in code is not a click, so the click is sent separately to load
        // the item's sound into the file box.
        emit f->lvSound->itemClicked(first);
        EXPECT_EQ(f->cboFile->currentText(), "alert.wav");
        f->cboFile->setCurrentIndex(0);
        emit f->cboFile->activated(0);
        EXPECT_EQ(first->data(frmOption::IconRole).toString(), "no_sound");
        // Choosing no sound here also turns the switch off, so the third line changes from 1 to
        // "0,<无>".
        f->txtExceedSound->setCurrentIndex(0);
        f->cmdOK->click();
    }));
    EXPECT_EQ(soundLines("snd.ini"), QStringList({"ECM001,alert.wav", "XLT999,ghost.wav"}));
    EXPECT_EQ(soundLines("snd_loca.ini"), QStringList({"LL01,gone.wav", "LZZ9,desk.wav"}));
    // Four lines remain of the five, and removed.wav is still named although the file is gone.
    EXPECT_EQ(soundLines("other_loca.ini"), QStringList({"1,lend.wav", "1,return.wav", "0,<无>", "1,removed.wav"}));
    EXPECT_EQ(basLTFunc::gstrOtherLocaSound[2].flag, "0");
    EXPECT_EQ(basLTFunc::gstrOtherLocaSound[3].file, "removed.wav");
    EXPECT_EQ(basCodeFunc::gvarOperLoca.text(2, 8), "gone.wav") << "the caches hold what the files say";

    // no sound at all: an empty snd.ini; "<无>" for the password prompt keeps its switch
    writeSound("snd.ini", {});
    // The caches were not reloaded after the file was emptied, so this also shows that OK does not
    // bring the earlier lines back.
    ASSERT_TRUE(options([](frmOption *f) {
        f->txtPwdSound->setCurrentIndex(0);
        // The switch stays 1 here although no sound is chosen, unlike the third line above, which
        // went to 0.
        f->chk["chkPwdSound"]->setChecked(true);
        f->cmdOK->click();
    }));
    EXPECT_EQ(soundLines("snd.ini"), QStringList());
    EXPECT_EQ(soundLines("other_loca.ini").value(3), "1,<无>");
}

TEST_F(OptionDialog, FailedWritesAreNamedInOneBoxAndTheRestIsStored)
{
    // Without the folder none of the three sound files can be written, so each must be named in
    // the box.
    QDir(home() + QStringLiteral("/CFG/sound")).removeRecursively();
    // the store's folder cannot be made: a plain file stands where its parent should be
    QFile blocker(m_store.path() + QStringLiteral("/blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    platform::setSettingsFolder(blocker.fileName() + QStringLiteral("/zovi"));
    ASSERT_TRUE(options([](frmOption *f) {
        f->chk["chkPrtLend"]->setChecked(true);
        f->cmdOK->click();
    }));
    // The four failures share one box, the settings store first and then the three files.
    EXPECT_EQ(boxes(), "以下设置未能保存：本机参数设置、snd.ini、snd_loca.ini、other_loca.ini");
    EXPECT_EQ(gintPrtLend, 1) << "the desk still takes the choice";
    EXPECT_FALSE(frmOption::exists()) << "the dialog closed";
}

TEST_F(OptionDialog, RefusedPdaStatementsAreNamedAndTheRestIsStored)
{
    setRights({"4021"});
    exec("create function refuse_pda() returns trigger language plpgsql as "
         "$$ begin raise exception 'refused'; end $$");
    // Refuses inserts and updates alike, so the save fails whether it changes the row or creates
    // it.
    exec("create trigger refuse_pda before insert or update on sys_comm_para for each row execute function refuse_pda()");
    gintPdaOnHolding = 0;
    ASSERT_TRUE(options([](frmOption *f) {
        f->chk["chkPDA"]->setChecked(true);
        f->chk["chkPrtLend"]->setChecked(true);
        f->cmdOK->click();
    }));
    // Only the refused setting is named; the check box saved with it must reach the store all the
    // same.
    EXPECT_EQ(boxes(), "以下设置未能保存：PDA借阅归还时书刊状态");
    EXPECT_EQ(setting("PrtLend"), "1");
    EXPECT_EQ(scalar("select sys_para_value from sys_comm_para where sys_para_code = 'PDA_ONHOLDING'"), "0");
    EXPECT_EQ(gintPdaOnHolding, 0) << "this desk's returns keep following the stored value";
}

TEST_F(OptionDialog, LargeAndOddSoundFilesOpenAtOnce)
{
    for (int i = 0; i < 2000; ++i)
        QFile(sound(QString::asprintf("w%04d.wav", i).toLatin1().constData())).open(QIODevice::WriteOnly);
    // The comma in the name tests how a line is split: only the first comma may separate the id
    // from the file.
    QFile(sound("提示,音.wav")).open(QIODevice::WriteOnly);
    // The second line has an id without a comma or a file, so it counts as a message without a
    // sound.
    QStringList lines{QStringLiteral("ELT101,提示,音.wav"), QStringLiteral("ELT102")};
    for (int i = 0; i < 10000; ++i)
        lines << QStringLiteral("EZZ%1,w0001.wav").arg(i);
    writeSound("snd.ini", lines);
    {
        // Appended as raw bytes, because writeSound encodes its text to GBK and takes no
        // ready-made bytes.
        QFile f(sound("snd.ini"));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("ELT103,\xff\xfe.wav\r\n");
    }
    // The first switch is no number and must come back as 0. The third line has an empty file,
    // which is written back as "<无>".
    writeSound("other_loca.ini", {"abc,lend.wav", "1,return.wav", "0,", "1,password.wav", "1,fifth.wav"});
    basLTFunc::LoadSoundSettings();
    QElapsedTimer clock;
    // Started after the files are loaded, so the limit covers the opening of the dialog up to the
    // start of the script.
    clock.start();
    ASSERT_TRUE(options([&clock](frmOption *f) {
        EXPECT_LT(clock.elapsed(), 3000);
        EXPECT_EQ(f->cboFile->count(), 1 + 6 + 2000 + 1);  // "<无>", the demo's waves and ours
        EXPECT_FALSE(f->chk["chkLendSound"]->isChecked()) << "a switch that is no number is off";
        EXPECT_EQ(f->txtExceedSound->currentText(), "<无>");
        QListWidgetItem *item = f->lvSound->findItems(QStringLiteral("没有找到该读者!"), Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr);
        emit f->lvSound->itemClicked(item);
        EXPECT_EQ(f->cboFile->currentText(), "提示,音.wav");
        f->cmdOK->click();
    }));
    const QStringList written = soundLines("snd.ini");
    EXPECT_TRUE(written.contains("ELT101,提示,音.wav"));
    EXPECT_FALSE(written.contains("ELT102")) << "a message without a sound gives no line";
    // The 2 are ELT101 and ELT103, whose undecodable file name does not cost it its line; ELT102
    // has none.
    EXPECT_EQ(written.size(), 2 + 10000) << "the id lines the list does not show are kept";
    EXPECT_EQ(soundLines("other_loca.ini"), QStringList({"0,lend.wav", "1,return.wav", "0,<无>", "1,password.wav"}));
}

TEST_F(OptionDialog, ALendAfterOkPlaysTheChosenLendDoneWave)
{
    // Starts with all four switches off and no files, so a lend sound can come only from the
    // choice made below.
    writeSound("other_loca.ini", {"0,", "0,", "0,", "0,"});
    ASSERT_TRUE(options([](frmOption *f) {
        f->txtLendSound->setCurrentIndex(f->txtLendSound->findText(QStringLiteral("lend.wav")));
        // The file alone is not enough for this test: the switch was 0 and has to be turned on as
        // well.
        f->chk["chkLendSound"]->setChecked(true);
        f->cmdOK->click();
    }));
    // Clears the log, so that lend.wav can only come from the scans below.
    platform::resetSoundLog();
    w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
    scan(w->txtRedrBarCode, QStringLiteral("R0000113"));
    // The book box opens once the reader has been taken; without that the second scan would test
    // nothing.
    ASSERT_TRUE(w->txtLendBookBarCode->isEnabled()) << boxes();
    scan(w->txtLendBookBarCode, QStringLiteral("10000101"));
    // Checks the loan itself first, so that a missing sound is not mistaken for a lend that
    // failed.
    EXPECT_EQ(scalar("select count(*) from lend_lst join item i using (prop_no) where i.bar_code = '10000101'"), "1") << boxes();
    EXPECT_TRUE(platform::playedSounds().contains(sound("lend.wav"))) << platform::playedSounds().join(u'|').toStdString();
}

// The amount box is tidied whenever it is left, also by Tab and by 确认's Alt+O, which presses the
// button without moving the cursor out of the box first.
TEST_F(OptionDialog, MoneyBoxIsTidiedWhenLeftByKeys)
{
    gintPayMode = 1;  // 刷卡: the box is enabled
    QString afterTab;
    ASSERT_TRUE(options([&](frmOption *f) {
        // Qt gives keyboard focus only within the active window, and leaving the box must raise a
        // real focus change.
        QApplication::setActiveWindow(f);
        // Shows the page with the amount box, since a box on a hidden page cannot take the focus.
        f->sstOption->setCurrentIndex(3);
        f->txtMaxMoney->setFocus();
        f->txtMaxMoney->selectAll();
        // Empties the box, so the Tab that follows has to turn nothing into "0.00".
        QTest::keyClick(f->txtMaxMoney, Qt::Key_Backspace);
        QTest::keyClick(f->txtMaxMoney, Qt::Key_Tab);
        afterTab = f->txtMaxMoney->text();
        f->txtMaxMoney->setFocus();
        f->txtMaxMoney->selectAll();
        QTest::keyClicks(f->txtMaxMoney, QStringLiteral("7"));
        // The cursor is still in the box when the shortcut fires, so OK must tidy "7" to "7.00"
        // itself before storing it.
        QTest::keyClick(f->txtMaxMoney, Qt::Key_O, Qt::AltModifier);
        // Waits with the event loop running, because a button pressed by its shortcut need not act
        // before the key call returns.
        QTRY_VERIFY(!f->isVisible());
    }));
    EXPECT_EQ(afterTab, "0.00");
    EXPECT_EQ(setting("MaxMoney"), "7.00");
    EXPECT_EQ(gstrMaxMoney, "7.00");
}

// The loader takes a location line's code after its first character, whatever that is: an old line
// that names a listed location under another letter gives way to the sound chosen for it.
TEST_F(OptionDialog, OddKeysOfTheLocationSoundFileGiveWayToTheSoundChosen)
{
    // XL01 and lL01 both name location L01 once the first character is dropped. The other lines
    // name an unlisted location or lack a code or a sound.
    writeSound("snd_loca.ini", {"XL01,old.wav", "LZZ9,desk.wav", ",nokey.wav", "QZZ9", "L", "lL01,lower.wav"});
    basLTFunc::LoadSoundSettings();
    ASSERT_EQ(basCodeFunc::gvarOperLoca.text(2, 0), "L01");
    ASSERT_TRUE(options([](frmOption *f) {
        QListWidgetItem *first = f->lvLocaSound->item(0);
        ASSERT_EQ(first->data(frmOption::KeyRole).toString(), "LL01");
        const QPoint at = f->lvLocaSound->visualItemRect(first).center();
        QTest::mouseClick(f->lvLocaSound->viewport(), Qt::LeftButton, {}, at);
        // Of the two lines for L01 the later one wins, so the box shows lower.wav and not old.wav.
        EXPECT_EQ(f->cboLocaFile->currentText(), "lower.wav") << "the loader's reading of the old lines";
        f->cboLocaFile->setFocus();
        // Presses Down until an entry above "<无>" is reached, three times at most, so a box that
        // does not react cannot hang the test.
        for (int i = 0; i < 3 && f->cboLocaFile->currentIndex() < 1; ++i)
            QTest::keyClick(f->cboLocaFile, Qt::Key_Down);
        EXPECT_EQ(f->cboLocaFile->currentText(), "alert.wav");
        EXPECT_EQ(first->data(frmOption::TagRole).toString(), "alert.wav");
        // OK puts one LL01 line in place of both old ones; the remaining lines keep their order.
        f->cmdOK->click();
    }));
    // the lines naming other locations, or none the desk lists, stay as they were
    EXPECT_EQ(soundLines("snd_loca.ini"), QStringList({"LL01,alert.wav", "LZZ9,desk.wav", ",nokey.wav", "QZZ9", "L"}));
    // text(2, 0) was L01 above, so this is the sound the desk now holds for that location.
    EXPECT_EQ(basCodeFunc::gvarOperLoca.text(2, 8), "alert.wav");
}

// The second and third reader key kinds are boxes staff type into: a kind emptied there is no kind.
TEST_F(OptionDialog, ASecondOrThirdReaderKindEmptiedByKeysIsStoredAsNone)
{
    gintRedrChkBar = 0;
    gintRedrChkBar2 = 2;
    gintRedrChkBar3 = 4;
    ASSERT_TRUE(options([](frmOption *f) {
        EXPECT_EQ(f->cboRedrChkBar2->currentText(), "姓名");
        f->cboRedrChkBar3->setFocus();
        // Selects the whole text, so that the one key press after it empties the box as staff
        // would.
        QTest::keyClick(f->cboRedrChkBar3, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(f->cboRedrChkBar3, Qt::Key_Delete);
        EXPECT_EQ(f->cboRedrChkBar3->currentText(), "");
        f->cboRedrChkBar2->setFocus();
        QTest::keyClick(f->cboRedrChkBar2, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(f->cboRedrChkBar2, Qt::Key_Backspace);
        EXPECT_FALSE(f->cboRedrChkBar3->isEnabled()) << "no second kind, no third";
        f->cmdOK->click();
    }));
    EXPECT_EQ(gintRedrChkBar2, -1);
    EXPECT_EQ(gintRedrChkBar3, -1);
    // No kind is stored as -1, not as an empty value, and 0 is a kind of its own.
    EXPECT_EQ(setting("RedrChkBar2"), "-1");
    EXPECT_EQ(setting("RedrChkBar3"), "-1");

    // a kind typed in whole is that kind; an earlier kind typed again is none; a text no kind has is none
    ASSERT_TRUE(options([](frmOption *f) {
        f->cboRedrChkBar2->setFocus();
        // The box is empty after the first part, so the typed letters are its whole text; it
        // matches kind 4.
        QTest::keyClicks(f->cboRedrChkBar2, QStringLiteral("EMAIL"));
        EXPECT_TRUE(f->cboRedrChkBar3->isEnabled());
        f->cboRedrChkBar3->setFocus();
        QTest::keyClicks(f->cboRedrChkBar3, QStringLiteral("EMAIL"));  // the second kind again
        f->cmdOK->click();
    }));
    EXPECT_EQ(gintRedrChkBar2, 4);
    // The same text was typed into both boxes, and the earlier box keeps the kind.
    EXPECT_EQ(gintRedrChkBar3, -1);
    ASSERT_TRUE(options([](frmOption *f) {
        f->cboRedrChkBar2->setFocus();
        // The box still holds EMAIL from the last OK, so it is selected first; otherwise the
        // letters would be added to it.
        QTest::keyClick(f->cboRedrChkBar2, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f->cboRedrChkBar2, QStringLiteral("xyz"));
        EXPECT_FALSE(f->cboRedrChkBar3->isEnabled());
        f->cmdOK->click();
    }));
    EXPECT_EQ(gintRedrChkBar2, -1);
}

// The settings' font dialog offers what the desk takes of a font, its name, size and weight: nothing
// to tick for underline or strike-out, and no slanted style of a family that has some.
TEST_F(OptionDialog, TheFontDialogOffersNameSizeAndWeightOnly)
{
    // Takes the first family that has a slanted style. With a family that has none, the check of
    // the styles would pass without proving anything.
    QString slanted;
    for (const QString &family : QFontDatabase::families())
        for (const QString &style : QFontDatabase::styles(family))
            if (slanted.isEmpty() && QFontDatabase::italic(family, style))
                slanted = family;
    ASSERT_FALSE(slanted.isEmpty()) << "no font with a slanted style installed";
    QStringList ticks, styles;
    ASSERT_TRUE(options([&](frmOption *f) {
        platform::seam::queueDialog([&](QDialog *d) {
            for (QCheckBox *box : d->findChildren<QCheckBox *>())
                if (box->isVisible())
                    ticks << box->text();
            // Qt's font dialog holds its lists of families, styles and sizes as direct children,
            // so index 0 is the families and 1 the styles.
            const QList<QListView *> lists = d->findChildren<QListView *>(Qt::FindDirectChildrenOnly);
            ASSERT_EQ(lists.size(), 3);
            // the family clicked in the list of families
            QListView *families = lists[0];
            const QModelIndexList at = families->model()->match(families->model()->index(0, 0), Qt::DisplayRole,
                                                                slanted, 1, Qt::MatchExactly);
            ASSERT_EQ(at.size(), 1);
            // The family may lie far down the list; without scrolling, its rectangle would be
            // outside the part that can be clicked.
            families->scrollTo(at[0]);
            QTest::mouseClick(families->viewport(), Qt::LeftButton, {}, families->visualRect(at[0]).center());
            // Read after the click, when the second list shows the styles of the chosen family.
            for (int r = 0; r < lists[1]->model()->rowCount(); ++r)
                styles << lists[1]->model()->index(r, 0).data().toString();
            d->accept();
        });
        f->cmdChangeFont->click();
        f->cmdExit->click();
    }));
    EXPECT_EQ(ticks, QStringList());
    // An empty list would let the loop below pass without checking a style.
    ASSERT_FALSE(styles.isEmpty());
    for (const QString &style : styles)
        EXPECT_FALSE(QFontDatabase::italic(slanted, style)) << qPrintable(style);
    // The accepted font reaches the globals even though the settings dialog was then left by its
    // exit button.
    EXPECT_EQ(basLibCommon::gstrFontName, slanted);
}
