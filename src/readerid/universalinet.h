#pragma once
// The internet control of the windows that talk to the universal-card and campus e-card servers: the
// platform control, its failures raised as the desk's run-time errors.
#include "platform/inetcontrol.h"
#include "runtime/raisederror.h"

#include <exception>

namespace basLTFunc {

class InetControl : public platform::InetControl
{
    Q_OBJECT
public:
    using platform::InetControl::InetControl;

    // Reports a failure raised by OpenURL the way a window's error handler reports a run-time error.
    static void ReportError(const std::exception &error);

protected:
    // Raises a run-time error (basLibCommon::RaisedError); the caller's error handling reports it.
    [[noreturn]] void raiseError(long number, const QString &description) override;
};
}
