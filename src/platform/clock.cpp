/*
 * Answers the system time unless a valid fixed time is set; an invalid QDateTime, the initial
 * state, leaves the real clock running.
 */
#include "platform/clock.h"

#include <QFile>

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

void readLocalZoneOnce()
{
    if (qEnvironmentVariableIsEmpty("TZ") && QFile::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
}
}
