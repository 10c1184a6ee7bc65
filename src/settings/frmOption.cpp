/*
 * Shows the desk's options, takes the changes and stores them in this computer's settings, the
 * sound files and one database row. Form_Load copies the globals into the boxes; sound choices
 * wait in the data roles of the list items, and most other changes wait in their boxes until OK.
 * The font buttons and the delimiter box write their globals at once. cmdOK_Click reads the form
 * into the globals, stores them, writes the sounds and the PDA row, reloads the caches and stores
 * the font last. Failures are gathered into one message and the window closes all the same.
 */
#include "settings/frmOption.h"

#include "circ/deskconfig.h"
#include "controls/inputhelpers.h"
#include "desk/deskglobals.h"
#include "dialogs/fontchoice.h"
#include "dialogs/windowkit.h"
#include "platform/modal.h"
#include "platform/settingsstore.h"
#include "platform/sound.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "runtime/money.h"
#include "settings/soundfiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <tuple>
#include <utility>

using namespace basLibCommon;
using namespace basZE1Main;

namespace {

// Stands at index 0 of every sound box, so index 0 means no sound throughout.
const QString kNone = QStringLiteral("<无>");
const QString kApp = QStringLiteral("zovi");
const QString kSection = QStringLiteral("Settings");

// A check box, its global and its key, in the order the globals are taken on OK.
struct CheckGlobal {
    const char *name;
    int *global;
};

// The position in this list is the number stored as a reader kind; a changed order would give
// stored settings another meaning.
const QStringList kKinds{QStringLiteral("条码号"), QStringLiteral("证件号"), QStringLiteral("姓名"), QStringLiteral("身份证号"),
                         QStringLiteral("EMAIL"), QStringLiteral("移动电话"), QStringLiteral("其他编号")};
// The character code itself is stored, not its position; the position only links the box's rows to
// the codes.
const QList<int> kDelimiters{31, '|', '@', '$', '^'};

int ticksOf(int index)
{
    // Entries 0 to 4 give 4, 6, 8, 10 and 12. Anything else gives 6, the value of entry 1, which
    // Form_Load also falls back to.
    return index >= 0 && index <= 4 ? 4 + 2 * index : 6;
}

QString singleText(double size)
{
    // Rounded to single precision and written without trailing zeros: 10.5 gives "10.5" and 12
    // gives "12".
    return QString::number(float(size), 'g', 7);
}

void setIcon(QListWidgetItem *item, const QString &file)
{
    const bool has = !file.isEmpty();
    // The state is kept as text beside the picture. Both follow the file name, so this is called
    // whenever an item's TagRole is set.
    item->setData(frmOption::IconRole, has ? QStringLiteral("sound") : QStringLiteral("no_sound"));
    item->setIcon(QApplication::style()->standardIcon(has ? QStyle::SP_MediaVolume : QStyle::SP_MediaVolumeMuted));
}

// Shows the file in the box: its entry when there is one, else the name as typed; "<无>" for none.
void showFile(QComboBox *box, const QString &file)
{
    // Both forms of no sound occur: the lists hold an empty name, while other_loca.ini can hold
    // the "<无>" text itself.
    if (file.isEmpty() || file == kNone) {
        box->setCurrentIndex(0);
        return;
    }
    const int at = box->findText(file, Qt::MatchExactly);
    if (at > 0) {
        box->setCurrentIndex(at);
    } else {
        // A name that is not among the folder's files is shown without an index. Index 0 would
        // turn it into no sound on the next save; this way currentText still returns the stored
        // name.
        box->setCurrentIndex(-1);
        box->setEditText(file);
    }
}
}

