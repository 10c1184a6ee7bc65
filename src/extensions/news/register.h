#pragma once

namespace news {
// Fills the news centre's menu command.
void Register();
}
