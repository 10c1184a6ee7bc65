#pragma once
// The desk window's item panel (vsBook), as a click on a loan, a loan, a return and a renewal fill it.
#include <QString>

#include <array>

namespace controls {
class FlexGrid;
}

namespace basLTMore {

// Column 2 of rows 1 to 11: barcode, title, call number, author, "publisher|year", ISBN, location
// name, price, attachment, renewals, shelf number. The barcode is red; the call number, the location
// and the shelf number red, bold and two points larger.
void ShowItemPanel(controls::FlexGrid &vsBook, const std::array<QString, 11> &values);
}
