/*
 * Finds widgets by object name and sets properties or calls methods on them by the names and texts
 * of a theme. A single value is tried first against a fixed set of common properties and then
 * against the object's Qt properties; several values, and method calls, go to a public method
 * declared by the program's own classes. Values are converted to the wanted type before the widget
 * is touched, and a refusal comes back as false. NamedWidgets remembers what it found, so one
 * object serves one run over the targets.
 */
#include "extensions/themes/themeaccess.h"
#include "controls/legacycontrol.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPixmap>
#include <QWidget>
#include <cmath>
#include <limits>

namespace themes {

namespace {

bool same(const QString &a, const char *b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

bool toWhole(const QVariant &v, qint64 low, qint64 high, qint64 *out)
{
    double d = 0;
    // Text goes through ThemeNumber so that "&H" numbers work too, which QVariant's own conversion
    // would refuse.
    if (v.typeId() == QMetaType::QString) {
        if (!ThemeNumber(v.toString(), &d))
            return false;
    } else {
        bool ok = false;
        d = v.toDouble(&ok);
        if (!ok)
            return false;
    }
    d = std::nearbyint(d);  // halves to the even neighbour
    // Written as a negated range, so that a NaN, which fails every comparison, is refused as well.
    if (!(d >= double(low) && d <= double(high)))
        return false;
    *out = qint64(d);
    return true;
}

bool toBool(const QVariant &v, bool *out)
{
    if (v.typeId() == QMetaType::Bool) {
        *out = v.toBool();
        return true;
    }
    // Takes the words in any letter case, or a number: "-1" and "0.4" are true, "0" is false.
    // Other text, the empty one included, is refused.
    const QString text = v.toString().trimmed();
    if (same(text, "true") || same(text, "false")) {
        *out = same(text, "true");
        return true;
    }
    double d = 0;
    if (!ThemeNumber(text, &d))
        return false;
    *out = d != 0;
    return true;
}

bool toColour(const QVariant &v, QColor *out)
{
    qint64 n = 0;
    // The range spans signed and unsigned 32-bit numbers, as one colour can be written either way:
    // -2147483643 and 2147483653 have the same bits and end in the same quint32.
    if (!toWhole(v, std::numeric_limits<qint32>::min(), std::numeric_limits<quint32>::max(), &n))
        return false;
    *out = controls::toQColor(controls::VbColor(quint32(n)));
    return out->isValid();
}

bool toPixmap(const QVariant &v, QPixmap *out)
{
    // Text is not taken for a file name here; the picture has to be loaded already.
    if (v.typeId() != QMetaType::QPixmap)
        return false;
    *out = v.value<QPixmap>();
    return !out->isNull();
}

// The value in the type a property or parameter wants.
bool convert(const QVariant &v, QMetaType type, QVariant *out)
{
    qint64 n = 0;
    switch (type.id()) {
    case QMetaType::QString:
        // A picture has no text form, and toString would quietly give an empty string.
        if (v.typeId() == QMetaType::QPixmap)
            return false;
        *out = v.toString();
        return true;
    case QMetaType::Short:
        if (!toWhole(v, std::numeric_limits<short>::min(), std::numeric_limits<short>::max(), &n))
            return false;
        *out = QVariant::fromValue(short(n));
        return true;
    case QMetaType::Int:
        if (!toWhole(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), &n))
            return false;
        *out = int(n);
        return true;
    case QMetaType::UInt:
        if (!toWhole(v, 0, std::numeric_limits<uint>::max(), &n))
            return false;
        *out = uint(n);
        return true;
    case QMetaType::Long:
    case QMetaType::LongLong:
        // Held to 32 bits even where the type is wider, so 2147483648 is refused for a LongLong
        // property as well.
        if (!toWhole(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), &n))
            return false;
        *out = QVariant(n);
        return out->convert(type);
    case QMetaType::Double:
    case QMetaType::Float: {
        double d = 0;
        // For a value that is not text, the comma expression assigns d and yields false, so this
        // refusal concerns text only.
        if (v.typeId() == QMetaType::QString ? !ThemeNumber(v.toString(), &d) : (d = v.toDouble(), false))
            return false;
        *out = d;
        return out->convert(type);
    }
    case QMetaType::Bool: {
        bool b = false;
        if (!toBool(v, &b))
            return false;
        *out = b;
        return true;
    }
    case QMetaType::QColor: {
        QColor c;
        if (!toColour(v, &c))
            return false;
        *out = c;
        return true;
    }
    case QMetaType::QPixmap:
    case QMetaType::QIcon:
    case QMetaType::QImage: {
        QPixmap p;
        if (!toPixmap(v, &p))
            return false;
        if (type.id() == QMetaType::QIcon)
            *out = QIcon(p);
        else if (type.id() == QMetaType::QImage)
            *out = p.toImage();
        else
            *out = p;
        return true;
    }
    case QMetaType::QVariant:
        *out = v;
        return true;
    default:
        // an enum or another type Qt converts from text; a picture converts to nothing else
        if (v.typeId() == QMetaType::QPixmap)
            return false;
        *out = v.toString();
        return out->convert(type);
    }
}

QString textOf(const QVariant &v, bool *ok)
{
    *ok = v.typeId() != QMetaType::QPixmap;
    return v.toString();
}

// A Qt class: its name begins with "Q" and a capital, a name none of ours has.
bool qtClass(const QMetaObject *mo)
{
    // A one-letter name is no problem: its second character is the terminating zero, which fails
    // the test.
    const char *name = mo->className();
    return name[0] == 'Q' && name[1] >= 'A' && name[1] <= 'Z';
}

// The public invokable method or slot of that name and parameter count that our own classes declare.
QMetaMethod ownMethod(const QObject *target, const QString &name, int parameters)
{
    // Goes from the object's own class up to its bases, so the method of the most derived class
    // wins.
    for (const QMetaObject *mo = target->metaObject(); mo; mo = mo->superClass()) {
        if (qtClass(mo))
            continue;
        // Starting at the offset leaves out what the class inherits. Without it Qt's own slots,
        // such as deleteLater, would be found through the first of our classes.
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
            const QMetaMethod m = mo->method(i);
            if (m.access() != QMetaMethod::Public
                || (m.methodType() != QMetaMethod::Method && m.methodType() != QMetaMethod::Slot))
                continue;
            if (m.parameterCount() == parameters && QString::fromLatin1(m.name()).compare(name, Qt::CaseInsensitive) == 0)
                return m;
        }
    }
    return QMetaMethod();
}

