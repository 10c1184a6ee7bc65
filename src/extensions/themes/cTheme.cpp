/*
 * Turns a theme manifest into a list of targets and carries them out on the open windows.
 * Initialize reads just the root element's attributes and records the manifest's path and folder;
 * LoadTheme parses the same file again, deeper, into m_targets; both ApplyTheme overloads walk
 * that list, so without LoadTheme they find nothing to do and still return true. Widgets are found
 * and changed through the themes namespace, which receives values as text, a colour number or a
 * picture. An item that fails does not stop the rest: it shows up as the difference between the
 * two item counts.
 */
#include "extensions/themes/cTheme.h"
#include "extensions/addins/mRegisterTypeLib.h"
#include "extensions/themes/themeaccess.h"
#include "runtime/basLibCommon.h"
#include "runtime/fileutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <cmath>
#include <vector>

using basLibCommon::LocalPath;

namespace {

bool same(const QString &a, const char *b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// An element of a manifest, down to the depth the manifest gives meaning to.
struct XmlNode {
    QString name;  // local name
    QList<QPair<QString, QString>> attributes;
    std::vector<XmlNode> children;
    QString text;  // its text and that of the levels below the kept ones

    // The first attribute of that local name; present tells whether there is one.
    QString attribute(const char *wanted, bool *present = nullptr) const
    {
        for (const auto &a : attributes)
            if (same(a.first, wanted)) {
                if (present)
                    *present = true;
                return a.second;
            }
        if (present)
            *present = false;
        return QString();
    }
};

QString localName(QStringView qualified)
{
    // Cuts a prefix at the first colon, so "t:Form" and "Form" both give "Form". The reader leaves
    // prefixes in place because its namespace processing is off.
    const qsizetype colon = qualified.indexOf(u':');
    return (colon < 0 ? qualified : qualified.mid(colon + 1)).toString();
}

// Reads the whole document; elements deeper than maxDepth are not kept, their text goes to the
// deepest kept element around them. False for a missing file, a document that is not well formed
// or one without a root.
bool readXml(const QString &file, int maxDepth, XmlNode *root)
{
    QFile f(LocalPath(file));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&f);
    xml.setNamespaceProcessing(false);  // prefixes need no declaration: names are matched locally
    // The chain from the root to the innermost kept element. Its size equals depth while depth is
    // at most maxDepth, and stays at maxDepth below that.
    std::vector<XmlNode *> open;
    int depth = 0;
    bool haveRoot = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth > maxDepth)
                break;
            if (depth == 1) {
                open.push_back(root);
                haveRoot = true;
            } else {
                // Growing the vector may move earlier siblings, but those are closed by now and no
                // longer on the stack, so no pointer in open is left dangling.
                open.back()->children.emplace_back();
                open.push_back(&open.back()->children.back());
            }
            open.back()->name = localName(xml.qualifiedName());
            for (const QXmlStreamAttribute &a : xml.attributes())
                open.back()->attributes.append({localName(a.qualifiedName()), a.value().toString()});
            break;
        case QXmlStreamReader::EndElement:
            // Skipped elements were counted but never pushed, so their end tags may only lower the
            // depth. With maxDepth 1, the end of a second-level element must not pop the root.
            if (depth <= maxDepth)
                open.pop_back();
            --depth;
            break;
        case QXmlStreamReader::Characters:
            // Text can arrive in several pieces, for example around a comment, hence the
            // appending. Pieces of pure white space, such as the indent between elements, are
            // dropped.
            if (!open.empty() && !xml.isWhitespace())
                open.back()->text += xml.text();
            break;
        default:
            break;
        }
    }
    // The loop also ends on a parse error, so reaching this point does not prove a complete
    // document. On false, root may already be partly filled.
    return haveRoot && !xml.hasError();
}

bool loadPicture(const QString &file, QPixmap *out)
{
    // Loaded into a local first, so that a failure leaves the caller's picture as it was.
    QPixmap p;
    if (!QFileInfo(LocalPath(file)).isFile() || !p.load(LocalPath(file)))
        return false;
    *out = p;
    return true;
}

QString programFolder()
{
    const QString folder = basLibCommon::gstrPath[0].isEmpty() ? basLibCommon::ProgramFolder() : basLibCommon::gstrPath[0];
    return mUtility::SetPathSlash(LocalPath(folder), true);
}

// A 16-bit whole number from text, halves rounded to the even neighbour.
bool toShort(const QString &text, short *out)
{
    double d = 0;
    if (!themes::ThemeNumber(text, &d))
        return false;
    // The range is tested after rounding: 2.5 gives 2, 32767.4 still passes as 32767, and 32767.5
    // becomes 32768 and is refused.
    d = std::nearbyint(d);
    if (d < -32768 || d > 32767)
        return false;
    *out = short(d);
    return true;
}

// Thrown by readForm to leave its nested loops at once and caught in LoadTheme. Targets appended
// before the throw stay in the list.
struct IndexNotNumber {};

