#pragma once
// The desk's settings dialog: the working options of the settings store, the sounds of messages,
// locations and desk events, the display font, the MARC delimiter shown, and PDA_ONHOLDING. OK applies
// everything to the running desk at once and stores it; Cancel stores nothing.
#include "runtime/forms.h"

#include <QDialog>
#include <QMap>
#include <QVector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QTabWidget;

class frmOption : public QDialog, public basLibCommon::OneInstance<frmOption>
{
    Q_OBJECT
public:
    static constexpr int KeyRole = Qt::UserRole;      // message id or "L" + location code
    static constexpr int TagRole = Qt::UserRole + 1;  // wave file, empty for none
    static constexpr int IconRole = Qt::UserRole + 2; // "sound" or "no_sound"

    QTabWidget *sstOption;
    QMap<QString, QCheckBox *> chk;  // every check box by its name ("chkShowLended" ...)
    QVector<QRadioButton *> optRetClear;
    QVector<QRadioButton *> optRenewMode;
    QComboBox *cboPay;
    QLabel *lblPay;
    QLineEdit *txtMaxMoney;
    QComboBox *cboRedrChkBar, *cboRedrChkBar2, *cboRedrChkBar3;
    QComboBox *cboRead;
    QComboBox *cboSubId_Rep;
    QLabel *lblFont;
    QPushButton *cmdChangeFont, *cmdDefaultFont;
    QListWidget *lvSound, *lvLocaSound;
    QComboBox *cboFile, *cboLocaFile;
    QLineEdit *txtSearch, *txtLocaSearch;
    QPushButton *cmdPlay, *cmdLocaPlay;
    QComboBox *txtLendSound, *txtRetSound, *txtExceedSound, *txtPwdSound;
    QPushButton *cmdLendSound, *cmdRetSound, *cmdExceedSound, *cmdPwdSound;
    QPushButton *cmdOK, *cmdExit;

    void Form_Load();
    void cmdOK_Click();
    void cmdChangeFont_Click();
    void cmdDefaultFont_Click();

private:
    friend class basLibCommon::OneInstance<frmOption>;
    explicit frmOption(QWidget *parent = nullptr);
    void buildUi();  // the controls as designed; the constructor connects them
    QCheckBox *addCheck(const char *name, const QString &caption, QWidget *parent);
    void cboPay_Click();
    // The kind a kind box shows: the entry its text names, -1 for none.
    static int kindOf(const QComboBox *box);
    void cboRedrChkBar2_Click();
    void cboRedrChkBar3_Click();
    void txtMaxMoney_LostFocus();
    void showFont();
    void fillSoundTabs();
    void selectSoundItem(QListWidget *list, QComboBox *box, QListWidgetItem *item);
    void chooseFile(QListWidget *list, QComboBox *box, int index);
    void search(QListWidget *list, QComboBox *box, const QString &text);
    void play(QComboBox *box);
    QStringList writeSounds();  // what could not be written
    void readForm();
    bool storeDeskSettings();
    bool storeFontSettings();
    bool storePdaOnHolding();

    bool m_loading = false;
};

namespace settings {
// The desk's settings command: the dialog, modally.
void ShowOptions(QWidget *owner);
}