bool invoke(QObject *target, const QMetaMethod &method, const QVariantList &values)
{
    const int n = method.parameterCount();
    if (n != values.size() || n > 3)
        return false;
    // Holds the arguments for the length of the call, since argv points into these variants.
    QVariant converted[3];
    // Entry 0 is the place for a return value; null means it is dropped. The arguments follow from
    // entry 1, which limits them to three here.
    void *argv[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int k = 0; k < n; ++k) {
        const QMetaType type = method.parameterMetaType(k);
        // The arguments are all converted before the call, so a refused third one leaves the
        // target untouched.
        if (!convert(values[k], type, &converted[k]))
            return false;
        // A QVariant parameter wants the address of the variant itself, other types the address of
        // the value inside it.
        argv[k + 1] = type.id() == QMetaType::QVariant ? static_cast<void *>(&converted[k]) : converted[k].data();
    }
    target->qt_metacall(QMetaObject::InvokeMetaMethod, method.methodIndex(), argv);
    // Tells that the method was called; what it returned is not known here.
    return true;
}

bool setQtProperty(QObject *target, const char *property, const QVariant &value)
{
    const QMetaObject *mo = target->metaObject();
    // This lookup respects letter case, so callers pass the exact name.
    const int at = mo->indexOfProperty(property);
    if (at < 0)
        return false;
    const QMetaProperty p = mo->property(at);
    QVariant converted;
    return p.isWritable() && convert(value, p.metaType(), &converted) && p.write(target, converted);
}

void setColour(QWidget *w, bool background, const QColor &c)
{
    QPalette pal = w->palette();
    if (background) {
        // Widgets differ in the role they paint their background with, so the three are set
        // together.
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
            pal.setColor(role, c);
        // Without it a plain child widget would not paint its background from the palette and the
        // colour would not show.
        w->setAutoFillBackground(true);
    } else {
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            pal.setColor(role, c);
    }
    w->setPalette(pal);
    // a style sheet outranks the palette: the colour goes there as well
    if (!w->styleSheet().isEmpty())
        w->setStyleSheet(w->styleSheet() + (background ? QStringLiteral(";background-color:") : QStringLiteral(";color:"))
                         + c.name() + u';');
}

