/*
 * Keeps a tree of named keys and typed values for each root in a text file of its own. Nothing is
 * cached between calls: each one parses the root's file into a Key tree, walks it by the split
 * path and drops it again. Reads take no lock, while changes go through change(), which loads,
 * edits and rewrites the file under a lock file. The folder override is the one piece of state
 * shared between calls.
 */
#include "platform/keystore.h"
#include "platform/gbk.h"
#include "platform/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSaveFile>
#include <functional>
#include <vector>

// The file of a root, one key a section:
//   [CLSID\{...}\InprocServer32]
//   @=1:"/opt/zovi/addins/x/libx.so\0"
//   "ThreadingModel"=1:"Apartment\0"
//   "Data"=3:hex:01,02
// Names and text data are the GBK bytes with "\\", "\"", "\0", "\n", "\r", "\t" and "\xHH" escapes, so
// that any byte survives and every line stays one line.
namespace platform::keystore {

namespace {

// Empty stands for the default folder. It is read again at every call, so a new folder counts from
// the next call on.
QString g_folder;

// An empty name is the key's default value, written as "@". The data is kept as raw bytes: a
// text's closing zero is part of it, neither added nor stripped here.
struct Value {
    QString name;
    std::uint32_t type = REG_NONE;
    QByteArray data;
};

// Subkeys are held by value, so a Key pointer goes stale once the vector it points into grows or
// loses an element.
struct Key {
    QString name;
    QList<Value> values;
    std::vector<Key> subkeys;

