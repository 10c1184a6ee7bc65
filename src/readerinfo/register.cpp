#include "readerinfo/register.h"

#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "readerinfo/frmRedrInfo.h"
#include "readerinfo/frmRedrDetail.h"
#include "platform/modal.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

using basLibCommon::UnloadForm;

namespace readerinfo {

namespace {
frmRedrInfo *open(frmCircMain *owner)
{
    frmRedrInfo *w = frmRedrInfo::instance();
    if (owner && w->parentWidget() != owner)
        w->setParent(owner, Qt::Window);
    w->pInitialize();
    return w;
}

void present(frmRedrInfo *w)
{
    w->show();
    w->raise();
    w->activateWindow();
}
}

// The right click on the desk's reader photo: the reader preset in the box as a cert_id.
void ShowRedrInfo(frmCircMain *owner)
{
    frmRedrInfo *w = open(owner);
    w->cboQuery->setCurrentIndex(1);
    w->txtQuery->setText(basZE1Main::gstrSeekCertId);
    present(w);
}

void Register()
{
    upcalls::Get().readerinfo.ShowRedrInfo = ShowRedrInfo;
    // Both dialogs are loaded afresh at every opening, for the reader then at the desk.
    upcalls::Get().commands.insert(QStringLiteral("mnuRedrInfo"), [](frmCircMain *w) {
        frmRedrDetail *d = frmRedrDetail::instance();
        if (w && d->parentWidget() != w)
            d->setParent(w, Qt::Dialog);
        QPointer<frmRedrDetail> self(d);
        if (d->Form_Load())
            platform::runModal(d);
        if (self)
            UnloadForm(d);
    });
    upcalls::Get().commands.insert(QStringLiteral("mnuRedrAuth"), [](frmCircMain *w) {
        frmRedrRight *d = frmRedrRight::instance();
        if (w && d->parentWidget() != w)
            d->setParent(w, Qt::Dialog);
        QPointer<frmRedrRight> self(d);
        d->LoadReaderTypeRights();
        platform::runModal(d);
        if (self)
            UnloadForm(d);
    });
    upcalls::Get().commands.insert(QStringLiteral("mnuInfoSeekReader"), [](frmCircMain *w) { present(open(w)); });
}
}
