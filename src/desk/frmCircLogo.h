#pragma once
// The login window: by turns the start-up progress display, the login form, the change-password
// form and the about box. One panel of controls at a time lies on the picture.
//
// Re-login: the caller selects the login panel, sets m_bReLogin, writes its reason with ShowStatus
// and shows the window modally (platform::runModal). While it is shown gblnDlgOK is false; a
// re-login that ends without a successful login gives the previous worker's login globals back.
// The timed re-login also disables cboUser and hides lblExit and lblUpdate: then only a successful
// login closes the window (Escape and the close button do nothing).
#include "runtime/QueryResult.h"
#include "runtime/forms.h"

#include <QDialog>
#include <QStringList>
#include <optional>

class QLabel;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QWidget;
namespace controls {
class ThemeControl;
}

class frmCircLogo : public QDialog, public basLibCommon::OneInstance<frmCircLogo>
{
    Q_OBJECT
    friend class basLibCommon::OneInstance<frmCircLogo>;

public:
    void ShowStatus(const QString &text);
    // "登录", "修改密码", "关于"; any other text shows no panel.
    void SetMode(const QString &mode);
    QString mode() const { return m_mode; }
    void cmdLogin_Click();
    void lblUpdate_Click();
    void lblExit_Click();
    void cmdSave_Click();
    void cmdCancel_Click();
    void lblViewUpdate_Click();
    void lblViewLicense_Click();
    void lblWebPage_Click();

    void setWorker(const QString &worker);
    void setPassword(const QString &password);

    bool m_bReLogin = false;
    // Every status text shown, in order (the start-up's progress, for the record and for tests).
    QStringList m_statusLog;

    QLabel *imgLogo;
    QFrame *shpBorder;
    QLabel *lblStatus;
    QLabel *lblUser;
    QComboBox *cboUser;
    QLabel *lblPwd;
    QLineEdit *txtPwd;
    QPushButton *cmdLogin;
    QLabel *lblUpdate;
    QLabel *lblExit;
    QLabel *lblNewPwd;
    QLineEdit *txtNewPwd;
    QLabel *lblPwdConfirm;
    QLineEdit *txtPwdConfirm;
    QPushButton *cmdSave;
    QPushButton *cmdCancel;
    QLabel *lblAbout[5];
    QLabel *lblLib;
    QLabel *lblModule;
    QLabel *lblNotice;
    QLabel *lblWebPage;
    QLabel *lblVersion;
    QLabel *lblViewUpdate;
    controls::ThemeControl *themeMain;  // applies the current theme when the window loads
    QLabel *lblViewLicense;
    // The three panels; SetMode shows one of them.
    QWidget *picLogin;
    QWidget *picPwd;
    QWidget *picAbout;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    frmCircLogo();
    ~frmCircLogo() override;
    int DoLogin();
    void login();
    void layoutWindow();
    bool timedReLogin() const;
    // The text typed into the worker box key by key, each judged as a typed key.
    void typeKeys(const QString &text);
    void restoreAfterFailedReLogin();

    QString m_mode;
    bool m_loginRunning = false;
    bool m_closeOnDeactivate = false;

    // The login globals of the worker on the desk, kept while a re-login runs.
    struct LoginGlobals {
        QString wkrNo, wkrPwd, curLoca;
        bool wkrCode2 = false;
        QueryResult userAuth, userLoca;
    };
    std::optional<LoginGlobals> m_beforeReLogin;
};
