/*
 * Loads text bytes into a QTextDocument, choosing between an RTF reader, UTF-8 with a byte order
 * mark, and GBK. The RTF reader walks the input once, keeping a stack of group states: an opening
 * brace copies the current state and a closing brace drops it, which undoes formatting set inside.
 * Text passes through two buffers, first undecoded bytes, then a run of decoded characters sharing
 * one format, before the cursor inserts it. Both buffers must be flushed in that order, and
 * pending bytes must be flushed before a state change, or text would get the wrong format or
 * place.
 */
#include "extensions/updates/rtfreader.h"
#include "platform/gbk.h"

#include <QColor>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <vector>

namespace updates {
namespace {

// What a group inherits and a closing brace restores. Font size is in half points, so 24 is 12 pt,
// and colour is an index into the colour table, where 0 means no explicit colour.
struct GroupState {
    bool bold = false, italic = false, underline = false;
    int halfPoints = 24;
    int colour = 0;
    int skipAfterUnicode = 1;
    bool skip = false;      // a destination that shows nothing
    bool colourTable = false;
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Single-use parser: construct it on the bytes and a document, then call run() once. The state
// stack starts with one entry that is never popped, so state() is valid even with surplus closing
// braces.
class Reader {
public:
    Reader(const QByteArray &bytes, QTextDocument &document) : m_in(bytes), m_cursor(&document)
    {
        document.clear();
        m_cursor = QTextCursor(&document);
        m_stack.push_back(GroupState());
    }

    void run()
    {
        const qsizetype n = m_in.size();
        while (m_pos < n) {
            const char c = m_in[m_pos];
            if (c == '{') {
                // Bytes collected so far belong to the outer group, so they are decoded before the
                // new state is pushed.
                flushBytes();
                ++m_pos;
                m_groupStart = true;
                // Deeper groups than any real document has share the state of the deepest one.
                if (m_stack.size() >= kMaxDepth) {
                    // Overflowing groups push nothing, so they are counted; closing braces use up
                    // this count first, which keeps the later pops matched to their own pushes.
                    ++m_overflow;
                    continue;
                }
                GroupState inner = m_stack.back();
                // Formatting and skip carry over, so groups nested in a hidden destination stay
                // hidden, but a nested group does not add colour entries.
                inner.colourTable = false;
                m_stack.push_back(inner);
                continue;
            }
            if (c == '}') {
                flushBytes();
                ++m_pos;
                // A closing brace without its opening one is passed over.
                if (m_overflow > 0)
                    --m_overflow;
                else if (m_stack.size() > 1)
                    m_stack.pop_back();
                m_groupStart = false;
                continue;
            }
            if (c == '\\') {
                controlWord();
                m_groupStart = false;
                continue;
            }
            ++m_pos;
            m_groupStart = false;
            // Line breaks in the source are not text; paragraphs come from control words. Pending
            // bytes are left alone here, so a character split across two lines is still decoded
            // whole.
            if (c == '\r' || c == '\n')
                continue;
            if (state().colourTable) {
                if (c == ';')
                    endColour();
                continue;
            }
            if (state().skip)
                continue;
            if (static_cast<unsigned char>(c) >= 0x80)
                m_bytes.append(c);  // raw bytes of the document's code page
            else {
                // Waiting bytes come earlier in the document, so they go out before this
                // character.
                flushBytes();
                text(QString(QLatin1Char(c)));
            }
        }
        flushBytes();
        flushText();
    }

private:
    GroupState &state() { return m_stack.back(); }

    void controlWord()
    {
        const qsizetype n = m_in.size();
        ++m_pos;  // the backslash
        if (m_pos >= n)
            return;
        const char c = m_in[m_pos];
        if (!isLetter(c)) {
            ++m_pos;
            symbol(c);
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < n && isLetter(m_in[m_pos]) && m_pos - start < 32)
            ++m_pos;
        const QByteArray word = m_in.mid(start, m_pos - start);
        bool hasParam = false;
        long long param = 0;
        bool negative = false;
        if (m_pos < n && m_in[m_pos] == '-') {
            negative = true;
            ++m_pos;
        }
        int digits = 0;
        while (m_pos < n && m_in[m_pos] >= '0' && m_in[m_pos] <= '9') {
            // Digits past the tenth are consumed but ignored, which keeps param far from overflow.
            if (digits < 10)
                param = param * 10 + (m_in[m_pos] - '0');
            ++digits;
            ++m_pos;
            hasParam = true;
        }
        if (negative)
            param = -param;
        // One space ends a control word and is swallowed; a second one would be text.
        if (m_pos < n && m_in[m_pos] == ' ')
            ++m_pos;
        apply(word, hasParam, param);
    }

