/*
 * Holds the storage for the globals that searches share with the result windows.
 */
#include "runtime/marc/searchresult.h"

namespace basBMFunc {
QueryResult gvarMarcNoList;
MatchOperator gudtMatchOperator[5];
}
