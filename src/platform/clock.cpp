#include "platform/clock.h"

namespace platform {
namespace {
QDateTime g_fixed;
}

QDateTime clientNow()
{
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}

void setClientNow(const QDateTime &fixed) { g_fixed = fixed; }
void clearClientNow() { g_fixed = QDateTime(); }
}
