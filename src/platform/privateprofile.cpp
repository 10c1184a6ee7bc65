#include "platform/privateprofile.h"

#include "platform/gbk.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

namespace platform {
namespace {

struct Line {
    QByteArray text;  // without its line end
    QByteArray end;   // "\r\n", "\n" or nothing (last line)
};

QList<Line> splitLines(const QByteArray &bytes)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype nl = bytes.indexOf('\n', start);
        if (nl < 0) {
            lines.append({bytes.mid(start), {}});
            break;
        }
        qsizetype stop = nl;
        QByteArray end("\n");
        if (stop > start && bytes.at(stop - 1) == '\r') {
            --stop;
            end = "\r\n";
        }
        lines.append({bytes.mid(start, stop - start), end});
        start = nl + 1;
    }
    return lines;
}

QString trimBlanks(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && (s.at(b) == u' ' || s.at(b) == u'\t'))
        ++b;
    while (e > b && (s.at(e - 1) == u' ' || s.at(e - 1) == u'\t'))
        --e;
    return s.mid(b, e - b);
}

enum class Kind { Blank, Section, Entry };

struct Parsed {
    Kind kind = Kind::Blank;
    QString name;   // section or key
    QString value;  // entry only
};

Parsed parse(const QByteArray &raw)
{
    Parsed p;
    const QString line = trimBlanks(fromGbk(raw));
    if (line.isEmpty())
        return p;
    if (line.startsWith(u'[')) {
        p.kind = Kind::Section;
        qsizetype close = line.indexOf(u']');
        p.name = trimBlanks(line.mid(1, close < 0 ? -1 : close - 1));
        return p;
    }
    p.kind = Kind::Entry;
    qsizetype eq = line.indexOf(u'=');
    if (eq < 0) {
        // The name as it reads once the writer has put "=" after its bytes: at the line's end a lead
        // byte without its second byte is dropped, before "=" it is a character of the name.
        QString named = fromGbk(raw + '=');
        if (named.endsWith(u'='))
            named.chop(1);
        p.name = trimBlanks(named);
        return p;
    }
    p.name = trimBlanks(line.left(eq));
    QString v = trimBlanks(line.mid(eq + 1));
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    p.value = v;
    return p;
}

// The key of an entry line as the file's bytes spell it, blanks around it dropped. A rewritten key keeps
// these bytes: encoding its decoded name again would turn bytes GBK cannot read into "?", and the key
// would no longer be found by the name it was written under.
QByteArray rawEntryName(const QByteArray &raw)
{
    qsizetype b = 0, e = raw.indexOf('=');
    if (e < 0)
        e = raw.size();
    while (b < e && (raw.at(b) == ' ' || raw.at(b) == '\t'))
        ++b;
    while (e > b && (raw.at(e - 1) == ' ' || raw.at(e - 1) == '\t'))
        --e;
    return raw.mid(b, e - b);
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int store(const QString &text, QString *value, int bufferSize)
{
    const QString cut = bufferSize <= 1 ? QString() : text.left(gbkFitUnits(text, bufferSize - 1));
    if (value)
        *value = cut;
    return gbkLength(cut);
}

bool breaksLine(const QString &s)
{
    return s.contains(u'\r') || s.contains(u'\n') || s.contains(QChar(0));
}
}

int getPrivateProfileString(const QString &section, const QString &key, const QString &defaultValue,
                            QString *value, int bufferSize, const QString &file)
{
    QString def = defaultValue;
    while (def.endsWith(u' '))
        def.chop(1);

    QFile f(file);
    if (file.isEmpty() || !QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly))
        return store(def, value, bufferSize);
    const QList<Line> lines = splitLines(f.readAll());

    bool inSection = false;
    for (const Line &l : lines) {
        const Parsed p = parse(l.text);
        if (p.kind == Kind::Section) {
            if (inSection)
                break;  // only the first section of that name is read
            inSection = sameName(p.name, section);
        } else if (p.kind == Kind::Entry && inSection && sameName(p.name, key)) {
            return store(p.value, value, bufferSize);
        }
    }
    return store(def, value, bufferSize);
}

bool writePrivateProfileString(const QString &section, const QString &key, const QString &value,
                               const QString &file)
{
    const QString sec = trimBlanks(section);
    const QString k = trimBlanks(key);
    if (file.isEmpty() || sec.isEmpty() || k.isEmpty() || breaksLine(sec) || breaksLine(k) || breaksLine(value)
        || sec.contains(u']') || k.contains(u'=') || k.startsWith(u'['))
        return false;

    QByteArray bytes;
    const QFileInfo info(file);
    if (info.exists()) {
        QFile f(file);
        if (!info.isFile() || !f.open(QIODevice::ReadOnly))
            return false;
        bytes = f.readAll();
    }
    QList<Line> lines = splitLines(bytes);

    // Locate the first section of that name, its key, and the line after its last entry.
    qsizetype header = -1, keyLine = -1, insertAt = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Parsed p = parse(lines[i].text);
        if (p.kind == Kind::Section) {
            if (header >= 0)
                break;
            if (sameName(p.name, sec)) {
                header = i;
                insertAt = i + 1;
            }
        } else if (header >= 0 && p.kind == Kind::Entry) {
            if (sameName(p.name, k)) {
                keyLine = i;
                break;
            }
            insertAt = i + 1;
        }
    }

    if (keyLine >= 0) {
        lines[keyLine].text = rawEntryName(lines[keyLine].text) + '=' + toGbk(value);
        if (lines[keyLine].end.isEmpty())
            lines[keyLine].end = "\r\n";
    } else {
        Line entry{toGbk(k + u'=' + value), "\r\n"};
        if (header >= 0) {
            if (lines[insertAt - 1].end.isEmpty())
                lines[insertAt - 1].end = "\r\n";
            lines.insert(insertAt, entry);
        } else {
            if (!lines.isEmpty() && lines.last().end.isEmpty())
                lines.last().end = "\r\n";
            lines.append({toGbk(u'[' + sec + u']'), "\r\n"});
            lines.append(entry);
        }
    }

    QByteArray out;
    for (const Line &l : lines)
        out += l.text + l.end;
    QSaveFile save(file);
    if (!save.open(QIODevice::WriteOnly))
        return false;
    save.write(out);
    return save.commit();
}
}