    void symbol(char c)
    {
        // Escaped bytes are collected without a flush because a GBK character may take two
        // escapes: \'c4\'e3 yields C4 E3, decoded together as one character.
        if (c == '\'') {
            const qsizetype n = m_in.size();
            const int hi = m_pos < n ? hexValue(m_in[m_pos]) : -1;
            const int lo = m_pos + 1 < n ? hexValue(m_in[m_pos + 1]) : -1;
            if (hi < 0 || lo < 0)
                return;  // a bad escape is dropped
            m_pos += 2;
            if (!state().skip && !state().colourTable)
                m_bytes.append(static_cast<char>(hi * 16 + lo));
            return;
        }
        if (c == '*') {
            // Hides the rest of this group, whatever word follows, until the closing brace brings
            // back the outer state.
            state().skip = true;
            return;
        }
        flushBytes();
        if (state().skip)
            return;
        switch (c) {
        case '\\': case '{': case '}': text(QString(QLatin1Char(c))); break;
        case '~': text(QString(QChar(0x00A0))); break;
        case '_': text(QStringLiteral("-")); break;
        case '\r': case '\n': paragraph(); break;
        default: break;
        }
    }

    void apply(const QByteArray &word, bool hasParam, long long param)
    {
        // Handled ahead of the skip test, since binary data in a hidden picture may contain bytes
        // that look like braces or backslashes.
        if (word == "bin") {
            // Binary data of that many bytes, never past the end.
            flushBytes();
            const qsizetype left = m_in.size() - m_pos;
            m_pos += hasParam && param > 0 ? qsizetype(qMin<long long>(param, left)) : 0;
            return;
        }
        if (word == "u") {
            flushBytes();
            if (!state().skip) {
                // The parameter is a signed 16-bit number, so values above 32767 arrive negative:
                // -28671 + 65536 = 36865, which is U+9001.
                char32_t code = static_cast<char32_t>(param < 0 ? param + 65536 : param);
                text(QString::fromUcs4(&code, 1));
            }
            // Runs in hidden groups too, so the position advances the same way whether or not text
            // is shown.
            skipFallback(state().skipAfterUnicode);
            return;
        }
        // The reference stays valid through this method because nothing called from here pushes or
        // pops the stack.
        GroupState &s = state();
        if (word == "uc") {
            s.skipAfterUnicode = int(std::clamp<long long>(param, 0, 16));
            return;
        }
        // These words open a destination only as the first thing in a group; elsewhere they fall
        // through to the formatting words below.
        if (m_groupStart && isDestination(word)) {
            flushBytes();
            if (word == "colortbl") {
                s.colourTable = true;
                m_colours.clear();
                m_pending = QColor();
            } else {
                s.skip = true;
            }
            return;
        }
        if (s.colourTable) {
            // The first component turns an unset entry into black, so components not mentioned
            // stay 0.
            if (!m_pending.isValid())
                m_pending = QColor(0, 0, 0);
            const int v = int(std::clamp<long long>(param, 0, 255));
            if (word == "red") m_pending.setRed(v);
            else if (word == "green") m_pending.setGreen(v);
            else if (word == "blue") m_pending.setBlue(v);
            return;
        }
        if (s.skip)
            return;
        flushBytes();
        // A bare \b or \b1 switches on, \b0 switches off.
        const bool on = !hasParam || param != 0;
        if (word == "par" || word == "sect" || word == "page")
            paragraph();
        else if (word == "line")
            text(QString(QChar::LineSeparator));
        else if (word == "tab")
            text(QStringLiteral("\t"));
        else if (word == "b")
            s.bold = on;
        else if (word == "i")
            s.italic = on;
        else if (word == "ul")
            s.underline = on;
        else if (word == "ulnone")
            s.underline = false;
        else if (word == "fs")
            s.halfPoints = hasParam && param > 0 ? int(qMin<long long>(param, 400)) : 24;
        else if (word == "cf")
            s.colour = int(std::clamp<long long>(param, 0, 1 << 16));
        else if (word == "plain") {
            s.bold = s.italic = s.underline = false;
            s.halfPoints = 24;
            s.colour = 0;
        } else if (word == "emdash")
            text(QString(QChar(0x2014)));
        else if (word == "endash")
            text(QString(QChar(0x2013)));
        else if (word == "lquote")
            text(QString(QChar(0x2018)));
        else if (word == "rquote")
            text(QString(QChar(0x2019)));
        else if (word == "ldblquote")
            text(QString(QChar(0x201C)));
        else if (word == "rdblquote")
            text(QString(QChar(0x201D)));
        else if (word == "bullet")
            text(QString(QChar(0x2022)));
    }