frmOption::frmOption(QWidget *parent)
    : QDialog(parent)
{
    // Comes first because the connections below need the widgets and the check boxes entered in
    // chk.
    buildUi();

    const std::tuple<QListWidget *, QComboBox *, QLineEdit *, QPushButton *> soundTabs[] = {
        {lvSound, cboFile, txtSearch, cmdPlay}, {lvLocaSound, cboLocaFile, txtLocaSearch, cmdLocaPlay}};
    for (const auto &[lv, box, find, trial] : soundTabs) {
        // Copied into plain variables because lambdas cannot capture structured bindings before
        // C++20.
        QListWidget *l = lv;
        QComboBox *b = box;
        QLineEdit *s = find;
        // A click on another row fires this and the next signal. selectSoundItem only shows the
        // item's file, so running twice does no harm.
        connect(l, &QListWidget::itemClicked, this, [this, l, b](QListWidgetItem *item) { selectSoundItem(l, b, item); });
        // staff walk the list with the arrow keys as often as they click it
        connect(l, &QListWidget::currentItemChanged, this, [this, l, b](QListWidgetItem *item) { selectSoundItem(l, b, item); });
        // activated comes only from a user's choice, so setting the box from code does not write
        // back into the list item.
        connect(b, &QComboBox::activated, this, [this, l, b](int index) { chooseFile(l, b, index); });
        connect(s, &QLineEdit::textChanged, this, [this, l, b](const QString &t) { search(l, b, t); });
        connect(s, &QLineEdit::returnPressed, this, [this, l, b, s] { search(l, b, s->text()); });
        connect(trial, &QPushButton::clicked, this, [this, b] { play(b); });
    }
    const std::pair<QPushButton *, QComboBox *> eventSounds[] = {
        {cmdLendSound, txtLendSound}, {cmdRetSound, txtRetSound}, {cmdExceedSound, txtExceedSound}, {cmdPwdSound, txtPwdSound}};
    for (const auto &[trial, box] : eventSounds) {
        QComboBox *b = box;
        connect(trial, &QPushButton::clicked, this, [this, b] { play(b); });
    }
    connect(cboPay, &QComboBox::currentIndexChanged, this, [this] { cboPay_Click(); });
    // a kind chosen from the list or typed: the list's choice shows as the box's text
    connect(cboRedrChkBar2, &QComboBox::editTextChanged, this, [this] { cboRedrChkBar2_Click(); });
    connect(cboRedrChkBar3, &QComboBox::editTextChanged, this, [this] { cboRedrChkBar3_Click(); });
    // The chosen delimiter goes into the global at once; storeFontSettings writes it to the
    // settings on OK.
    connect(cboSubId_Rep, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < kDelimiters.size())
            gintBmSubIdRep = kDelimiters[index];
    });
    connect(txtMaxMoney, &QLineEdit::editingFinished, this, [this] { txtMaxMoney_LostFocus(); });
    connect(cmdChangeFont, &QPushButton::clicked, this, [this] { cmdChangeFont_Click(); });
    connect(cmdDefaultFont, &QPushButton::clicked, this, [this] { cmdDefaultFont_Click(); });
    // Choosing "<无>" also takes the tick away, as writeSounds does again on OK.
    connect(txtLendSound, &QComboBox::activated, this, [this](int i) {
        if (i == 0)
            chk["chkLendSound"]->setChecked(false);
    });
    connect(txtRetSound, &QComboBox::activated, this, [this](int i) {
        if (i == 0)
            chk["chkRetSound"]->setChecked(false);
    });
    // The exceed sound can be ticked only while the return sound is on.
    connect(chk["chkRetSound"], &QCheckBox::toggled, this, [this](bool on) { chk["chkExceedSound"]->setEnabled(on); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { reject(); });
}

QCheckBox *frmOption::addCheck(const char *name, const QString &caption, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    // The same name is the key by which Form_Load, readForm and the sound routines find the box.
    // Looking up a name that was not added here yields a null pointer.
    chk.insert(QLatin1String(name), box);
    return box;
}

