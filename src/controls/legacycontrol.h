#pragma once
// Common ground of the control stand-ins: colour numbers, twips, key and mouse codes, the
// run-time error a control raises, and the type name the find dialog asks for.

#include <QColor>
#include <QString>
#include <Qt>
#include <initializer_list>
#include <stdexcept>
#include <utility>

class QObject;
class QWidget;

namespace controls {

// A colour as the windows write it: 0x00BBGGRR (red in the low byte). A number with the high
// bit set (0x800000nn) is a system colour, nn the index of the system colour table.
using VbColor = quint32;

constexpr VbColor vbWhite = 0xFFFFFF;
constexpr VbColor vbBlack = 0x000000;
constexpr VbColor vbSysWindow = 0x80000005;        // window background
constexpr VbColor vbSysWindowText = 0x80000008;
constexpr VbColor vbSysAppWorkspace = 0x8000000C;
constexpr VbColor vbSysHighlight = 0x8000000D;
constexpr VbColor vbSysHighlightText = 0x8000000E;
constexpr VbColor vbSysButtonFace = 0x8000000F;
constexpr VbColor vbSysButtonShadow = 0x80000010;
constexpr VbColor vbSysButtonText = 0x80000012;
constexpr VbColor vbSysInfoBackground = 0x80000018;

QColor toQColor(VbColor c);
VbColor toVbColor(const QColor& c);                 // always a plain 0x00BBGGRR number

// Geometry in twips: 15 twips to the pixel.
constexpr int twipsPerPixel = 15;
inline int twipsToPx(int tw) { return tw / twipsPerPixel; }
inline int pxToTwips(int px) { return px * twipsPerPixel; }

// Key codes as the windows compare them (Windows virtual-key numbers: F1 = 112, Up = 38, "A" = 65),
// 0 for a key without one.
int vkFromQtKey(int qtKey);
int qtKeyFromVk(int vk);
// Shift state: 1 Shift, 2 Ctrl, 4 Alt. Mouse button: 1 left, 2 right, 4 middle.
int shiftMask(Qt::KeyboardModifiers m);
Qt::KeyboardModifiers modifiersFromShiftMask(int mask);
int mouseButtonCode(Qt::MouseButtons b);

// A control operation the original control refuses (a position outside the grid, a taken key).
// Callers that the windows describe as "errors ignored" catch it statement by statement; it must
// never leave an event handler.
class ControlError : public std::runtime_error {
public:
    ControlError(int number, const QString& text);
    int number() const { return m_number; }
    QString text() const { return m_text; }

private:
    int m_number;
    QString m_text;
};

// Error numbers the stand-ins raise.
enum ControlErrorNumber {
    errInvalidIndex = 381,                          // row or column outside the control
    errInvalidValue = 380,                          // a value the property refuses
    errKeyExists = 35602,                           // a key the collection already holds
};

// Every stand-in answers the type name of the control it stands for. Controls of an array carry the
// dynamic property "index" (their index in the array; absent or -1 outside an array).
class LegacyControl {
public:
    virtual ~LegacyControl() = default;
    virtual QString typeName() const = 0;
};

QString legacyTypeName(const QObject* o);           // typeName() of a stand-in, else the class name
int controlIndex(const QObject* o);                 // the "index" property, -1 when absent
void setControlIndex(QObject* o, int index);
// Each control (a null one skipped) named as the member that holds it, so that themes, add-ins and
// tests find it; with an index, the members of one array, each at that place in it.
void nameControls(std::initializer_list<std::pair<QObject*, const char*>> controls, int index = -1);

} // namespace controls
