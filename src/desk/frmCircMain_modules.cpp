// Switching to the other modules of the library system, the upgrade program, and the import of a
// barcode file into the lend or return box.
#include "desk/frmCircMain.h"

#include "desk/liveupdate.h"
#include "desk/seams.h"
#include "platform/gbk.h"
#include "platform/modal.h"
#include "platform/process.h"
#include "platform/settingsstore.h"
#include "platform/sound.h"
#include "platform/windowfinder.h"
#include "runtime/basLibCommon.h"
#include "dialogs/windowkit.h"
#include "runtime/fileutil.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>

using namespace basLibCommon;

namespace {
QString programFolder() { return mUtility::SetPathSlash(LocalPath(gstrPath[0]), true); }

// Whether reading the line failed rather than met the file's end: a line cut short before the end, or
// the file device's own error. A last line without its line break is read whole.
bool readFailed(const QIODevice &file, const QByteArray &line)
{
    if (const auto *f = qobject_cast<const QFileDevice *>(&file); f && f->error() != QFileDevice::NoError)
        return true;
    return !line.endsWith('\n') && !file.atEnd();
}

QString productTitle()
{
    return QStringLiteral("澄枢文献信息服务系统Tarvex%1.%2").arg(ZOVI_VERSION_MAJOR).arg(ZOVI_VERSION_MINOR);
}

#ifdef Q_OS_WIN
const QString kUpgradeProgram = QStringLiteral("LiveUpdate.exe");
#else
const QString kUpgradeProgram = QStringLiteral("LiveUpdate");
#endif

// The open dialog for another upgrade program. It lists the folder's files and folders, not names of
// one ending (only one platform gives its programs one), nor by permission: with one in the filter the
// file model hides every entry that has another permission too, which is all of them. Whether the
// file runs is checked once it is chosen. Empty when nothing was chosen.
QString chooseUpgradeProgram(QWidget *owner, const QString &folder)
{
    QFileDialog dialog(owner, QStringLiteral("选择升级执行程序"), folder, QStringLiteral("执行程序 (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    if (platform::runModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
}

bool isProgram(const QString &path)
{
    const QFileInfo file(path);
    return file.isFile() && file.isExecutable();
}

void showNotAProgram(const QString &path)
{
    ShowMsg(QStringLiteral("E%1\n不是可以运行的程序，升级没有进行。").arg(QDir::toNativeSeparators(path)));
}

// Enter in a box, as the scanner gives it after the code.
void pressEnter(QLineEdit *box)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(box, &release);
}
}

int frmCircMain::SwitchModule(const QString &key)
{
    for (const SiblingModule &m : SiblingModules()) {
        if (QLatin1String(m.key) != key)
            continue;
        if (platform::raiseWindowByTitle(productTitle() + QStringLiteral(" - ") + QString::fromUtf8(m.name)))
            return 1;
        // The worker and the stored password, as one argument "worker/password".
        platform::startDetached(programFolder() + QLatin1String(m.program), {gstrWkrNo + u'/' + gstrWkrPwd});
        return 2;
    }
    return 0;
}

QString mCommonPlus3::EditionsArgument(const QString &moduleCode, int major, int minor, int revision)
{
    return QStringLiteral("editions=%1:%2.%3.%4").arg(moduleCode).arg(major).arg(minor).arg(revision, 4, 10, QLatin1Char('0'));
}

void mCommonPlus3::RunLiveUpdate(const QString &moduleCode, QWidget *owner)
{
    const QString folder = programFolder();
    const QString stored = platform::GetSetting(QStringLiteral("zovi"), QStringLiteral("Settings"), QStringLiteral("UpdateExcute"),
                                                folder + kUpgradeProgram);
    QString program = stored;
    bool chosen = false;
    if (!QFile::exists(program)) {
        platform::MessageBoxRequest ask;
        ask.title = QStringLiteral("提示");
        ask.text = QStringLiteral("没有找到默认的智能升级程序，是否选择新的升级程序文件？");
        ask.icon = platform::BoxIcon::Question;
        ask.yesNoCancel = true;
        if (platform::messageBox(ask) != platform::kAnswerYes)
            return;
        program = chooseUpgradeProgram(owner, folder);
        if (program.isEmpty())
            return;
        // a file that is no program is neither stored nor started
        if (!isProgram(program)) {
            showNotAProgram(program);
            return;
        }
        chosen = true;
        platform::SaveSetting(QStringLiteral("zovi"), QStringLiteral("Settings"), QStringLiteral("UpdateExcute"), program);
    }
    if (platform::runAndWait(program, {gstrWkrNo, gstrWkrPwd,
                                       EditionsArgument(moduleCode, ZOVI_VERSION_MAJOR, ZOVI_VERSION_MINOR, ZOVI_VERSION_REVISION)})
        == 0)
        return;
    // One that could not be started (no right to run it, not a format the system runs): a choice made
    // now is taken back, so the next upgrade asks again.
    if (chosen)
        platform::SaveSetting(QStringLiteral("zovi"), QStringLiteral("Settings"), QStringLiteral("UpdateExcute"), stored);
    showNotAProgram(program);
}

void frmCircMain::pImportBarFile()
{
    // One import at a time: a second one while lines are fed is ignored.
    if (m_blnImporting) {
        platform::beep();
        return;
    }
    if (m_intMode == 0 && txtRedrBarCode->isEnabled()) {
        ShowMsg(QStringLiteral("E先输入读者条码"));
        return;
    }
    QFileDialog dialog(this, QString(), QString(), QStringLiteral("条码文件*.txt (*.txt)"));
    dialog.setFileMode(QFileDialog::AnyFile);
    if (platform::runModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    if (!QFile::exists(path))
        return;
    std::unique_ptr<QIODevice> device;
    if (const auto &seam = desk::Seams().OpenBarcodeFile) {
        device = seam(path);
    } else {
        device = std::make_unique<QFile>(path);
        if (!device->open(QIODevice::ReadOnly))
            device.reset();
    }
    if (!device)
        return;
    QIODevice &file = *device;
    QPointer<frmCircMain> self(this);
    m_blnImporting = true;
    int lineNo = 0;
    while (!file.atEnd()) {
        // the window repaints and its timers run, but a scan or click of the operator between the lines
        // is refused with a beep instead of being handled in between
        {
            const dialogs::BusyGuard between(this, m_blnBusy);
            QCoreApplication::processEvents();
        }
        if (!self)
            return;  // the window was closed meanwhile
        ++lineNo;
        QByteArray raw = file.readLine();
        // a file on a share that went away: what was fed stays fed, but the import did not finish
        if (readFailed(file, raw)) {
            m_blnImporting = false;
            ShowMsg(QStringLiteral("E条码文件读到第%1行时出错，导入中止，此行及以后的条码均未处理。\n%2")
                        .arg(lineNo)
                        .arg(file.errorString()));
            return;
        }
        while (raw.endsWith('\n') || raw.endsWith('\r'))
            raw.chop(1);
        const QString code = platform::fromGbk(raw).trimmed().toUpper();
        if (code.isEmpty())
            break;
        QLineEdit *box = m_intMode == 0 ? txtLendBookBarCode : m_intMode == 1 ? txtRetBookBarCode : nullptr;
        if (!box)
            continue;
        box->setText(code);
        pressEnter(box);
        if (!self)
            return;
    }
    m_blnImporting = false;
    ShowMsg(QStringLiteral("ICM300"));
}
