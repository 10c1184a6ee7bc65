/*
 * Starts the lending desk program and holds a few globals that the start fills. Main runs the
 * steps in a fixed order behind the logo window: configuration, work folders, database, messages
 * and parameters, code lists, version check and finally the login, which can be filled from the
 * command line. A failed required step shows its message and ends the program, while missing work
 * folders only bring a warning. The other functions are steps of this start.
 */
#include "desk/basZE1Main.h"
#include "desk/deskalerts.h"
#include "desk/frmCircLogo.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "platform/inputwait.h"
#include "platform/modal.h"
#include "platform/privateprofile.h"
#include "platform/windowfinder.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"
#include "runtime/workfolders.h"
#include "runtime/marc/marcidxpara.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>

#include <unistd.h>
#include <memory>
#include <optional>

namespace basZE1Main {

QString gstrCommand;
QString gstrRedrFieldCap[40];
QString gstrRedrFieldCol[40];
QString gstrRedrFieldFlag[40];

namespace {
const char kTitle[] = "澄枢文献信息服务系统";

void plainBox(const QString &text, platform::BoxIcon icon)
{
    platform::MessageBoxRequest box;
    box.title = QString::fromUtf8(kTitle);
    box.text = text;
    box.icon = icon;
    platform::messageBox(box);
}
}

bool PrevInstance()
{
    static std::unique_ptr<QLockFile> lock;
    // The lock is static and held until the process ends. A second call in the same process finds
    // its own lock and answers false instead of trying the file again.
    if (lock)
        return false;
    // one lock per user account: a desk of another account on the machine is no copy of this one
    const QString scope = platform::programScope();
    // For user id 1000 and scope "test" the file is zovi-desk-1000-test.lock in the temp folder.
    auto candidate = std::make_unique<QLockFile>(QDir::tempPath() + QStringLiteral("/zovi-desk-%1").arg(::getuid())
                                                 + (scope.isEmpty() ? QString() : u'-' + scope) + QStringLiteral(".lock"));
    // With 0 a lock never counts as stale by age. The Qt default of 30 seconds would let a second
    // copy take over from one that has simply been running longer.
    candidate->setStaleLockTime(0);
    if (!candidate->tryLock(0))
        return true;
    lock = std::move(candidate);
    return false;
}

int HasLendLstAllView()
{
    using namespace basLibCommon;
    // One row is enough, as only the success of the select matters. An error gives 0, anything
    // else -1, and the shared gstrSql, gintRet and gvarResult are overwritten.
    gstrSql = QStringLiteral("select * from qylt_lend_lst_all limit 1");
    gintRet = DbSelect(gstrSql, gvarResult);
    return gintRet < 0 ? 0 : -1;
}

int LoadReaderShowIni()
{
    const QString path =
        basLibCommon::LocalPath(basLibCommon::GetSysInfo(14).toString() + QStringLiteral("LT\\ze1_readershow.ini"));
    for (int i = 0; i < 40; ++i) {
        QString value;
        // The keys run from R000 to R039, one for each slot of the three arrays.
        const int n = platform::getPrivateProfileString(QStringLiteral("读者"),
                                                        QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')),
                                                        QString(), &value, 256, path);
        // A missing or empty key leaves its slot as it was, and the loop goes on.
        if (n == 0)
            continue;
        const int nul = value.indexOf(QChar(0));
        if (nul >= 0)
            value.truncate(nul);
        // A value "a:b:c" puts a into Cap, b into Col and c into Flag; further parts are ignored.
        const QStringList parts = value.split(u':');
        gstrRedrFieldCap[i] = parts.value(0);
        // A value with too few parts ends the whole load with -1. Slots already read and this
        // one's first part stay filled, and later keys are not read. Main does not look at the
        // result, so the start goes on.
        if (parts.size() < 2)
            return -1;
        gstrRedrFieldCol[i] = parts[1];
        if (parts.size() < 3)
            return -1;
        gstrRedrFieldFlag[i] = parts[2];
    }
    return 0;
}

void Main(const QString &commandLine)
{
    using namespace basLibCommon;
    frmCircLogo *logo = nullptr;
    try {
        frmCircMain::instance();  // loaded, not shown
        logo = frmCircLogo::instance();
        // The start connects and reads the codes while the window shows: what is typed or clicked into
        // it meanwhile would land in the login's boxes once it is done.
        std::optional<platform::InputWait> starting;
        // Kept in an optional so the wait can end at a chosen point after the login. On an early
        // return or an exception its destructor ends it.
        starting.emplace();
        logo->SetMode(QString());
        logo->show();
        logo->setCursor(Qt::WaitCursor);
        // Lets the window paint before the blocking steps below.
        QCoreApplication::processEvents();

        logo->ShowStatus(QStringLiteral("检查程序是否已经运行..."));
        // A second copy is only announced; the start continues after the box.
        if (PrevInstance())
            plainBox(QStringLiteral("正在运行一个 ") + QApplication::applicationDisplayName() + QStringLiteral(" 实例！"),
                     platform::BoxIcon::Information);

        logo->ShowStatus(QStringLiteral("取系统环境变量..."));
        if (InitSysConfig() < 0) {
            ShowMsg(QStringLiteral("E系统环境出错，启动失败！"));
            EndProgram();
            return;
        }
        // Told once here: the log writers only beep, at every lend and return.
        const QStringList unmade = MakeWorkFolders();
        if (!unmade.isEmpty())
            plainBox(QStringLiteral("程序文件夹下的以下文件夹无法建立，错误日志、每日流通日志和写入其中的文件将会丢失，"
                                    "请与系统管理员联系：\n")
                         + unmade.join(u'\n'),
                     platform::BoxIcon::Warning);

        logo->ShowStatus(QStringLiteral("连接数据库..."));
        if (LIB_DB_Connect() < 0) {
            ShowDbError();
            EndProgram();
            return;
        }

        logo->ShowStatus(QStringLiteral("初始化系统使用的基本数据..."));
        if (LoadMsgAndSysPara() < 0) {
            ShowMsg(QStringLiteral("E系统初始化出错，启动失败！"));
            EndProgram();
            return;
        }
        if (basBMFunc::InitMarcIdxPara() < 0) {
            ShowMsg(QStringLiteral("E系统初始化出错，启动失败！"));
            EndProgram();
            return;
        }

        upcalls::RunLoads(upcalls::LoadAt::Start);
        LoadReaderShowIni();
        basLTMore::LoadCampus();
        int limitRows = 1;  // each pick list below 1000 rows
        basLTMore::LoadItemLists(limitRows);
        basLTMore::LoadCreditTypes();
        upcalls::Call(upcalls::Get().extensions.RunAutoUpdate);

        // Stands before the login, so a client whose version differs from system parameter 99
        // never gets that far.
        if (ClientVersionText() != variantText(GetSysPara(99))) {
            plainBox(QStringLiteral("客户端和服务端版本不一致。"), platform::BoxIcon::Error);
            EndProgram();
            return;
        }

        logo->ShowStatus(QStringLiteral("用户登录"));
        logo->SetMode(QStringLiteral("登录"));

        gstrCommand = commandLine;
        {
            // The terminal-client switch is no worker number: a first word "-t" as the login check
            // reads words, parted by blanks and tabs, goes with the separators round it.
            const auto separator = [](QChar c) { return c == u' ' || c == u'\t'; };
            qsizetype at = 0;
            while (at < gstrCommand.size() && separator(gstrCommand[at]))
                ++at;
            // The switch must be a whole word: "-t 12/ab" leaves "12/ab", while "-test" stays
            // untouched. Without the switch, leading blanks are kept, since only the position
            // moved.
            if (gstrCommand.mid(at, 2) == QLatin1String("-t")
                && (at + 2 == gstrCommand.size() || separator(gstrCommand[at + 2]))) {
                at += 2;
                while (at < gstrCommand.size() && separator(gstrCommand[at]))
                    ++at;
                gstrCommand = gstrCommand.mid(at);
            }
        }
        if (!gstrCommand.isEmpty()) {
            // Only the first slash parts the text: "0012/a/b" gives worker "0012" and password
            // "a/b". Without a slash everything is the worker and the password is empty, and the
            // login is still tried.
            const int slash = gstrCommand.indexOf(u'/');
            QString worker;
            if (slash < 0) {
                worker = gstrCommand;
                gstrCommand.clear();
            } else {
                worker = gstrCommand.left(slash);
                gstrCommand = gstrCommand.mid(slash + 1);
            }
            logo->setWorker(worker);
            logo->setPassword(gstrCommand);
            logo->cmdLogin_Click();
        }

        gintHasLendLstAll = HasLendLstAllView();
        // Input is let through again here, after the automatic login and the last query.
        starting.reset();
        // The login may have closed the window by now, so its existence is checked before the
        // pointer is used.
        if (frmCircLogo::exists())
            logo->unsetCursor();
    } catch (const ProgramEnded &) {
        // Passed on untouched, so that an intended end of the program is not reported as an error
        // by the handler below.
        throw;
    } catch (const std::exception &e) {
        // Comes first because the description shown below is read back from gErr.
        RaiseRuntimeError(1000, QString::fromUtf8(e.what()), QStringLiteral("basZE1Main.Main"));
        gudtDbError.ErrKind = 0;
        gudtDbError.ErrDesc = gErr.Description;
        ShowDbError();
        basLTMore::CloseWaitMsg();
        EndProgram();
    }
}
}