// The first list of that name among the children.
QList<ThemeParamItem> readParamList(const XmlNode &holder, const char *listName)
{
    QList<ThemeParamItem> items;
    for (const XmlNode &list : holder.children) {
        if (!same(list.name, listName))
            continue;
        for (const XmlNode &child : list.children) {
            ThemeParamItem item;
            if (same(child.name, "Property"))
                item.ItemKind = ThemeParamItem::Property;
            else if (same(child.name, "Method"))
                item.ItemKind = ThemeParamItem::Method;
            else
                continue;
            // Set by the presence of a Name element, not by its text. An item with an empty Name
            // is kept and later counts as tried but not applied.
            bool named = false;
            for (const XmlNode &part : child.children) {
                // an item written over several lines carries its line breaks and indent in its texts
                if (same(part.name, "Name")) {
                    item.ItemName = part.text.trimmed();
                    named = true;
                } else if (same(part.name, "Type")) {
                    item.ValueKind = cTheme::GetValueKind(part.text.trimmed());
                } else if (same(part.name, "Value")) {
                    // The order matters: for a property the last value is the new one and those
                    // before it are arguments. An empty Value element still adds an empty string
                    // and so counts as an argument.
                    item.Values.append(part.text.trimmed());
                }
            }
            // an item without a name would address whatever the item before it named
            if (named)
                items.append(item);
        }
        // A further list of the same name in this holder is ignored, even when the first one held
        // no items.
        break;
    }
    return items;
}

void addTarget(QList<ThemeTarget> &targets, const XmlNode &holder, const QString &form, const QString &control, short index)
{
    if (holder.children.empty())
        return;
    ThemeTarget t;
    t.FormName = form;
    t.ControlName = control;
    t.ControlIndex = index;
    t.BeforeParams = readParamList(holder, "BeforeParam");
    t.ApplyParams = readParamList(holder, "ApplyParam");
    t.AfterParams = readParamList(holder, "AfterParam");
    targets.append(t);
}

void readForm(QList<ThemeTarget> &targets, const XmlNode &form)
{
    const QString formName = form.attribute("id");
    if (formName.isEmpty())
        return;
    for (const XmlNode &child : form.children) {
        if (same(child.name, "Controls")) {
            for (const XmlNode &control : child.children) {
                if (!same(control.name, "Control"))
                    continue;
                const QString name = control.attribute("id");
                bool hasIndex = false;
                const QString indexText = control.attribute("index", &hasIndex);
                // -1 stands for a control outside an array. An index attribute that is present but
                // empty is no number and ends the reading, whereas a missing one keeps -1.
                short index = -1;
                if (hasIndex && !toShort(indexText, &index))
                    throw IndexNotNumber{};
                if (!name.isEmpty())
                    addTarget(targets, control, formName, name, index);
            }
        } else if (same(child.name, "FormTheme")) {
            // The empty control name is what makes apply work on the window itself.
            addTarget(targets, child, formName, QString(), -1);
        }
    }
}

} // namespace

bool cTheme::Initialize(const QString &strConfigFile)
{
    XmlNode root;
    // Depth 1 keeps the root alone, since the header consists of its attributes; the forms below
    // are left to LoadTheme.
    if (!QFileInfo(LocalPath(strConfigFile)).isFile() || !readXml(strConfigFile, 1, &root))
        return false;
    ID = root.attribute("id");
    ConfigFile = strConfigFile;
    ThemePath = mUtility::GetParentFolder(strConfigFile);
    if (ID.isEmpty())
        return false;
    Name = root.attribute("name");
    Description = root.attribute("description");
    Version = root.attribute("version");
    // the picture names are taken inside the theme's folder, whatever they hold
    const QString icon = root.attribute("icon");
    // Emptied first, so that initializing the object again with a manifest that names no icon does
    // not leave the old one.
    DemoIcon = QPixmap();
    if (!icon.isEmpty() && !loadPicture(ThemePath + icon, &DemoIcon))
        return false;
    const QString pic = root.attribute("pic");
    DemoPic = QPixmap();
    if (!pic.isEmpty() && !loadPicture(ThemePath + pic, &DemoPic))
        return false;
    UpgradeURL = root.attribute("url");
    return true;
}

bool cTheme::LoadTheme()
{
    // loading again starts afresh, so that a theme applied twice runs each target once
    m_targets.clear();
    XmlNode root;
    // Seven levels reach the deepest element with a meaning: root, Form, Controls, Control,
    // ApplyParam, Property, Value. A smaller depth would merge the texts of Name, Type and Value
    // into their item.
    if (!readXml(ConfigFile, 7, &root))
        return true;
    try {
        for (const XmlNode &form : root.children)
            if (same(form.name, "Form"))
                readForm(m_targets, form);
    } catch (const IndexNotNumber &) {
        return false;
    }
    return true;
}

bool cTheme::ApplyTheme()
{
    return apply(nullptr);
}

