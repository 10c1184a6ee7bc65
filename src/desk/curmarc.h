#pragma once
#include "runtime/marc/MarcRecord.h"

namespace basZE1Main {
// The desk's current bibliographic record: the record of the copy last shown in the book panel.
extern basBMFunc::MarcRecord gudtCurMarc;
}
