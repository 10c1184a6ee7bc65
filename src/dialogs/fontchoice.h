#pragma once
// The platform's font dialog offering only what the window that asks takes of a font.
class QFontDialog;

namespace dialogs {

enum class FontTaken {
    NameSizeBoldItalic,  // a slanted style may be chosen
    NameSizeBold,        // upright styles only
};
// No underline or strike-out (no window takes them), and with NameSizeBold no slanted styles in the
// style list of any family shown.
void offerOnlyTaken(QFontDialog &dialog, FontTaken taken);
}
