#include "logs/basStat.h"

namespace basStat {
QString gstrSelLocaList;
QString gstrSelLocaNames;
}
