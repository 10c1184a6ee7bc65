#include "iteminfo/register.h"

#include "controls/flexgrid.h"
#include "desk/frmCircMain.h"
#include "desk/unownedwindow.h"
#include "iteminfo/frmBookInfo.h"
#include "dialogs/windowkit.h"
#include "platform/quietshow.h"
#include "platform/sound.h"

#include <QComboBox>

namespace iteminfo {

void ShowBookInfo(frmCircMain *owner, const upcalls::ItemWindowArgs &args)
{
    // a title list still filling would be emptied under its own loop
    if (frmBookInfo::exists() && frmBookInfo::instance()->busy()) {
        platform::beep();
        return;
    }
    // the one window takes the owner of whoever shows it now
    frmBookInfo *w = args.deskOwned ? frmBookInfo::instance() : desk::unownedWindow<frmBookInfo>(owner);
    if (args.deskOwned)
        dialogs::adoptAsOwned(w, owner);
    w->m_strMarcNo = args.marcRecNo;
    w->pInitialize();
    if (!args.searchKind.isEmpty()) {
        const int kind = w->cboQuickSearch->findText(args.searchKind);
        if (kind >= 0)
            w->cboQuickSearch->setCurrentIndex(kind);
        w->setQuickText(args.searchText);
    }
    if (!args.deskKeepsKeyboard) {
        dialogs::present(w);
        return;
    }
    // on screen for the worker to look at or click; the scanner's next code still goes to the desk
    platform::showWithoutActivating(w);
}

void Register()
{
    upcalls::Get().iteminfo.ShowBookInfo = ShowBookInfo;
}
}
