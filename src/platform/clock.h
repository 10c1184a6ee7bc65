#pragma once
#include <QDateTime>

// The client clock. Tests fix it; everything that needs "now" on the client side reads it here.
namespace platform {
QDateTime clientNow();
void setClientNow(const QDateTime &fixed);
void clearClientNow();
}
