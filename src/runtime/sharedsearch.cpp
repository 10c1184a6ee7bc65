/*
 * Holds the one definition of the flag the search windows share.
 */
#include "runtime/sharedsearch.h"

namespace basLibCommon {
int gintAutoQuery = 0;
}
