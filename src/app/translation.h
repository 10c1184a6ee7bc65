#pragma once

namespace app {
// Qt's own texts in Chinese: the buttons and labels of the platform's file, print, page set-up, colour
// and font dialogs and of the standard buttons. Called once at start, after the application object
// exists; false, with the texts left in English, when the platform's translation is not installed.
bool LoadPlatformTranslation();
}