void frmOption::Form_Load()
{
    m_loading = true;
    CenterForm(this, 0);

    // An entry's position is its pay mode, 0 for 现金 up to 7 for 其他支付; readForm maps the texts back
    // to the same numbers. Without the extra entries a stored mode above 2 falls back to 0.
    cboPay->clear();
    cboPay->addItems({QStringLiteral("现金"), QStringLiteral("刷卡"), QStringLiteral("预付款扣除")});
    if (gintOpenPay == 1) {
        cboPay->addItems({QStringLiteral("积分抵扣"), QStringLiteral("支付宝"), QStringLiteral("微信"), QStringLiteral("银联"),
                          QStringLiteral("其他支付")});
    }
    {
        // Filling the box has already made entry 0 current. Resetting it quietly to -1 makes the
        // next setCurrentIndex a real change, so cboPay_Click runs for mode 0 as well.
        const QSignalBlocker quiet(cboPay);
        cboPay->setCurrentIndex(-1);
    }
    cboPay->setCurrentIndex(gintPayMode >= 0 && gintPayMode < cboPay->count() ? gintPayMode : 0);
    const bool byCard = cboPay->currentText() == QStringLiteral("刷卡");
    chk["chkOutPut"]->setEnabled(byCard);
    txtMaxMoney->setEnabled(byCard);
    // Without this right the box shows the mode but cannot be changed. The false keeps
    // CheckModuleRight from putting up its refusal message.
    cboPay->setEnabled(CheckModuleRight(QStringLiteral("4043"), 0, false));

    const CheckGlobal shown[] = {
        {"chkWindow", &gintWindow},       {"chkOutPut", &gintOutPut},         {"chkChgAcct", &gintChgAcct},
        {"chkCard", &gintCard},           {"chkShowLended", &gintShowLended}, {"chkFineLend", &gintLendFine},
        {"chkFineRet", &gintRetFine},     {"chkVolt", &gintDealVolt},         {"chkYNRet", &gintChkRet},
        {"chkAttment", &gintAttment},     {"chkPic", &gintRedrPic},           {"chkPrtExceed", &gintPrtExceed},
        {"chkPrtLend", &gintPrtLend},     {"chkTime", &gintRedrTime},         {"chkRtn", &gintReturnNew},
        {"chkShowDetl", &gintShowDetl},   {"chkReleLend", &gintShowReleLend}, {"chkReleRet", &gintShowReleRet},
        {"chkVoltMax", &gintVoltMax},     {"chkOldForm", &gintShowBook},      {"chkDebtShow", &gintDebtShow},
        {"chkReleTip", &gintReleTip},     {"chkFirstPreg", &gintFirstPreg},   {"chkBookBar", &gintBookBar},
        {"chkRead", &gintReadBar},        {"chkRedrBarMask", &gintRedrBarMask}};
    // Only a value of exactly 1 shows as ticked. readForm writes back 1 or 0, so any other stored
    // value becomes 0 on OK.
    for (const CheckGlobal &c : shown)
        chk[QLatin1String(c.name)]->setChecked(*c.global == 1);
    txtMaxMoney->setText(gstrMaxMoney);
    chk["chkYNRet"]->setVisible(true);
    chk["chkFirstPreg"]->setEnabled(CheckModuleRight(QStringLiteral("4016"), 0, false));

    cboRead->clear();
    cboRead->addItems({QStringLiteral("40毫秒"), QStringLiteral("60毫秒"), QStringLiteral("80毫秒"), QStringLiteral("100毫秒"),
                       QStringLiteral("120毫秒")});
    cboRead->setCurrentIndex(gintReadBarIndex >= 0 && gintReadBarIndex <= 4 ? gintReadBarIndex : 1);
    // Kind 5 answers from gblnWkrCode2 and does not look at the right's code, so none is given.
    const bool supervisor = CheckModuleRight(QString(), 5, false);
    chk["chkRead"]->setEnabled(supervisor);
    cboRead->setEnabled(supervisor);
    cboRead->setVisible(supervisor);

    chk["chkPDA"]->setChecked(gintPdaOnHolding == 1);
    chk["chkPDA"]->setEnabled(CheckModuleRight(QStringLiteral("4021"), 0, false));

    optRetClear[gintClear == 1 ? 0 : 1]->setChecked(true);
    // Any other value chooses neither button here, and readForm keeps the old value if none is
    // chosen.
    if (gintReNew == 0 || gintReNew == 1)
        optRenewMode[gintReNew]->setChecked(true);

    fillSoundTabs();

    showFont();
    cboSubId_Rep->clear();
    for (int code : kDelimiters)
        cboSubId_Rep->addItem(QString(QChar(code)));
    // A code that is not in the list gives -1: the box shows no choice and the global stays as it
    // is until an entry is picked.
    cboSubId_Rep->setCurrentIndex(kDelimiters.indexOf(gintBmSubIdRep));

    // Out-of-range kinds are put right in the desk's globals, whether or not the dialog is confirmed.
    if (gintRedrChkBar < 0 || gintRedrChkBar > 6)
        gintRedrChkBar = 0;
    // The first kind must always be one of the list, so it falls back to 0; the second and third
    // may be absent, which is -1.
    if (gintRedrChkBar2 < 0 || gintRedrChkBar2 > 6)
        gintRedrChkBar2 = -1;
    if (gintRedrChkBar3 < 0 || gintRedrChkBar3 > 6)
        gintRedrChkBar3 = -1;
    for (QComboBox *box : {cboRedrChkBar, cboRedrChkBar2, cboRedrChkBar3}) {
        // Clearing and filling would otherwise run the duplicate checks while the other boxes are
        // still half set.
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItems(kKinds);
        box->setCurrentIndex(-1);
    }
    // Set in this order because the second kind is checked against the first, and the third
    // against both.
    cboRedrChkBar->setCurrentIndex(gintRedrChkBar);
    cboRedrChkBar2->setCurrentIndex(gintRedrChkBar2);
    // Called directly as well: setting -1 on a box already at -1 sends no signal, and the third
    // box's enabled state would not be set.
    cboRedrChkBar2_Click();
    cboRedrChkBar3->setCurrentIndex(gintRedrChkBar3);
    cboRedrChkBar3_Click();

    sstOption->setCurrentIndex(0);
    m_loading = false;
}

