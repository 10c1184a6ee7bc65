/*
 * Carries failures of the internet control into the desk's run-time error record: raiseError
 * throws them, and ReportError shows what a caller caught.
 */
#include "readerid/universalinet.h"

#include "runtime/raisederror.h"

namespace basLTFunc {

void InetControl::raiseError(long number, const QString &description)
{
    basLibCommon::RaiseError(number, QStringLiteral("InetControl"), description);
}

void InetControl::ReportError(const std::exception &error)
{
    using namespace basLibCommon;
    ClearDbError();
    // Other exception types are first given the number ErrTransport, so the lines below read gErr
    // either way.
    if (const auto *raised = dynamic_cast<const RaisedError *>(&error))
        gErr = raised->error();
    else
        RaiseRuntimeError(ErrTransport, QString::fromUtf8(error.what()), QStringLiteral("InetControl"));
    gudtDbError.ErrDesc = gErr.Description;
    gudtDbError.ErrSource = gErr.Source;
    ShowDbError();
}
}