// The properties every widget understands; -1 when the name is none of them.
int setCommonProperty(QWidget *w, const QString &name, const QVariant &value)
{
    bool ok = false;
    if (same(name, "Caption") || same(name, "Text")) {
        const QString text = textOf(value, &ok);
        if (!ok)
            return 0;
        if (w->isWindow()) {
            w->setWindowTitle(text);
            return 1;
        }
        if (auto *box = qobject_cast<QGroupBox *>(w)) {
            box->setTitle(text);
            return 1;
        }
        // The first of the two properties that the widget has decides, even when the write is
        // refused.
        for (const char *p : {"text", "plainText"})
            if (w->metaObject()->indexOfProperty(p) >= 0)
                return setQtProperty(w, p, text) ? 1 : 0;
        return 0;
    }
    if (same(name, "BackColor") || same(name, "ForeColor")) {
        QColor c;
        if (!toColour(value, &c))
            return 0;
        setColour(w, same(name, "BackColor"), c);
        return 1;
    }
    if (same(name, "Visible") || same(name, "Enabled")) {
        bool b = false;
        // showing, hiding and locking whole windows stays with the program
        if (w->isWindow() || !toBool(value, &b))
            return 0;
        if (same(name, "Visible"))
            w->setVisible(b);
        else
            w->setEnabled(b);
        return 1;
    }
    const bool left = same(name, "Left"), top = same(name, "Top"), width = same(name, "Width"), height = same(name, "Height");
    if (left || top || width || height) {
        qint64 tw = 0;
        // Sizes start at 0 while positions may be negative: "-300" is accepted for Left and
        // refused for Width.
        if (!toWhole(value, width || height ? 0 : -(1 << 24), 1 << 24, &tw))
            return 0;
        const int px = controls::twipsToPx(int(tw));
        // move and resize take both numbers, so the one not named is passed on unchanged.
        if (left)
            w->move(px, w->y());
        else if (top)
            w->move(w->x(), px);
        else if (width)
            w->resize(px, w->height());
        else
            w->resize(w->width(), px);
        return 1;
    }
    if (same(name, "FontName") || same(name, "FontSize") || same(name, "FontBold") || same(name, "FontItalic")) {
        // Starts from the present font, so setting one trait keeps the others.
        QFont f = w->font();
        if (same(name, "FontName")) {
            const QString family = textOf(value, &ok);
            if (!ok || family.isEmpty())
                return 0;
            f.setFamily(family);
        } else if (same(name, "FontSize")) {
            double size = 0;
            if (value.typeId() == QMetaType::QString ? !ThemeNumber(value.toString(), &size) : (size = value.toDouble(), false))
                return 0;
            // Qt accepts only point sizes above zero; the negated form turns away a NaN as well.
            if (!(size > 0 && size <= 2048))
                return 0;
            f.setPointSizeF(size);
        } else {
            bool b = false;
            if (!toBool(value, &b))
                return 0;
            if (same(name, "FontBold"))
                f.setBold(b);
            else
                f.setItalic(b);
        }
        w->setFont(f);
        return 1;
    }
    if (same(name, "ToolTipText")) {
        const QString text = textOf(value, &ok);
        if (!ok)
            return 0;
        w->setToolTip(text);
        return 1;
    }
    if (same(name, "Picture")) {
        QPixmap p;
        if (!toPixmap(value, &p))
            return 0;
        // Labels and buttons come before the window test, so a label shown as a window still gets
        // its pixmap and not a background.
        if (auto *label = qobject_cast<QLabel *>(w)) {
            label->setPixmap(p);
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            button->setIcon(QIcon(p));
        } else if (w->isWindow()) {
            QPalette pal = w->palette();
            // As a brush the picture is repeated over a window larger than itself.
            pal.setBrush(QPalette::Window, QBrush(p));
            w->setPalette(pal);
            w->setAutoFillBackground(true);
        } else {
            return setQtProperty(w, "picture", p) ? 1 : 0;
        }
        return 1;
    }
    // Not a common name. This differs from 0, a known name with a refused value, after which no
    // other property is tried.
    return -1;
}

} // namespace

