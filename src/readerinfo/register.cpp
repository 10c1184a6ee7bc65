#include "readerinfo/register.h"

#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "readerinfo/frmRedrInfo.h"

#include <QComboBox>
#include <QLineEdit>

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
    upcalls::Get().commands.insert(QStringLiteral("mnuInfoSeekReader"), [](frmCircMain *w) { present(open(w)); });
}
}