void frmOption::cboPay_Click()
{
    lblPay->clear();
    const QString text = cboPay->currentText();
    if (text == QStringLiteral("积分抵扣")) {
        ShowMsg(QStringLiteral("I尚不支持积分抵扣方式,请选择其他方式!"));
        // a stored 3 would come back here for ever: the first entry then
        const int back = gintPayMode >= 0 && gintPayMode < cboPay->count() && gintPayMode != 3 ? gintPayMode : 0;
        // gintPayMode still holds the mode from before the window's changes, so a stored 5 goes
        // back to 微信. The change of index runs this method again, and that run fills lblPay.
        cboPay->setCurrentIndex(back);
        return;
    }
    const QMap<QString, QString> channels{{QStringLiteral("支付宝"), gstrAliPay},
                                          {QStringLiteral("微信"), gstrTenPay},
                                          {QStringLiteral("银联"), gstrUnionPay},
                                          {QStringLiteral("其他支付"), gstrOtherPay}};
    // For the other pay modes the label stays empty, as cleared above.
    if (channels.contains(text))
        lblPay->setText(channels.value(text));
}

int frmOption::kindOf(const QComboBox *box)
{
    // Goes by the text, since these boxes can be typed into and the index may not follow: 姓名 typed
    // by hand answers 2. Text that is no kind answers -1.
    return box->findText(box->currentText().trimmed(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

namespace {
void showNoKind(QComboBox *box)
{
    box->setCurrentIndex(-1);
    // A typed kind can stand in the box while its index is already -1. Setting the index then
    // changes nothing, and only this empties the box.
    box->clearEditText();
}
}

void frmOption::cboRedrChkBar2_Click()
{
    const int at = kindOf(cboRedrChkBar2);
    // The test for at >= 0 keeps two empty boxes from counting as a duplicate. Emptying the box
    // runs this method again through its signal; that run finds no kind and stops there.
    if (at >= 0 && at == cboRedrChkBar->currentIndex())
        showNoKind(cboRedrChkBar2);
    // A third kind can be entered only once the second box holds a valid one.
    cboRedrChkBar3->setEnabled(kindOf(cboRedrChkBar2) >= 0);
}

void frmOption::cboRedrChkBar3_Click()
{
    const int at = kindOf(cboRedrChkBar3);
    // The third kind has to differ from both others, or it is emptied.
    if (at >= 0 && (at == cboRedrChkBar->currentIndex() || at == kindOf(cboRedrChkBar2)))
        showNoKind(cboRedrChkBar3);
}

void frmOption::txtMaxMoney_LostFocus()
{
    if (txtMaxMoney->text().isEmpty())
        txtMaxMoney->setText(QStringLiteral("0.00"));
    bool ok = false;
    const Money amount = Money::parse(txtMaxMoney->text(), &ok);
    // Text that does not parse as an amount stays as typed.
    if (ok)
        txtMaxMoney->setText(amount.text());
}

void frmOption::showFont()
{
    // The label is built from the globals, so both font buttons change those first and then call
    // this.
    lblFont->setText(gstrFontName + u' ' + gstrFontSize + QStringLiteral("号"));
    SetCtlFont(lblFont);
    SetCtlFont(cboSubId_Rep);
}

void frmOption::cmdChangeFont_Click()
{
    // Opens on the font the label shows, so accepting at once keeps the current choice.
    QFontDialog dialog(lblFont->font(), this);
    dialog.setObjectName(QStringLiteral("dlgOpen"));
    dialogs::offerOnlyTaken(dialog, dialogs::FontTaken::NameSizeBold);
    if (platform::runModal(&dialog) != QDialog::Accepted)
        return;
    const QFont font = dialog.selectedFont();
    // The choice takes effect in the globals here; the settings get it in storeFontSettings on OK.
    gstrFontName = font.family();
    gstrFontSize = singleText(font.pointSizeF());
    gblnFontBold = font.bold();
    showFont();
}

void frmOption::cmdDefaultFont_Click()
{
    gstrFontName = QStringLiteral("宋体");
    // Goes through singleText so that the default is written the same way as a size chosen in the
    // dialog.
    gstrFontSize = singleText(10.5);
    gblnFontBold = false;
    showFont();
}

// ---- sounds -------------------------------------------------------------------------------------

void frmOption::fillSoundTabs()
{
    lvSound->clear();
    lvLocaSound->clear();
    const QueryResult &messages = gvarMsgCache;
    for (int i = 0; i < messages.recordCount(); ++i) {
        const QString id = messages.text(i + 2, 0);
        // Only messages whose second to third characters are LT are listed: an id such as "ELT001"
        // passes, "ECM504" does not.
        if (id.mid(1, 2) != QLatin1String("LT"))
            continue;
        auto *item = new QListWidgetItem(messages.text(i + 2, 1), lvSound);
        // KeyRole holds the key the sound file uses and TagRole the file name. From here on
        // TagRole is the working copy, which chooseFile changes and writeSounds reads.
        item->setData(KeyRole, id);
        const QString file = messages.text(i + 2, 2);
        item->setData(TagRole, file);
        setIcon(item, file);
    }

    QDir waves(basLTFunc::SoundFolder());
    waves.setNameFilters({QStringLiteral("*.wav")});
    waves.setFilter(QDir::Files);
    waves.setSorting(QDir::Name | QDir::IgnoreCase);
    // "<无>" goes in ahead of the sorted file names, which gives it index 0 in all six boxes.
    QStringList entries{kNone};
    entries << waves.entryList();
    for (QComboBox *box : {cboFile, cboLocaFile, txtLendSound, txtRetSound, txtExceedSound, txtPwdSound}) {
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItems(entries);
    }

    // This has to follow the filling of the boxes, because showFile looks the name up among their
    // entries. An empty list has no first item to show.
    if (lvSound->count() > 0) {
        lvSound->setCurrentRow(0);
        selectSoundItem(lvSound, cboFile, lvSound->item(0));
    }
    const QueryResult &locations = basCodeFunc::gvarOperLoca;
    for (int i = 0; i < locations.recordCount(); ++i) {
        auto *item = new QListWidgetItem(locations.text(i + 2, 1), lvLocaSound);
        // Location keys get an "L" in front of the code from column 0; column 8 holds the sound
        // file.
        item->setData(KeyRole, QStringLiteral("L") + locations.text(i + 2, 0));
        const QString file = locations.text(i + 2, 8);
        item->setData(TagRole, file);
        setIcon(item, file);
    }
    if (lvLocaSound->count() > 0) {
        lvLocaSound->setCurrentRow(0);
        selectSoundItem(lvLocaSound, cboLocaFile, lvLocaSound->item(0));
    }

    basLTFunc::LoadSoundSettings();
    // The order is the index into gstrOtherLocaSound and the line order of other_loca.ini, so this
    // table and the one in writeSounds must stay alike.
    const QPair<QComboBox *, const char *> others[] = {
        {txtLendSound, "chkLendSound"}, {txtRetSound, "chkRetSound"}, {txtExceedSound, "chkExceedSound"}, {txtPwdSound, "chkPwdSound"}};
    for (int k = 0; k < 4; ++k) {
        const basLTFunc::OtherLocaSound &sound = basLTFunc::gstrOtherLocaSound[k];
        showFile(others[k].first, sound.file);
        chk[QLatin1String(others[k].second)]->setChecked(sound.flag.toInt() == 1);
    }
    // toggled fires only on a change, so the state is set here once for a box that kept its value.
    chk["chkExceedSound"]->setEnabled(chk["chkRetSound"]->isChecked());
}

void frmOption::selectSoundItem(QListWidget *, QComboBox *box, QListWidgetItem *item)
{
    // The list sends a null item when it is cleared or has no current item left.
    if (!item)
        return;
    const QSignalBlocker quiet(box);
    showFile(box, item->data(TagRole).toString());
}

void frmOption::chooseFile(QListWidget *list, QComboBox *box, int index)
{
    QListWidgetItem *item = list->currentItem();
    if (!item)
        return;
    // "<无>" is kept as an empty name in the item, which setIcon shows as muted. Nothing is written
    // to disk until OK.
    const QString file = index <= 0 ? QString() : box->itemText(index);
    item->setData(TagRole, file);
    setIcon(item, file);
}

void frmOption::search(QListWidget *list, QComboBox *box, const QString &text)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        // The first item that begins with the text wins, with case observed. An emptied search box
        // matches the first item, and a text without a match leaves the selection alone.
        if (item->text().startsWith(text)) {
            list->setCurrentItem(item);
            // Needed when the found item is already current, because then no change signal comes.
            selectSoundItem(list, box, item);
            list->scrollToItem(item);
            return;
        }
    }
}

void frmOption::play(QComboBox *box)
{
    // Index 0 is "<无>". A name shown without an index still plays.
    if (box->currentIndex() == 0 || box->currentText().isEmpty())
        return;
    // Folder and name are joined as they are, so the folder has to bring its own closing
    // separator.
    platform::playSoundAsync(basLTFunc::SoundFolder() + box->currentText());
}

QStringList frmOption::writeSounds()
{
    QStringList failed;
    auto listFile = [&failed](QListWidget *list, const QString &name, int nameFrom) {
        QList<QPair<QString, QString>> assignments;
        QStringList keys;
        for (int i = 0; i < list->count(); ++i) {
            const QString key = list->item(i)->data(KeyRole).toString();
            keys << key;
            assignments.append({key, list->item(i)->data(TagRole).toString()});
        }
        // The lines already in the file go into the merge together with the list's keys; a file
        // that cannot be read counts as having no lines.
        const QStringList old = basLTFunc::ReadTextLines(basLTFunc::SoundFolder() + name).value_or(QStringList());
        // A failed file is noted by name and the others are still written.
        if (!settings::WriteSoundFile(name, settings::MergeSoundLines(assignments, keys, old, nameFrom)))
            failed << name;
    };
    listFile(lvSound, QStringLiteral("snd.ini"), 0);
    listFile(lvLocaSound, QStringLiteral("snd_loca.ini"), 1);

    const QPair<QComboBox *, const char *> others[] = {
        {txtLendSound, "chkLendSound"}, {txtRetSound, "chkRetSound"}, {txtExceedSound, "chkExceedSound"}, {txtPwdSound, "chkPwdSound"}};
    QStringList lines;
    for (int k = 0; k < 4; ++k) {
        QComboBox *box = others[k].first;
        QCheckBox *check = chk[QLatin1String(others[k].second)];
        // For the first three sounds "<无>" clears the tick before the flag is taken. The fourth,
        // the password sound, keeps its tick whatever the file.
        if (k < 3 && box->currentIndex() == 0)
            check->setChecked(false);
        basLTFunc::gstrOtherLocaSound[k].flag = check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        basLTFunc::gstrOtherLocaSound[k].file = box->currentText();
        // A line is flag, comma, file: "1,ding.wav" for a ticked sound, "0,<无>" for a lend sound
        // without a file.
        lines << basLTFunc::gstrOtherLocaSound[k].flag + u',' + box->currentText();
    }
    if (!settings::WriteSoundFile(QStringLiteral("other_loca.ini"), lines))
        failed << QStringLiteral("other_loca.ini");
    return failed;
}

// ---- OK -----------------------------------------------------------------------------------------

void frmOption::cmdOK_Click()
{
    // Alt+O presses 确认 with the cursor still in the amount box: leave it as a click would.
    if (txtMaxMoney->hasFocus())
        txtMaxMoney_LostFocus();
    // Has to run before the stores, which write the globals and not the boxes.
    readForm();
    QStringList failed;
    const bool stored = storeDeskSettings();
    failed << writeSounds();
    if (!storePdaOnHolding())
        failed << QStringLiteral("PDA借阅归还时书刊状态");

    // The reload follows the sound files and the PDA row, so that it finds the new values.
    LoadMsgAndSysPara();
    basLTFunc::LoadSoundSettings();

    // storeFontSettings stands first in the condition so that it runs even when the desk settings
    // failed. Both failures share one name at the head of the list.
    if (!storeFontSettings() || !stored)
        failed.prepend(QStringLiteral("本机参数设置"));
    if (!failed.isEmpty())
        ShowMsg(QStringLiteral("E以下设置未能保存：") + failed.join(QStringLiteral("、")));
    accept();
}

// The boxes into the desk's settings in memory.
void frmOption::readForm()
{
    auto checked = [this](const char *name) { return chk[QLatin1String(name)]->isChecked() ? 1 : 0; };
    gintShowLended = checked("chkShowLended");
    gintLendFine = checked("chkFineLend");
    gintRetFine = checked("chkFineRet");
    gintDealVolt = checked("chkVolt");
    gintChkRet = checked("chkYNRet");
    gintClear = optRetClear[0]->isChecked() ? 1 : 0;
    // With neither button chosen the old value stays, which matches Form_Load leaving both alone
    // for an unknown value.
    if (optRenewMode[0]->isChecked())
        gintReNew = 0;
    else if (optRenewMode[1]->isChecked())
        gintReNew = 1;
    const QString payText = cboPay->currentText();
    struct Channel {
        QString text;
        int mode;
        const QString *setting;
        const char *message;
    };
    // The modes 4 to 7 are the positions these entries have in cboPay.
    const Channel channels[] = {{QStringLiteral("支付宝"), 4, &gstrAliPay, "I支付宝支付尚未对接,仅作对账记录!"},
                                {QStringLiteral("微信"), 5, &gstrTenPay, "I微信支付尚未对接,仅作对账记录!"},
                                {QStringLiteral("银联"), 6, &gstrUnionPay, "I银联支付尚未对接,仅作对账记录!"},
                                {QStringLiteral("其他支付"), 7, &gstrOtherPay, "I本支付方式尚未对接,仅作对账记录!"}};
    // 现金 has no branch of its own; it is what remains when no other text matches.
    int payMode = 0;
    if (payText == QStringLiteral("刷卡"))
        payMode = 1;
    else if (payText == QStringLiteral("预付款扣除"))
        payMode = 2;
    for (const Channel &c : channels) {
        if (payText == c.text) {
            // The notice appears when the channel has no text set up; the mode is taken either
            // way.
            if (c.setting->isEmpty())
                ShowMsg(QString::fromUtf8(c.message));
            payMode = c.mode;
        }
    }
    gintPayMode = payMode;
    gintWindow = checked("chkWindow");
    gintOutPut = checked("chkOutPut");
    gstrMaxMoney = txtMaxMoney->text();
    gintChgAcct = checked("chkChgAcct");
    gintCard = checked("chkCard");
    gintAttment = checked("chkAttment");
    gintRedrPic = checked("chkPic");
    gintPrtExceed = checked("chkPrtExceed");
    gintPrtLend = checked("chkPrtLend");
    gintRedrTime = checked("chkTime");
    gintReturnNew = checked("chkRtn");
    gintShowDetl = checked("chkShowDetl");
    gintShowReleLend = checked("chkReleLend");
    gintShowReleRet = checked("chkReleRet");
    gintVoltMax = checked("chkVoltMax");
    gintShowBook = checked("chkOldForm");
    gintDebtShow = checked("chkDebtShow");
    gintReleTip = checked("chkReleTip");
    gintFirstPreg = checked("chkFirstPreg");
    gintBookBar = checked("chkBookBar");
    gintReadBar = checked("chkRead");
    gintReadBarIndex = cboRead->currentIndex();
    // Worked out from the index each time. Only the index is stored, so both must be set together.
    gintReadBarTicks = ticksOf(gintReadBarIndex);
    gintRedrChkBar = cboRedrChkBar->currentIndex();
    // Read by text like the checks above. An empty or unknown kind is stored as -1, which
    // Form_Load reads back as none.
    gintRedrChkBar2 = kindOf(cboRedrChkBar2);
    gintRedrChkBar3 = kindOf(cboRedrChkBar3);
    gintRedrBarMask = checked("chkRedrBarMask");
}

namespace {
bool store(const char *key, const QString &value) { return platform::SaveSetting(kApp, kSection, QLatin1String(key), value); }
}

// The desk's settings into this computer's settings; false when any could not be written.
bool frmOption::storeDeskSettings()
{
    bool ok = true;
    const QPair<const char *, int> values[] = {
        {"ShowLended", gintShowLended}, {"LendFine", gintLendFine},     {"RetFine", gintRetFine},
        {"DealVolt", gintDealVolt},     {"Clear", gintClear},           {"ReNew", gintReNew},
        {"ChkRet", gintChkRet},         {"PayMode", gintPayMode},       {"Window", gintWindow},
        {"OutPut", gintOutPut}};
    // store stands before ok, so the remaining values are still written after one has failed. With
    // ok first, the && would skip them.
    for (const auto &[key, value] : values)
        ok = store(key, QString::number(value)) && ok;
    ok = store("MaxMoney", gstrMaxMoney) && ok;
    const QPair<const char *, int> rest[] = {
        {"ChgAcct", gintChgAcct},           {"Card", gintCard},               {"Attment", gintAttment},
        {"RedrPic", gintRedrPic},           {"PrtExceed", gintPrtExceed},     {"PrtLend", gintPrtLend},
        {"RedrTime", gintRedrTime},         {"ReturnNew", gintReturnNew},     {"ShowDetl", gintShowDetl},
        {"ShowReleLend", gintShowReleLend}, {"ShowReleRet", gintShowReleRet}, {"VoltMax", gintVoltMax},
        {"ShowBook", gintShowBook},         {"DebtShow", gintDebtShow},       {"ReleTip", gintReleTip},
        {"FirstPreg", gintFirstPreg},       {"BookBar", gintBookBar},         {"ReadBar", gintReadBar},
        {"ReadBarIndex", gintReadBarIndex}, {"RedrChkBar", gintRedrChkBar},   {"RedrChkBar2", gintRedrChkBar2},
        {"RedrChkBar3", gintRedrChkBar3},   {"RedrBarMask", gintRedrBarMask}};
    for (const auto &[key, value] : rest)
        ok = store(key, QString::number(value)) && ok;
    return ok;
}

// The font and the subject setting, written after the caches are reloaded.
bool frmOption::storeFontSettings()
{
    bool ok = store("FontName", gstrFontName);
    ok = store("FontSize", gstrFontSize) && ok;
    // The bold flag is stored as the words True and False, unlike the check boxes, which are
    // stored as 1 and 0.
    ok = store("FontBold", gblnFontBold ? QStringLiteral("True") : QStringLiteral("False")) && ok;
    return store("BM_SUBID_REP", QString::number(gintBmSubIdRep)) && ok;
}

// The library-wide PDA setting, when it changed: its row is written before the caches are reloaded, so a
// later login reads the new value, and this desk's returns follow the stored value only.
bool frmOption::storePdaOnHolding()
{
    const int pda = chk[QStringLiteral("chkPDA")]->isChecked() ? 1 : 0;
    // A worker without the right has the box disabled, and an unchanged value needs no write; both
    // count as success without touching the database.
    if (!chk[QStringLiteral("chkPDA")]->isEnabled() || pda == gintPdaOnHolding)
        return true;
    // The database calls answer 0 for success. Each step runs only while ok holds, so the first
    // failure skips the rest and ends in the rollback.
    bool ok = DbBeginTrans() == 0;
    QueryResult present;
    ok = ok && DbSelect(QStringLiteral(" select 1 from SYS_COMM_PARA where SYS_PARA_CODE = 'PDA_ONHOLDING' "), present) == 0;
    // The update below changes nothing where the row is missing, so it is first inserted with '0'
    // in the same transaction.
    if (ok && present.recordCount() == 0)
        ok = LIB_DB_Execute(QStringLiteral(" insert into SYS_COMM_PARA (SYS_PARA_CODE, SYS_PARA_DESCR, SYS_PARA_VALUE) "
                                           " values ('PDA_ONHOLDING', 'PDA借阅归还时书刊状态置为“典藏处理中”', '0' ) ")) == 0;
    ok = ok && LIB_DB_Execute(QStringLiteral(" update SYS_COMM_PARA set SYS_PARA_VALUE = ") + SqlStr(QString::number(pda)) +
                              QStringLiteral(" where SYS_PARA_CODE = 'PDA_ONHOLDING' ")) == 0;
    ok = ok && DbCommitTrans() == 0;
    if (ok) {
        // The global follows only after the commit, so on a failure this desk goes on with the old
        // value.
        gintPdaOnHolding = pda;
        return true;
    }
    // Undoes a row inserted before a later step failed; cmdOK_Click then names the setting in its
    // message.
    DbRollback();
    ClearDbError();
    return false;
}

namespace settings {

void ShowOptions(QWidget *owner)
{
    frmOption *w = frmOption::instance();
    // Fills the boxes from the globals on every showing, so box changes left by an earlier cancel
    // are gone.
    w->Form_Load();
    dialogs::runOwned(w, owner);
    UnloadForm(w);
}
}
