#pragma once
// The login window: start-up progress display, login panel, change-password panel, about panel.
#include <QDialog>
#include <QStringList>
#include <functional>

class QLabel;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

class frmCircLogo : public QDialog
{
    Q_OBJECT
public:
    static frmCircLogo *instance();
    static bool exists();
    static void unload();

    void ShowStatus(const QString &text);
    void SetMode(const QString &mode);
    QString mode() const { return m_mode; }
    void cmdLogin_Click();

    void setWorker(const QString &worker);
    void setPassword(const QString &password);

    // The login procedure, installed by the login module; until then the button does nothing.
    static void SetLoginHandler(std::function<void(frmCircLogo *)> handler);

    bool m_bReLogin = false;
    // Every status text shown, in order (the start-up's progress, for the record and for tests).
    QStringList m_statusLog;

    QLabel *lblStatus;
    QComboBox *cboUser;
    QLineEdit *txtPwd;
    QPushButton *cmdLogin;
    QWidget *picLogin;
    QWidget *picPwd;
    QWidget *picAbout;

private:
    explicit frmCircLogo(QWidget *parent = nullptr);
    ~frmCircLogo() override;
    QString m_mode;
};
