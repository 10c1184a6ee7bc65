/*
 * A stack of wait names follows the nested scopes.
 */
#include "platform/waitsonpurpose.h"

#include <vector>

namespace platform {
namespace {
std::vector<const char *> g_waits;
}

// Only the pointer is kept, so the name must outlive the scope.
WaitingOnPurpose::WaitingOnPurpose(const WaitOnPurpose &wait) { g_waits.push_back(wait.name); }

WaitingOnPurpose::~WaitingOnPurpose() { g_waits.pop_back(); }

QString waitOnPurposeNow() { return g_waits.empty() ? QString() : QString::fromUtf8(g_waits.back()); }
}
