#include "desk/frmCircLogo.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
frmCircLogo *g_instance = nullptr;
std::function<void(frmCircLogo *)> g_loginHandler;
}

frmCircLogo *frmCircLogo::instance()
{
    if (!g_instance)
        g_instance = new frmCircLogo;
    return g_instance;
}

bool frmCircLogo::exists() { return g_instance != nullptr; }

void frmCircLogo::unload()
{
    delete g_instance;
    g_instance = nullptr;
}

void frmCircLogo::SetLoginHandler(std::function<void(frmCircLogo *)> handler) { g_loginHandler = std::move(handler); }

frmCircLogo::frmCircLogo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCircLogo"));
    setWindowTitle(QStringLiteral("流通管理系统"));
    setFixedSize(6900 / 15, 4500 / 15);
    auto *layout = new QVBoxLayout(this);

    picLogin = new QWidget(this);
    picLogin->setObjectName(QStringLiteral("picLogin"));
    auto *loginLayout = new QVBoxLayout(picLogin);
    auto *lblUser = new QLabel(QStringLiteral("名称："), picLogin);
    lblUser->setObjectName(QStringLiteral("lblUser"));
    cboUser = new QComboBox(picLogin);
    cboUser->setObjectName(QStringLiteral("cboUser"));
    cboUser->setEditable(true);
    auto *lblPwd = new QLabel(QStringLiteral("口令："), picLogin);
    lblPwd->setObjectName(QStringLiteral("lblPwd"));
    txtPwd = new QLineEdit(picLogin);
    txtPwd->setObjectName(QStringLiteral("txtPwd"));
    txtPwd->setEchoMode(QLineEdit::Password);
    cmdLogin = new QPushButton(QStringLiteral("登录"), picLogin);
    cmdLogin->setObjectName(QStringLiteral("cmdLogin"));
    loginLayout->addWidget(lblUser);
    loginLayout->addWidget(cboUser);
    loginLayout->addWidget(lblPwd);
    loginLayout->addWidget(txtPwd);
    loginLayout->addWidget(cmdLogin);
    connect(cmdLogin, &QPushButton::clicked, this, [this] { cmdLogin_Click(); });

    picPwd = new QWidget(this);
    picPwd->setObjectName(QStringLiteral("picPwd"));
    picAbout = new QWidget(this);
    picAbout->setObjectName(QStringLiteral("picAbout"));

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    layout->addWidget(picLogin);
    layout->addWidget(picPwd);
    layout->addWidget(picAbout);
    layout->addStretch();
    layout->addWidget(lblStatus);
    SetMode(QString());
}

frmCircLogo::~frmCircLogo()
{
    if (g_instance == this)
        g_instance = nullptr;
}

void frmCircLogo::ShowStatus(const QString &text)
{
    m_statusLog << text;
    lblStatus->setText(text);
    lblStatus->repaint();
}

void frmCircLogo::SetMode(const QString &mode)
{
    m_mode = mode;
    picLogin->setVisible(mode == QStringLiteral("登录"));
    picPwd->setVisible(mode == QStringLiteral("修改密码"));
    picAbout->setVisible(mode == QStringLiteral("关于"));
}

void frmCircLogo::cmdLogin_Click()
{
    if (g_loginHandler)
        g_loginHandler(this);
}

void frmCircLogo::setWorker(const QString &worker) { cboUser->setEditText(worker); }
void frmCircLogo::setPassword(const QString &password) { txtPwd->setText(password); }
