#include "readerinfo/register.h"

#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "readerinfo/frmRedrInfo.h"
#include "readerinfo/frmRedrDetail.h"
#include "readerinfo/frmRedrSearch.h"
#include "readerinfo/readertabs.h"
#include "platform/modal.h"
#include "runtime/dialogs/windowkit.h"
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

frmRedrInfo *open(frmCircMain *owner)
{
    frmRedrInfo *w = frmRedrInfo::instance();
    dialogs::adopt(w, owner, Qt::Window);
    w->pInitialize();
    return w;
}
}

// The right click on the desk's reader photo: the reader preset in the box as a cert_id.
void ShowRedrInfo(frmCircMain *owner)
{
    if (filling())
        return;
    frmRedrInfo *w = open(owner);
    w->cboQuery->setCurrentIndex(1);
    w->txtQuery->setText(basZE1Main::gstrSeekCertId);
    dialogs::present(w);
}

// The batch search window, preset with the kind and text of the reader window's box.
bool ShowBatchSearch(frmRedrInfo *owner, int kind, const QString &text, QString &certId, QString &barcode)
{
    frmRedrSearch *w = frmRedrSearch::instance();
    dialogs::adopt(w, owner, Qt::Dialog);
    w->idxCbo = kind;
    w->txtCbo = text;
    QPointer<frmRedrSearch> self(w);
    w->Open();
    if (!self || !w->m_blnIfSelect)
        return false;
    certId = w->m_strRedrID;
    barcode = w->m_strRedrBarcode;
    return true;
}

void Register()
{
    Batch().Show = ShowBatchSearch;
    Batch().Loaded = [] { return frmRedrSearch::gintRedrSearchLoaded == 1 && frmRedrSearch::exists(); };
    Batch().Unload = [] {
        if (!frmRedrSearch::exists())
            return;
        frmRedrSearch *w = frmRedrSearch::instance();
        UnloadForm(w);
    };
    upcalls::Get().readerinfo.ShowRedrInfo = ShowRedrInfo;
    RegisterReaderTabs();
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
            dialogs::present(open(w));
    });
}
}
