#pragma once

namespace cashbook {
// Fills the cash book's menu command.
void Register();
}
