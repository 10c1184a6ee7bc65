#pragma once
#include <QDateTime>

// The client clock. Tests fix it; everything that needs "now" on the client side reads it here.
namespace platform {
QDateTime clientNow();
void setClientNow(const QDateTime &fixed);
void clearClientNow();
// With TZ unset the C library checks the zone file again at every local-time conversion (a stat
// each time; a transaction makes dozens). Pointing TZ at that same file, when it is there, makes it
// read once. For a program's start, before any conversion.
void readLocalZoneOnce();
}