    static bool isDestination(const QByteArray &word)
    {
        static const char *const skipped[] = {"fonttbl", "stylesheet", "pict", "info", "header", "footer",
                                              "headerl", "headerr", "headerf", "footerl", "footerr", "footerf",
                                              "footnote", "object", "listtable", "listoverridetable",
                                              "rsidtbl", "generator", "xmlnstbl", "themedata", "latentstyles",
                                              "datastore", "colorschememapping", "filetbl", "revtbl", "colortbl"};
        for (const char *d : skipped)
            if (word == d)
                return true;
        return false;
    }

    // The characters standing in for a \uN that readers without Unicode show.
    void skipFallback(int count)
    {
        const qsizetype n = m_in.size();
        while (count > 0 && m_pos < n) {
            const char c = m_in[m_pos];
            if (c == '{' || c == '}')
                return;
            if (c == '\\') {
                if (m_pos + 1 < n && m_in[m_pos + 1] == '\'') {
                    // The minimum keeps a truncated escape from moving the position past the end.
                    m_pos = qMin(n, m_pos + 4);
                } else {
                    ++m_pos;
                    while (m_pos < n && isLetter(m_in[m_pos]))
                        ++m_pos;
                    while (m_pos < n && (m_in[m_pos] == '-' || (m_in[m_pos] >= '0' && m_in[m_pos] <= '9')))
                        ++m_pos;
                    if (m_pos < n && m_in[m_pos] == ' ')
                        ++m_pos;
                }
            } else {
                ++m_pos;
            }
            --count;
        }
    }

    void endColour()
    {
        // An entry without components is stored as an invalid colour to keep the numbering: in
        // {\colortbl;\red255;} index 0 is invalid and index 1 is red.
        m_colours.append(m_pending);
        m_pending = QColor();
    }

    QTextCharFormat format()
    {
        const GroupState &s = state();
        QTextCharFormat f;
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        f.setFontPointSize(s.halfPoints / 2.0);
        // Index 0, an index beyond the table and an invalid entry all leave the foreground unset.
        if (s.colour > 0 && s.colour < m_colours.size() && m_colours[s.colour].isValid())
            f.setForeground(m_colours[s.colour]);
        return f;
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        const QByteArray bytes = m_bytes;
        m_bytes.clear();
        if (!state().skip && !state().colourTable)
            text(platform::fromGbk(bytes));
    }

    void text(const QString &t)
    {
        // The format is taken when text is added, so later state changes cannot affect it; a run
        // is inserted only when the format differs or a paragraph or the input ends.
        const QTextCharFormat f = format();
        if (!m_run.isEmpty() && f != m_runFormat)
            flushText();
        m_runFormat = f;
        m_run += t;
    }

    void flushText()
    {
        if (m_run.isEmpty())
            return;
        m_cursor.insertText(m_run, m_runFormat);
        m_run.clear();
    }

    void paragraph()
    {
        // The run belongs to the paragraph being closed, so it is inserted before the new block.
        flushText();
        m_cursor.insertBlock();
    }

    static constexpr size_t kMaxDepth = 4096;
    // Held by reference: the byte array must outlive the reader.
    const QByteArray &m_in;
    qsizetype m_pos = 0;
    qsizetype m_overflow = 0;
    QTextCursor m_cursor;
    std::vector<GroupState> m_stack;
    bool m_groupStart = false;
    QByteArray m_bytes;
    QList<QColor> m_colours;
    QColor m_pending;
    QString m_run;
    QTextCharFormat m_runFormat;
};
}

// The signature must be the very first bytes; anything before it makes the content plain text.
bool isRtf(const QByteArray &bytes) { return bytes.startsWith("{\\rtf"); }

void readRtf(const QByteArray &bytes, QTextDocument &document)
{
    Reader reader(bytes, document);
    reader.run();
}

void loadTextBytes(const QByteArray &bytes, QTextDocument &document)
{
    if (isRtf(bytes)) {
        readRtf(bytes, document);
        return;
    }
    // The three mark bytes are cut off so they do not become a character in the document.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        document.setPlainText(QString::fromUtf8(bytes.mid(3)));
    else
        document.setPlainText(platform::fromGbk(bytes));
}
}
