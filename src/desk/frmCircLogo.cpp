/*
 * Builds a login dialog in code and drives it through panels that SetMode switches by a mode text.
 * Clicks and keys arrive through button signals, eventFilter and the Qt event overrides, and end
 * in the _Click methods. A login runs from cmdLogin_Click to login(), which checks the worker
 * through DoLogin, loads the code data, sets up frmCircMain and then unloads this window.
 * m_loginRunning bars a second login, while gblnDlgOK tells hideEvent whether a re-login succeeded
 * or the saved globals must come back. The mode also decides what Escape, the exit link and a loss
 * of activation do.
 */
#include "desk/frmCircLogo.h"
#include "controls/inputhelpers.h"
#include "controls/legacycontrol.h"
#include "controls/themecontrol.h"
#include "desk/upcalls.h"
#include "desk/frmCircMain.h"
#include "desk/login.h"
#include "desk/seams.h"
#include "platform/modal.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"
#include "runtime/textutil.h"
#include "dialogs/dialogutil.h"
#include "runtime/marc/marcidxpara.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <exception>

using namespace basLibCommon;

using controls::twipsToPx;

namespace {
// These texts are the mode keys that SetMode compares with exactly, so a caller has to pass the
// same characters; a text that differs shows no panel.
const QString kLogin = QStringLiteral("登录");
const QString kChangePwd = QStringLiteral("修改密码");
const QString kAbout = QStringLiteral("关于");

// Paints the background at run time, with no image file. Its size becomes the window's size,
// because layoutWindow takes the dialog's fixed size from the label that holds this pixmap.
QPixmap logoPicture()
{
    QPixmap pic(twipsToPx(6900), twipsToPx(4500));
    QPainter p(&pic);
    QLinearGradient g(0, 0, 0, pic.height());
    g.setColorAt(0, QColor(22, 74, 128));
    g.setColorAt(1, QColor(8, 30, 60));
    // A new pixmap has undefined content, so the gradient must fill the whole rectangle before any
    // text is drawn.
    p.fillRect(pic.rect(), g);
    p.setPen(QColor(236, 242, 250));
    QFont title = p.font();
    title.setPixelSize(26);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(24, 24, pic.width() - 48, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tarvex"));
    QFont sub = p.font();
    sub.setPixelSize(15);
    sub.setBold(false);
    p.setFont(sub);
    p.drawText(QRect(24, 66, pic.width() - 48, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("澄枢文献信息服务系统 · 流通管理"));
    return pic;
}

// Makes a plain label look clickable. QLabel has no clicked signal, so a new link also needs the
// event filter installed in the constructor and its own branch in eventFilter.
QLabel *link(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QString programTitle() { return QGuiApplication::applicationDisplayName(); }
}

// Creation order matters: Qt stacks later siblings above earlier ones, so the picture comes first
// and the panels, links and status line lie on top of it. The Qt parents own the controls, which
// is why the destructor has nothing to delete.
frmCircLogo::frmCircLogo() : QDialog(nullptr)
{
    setObjectName(QStringLiteral("frmCircLogo"));
    imgLogo = label(QStringLiteral("imgLogo"), QString(), this);
    imgLogo->setScaledContents(true);
    imgLogo->setPixmap(logoPicture());
    shpBorder = new QFrame(this);
    shpBorder->setObjectName(QStringLiteral("shpBorder"));
    shpBorder->setFrameShape(QFrame::Box);
    // The frame covers the whole picture, so it lets mouse events through to what lies beneath.
    shpBorder->setAttribute(Qt::WA_TransparentForMouseEvents);
    themeMain = new controls::ThemeControl(this);

    const QString onPicture = QStringLiteral("color: white;");
    picLogin = new QWidget(this);
    picLogin->setObjectName(QStringLiteral("picLogin"));
    picLogin->setGeometry(twipsToPx(3300), twipsToPx(1700), twipsToPx(3300), twipsToPx(1800));
    lblUser = label(QStringLiteral("lblUser"), QStringLiteral("名称："), picLogin);
    lblUser->setStyleSheet(onPicture);
    lblUser->setGeometry(0, 4, twipsToPx(900), 22);
    cboUser = new QComboBox(picLogin);
    cboUser->setObjectName(QStringLiteral("cboUser"));
    // Being editable gives the combo box its line edit; without it lineEdit() would be null where
    // the event filter is installed and used below.
    cboUser->setEditable(true);
    // worker numbers are codes; a word committed all the same is typed into the four characters
    basLibCommon::DeclareBox(cboUser, basLibCommon::BoxTakes::Code);
    cboUser->setGeometry(twipsToPx(900), 0, twipsToPx(2300), 26);
    lblPwd = label(QStringLiteral("lblPwd"), QStringLiteral("口令："), picLogin);
    lblPwd->setStyleSheet(onPicture);
    lblPwd->setGeometry(0, 38, twipsToPx(900), 22);
    txtPwd = new QLineEdit(picLogin);
    txtPwd->setObjectName(QStringLiteral("txtPwd"));
    txtPwd->setEchoMode(QLineEdit::Password);
    basLibCommon::DeclareBox(txtPwd, basLibCommon::BoxTakes::Code);
    txtPwd->setGeometry(twipsToPx(900), 34, twipsToPx(2300), 26);
    cmdLogin = dialogs::plainButton(QStringLiteral("登录"), picLogin, QStringLiteral("cmdLogin"));
    cmdLogin->setGeometry(twipsToPx(900), 72, twipsToPx(1100), 28);

    picPwd = new QWidget(this);
    picPwd->setObjectName(QStringLiteral("picPwd"));
    picPwd->setGeometry(twipsToPx(3000), twipsToPx(1700), twipsToPx(3600), twipsToPx(1800));
    lblNewPwd = label(QStringLiteral("lblNewPwd"), QStringLiteral("新口令："), picPwd);
    lblNewPwd->setStyleSheet(onPicture);
    lblNewPwd->setGeometry(0, 4, twipsToPx(1200), 22);
    txtNewPwd = new QLineEdit(picPwd);
    txtNewPwd->setObjectName(QStringLiteral("txtNewPwd"));
    txtNewPwd->setEchoMode(QLineEdit::Password);
    basLibCommon::DeclareBox(txtNewPwd, basLibCommon::BoxTakes::Code);
    txtNewPwd->setGeometry(twipsToPx(1200), 0, twipsToPx(2300), 26);
    lblPwdConfirm = label(QStringLiteral("lblPwdConfirm"), QStringLiteral("确认口令："), picPwd);
    lblPwdConfirm->setStyleSheet(onPicture);
    lblPwdConfirm->setGeometry(0, 38, twipsToPx(1200), 22);
    txtPwdConfirm = new QLineEdit(picPwd);
    txtPwdConfirm->setObjectName(QStringLiteral("txtPwdConfirm"));
    txtPwdConfirm->setEchoMode(QLineEdit::Password);
    basLibCommon::DeclareBox(txtPwdConfirm, basLibCommon::BoxTakes::Code);
    txtPwdConfirm->setGeometry(twipsToPx(1200), 34, twipsToPx(2300), 26);
    cmdSave = dialogs::plainButton(QStringLiteral("确定"), picPwd, QStringLiteral("cmdSave"));
    cmdSave->setGeometry(twipsToPx(1200), 72, twipsToPx(1000), 28);
    cmdCancel = dialogs::plainButton(QStringLiteral("取消"), picPwd, QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(twipsToPx(2400), 72, twipsToPx(1000), 28);

    picAbout = new QWidget(this);
    picAbout->setObjectName(QStringLiteral("picAbout"));
    picAbout->setGeometry(twipsToPx(300), twipsToPx(1600), twipsToPx(6300), twipsToPx(2300));
    // Captions and value labels are paired by index, so both arrays need the same order and the
    // same length as lblAbout. Row i starts at y = i * 24; the version row, i = 4, is at 96.
    const char *captions[] = {"授权用户：", "模块名称：", "版权声明：", "技术支持：", "版本信息："};
    lblLib = label(QStringLiteral("lblLib"), QString(), picAbout);
    lblModule = label(QStringLiteral("lblModule"), QString(), picAbout);
    lblNotice = label(QStringLiteral("lblNotice"), QStringLiteral("本软件受著作权法保护，仅限授权用户使用。"), picAbout);
    lblWebPage = link(QStringLiteral("lblWebPage"), QStringLiteral("http://www.zovi.example/support"), picAbout);
    lblVersion = label(QStringLiteral("lblVersion"), QString(), picAbout);
    QLabel *values[] = {lblLib, lblModule, lblNotice, lblWebPage, lblVersion};
    for (int i = 0; i < 5; ++i) {
        lblAbout[i] = label(QStringLiteral("lblAbout%1").arg(i), QString::fromUtf8(captions[i]), picAbout);
        lblAbout[i]->setStyleSheet(onPicture);
        lblAbout[i]->setGeometry(0, i * 24, twipsToPx(1300), 22);
        // This also whitens lblWebPage; the link colour set further down replaces it, so that loop
        // has to stay after this one.
        values[i]->setStyleSheet(onPicture);
        values[i]->setGeometry(twipsToPx(1300), i * 24, twipsToPx(5000), 22);
    }
    lblViewUpdate = link(QStringLiteral("lblViewUpdate"), QStringLiteral("查看最新更新"), picAbout);
    lblViewUpdate->setGeometry(twipsToPx(1300), 5 * 24, twipsToPx(2000), 22);
    // Narrows the notice from the loop's 5000 twips to 3500 to make room for the licence link in
    // the same row: 1300 + 3500 = 4800, where the link starts, and 4800 + 1500 = 6300, the panel's
    // width.
    lblNotice->setGeometry(twipsToPx(1300), 2 * 24, twipsToPx(3500), 22);
    lblViewLicense = link(QStringLiteral("lblViewLicense"), QStringLiteral("最终用户许可协议"), picAbout);
    lblViewLicense->setGeometry(twipsToPx(4800), 2 * 24, twipsToPx(1500), 22);

    // These two links are children of the dialog and not of a panel, so hiding a panel does not
    // hide them; SetMode switches them separately.
    lblUpdate = link(QStringLiteral("lblUpdate"), QStringLiteral("修改密码[F1]"), this);
    lblUpdate->setGeometry(twipsToPx(4200), twipsToPx(3500), twipsToPx(1400), 22);
    lblExit = link(QStringLiteral("lblExit"), QStringLiteral("退出"), this);
    lblExit->setGeometry(twipsToPx(5800), twipsToPx(3500), twipsToPx(800), 22);
    lblStatus = label(QStringLiteral("lblStatus"), QString(), this);

    connect(cmdLogin, &QPushButton::clicked, this, [this] { cmdLogin_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // Enter in a box of a panel presses its default button, a hidden one nothing.
    connect(txtPwd, &QLineEdit::textChanged, this, [this] { cmdLogin->setDefault(true); });
    // The default button follows the box being edited, so Enter goes to the button of the panel in
    // use. SetMode also triggers this when it clears a filled confirm box.
    connect(txtPwdConfirm, &QLineEdit::textChanged, this, [this] { cmdSave->setDefault(true); });
    for (QLabel *l : {lblUpdate, lblExit, lblViewUpdate, lblViewLicense, lblWebPage})
        l->installEventFilter(this);
    // The combo box has the focus and hands typed keys to its line edit directly, past any filter there.
    cboUser->installEventFilter(this);
    cboUser->lineEdit()->installEventFilter(this);
    txtPwd->installEventFilter(this);

    // Loading the window.
    imgLogo->setGeometry(0, 0, imgLogo->pixmap().width(), imgLogo->pixmap().height());
    // Needs the picture's geometry from the line before, since the frame, window size and status
    // line are all derived from it.
    layoutWindow();
    const QString linkColour = QStringLiteral("color: rgb(27, 164, 24);");
    for (QLabel *l : {lblUpdate, lblExit, lblViewUpdate, lblViewLicense, lblWebPage})
        l->setStyleSheet(linkColour);
    lblStatus->setStyleSheet(QStringLiteral("color: white;"));
    CenterForm(this, 0);
    m_loginRunning = false;
    // An empty mode matches none of the three keys, so the window starts with the picture and
    // status line alone until a caller picks a panel.
    SetMode(QString());
    themeMain->applyCurrentTheme();
    setWindowTitle(QStringLiteral("Tarvex%1.%2登录 - zovi").arg(ZOVI_VERSION_MAJOR).arg(ZOVI_VERSION_MINOR));
}

frmCircLogo::~frmCircLogo() = default;

// Derives everything from the picture's geometry, so it can be run again at any time with the same
// result. setFixedSize may cause a resizeEvent that calls back here; the size is then unchanged
// and the chain ends.
void frmCircLogo::layoutWindow()
{
    const QRect picture = imgLogo->geometry();
    shpBorder->setGeometry(picture);
    setFixedSize(shpBorder->size());
    const int statusHeight = 20;
    // Measured up from the bottom edge: a 20 pixel line with a gap of 50 twips beneath it, and the
    // same gap at the right.
    lblStatus->setGeometry(picture.left(), height() - twipsToPx(50) - statusHeight, picture.width() - twipsToPx(50), statusHeight);
}

void frmCircLogo::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutWindow();
}

void frmCircLogo::ShowStatus(const QString &text)
{
    m_statusLog << text;
    lblStatus->setText(text);
    // Paints at once instead of queueing an update, because login() keeps the event loop waiting
    // during its loads and the text would otherwise appear late or not at all.
    lblStatus->repaint();
}

// Sets the visibility of all panels and links from the mode, so it can be called from any state
// and repeated. A text that is none of the three keys hides the panels and both links.
void frmCircLogo::SetMode(const QString &mode)
{
    m_mode = mode;
    const bool login = mode == kLogin, change = mode == kChangePwd, about = mode == kAbout;
    lblUpdate->setVisible(login);
    lblExit->setVisible(login || about);
    lblExit->setText(about ? QStringLiteral("关闭") : QStringLiteral("退出"));
    picLogin->setVisible(login);
    picPwd->setVisible(change);
    picAbout->setVisible(about);
    // Emptied on each switch, so a new password typed and then cancelled is not there when the
    // panel is opened again. A caller that still needs the text must read it before calling
    // SetMode.
    txtNewPwd->clear();
    txtPwdConfirm->clear();
    // Makes changeEvent unload the about box once another window becomes active; in the other
    // modes the window stays.
    m_closeOnDeactivate = about;
    // The cursor goes into the panel's first box unless it is in that panel already: the box that had
    // it may just have been hidden, and a worker number typed at start-up would otherwise go nowhere.
    QWidget *panel = login ? picLogin : change ? picPwd : nullptr;
    // isVisibleTo(this) asks whether the box would show if the dialog did, so the test also works
    // before the window is on screen.
    QWidget *focused = focusWidget();
    if (panel && !(focused && panel->isAncestorOf(focused) && focused->isVisibleTo(this))) {
        // A timed re-login has cboUser disabled, and a disabled box cannot take the focus, so the
        // cursor goes to the password instead.
        if (login)
            (cboUser->isEnabled() ? static_cast<QWidget *>(cboUser) : txtPwd)->setFocus();
        else
            txtNewPwd->setFocus();
    }
    if (about) {
        lblModule->setText(programTitle());
        lblVersion->setText(QStringLiteral("%1.%2.%3").arg(ZOVI_VERSION_MAJOR).arg(ZOVI_VERSION_MINOR).arg(ZOVI_VERSION_REVISION));
        lblLib->setText(variantText(GetSysPara(1)));
    }
}

// Sets the text without key events, so the four-character stop in eventFilter does not apply here.
void frmCircLogo::setWorker(const QString &worker) { cboUser->setEditText(worker); }
void frmCircLogo::setPassword(const QString &password) { txtPwd->setText(password); }

// Entry for both the button and Enter in the password box. A Login seam, when set, replaces the
// whole login, including the running flag.
void frmCircLogo::cmdLogin_Click()
{
    if (const auto &seam = desk::Seams().Login) {
        seam(this);
        return;
    }
    if (m_loginRunning)
        return;
    // Must be set before login(), which processes events and can open message boxes; a second
    // click, the exit link or F1 arriving meanwhile then returns at once.
    m_loginRunning = true;
    login();
}

// Failures fall into two groups. A refused worker or a weak password clears m_loginRunning and
// leaves the window open for another try; a failure in the steps after that ends the program. On
// success the window is unloaded as the last step.
void frmCircLogo::login()
{
    // Lets pending paints and other events through before the blocking work, while user input
    // stays queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ShowStatus(QStringLiteral("正在登录..."));
    setCursor(Qt::WaitCursor);
    // Stays false until the very end, so a re-login that stops anywhere before counts as failed in
    // restoreAfterFailedReLogin.
    gblnDlgOK = false;
    try {
        if (DoLogin() != 0) {
            m_loginRunning = false;
            ShowStatus(QStringLiteral("用户登录"));
            unsetCursor();
            return;
        }
        if (!CheckPwdPolicy(txtPwd->text())) {
            // The flag has to be cleared before lblUpdate_Click, which returns at once while a
            // login runs. That call repeats DoLogin with the same entries and then opens the
            // change-password panel.
            m_loginRunning = false;
            unsetCursor();
            lblUpdate_Click();
            lblStatus->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
            ShowStatus(QStringLiteral("请重新设置密码，") + GetPwdPolicyText());
            return;
        }

        // The workstation must serve circulation; both names compared in upper case.
        QueryResult desk;
        gstrSql = QStringLiteral(" SELECT loca_comp_lst.comp_name FROM loca_comp_lst, location_sort ")
            + QStringLiteral("  WHERE upper(loca_comp_lst.comp_name) = ") + SqlStr(gstrComputer.toUpper())
            + QStringLiteral("    AND location_sort.location = loca_comp_lst.location")
            + QStringLiteral("    AND location_sort.oper_type = ") + SqlStr(QStringLiteral("3"));
        // A negative result is a database error; a query that finds nothing gives zero rows and is
        // judged separately below.
        if (DbSelect(gstrSql, desk) < 0) {
            ShowDbError();
            EndProgram();
            return;
        }
        // No row means that this computer is not listed at a location with oper_type 3. ROOT may
        // log in from such a computer, other workers may not.
        if (desk.recordCount() == 0 && gstrWkrNo != QLatin1String("ROOT")) {
            ShowMsg(QStringLiteral("ILT003"));
            EndProgram();
            return;
        }

        ShowStatus(QStringLiteral("用户成功登录，初始化代码数据..."));
        if (basCodeFunc::LoadCodeTables() < 0) {
            ShowMsg(QStringLiteral("E系统初始化出错，启动失败！"));
            EndProgram();
            return;
        }
        // System parameter 47 chooses which routine loads the locations; a value other than "1"
        // takes the second one.
        if (variantText(GetSysPara(47)) == QLatin1String("1"))
            basLTMore::LoadLocations(3);
        else
            basCodeFunc::LoadOperLocations(3);

        // The loads stay ahead of the desk set-up, since frmCircMain::pInitDeskControls builds its
        // lists from globals of basCodeFunc and basBMFunc.
        upcalls::RunLoads(upcalls::LoadAt::Login);
        basBMFunc::LoadMarcIdxIni();

        ShowStatus(QStringLiteral("初始化主窗体..."));
        // Creates the main window at the first login and returns the existing one at a re-login.
        gobjMainForm = frmCircMain::instance();
        if (const auto &seam = desk::Seams().InitializeDesk)
            seam();
        else if (frmCircMain::exists())
            frmCircMain::instance()->pInitialize();
        unsetCursor();
        // At a re-login the desk is already in use, so it is set up again but neither shown nor
        // given a new focus.
        if (!m_bReLogin) {
            frmCircMain::instance()->show();
            if (const auto &seam = desk::Seams().InitDeskFocus)
                seam();
            else if (frmCircMain::exists())
                frmCircMain::instance()->pInitFocus();
        }

        gstrLoginTime = GetSysInfo(0).toString();
        // Must precede UnloadForm: hiding the window runs restoreAfterFailedReLogin, which would
        // put the previous worker's globals back if this were still false.
        gblnDlgOK = true;
        WriteOperLog(QStringLiteral("60042"), {}, {}, {}, QStringLiteral("zovi"), {}, {});
        m_loginRunning = false;
        QWidget *self = this;
        UnloadForm(self);
    } catch (const std::exception &e) {
        // The exception text goes by way of gErr into gudtDbError, so that ShowDbError reports it
        // like a database error.
        RaiseRuntimeError(1000, QString::fromUtf8(e.what()), QStringLiteral("frmCircLogo.cmdLogin_Click"));
        gudtDbError.ErrDesc = gErr.Description;
        ShowDbError();
        EndProgram();
    }
}

// Returns 0 when both the password and module right 4000 are accepted, otherwise -1 with the focus
// on the box to correct. lblUpdate_Click uses it too, so the old password is proved before a new
// one can be set.
int frmCircLogo::DoLogin()
{
    try {
        // Writes the cleaned number back into the box, so " ab12 " becomes "AB12" and later
        // readers such as cmdSave_Click get the same form that was checked.
        cboUser->setEditText(cboUser->currentText().trimmed().toUpper());
        if (CheckLogin(cboUser->currentText(), txtPwd->text()) != 0) {
            txtPwd->setFocus();
            return -1;
        }
        if (!CheckModuleRight(QStringLiteral("4000"), 0, true)) {
            cboUser->setFocus();
            return -1;
        }
        return 0;
    } catch (const std::exception &e) {
        RaiseRuntimeError(1000, QString::fromUtf8(e.what()), QStringLiteral("frmCircLogo.DoLogin"));
        gudtDbError.ErrDesc = gErr.Description;
        ShowDbError();
        // An exception is reported here and turned into an ordinary refusal, so the callers need
        // to handle just zero and non-zero.
        return -1;
    }
}

void frmCircLogo::lblUpdate_Click()
{
    if (m_loginRunning)
        return;
    // The hint appears when both boxes are empty; with one of them filled, DoLogin decides.
    if (cboUser->currentText().isEmpty() && txtPwd->text().isEmpty()) {
        platform::MessageBoxRequest box;
        box.title = QStringLiteral("提示");
        box.text = QStringLiteral("请输入正确的名称以及口令！");
        box.icon = platform::BoxIcon::Warning;
        platform::messageBox(box);
        return;
    }
    if (DoLogin() == 0)
        SetMode(kChangePwd);
}

void frmCircLogo::cmdSave_Click()
{
    // On refusal the panel and the typed text stay for another try.
    if (!ChangePassword(cboUser->currentText(), txtNewPwd->text(), txtPwdConfirm->text()))
        return;
    // Copied before SetMode, which clears txtNewPwd. The login form then already holds the new
    // password, and the worker still has to press login.
    txtPwd->setText(TrimBlanks(txtNewPwd->text()));  // as the password is stored
    SetMode(kLogin);
}

void frmCircLogo::cmdCancel_Click() { SetMode(kLogin); }

// The about box closes without a question. Otherwise an answer of 1 is needed: the first login
// then ends the program, whereas a re-login just closes the window and hideEvent restores the
// previous worker.
void frmCircLogo::lblExit_Click()
{
    QWidget *self = this;
    if (m_mode == kAbout) {
        UnloadForm(self);
        return;
    }
    if (m_loginRunning)
        return;
    if (ShowMsg(QStringLiteral("QCM501")) != 1)
        return;
    // Read before the unload, so that no member is touched once the window may be gone.
    const bool reLogin = m_bReLogin;
    UnloadForm(self);
    if (!reLogin)
        EndProgram();
}

void frmCircLogo::lblWebPage_Click() { QDesktopServices::openUrl(QUrl::fromUserInput(lblWebPage->text())); }

void frmCircLogo::lblViewUpdate_Click()
{
    const auto &show = upcalls::Get().extensions.ShowLastUpdating;
    if (!show)
        return;
    // The about box would close as soon as the viewer takes the focus.
    m_closeOnDeactivate = false;
    show(QStringLiteral("cs.tarvex.ze1"), ProgramFolder() + QStringLiteral("/Update/zovi"));
    // Taken from the mode rather than set to true, so the window does not start closing itself if
    // the mode changed while the viewer was open.
    m_closeOnDeactivate = m_mode == kAbout;
}

void frmCircLogo::lblViewLicense_Click()
{
    const auto &show = upcalls::Get().extensions.ShowTextFile;
    if (!show)
        return;
    m_closeOnDeactivate = false;
    show(gstrPath[2] + QStringLiteral("license.rtf"));
    m_closeOnDeactivate = m_mode == kAbout;
}

// There is no flag for this state; it is read from the controls the caller has set. isHidden() is
// about an explicit hide, so it does not turn true merely because the window itself is not shown.
bool frmCircLogo::timedReLogin() const { return m_bReLogin && lblExit->isHidden() && !cboUser->isEnabled(); }

void frmCircLogo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Saves the globals once per re-login. A further show event before the window is hidden must
    // not overwrite them, as a login attempt may have changed them by then.
    if (m_bReLogin && !m_beforeReLogin) {
        m_beforeReLogin = LoginGlobals{gstrWkrNo, gstrWkrPwd, gstrCurLoca, gblnWkrCode2, gvarUserAuth, gvarUserLoca};
        gblnDlgOK = false;
    }
}

void frmCircLogo::restoreAfterFailedReLogin()
{
    if (!m_beforeReLogin)
        return;
    if (!gblnDlgOK) {
        gstrWkrNo = m_beforeReLogin->wkrNo;
        gstrWkrPwd = m_beforeReLogin->wkrPwd;
        gstrCurLoca = m_beforeReLogin->curLoca;
        gblnWkrCode2 = m_beforeReLogin->wkrCode2;
        gvarUserAuth = m_beforeReLogin->userAuth;
        gvarUserLoca = m_beforeReLogin->userLoca;
    }
    // Dropped after success and failure alike, so the next re-login saves the globals of whoever
    // is on the desk then.
    m_beforeReLogin.reset();
}

void frmCircLogo::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Tied to hiding rather than to a particular exit, so the different ways of closing a re-login
    // need no restoring code of their own.
    restoreAfterFailedReLogin();
}

void frmCircLogo::closeEvent(QCloseEvent *event)
{
    // A close that belongs to an unload already under way must be accepted; sent on to
    // lblExit_Click it would ask the exit question again.
    if (IsUnloading(this)) {
        event->accept();
        return;
    }
    // The close button acts as the exit link; the timed re-login has no way out but a login.
    event->ignore();
    if (!timedReLogin())
        lblExit_Click();
}

// QDialog calls this for Escape. The base version is left out on purpose of the flow here: it
// would hide the dialog without the exit question.
void frmCircLogo::reject()
{
    // On the change-password panel Escape is its 取消; the exit link is hidden there.
    if (m_mode == kChangePwd)
        cmdCancel_Click();
    else if (!timedReLogin())
        lblExit_Click();
}

void frmCircLogo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        lblUpdate_Click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmCircLogo::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Activation changes are reported for gaining as well as losing it, so isActiveWindow() picks
    // out the loss.
    if (event->type() == QEvent::ActivationChange && m_closeOnDeactivate && isVisible() && !isActiveWindow()) {
        QWidget *self = this;
        UnloadForm(self);
    }
}

void frmCircLogo::typeKeys(const QString &text)
{
    // Handling a key may run other code; the guarded pointer turns null if the box is destroyed,
    // and the loop then stops.
    const QPointer<QComboBox> box(cboUser);
    for (const QChar c : text) {
        if (!box)
            return;
        // Drops line breaks, tabs and other control characters that copied text often carries.
        if (!c.isPrint())
            continue;
        // The character travels as the event's text, and the unknown key code keeps it from being
        // taken for Enter or a shortcut. Pasting "AB12XY" into an empty box leaves "AB12", as
        // eventFilter refuses the last two.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(box, &press);
    }
}

// Returning true swallows the event, false lets the watched control handle it. One filter serves
// the links and the two login boxes, so each branch first checks which object is meant.
bool frmCircLogo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == lblUpdate)
            lblUpdate_Click();
        else if (watched == lblExit)
            lblExit_Click();
        else if (watched == lblViewUpdate)
            lblViewUpdate_Click();
        else if (watched == lblViewLicense)
            lblViewLicense_Click();
        else if (watched == lblWebPage)
            lblWebPage_Click();
        // Releases on the boxes match no link and simply pass on to their own control.
        return false;
    }
    if (watched == txtPwd && event->type() == QEvent::FocusIn) {
        // Selects the old password on entry, so the next typed character replaces it.
        txtPwd->selectAll();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Keys can arrive at the combo box or at its line edit, so both are treated alike.
    if (watched == cboUser || watched == cboUser->lineEdit()) {
        if (enter) {
            if (!cboUser->currentText().isEmpty())
                txtPwd->setFocus();
            // Swallowed even when the box is empty, so Enter here cannot press the dialog's
            // default button and start a login.
            return true;
        }
        // Worker numbers are four characters: typing stops there unless text is selected to replace.
        // Only a printable character typed without Ctrl is typing: the other keys leave, delete, close,
        // select, copy or undo as in any box. Pasted text goes in as typed keys, so it stops there too.
        if (key->matches(QKeySequence::Paste)) {
            typeKeys(QGuiApplication::clipboard()->text());
            return true;
        }
        // The length is taken without outer blanks: "AB1 " counts three and accepts another
        // character, "AB12" counts four and does not. With part of "AB12" selected, the character
        // replaces that part.
        if (basLibCommon::TypedChar(key) != 0 && cboUser->currentText().trimmed().size() >= 4
            && !cboUser->lineEdit()->hasSelectedText())
            return true;
    } else if (watched == txtPwd && enter) {
        cmdLogin_Click();
        // Without this the key would go on to the dialog, where cmdLogin may be the default
        // button, and ask for the login a second time.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
