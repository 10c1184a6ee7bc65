/*
 * Matches a copy's location code against the location table, then starts that location's sound and
 * raises one reused notice window. The one-argument PromptLocation supplies the global table; the
 * other accepts a result with the same column layout. The wait box calls are handed on to the
 * dialogs helpers.
 */
#include "desk/deskalerts.h"

#include "platform/sound.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "dialogs/frmPush.h"
#include "dialogs/windowkit.h"
#include "runtime/forms.h"

#include <QLabel>
#include <QThread>
#include <exception>

namespace basLTMore {

void PromptLocation(const QString &strLoca) { PromptLocation(basCodeFunc::gvarOperLoca, strLoca); }

void PromptLocation(const QueryResult &operLoca, const QString &strLoca)
{
    try {
        int row = -1;
        // Data rows are numbered from 2, so three records occupy rows 2, 3 and 4.
        for (int i = 2; i < operLoca.recordCount() + 2; ++i) {
            if (operLoca.text(i, 0) == strLoca) {
                row = i;
                break;
            }
        }
        if (row < 0 || operLoca.text(row, 8).isEmpty())
            return;
        QThread::msleep(20);
        // the alert is the notice; a sound file gone or no player on the machine leaves it silent
        platform::playSoundAsync(basLibCommon::LocalPath(basLibCommon::GetSysInfo(14).toString()
                                                         + QStringLiteral("sound\\") + operLoca.text(row, 8)),
                                 platform::Unplayable::Silent);
        frmPush *push = frmPush::instance();
        push->setWindowTitle(QStringLiteral("馆藏地提示"));
        push->lblInfo->setText(QStringLiteral("书刊馆藏地：\r\n\r\n") + operLoca.text(row, 1));
        // Brings the reused notice out of a minimised state, which show() alone would keep.
        push->setWindowState(Qt::WindowNoState);
        push->show();
    } catch (const std::exception &) {
    }
}

void ShowWaitMsg(const QString &strMsg) { dialogs::showWaitBox(strMsg); }

void CloseWaitMsg() { dialogs::closeWaitBox(); }
}