    // Case is ignored in the match, but the key keeps the spelling it was first created with.
    Key *child(const QString &part)
    {
        for (Key &k : subkeys)
            if (k.name.compare(part, Qt::CaseInsensitive) == 0)
                return &k;
        return nullptr;
    }
    int valueIndex(const QString &valueName) const
    {
        for (int i = 0; i < values.size(); ++i)
            if (values[i].name.compare(valueName, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
};

// Empty parts are dropped, so "\A\\B\" gives A, B. An empty path gives an empty list, which
// findKey and makeKey take as the root itself.
QStringList splitPath(const QString &path)
{
    return path.split(u'\\', Qt::SkipEmptyParts);
}

// Paths are written between the brackets unescaped, so a line feed in one would split its section
// header in two.
bool nameFits(const QString &name)
{
    for (QChar c : name)
        if (c.unicode() < 0x20)
            return false;
    return true;
}

Key *findKey(Key &root, const QStringList &parts)
{
    Key *k = &root;
    for (const QString &p : parts) {
        k = k->child(p);
        if (!k)
            return nullptr;
    }
    return k;
}

// Creates whatever is missing along the path and returns the last key. Keys already there are
// reused, so repeating the call changes nothing.
Key *makeKey(Key &root, const QStringList &parts)
{
    Key *k = &root;
    for (const QString &p : parts) {
        Key *c = k->child(p);
        if (!c) {
            k->subkeys.push_back(Key{p, {}, {}});
            // Taken only after the push, which may have moved the whole vector.
            c = &k->subkeys.back();
        }
        k = c;
    }
    return k;
}

// ---- the file's text ----------------------------------------------------------------------

QByteArray escapeBytes(const QByteArray &bytes)
{
    // Works on bytes, not characters: the second byte of a GBK character may be 0x5c, the
    // backslash, and is doubled like a real one. unescapeQuoted undoes it bytewise too, so the
    // character comes back whole.
    QByteArray out;
    out.reserve(bytes.size() + 8);
    for (char ch : bytes) {
        // Where char is signed, a byte such as 0xc4 would be negative and pass the "below 0x20"
        // test, turning GBK text into escapes.
        const auto b = static_cast<unsigned char>(ch);
        switch (b) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case 0: out += "\\0"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // Padded to two digits because the reader takes exactly two: byte 1 becomes "\x01".
            if (b < 0x20 || b == 0x7f)
                out += "\\x" + QByteArray::number(b, 16).rightJustified(2, '0');
            else
                out += ch;
        }
    }
    return out;
}

// Reads a quoted, escaped text starting at line[pos] == '"'; pos ends after the closing quote.
bool unescapeQuoted(const QByteArray &line, qsizetype &pos, QByteArray *out)
{
    // Fails on a missing opening or closing quote, a backslash at the end or an unknown escape;
    // out may then hold the part read so far.
    if (pos >= line.size() || line[pos] != '"')
        return false;
    ++pos;
    out->clear();
    while (pos < line.size()) {
        const char c = line[pos++];
        if (c == '"')
            return true;
        if (c != '\\') {
            out->append(c);
            continue;
        }
        if (pos >= line.size())
            return false;
        const char e = line[pos++];
        switch (e) {
        case '\\': out->append('\\'); break;
        case '"': out->append('"'); break;
        // Takes the single "0" and no further digits, so a zero byte followed by the text "12"
        // reads back correctly from "\012".
        case '0': out->append('\0'); break;
        case 'n': out->append('\n'); break;
        case 'r': out->append('\r'); break;
        case 't': out->append('\t'); break;
        case 'x': {
            if (pos + 2 > line.size())
                return false;
            bool ok = false;
            const int v = line.mid(pos, 2).toInt(&ok, 16);
            if (!ok)
                return false;
            out->append(static_cast<char>(v));
            pos += 2;
            break;
        }
        default: return false;
        }
    }
    return false;
}

// Decides only how a value is written; parseValueLine accepts the quoted and the hex form for any
// type.
bool isTextType(std::uint32_t type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

bool parseValueLine(const QByteArray &line, Value *value)
{
    qsizetype pos = 0;
    if (line.startsWith("@=")) {
        value->name.clear();
        pos = 2;
    } else {
        QByteArray name;
        if (!unescapeQuoted(line, pos, &name) || pos >= line.size() || line[pos] != '=')
            return false;
        value->name = fromGbk(name);
        ++pos;
    }
    // Searched from behind the name, so a colon inside it does not count: in "a:b"=1:"x\0" the
    // search starts at the 1.
    const qsizetype colon = line.indexOf(':', pos);
    if (colon < 0)
        return false;
    bool ok = false;
    // Read as 64 bits so that 4294967296 is seen as too large and refused, not cut down to 0.
    const qulonglong type = line.mid(pos, colon - pos).toULongLong(&ok);
    if (!ok || type > 0xffffffffu)
        return false;
    value->type = static_cast<std::uint32_t>(type);
    pos = colon + 1;
    if (line.mid(pos).startsWith("hex:")) {
        value->data.clear();
        const QByteArray list = line.mid(pos + 4).trimmed();
        // Empty data is written as a bare "hex:". Splitting the empty list would give one empty
        // part, which fails as a number.
        if (list.isEmpty())
            return true;
        for (const QByteArray &part : list.split(',')) {
            const int v = part.trimmed().toInt(&ok, 16);
            if (!ok || v < 0 || v > 255)
                return false;
            value->data.append(static_cast<char>(v));
        }
        return true;
    }
    if (!unescapeQuoted(line, pos, &value->data))
        return false;
    return line.mid(pos).trimmed().isEmpty();
}

QByteArray valueLine(const Value &v)
{
    QByteArray line = v.name.isEmpty() ? QByteArray("@=") : '"' + escapeBytes(toGbk(v.name)) + "\"=";
    line += QByteArray::number(v.type) + ':';
    if (isTextType(v.type)) {
        line += '"' + escapeBytes(v.data) + '"';
    } else {
        QByteArray hex = "hex:";
        for (int i = 0; i < v.data.size(); ++i) {
            if (i)
                hex += ',';
            hex += QByteArray::number(static_cast<unsigned char>(v.data[i]), 16).rightJustified(2, '0');
        }
        line += hex;
    }
    return line;
}

// Writes the key before its subkeys, each under its full path. A key without values still gets its
// header line, which is what keeps it in the file.
void writeKey(const Key &key, const QString &path, QByteArray &out)
{
    out += '[' + toGbk(path) + "]\r\n";
    for (const Value &v : key.values)
        out += valueLine(v) + "\r\n";
    for (const Key &k : key.subkeys)
        writeKey(k, path.isEmpty() ? k.name : path + u'\\' + k.name, out);
}

QString filePath(std::uint32_t root)
{
    return registryFolder() + u'/' + rootName(root) + QStringLiteral(".reg");
}

// A file that can't be opened gives an empty tree. Lines that don't parse are skipped, and since
// save writes from the tree alone, they and any comment lines are gone after the next change.
Key load(std::uint32_t root)
{
    Key tree;
    QFile file(filePath(root));
    if (!file.open(QIODevice::ReadOnly))
        return tree;
    // Points into the tree and is set anew at each header, because makeKey may move keys found
    // earlier. Values ahead of the first header have no key and are skipped.
    Key *current = nullptr;
    const QByteArray all = file.readAll();
    for (QByteArray line : all.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            // The last bracket closes the header, as a name may hold one itself: "[a]b]" is the
            // key "a]b".
            const qsizetype close = line.lastIndexOf(']');
            if (close < 0) {
                current = nullptr;
                continue;
            }
            const QString path = fromGbk(line.mid(1, close - 1));
            // "[]" gives the empty path and so the root's own values. After a refused header
            // current is null, which keeps the values below it out of the previous key.
            current = nameFits(path) ? makeKey(tree, splitPath(path)) : nullptr;
            continue;
        }
        Value v;
        if (!current || !parseValueLine(line, &v))
            continue;
        // For a name given twice, whatever its case, the later line wins but stays in the first
        // one's place.
        const int at = current->valueIndex(v.name);
        if (at >= 0)
            current->values[at] = v;
        else
            current->values.append(v);
    }
    return tree;
}

bool save(std::uint32_t root, const Key &tree)
{
    QByteArray out = "; zovi key store " + rootName(root).toLatin1() + "\r\n";
    if (!tree.values.isEmpty())
        out += "[]\r\n";
    for (const Value &v : tree.values)
        out += valueLine(v) + "\r\n";
    for (const Key &k : tree.subkeys)
        writeKey(k, k.name, out);
    // The text goes to a temporary file that replaces the old one at commit, so a reader, which
    // takes no lock, finds either the old contents or the new.
    QSaveFile file(filePath(root));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(out);
    // Also answers false when the write before it failed; the old file then stays.
    return file.commit();
}

// Runs a change on the root's current contents under the lock and writes the result when the change
// answers success.
long change(std::uint32_t root, const std::function<long(Key &)> &apply)
{
    // Checked first, since an unknown root has no name to build the file and lock paths from.
    if (rootName(root).isEmpty())
        return kInvalidParameter;
    const QString folder = registryFolder();
    if (!QDir().mkpath(folder))
        return kAccessDenied;
    QLockFile lock(folder + u'/' + rootName(root) + QStringLiteral(".lock"));
    // A lock file older than 30 seconds counts as left behind by a crash and may be taken over, so
    // a change has to be short. It must not call change() for the same root either, as it would
    // wait on its own lock.
    lock.setStaleLockTime(30000);
    if (!lock.lock())
        return kAccessDenied;
    // Loaded only once the lock is held; a tree read earlier could lack another process's change
    // and would undo it when saved.
    Key tree = load(root);
    const long rc = apply(tree);
    if (rc != kSuccess)
        return rc;
    return save(root, tree) ? kSuccess : kAccessDenied;
}

} // namespace

// Doubles as the test for a known root: callers take an empty name as an invalid one. The names
// are also the file names, so altering one leaves its stored keys behind.
QString rootName(std::uint32_t root)
{
    switch (root) {
    case HKEY_CLASSES_ROOT: return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_CURRENT_USER: return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_USERS: return QStringLiteral("HKEY_USERS");
    case HKEY_PERFORMANCE_DATA: return QStringLiteral("HKEY_PERFORMANCE_DATA");
    case HKEY_CURRENT_CONFIG: return QStringLiteral("HKEY_CURRENT_CONFIG");
    case HKEY_DYN_DATA: return QStringLiteral("HKEY_DYN_DATA");
    default: return {};
    }
}

// The empty path is the root itself, which exists for every known root even before it has a file.
bool keyExists(std::uint32_t root, const QString &path)
{
    if (rootName(root).isEmpty())
        return false;
    Key tree = load(root);
    return findKey(tree, splitPath(path)) != nullptr;
}

long createKey(std::uint32_t root, const QString &path)
{
    if (!nameFits(path))
        return kInvalidParameter;
    const QStringList parts = splitPath(path);
    if (rootName(root).isEmpty())
        return kInvalidParameter;
    {
        // Looked up without the lock first, so a key already there costs no lock and no write. If
        // another process creates it in between, makeKey below simply finds it.
        Key tree = load(root);
        if (findKey(tree, parts))
            return kSuccess;
    }
    return change(root, [&](Key &tree) {
        makeKey(tree, parts);
        return kSuccess;
    });
}

long deleteKey(std::uint32_t root, const QString &path)
{
    // A root can't be deleted, nor a key that still has subkeys: a branch has to be taken down
    // from its leaves.
    QStringList parts = splitPath(path);
    if (parts.isEmpty())
        return kAccessDenied;
    return change(root, [&](Key &tree) {
        // Shortens the captured list to the parent's path, so this change can run only once per
        // call.
        const QString last = parts.takeLast();
        Key *parent = findKey(tree, parts);
        Key *key = parent ? parent->child(last) : nullptr;
        if (!key)
            return kFileNotFound;
        if (!key->subkeys.empty())
            return kAccessDenied;
        for (auto it = parent->subkeys.begin(); it != parent->subkeys.end(); ++it)
            if (&*it == key) {
                parent->subkeys.erase(it);
                break;
            }
        return kSuccess;
    });
}

long queryValue(std::uint32_t root, const QString &path, const QString &name, std::uint32_t *type,
                QByteArray *data)
{
    // Either result pointer may be null, and both targets are left alone on failure. A missing key
    // and a missing value give the same answer.
    if (rootName(root).isEmpty())
        return kInvalidParameter;
    Key tree = load(root);
    Key *key = findKey(tree, splitPath(path));
    if (!key)
        return kFileNotFound;
    const int at = key->valueIndex(name);
    if (at < 0)
        return kFileNotFound;
    if (type)
        *type = key->values[at].type;
    if (data)
        *data = key->values[at].data;
    return kSuccess;
}

long setValue(std::uint32_t root, const QString &path, const QString &name, std::uint32_t type,
              const QByteArray &data)
{
    if (!nameFits(name))
        return kInvalidParameter;
    const QStringList parts = splitPath(path);
    // The key must exist already; it is not created here. A value that is replaced keeps its place
    // and the spelling of its name.
    return change(root, [&](Key &tree) {
        Key *key = findKey(tree, parts);
        if (!key)
            return kFileNotFound;
        const int at = key->valueIndex(name);
        if (at >= 0) {
            key->values[at].type = type;
            key->values[at].data = data;
        } else {
            key->values.append(Value{name, type, data});
        }
        return kSuccess;
    });
}

long deleteValue(std::uint32_t root, const QString &path, const QString &name)
{
    const QStringList parts = splitPath(path);
    return change(root, [&](Key &tree) {
        Key *key = findKey(tree, parts);
        if (!key)
            return kFileNotFound;
        const int at = key->valueIndex(name);
        if (at < 0)
            return kFileNotFound;
        key->values.removeAt(at);
        return kSuccess;
    });
}

namespace {
// The names of a key's values or subkeys, in the order written.
long enumNames(std::uint32_t root, const QString &path, QStringList *names, bool subkeys)
{
    // Cleared before any check, so a failed call leaves an empty list. The default value shows up
    // as an empty name.
    names->clear();
    if (rootName(root).isEmpty())
        return kInvalidParameter;
    Key tree = load(root);
    const Key *key = findKey(tree, splitPath(path));
    if (!key)
        return kFileNotFound;
    if (subkeys)
        for (const Key &k : key->subkeys)
            names->append(k.name);
    else
        for (const Value &v : key->values)
            names->append(v.name);
    return kSuccess;
}
}

long enumValues(std::uint32_t root, const QString &path, QStringList *names)
{
    return enumNames(root, path, names, false);
}

long enumKeys(std::uint32_t root, const QString &path, QStringList *names)
{
    return enumNames(root, path, names, true);
}

// Replaces %NAME% where the variable is set and leaves other references as they stand. Inserted
// text is not searched again.
QString expandEnvironmentStrings(const QString &text)
{
    QString out;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'%', pos);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u'%', open + 1);
        if (close < 0)
            break;
        out += text.mid(pos, open - pos);
        const QString name = text.mid(open + 1, close - open - 1);
        if (!name.isEmpty() && qEnvironmentVariableIsSet(name.toLocal8Bit().constData())) {
            out += qEnvironmentVariable(name.toLocal8Bit().constData());
            pos = close + 1;
        } else {
            // the second "%" may open the next reference
            out += text.mid(open, close - open);
            // With only B set, "%A%B%" first copies "%A" and goes on at the second "%", which then
            // opens "%B%".
            pos = close;
        }
    }
    // Takes the rest after the last reference, including a "%" that has no partner.
    out += text.mid(pos);
    return out;
}

QString registryFolder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    return settingsFolder() + QStringLiteral("/registry");
}

// An empty folder brings the default back. Files already written stay where they are.
void setRegistryFolder(const QString &folder)
{
    g_folder = folder;
}
}
