#pragma once

namespace cashbook {
// Fills the cash book's menu command and the detail windows of its pages.
void Register();
}