bool cTheme::ApplyTheme(QWidget *window)
{
    return window ? apply(window) : true;
}

bool cTheme::apply(QWidget *only)
{
    // The widgets are looked up through this one object for the whole run, so a window opened by a
    // method halfway through is not among them.
    themes::NamedWidgets named = only ? themes::NamedWidgets(only) : themes::NamedWidgets();
    int tried = 0, applied = 0;  // a method may apply the theme again to one window meanwhile
    for (const ThemeTarget &t : std::as_const(m_targets)) {
        // Several open windows can share a name, and each of them gets the target.
        for (QWidget *window : named.windows(t.FormName)) {
            QWidget *target = window;
            if (!t.ControlName.isEmpty()) {
                target = named.control(window, t.ControlName, t.ControlIndex);
                if (!target)
                    continue;
            }
            const QPointer<QWidget> alive(target);  // a method may take the control away
            // The order is fixed per target: the whole before list, then the apply list, then the
            // after list.
            for (const QList<ThemeParamItem> *list : {&t.BeforeParams, &t.ApplyParams, &t.AfterParams})
                for (const ThemeParamItem &item : *list)
                    if (alive) {
                        ++tried;
                        if (applyItem(alive, item))
                            ++applied;
                    }
        }
    }
    // Stored at the end, so that after a nested run the counts left behind are those of the outer
    // one.
    m_itemsTried = tried;
    m_itemsApplied = applied;
    return true;
}

bool cTheme::applyItem(QWidget *target, const ThemeParamItem &item) const
{
    if (item.Values.size() > 3)
        return false;
    try {
        // A method's arguments go on as plain text and its value kind is not looked at; they are
        // converted to the parameter types when the method is invoked.
        if (item.ItemKind == ThemeParamItem::Method)
            return themes::CallMethodByName(target, item.ItemName, item.Values);
        if (item.ItemKind != ThemeParamItem::Property || item.Values.isEmpty())
            return false;
        QVariantList values;
        for (const QString &v : item.Values)
            values.append(v);
        // the conversion is for the new value, the last one; those before it are the property's own arguments
        const QString last = item.Values.last();
        switch (item.ValueKind) {
        // These kinds stay text. The type of the property decides the conversion, so "12" marked
        // String still sets a whole-number property.
        case CBool: case Integer: case Long: case String: case Double: case LongColor:
            break;
        case RGBColor:
            values.last() = ParseRGBColor(last);
            break;
        case StrColor:
            values.last() = ParseStrColor(last);
            break;
        case Picture: {
            // A rooted or absolute path is taken as it stands; other names are looked for in the
            // theme's folder.
            const QString file = mUtility::IsRootedPath(last) || QDir::isAbsolutePath(LocalPath(last)) ? last : ThemePath + last;
            QPixmap picture;
            const bool loaded = loadPicture(file, &picture);
            // Done before the result is looked at, so the current folder is set on failure too.
            mRegisterTypeLib::SetCurrentFolder(programFolder());
            if (!loaded)
                return false;
            values.last() = picture;
            break;
        }
        // A property item without a known Type text ends here and is not applied.
        default:
            return false;
        }
        return themes::SetPropertyByName(target, item.ItemName, values);
    } catch (const basLibCommon::ProgramEnded &) {
        throw;
    } catch (...) {
        // a control that refuses the call: the item is skipped
    }
    return false;
}

int cTheme::GetValueKind(const QString &text)
{
    // The order must follow the ValueKind enum, as the position plus one is the code: "Picture" is
    // at position 5 and gives 6.
    static const char *const kinds[] = {"CBool", "Integer", "Long", "String", "Double", "Picture", "RGBColor", "StrColor", "LongColor"};
    for (int i = 0; i < 9; ++i)
        if (same(text, kinds[i]))
            return i + 1;
    return None;
}

int cTheme::ParseRGBColor(const QString &text)
{
    // Missing parts become empty and make the result 0; parts after the third are ignored.
    // "255,128,0" gives 255 + 256 * 128 = 33023.
    QStringList parts = text.split(u',');
    while (parts.size() < 3)
        parts.append(QString());
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        short part = 0;
        if (parts[i].trimmed().isEmpty() || !toShort(parts[i], &part) || part < 0)
            return 0;
        // Parts from 256 to 32767 are clipped, so "300,0,0" gives 255. A part beyond 16 bits has
        // already made the whole result 0.
        rgb[i] = qMin<int>(part, 255);
    }
    return rgb[0] + 256 * rgb[1] + 65536 * rgb[2];
}

int cTheme::ParseStrColor(const QString &text)
{
    double value = 0;
    // The first two characters are dropped whatever they are: "0x00FF00" is read as &H00FF00 and
    // gives 65280. Eight digits from 80000000 up come out negative.
    return themes::ThemeNumber(QStringLiteral("&H") + text.mid(2), &value) ? int(value) : 0;
}
