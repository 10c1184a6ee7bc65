#include "extensions/addins/register.h"
#include "desk/upcalls.h"
#include "extensions/addins/addindesk.h"

namespace addins {

void Register()
{
    upcalls::Extensions &e = upcalls::Get().extensions;
    e.LoadAddins = [](frmCircMain *w) { LoadAddins(w); };
    e.ReleaseAddins = [] { ReleaseAddins(); };
    e.ExecuteExtensionItem = [](frmCircMain *, const QString &path, const QString &kind, const QString &key) {
        mCommonPlus3::ExecuteExtensionItem(path, kind, key);
    };
}
}
