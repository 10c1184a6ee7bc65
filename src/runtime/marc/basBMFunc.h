#pragma once
// The MARC record library: reading, fields, display, search terms and the cataloguing configuration.
#include "runtime/marc/MarcRecord.h"
#include "runtime/marc/dumpselect.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/marc/marcfield.h"
#include "runtime/marc/marcidxpara.h"
#include "runtime/marc/searchresult.h"
#include "runtime/marc/searchterm.h"
