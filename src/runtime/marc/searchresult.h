#pragma once
// What the catalogue searches leave for the windows that list their result.
#include "runtime/QueryResult.h"

#include <QString>

namespace basBMFunc {

// The record numbers (field 0) of the latest item search.
extern QueryResult gvarMarcNoList;

struct MatchOperator {
    QString Caption;
    QString SqlOperator;  // " Like " or " = "
};
// Room for five operators; the search dialogs write entries 0 to 2 when they load.
extern MatchOperator gudtMatchOperator[5];
}
