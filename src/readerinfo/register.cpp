#include "readerinfo/register.h"

#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "desk/unownedwindow.h"
#include "desk/upcalls.h"
#include "readerinfo/frmRedrInfo.h"
#include "readerinfo/frmRedrDetail.h"
#include "platform/modal.h"
#include "dialogs/windowkit.h"
#include "platform/sound.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

using basLibCommon::UnloadForm;

namespace readerinfo {

namespace {
// The window while its reader list fills: a command that would rebuild the list beeps instead.
bool filling()
{
    if (!frmRedrInfo::exists() || !frmRedrInfo::instance()->busy())
        return false;
    platform::beep();
    return true;
}

// The one window takes the owner of whoever shows it now: kept above the desk as its own, or a
// window of its own beside it.
frmRedrInfo *open(frmCircMain *deskWindow, bool deskOwned)
{
    frmRedrInfo *w = deskOwned ? frmRedrInfo::instance() : desk::unownedWindow<frmRedrInfo>(deskWindow);
    if (deskOwned)
        dialogs::adoptAsOwned(w, deskWindow);
    w->pInitialize();
    return w;
}
}

// The right click on the desk's reader photo: the reader preset in the box as a cert_id.
void ShowRedrInfo(frmCircMain *owner)
{
    if (filling())
        return;
    frmRedrInfo *w = open(owner, true);
    w->cboQuery->setCurrentIndex(1);
    w->txtQuery->setText(basZE1Main::gstrSeekCertId);
    dialogs::present(w);
}

void Register()
{
    upcalls::Get().readerinfo.ShowRedrInfo = ShowRedrInfo;
    // Both dialogs are loaded afresh at every opening, for the reader then at the desk.
    upcalls::Get().commands.insert(QStringLiteral("mnuRedrInfo"), [](frmCircMain *w) {
        frmRedrDetail *d = frmRedrDetail::instance();
        dialogs::adopt(d, w, Qt::Dialog);
        QPointer<frmRedrDetail> self(d);
        if (d->Form_Load())
            platform::runModal(d);
        if (self)
            UnloadForm(d);
    });
    upcalls::Get().commands.insert(QStringLiteral("mnuRedrAuth"), [](frmCircMain *w) {
        frmRedrRight *d = frmRedrRight::instance();
        dialogs::adopt(d, w, Qt::Dialog);
        QPointer<frmRedrRight> self(d);
        d->LoadReaderTypeRights();
        platform::runModal(d);
        if (self)
            UnloadForm(d);
    });
    upcalls::Get().commands.insert(QStringLiteral("mnuInfoSeekReader"), [](frmCircMain *w) {
        if (!filling())
            dialogs::present(open(w, false));
    });
}
}
