#pragma once
// Every desk setting global back to the value it has when the program starts, before any login: the
// working options and parameters of the desk, the reader on screen, the item-barcode and reader-barcode
// rules, the small configuration files' tables and sounds, and the regional view's answer. A fixture
// then sets only what its tests need.
namespace testsupport {
void resetDeskSettings();
}