bool ThemeNumber(const QString &text, double *value)
{
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        // Leading zeros are removed so that they do not count towards the eight digits:
        // "&H00000000FF" is 255. One digit is left, which keeps "&H0" a number, while "&H" alone
        // is refused.
        QString digits = t.mid(2);
        while (digits.size() > 1 && digits.startsWith(u'0'))
            digits.remove(0, 1);
        bool ok = false;
        // Eight hexadecimal digits fill 32 bits, which are then read as signed: "&HFFFFFFFF" gives
        // -1, but "&HFFFF" gives 65535.
        const uint n = digits.size() <= 8 ? digits.toUInt(&ok, 16) : 0;
        if (!ok)
            return false;
        *value = double(qint32(n));
        return true;
    }
    bool ok = false;
    const double d = t.toDouble(&ok);  // the C locale: "12.5", never "12,5"
    if (!ok || !std::isfinite(d))
        return false;
    *value = d;
    return true;
}

NamedWidgets::NamedWidgets()
{
    // Hidden windows are in this list too. Names are stored in lower case, which is what makes the
    // lookups ignore letter case.
    for (QWidget *w : QApplication::topLevelWidgets())
        m_windows[w->objectName().toLower()].append(w);
}

NamedWidgets::NamedWidgets(QWidget *onlyWindow)
{
    if (onlyWindow)
        m_windows[onlyWindow->objectName().toLower()].append(onlyWindow);
}

QList<QWidget *> NamedWidgets::windows(const QString &name) const
{
    QList<QWidget *> out;
    // A window destroyed since the object was made has a null pointer by now and is left out.
    for (const QPointer<QWidget> &w : m_windows.value(name.toLower()))
        if (w)
            out.append(w);
    return out;
}

QWidget *NamedWidgets::control(QWidget *window, const QString &name, int index)
{
    if (!window)
        return nullptr;
    // A window's controls are collected at the first request and kept, so those created afterwards
    // are not found through this object.
    auto at = m_controls.find(window);
    if (at == m_controls.end()) {
        ByName controls;
        // the window's own controls, not those of the windows it owns
        for (QWidget *w : window->findChildren<QWidget *>())
            if (w->window() == window)
                controls[w->objectName().toLower()].append(w);
        at = m_controls.insert(window, controls);
    }
    // An exact match of name and index comes first, with -1 for a control outside an array.
    // Failing that, "lblTitle" with index 0 is looked for as "lblTitle0" and then "lblTitle_0",
    // among controls without an index of their own.
    for (const QPointer<QWidget> &w : at->value(name.toLower()))
        if (w && controls::controlIndex(w) == index)
            return w;
    // some windows name an array's members with their index: "txtChk0", "lblTitle_0"
    if (index >= 0)
        for (const QString &numbered : {name + QString::number(index), name + u'_' + QString::number(index)})
            for (const QPointer<QWidget> &w : at->value(numbered.toLower()))
                if (w && controls::controlIndex(w) < 0)
                    return w;
    return nullptr;
}

bool SetPropertyByName(QObject *target, const QString &name, const QVariantList &values)
{
    if (!target || name.isEmpty() || values.isEmpty() || values.size() > 3)
        return false;
    if (values.size() > 1) {
        // The values before the last are the property's arguments: "TextMatrix" with "1", "2" and
        // "x" needs a setTextMatrix with three parameters.
        const QMetaMethod setter = ownMethod(target, QStringLiteral("set") + name, int(values.size()));
        return setter.isValid() && invoke(target, setter, values);
    }
    if (auto *w = qobject_cast<QWidget *>(target)) {
        const int common = setCommonProperty(w, name, values[0]);
        // Both 0 and 1 settle the matter; only -1 leads on to the Qt properties.
        if (common >= 0)
            return common == 1;
    }
    const QMetaObject *mo = target->metaObject();
    // Compared one by one because Qt's lookup respects letter case. Inherited properties are
    // included, so Qt's own can be set here although its methods cannot be called.
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (QString::fromLatin1(p.name()).compare(name, Qt::CaseInsensitive) == 0)
            return setQtProperty(target, p.name(), values[0]);
    }
    return false;
}

bool CallMethodByName(QObject *target, const QString &name, const QStringList &arguments)
{
    if (!target || name.isEmpty() || arguments.size() > 3)
        return false;
    // The number of arguments is part of the search, so among overloads it selects the one that
    // fits.
    const QMetaMethod method = ownMethod(target, name, int(arguments.size()));
    if (!method.isValid())
        return false;
    QVariantList values;
    for (const QString &a : arguments)
        values.append(a);
    return invoke(target, method, values);
}

}
