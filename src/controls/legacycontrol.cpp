/*
 * Translates colours, key codes, modifiers and mouse buttons between the legacy numbers and Qt's
 * types, and keeps a control's name and array index on the QObject itself. The translations store
 * nothing: system colours are read from the application palette at each call, so a colour
 * converted earlier does not follow a later palette change. nameControls writes indexes through
 * setControlIndex, and controlIndex reads them back from the same dynamic property.
 */
#include "controls/legacycontrol.h"

#include <QApplication>
#include <QObject>
#include <QPalette>

namespace controls {

namespace {

QColor systemColour(int index)
{
    const QPalette p = QApplication::palette();
    switch (index) {
    case 5: return p.color(QPalette::Base);
    case 8: return p.color(QPalette::Text);
    case 12: return p.color(QPalette::Dark);
    case 13: return p.color(QPalette::Highlight);
    case 14: return p.color(QPalette::HighlightedText);
    case 15: return p.color(QPalette::Button);
    case 16: return p.color(QPalette::Mid);
    case 18: return p.color(QPalette::ButtonText);
    case 20: return p.color(QPalette::Light);
    case 23: return p.color(QPalette::ToolTipText);
    case 24: return p.color(QPalette::ToolTipBase);
    // An index without a case still gives a usable colour, the window background.
    default: return p.color(QPalette::Window);
    }
}

} // namespace

QColor toQColor(VbColor c)
{
    // The high bit decides first: 0x80000005 becomes index 5, the palette's Base, and never
    // reaches the byte split below.
    if (c & 0x80000000u)
        return systemColour(int(c & 0xFF));
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Alpha is dropped, and a system colour that went through toQColor comes back as a fixed number.
VbColor toVbColor(const QColor& c)
{
    return VbColor(c.red()) | (VbColor(c.green()) << 8) | (VbColor(c.blue()) << 16);
}

int vkFromQtKey(int k)
{
    // Qt numbers its function keys consecutively, so F5 gives 112 + 4 = 116.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))
        return k;                                   // same numbers as the ASCII capitals and digits
    switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

// Not a full inverse of vkFromQtKey: 13 gives Key_Return even where Key_Enter produced it, and 16
// to 18 give 0.
int qtKeyFromVk(int vk)
{
    if (vk >= 112 && vk <= 135)
        return Qt::Key_F1 + (vk - 112);
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return vk;
    static const struct { int vk; int key; } table[] = {
        {8, Qt::Key_Backspace}, {9, Qt::Key_Tab}, {13, Qt::Key_Return}, {27, Qt::Key_Escape},
        {32, Qt::Key_Space}, {33, Qt::Key_PageUp}, {34, Qt::Key_PageDown}, {35, Qt::Key_End},
        {36, Qt::Key_Home}, {37, Qt::Key_Left}, {38, Qt::Key_Up}, {39, Qt::Key_Right},
        {40, Qt::Key_Down}, {45, Qt::Key_Insert}, {46, Qt::Key_Delete},
    };
    for (const auto& e : table)
        if (e.vk == vk)
            return e.key;
    return 0;
}

int shiftMask(Qt::KeyboardModifiers m)
{
    // The bits add up, so Shift with Ctrl gives 3; other modifiers, such as Meta, are left out.
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

Qt::KeyboardModifiers modifiersFromShiftMask(int mask)
{
    Qt::KeyboardModifiers m;
    if (mask & 1) m |= Qt::ShiftModifier;
    if (mask & 2) m |= Qt::ControlModifier;
    if (mask & 4) m |= Qt::AltModifier;
    return m;
}

int mouseButtonCode(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

ControlError::ControlError(int number, const QString& text)
    : std::runtime_error(text.toStdString()), m_number(number), m_text(text)
{
}

QString legacyTypeName(const QObject* o)
{
    if (!o)
        return {};
    // LegacyControl is no QObject, so the cast goes across to a sibling base at run time, which
    // qobject_cast cannot do.
    if (auto* lc = dynamic_cast<const LegacyControl*>(o))
        return lc->typeName();
    return QString::fromLatin1(o->metaObject()->className());
}

int controlIndex(const QObject* o)
{
    const QVariant v = o ? o->property("index") : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

void setControlIndex(QObject* o, int index)
{
    // Dereferences o unchecked, unlike controlIndex; nameControls skips null controls before
    // calling it.
    o->setProperty("index", index);
}

void nameControls(std::initializer_list<std::pair<QObject*, const char*>> controls, int index)
{
    for (const auto& [control, name] : controls) {
        if (!control)
            continue;
        control->setObjectName(QLatin1String(name));
        // A negative index leaves any index set earlier in place.
        if (index >= 0)
            setControlIndex(control, index);
    }
}

} // namespace controls
