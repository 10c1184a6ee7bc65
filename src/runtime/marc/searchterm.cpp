/*
 * Cleans, shortens and converts typed search text, and builds the literals for the dump storage
 * mode. The functions work on strings and leave their arguments unchanged; CutToKeyLength rests on
 * CutTermByBytes, and ToUnistrLiteral on ToHexEscapes. What they remove, and how long a term may
 * be, comes from globals that must be loaded first. gblnMarc03Short switches on both the
 * special-character replacement and the unistr literals. The one state written here is
 * gblnSpecialReplaced, which the next ReplaceSpecialChars call overwrites.
 */
#include "runtime/marc/searchterm.h"
#include "platform/gbk.h"
#include "runtime/basLibCommon.h"
#include "runtime/marc/marcidxpara.h"
#include "runtime/textutil.h"

#include <QStringList>

namespace basBMFunc {

SpecialChar gudtSpecialChar[15];
bool gblnSpecialReplaced = false;

bool IsStopwordGroup(const QVariant &groupCode)
{
    const QString code = variantText(groupCode);
    const QVector<MarcIdxGroup> &cn = gudtIdxGroup[0];
    // Bounded by both the count and the table's own size, so a count above the loaded groups
    // cannot index past the end. The first group with the code decides; an unknown code keeps its
    // stop words.
    for (int p = 0; p < gintIdxGroupMax && p < cn.size(); ++p)
        if (cn[p].Code == code)
            return cn[p].StopwordFlag == 1;
    return false;
}

QString RemoveStopwords(const QString &term)
{
    QString t = basLibCommon::TrimBlanks(term);
    if (t.isEmpty())
        return {};
    // These characters vanish without leaving a blank: with "-" in the list, "A-B" becomes the
    // single word "AB".
    for (const QChar c : gstrStopword[2])
        t.remove(c);
    for (const QChar c : gstrStopword[3])
        t.remove(c);
    t = basLibCommon::TrimBlanks(t);

    // The added commas make the search match whole entries: in ",THE,OF," the word "the" is found
    // as ",THE,", but "th" is not. Only the typed word is upper-cased, so list 0 has to be in
    // upper case.
    const QString words = u',' + gstrStopword[0] + u',';
    QStringList kept;
    for (const QString &word : t.split(u' ', Qt::SkipEmptyParts))
        if (!words.contains(u',' + word.toUpper() + u','))
            kept.append(word);
    t = kept.join(u' ');

    // Phrases go last, from the rejoined text, so they match across single blanks. They are cut
    // wherever they occur, even inside a longer word, and case counts.
    for (const QString &entry : gstrStopword[1].split(u',')) {
        const QString phrase = basLibCommon::TrimBlanks(entry);
        if (!phrase.isEmpty())
            t.remove(phrase);
    }
    return t;
}

QString ReplaceSpecialChars(const QString &term)
{
    gblnSpecialReplaced = false;
    if (!basLibCommon::gblnMarc03Short)
        return term;
    QString t = term;
    for (int i = 1; i <= 14; ++i) {
        // Works in place: a replacement put in by one entry can be replaced again by a later one.
        for (const QChar c : gudtSpecialChar[i].Chars) {
            t.replace(c, gudtSpecialChar[i].Replacement);
            t.replace(c.toLower(), gudtSpecialChar[i].Replacement);
        }
    }
    gblnSpecialReplaced = t != term;
    return t;
}

// Adds up bytes until the limit is met or passed. With limit 5, "ab中文" counts 1, 2, 4, 6: the last
// character overshoots, so 3 units are kept. With limit 4 the sum is met exactly, also at 3.
int CutTermByBytes(const QString &term, int limit)
{
    int sum = 0;
    int keep = -1;
    // A surrogate pair is one character: cutting between its halves leaves text no server takes. It
    // counts a byte for each half, as the code-page conversion writes each as "?".
    for (int j = 0; j < term.size();) {
        int units = 1;
        const bool doubleByte = platform::gbkCharBytes(term, j, &units) == 2;
        sum += units == 2 || doubleByte ? 2 : 1;
        j += units;
        if (sum == limit) {
            keep = j;
            break;
        }
        if (sum > limit) {
            keep = j - units;
            break;
        }
    }
    // Only a term below the limit gets here, and it keeps its trailing blanks. One that fills the
    // limit exactly has left the loop with its own length.
    if (keep < 0)
        return int(term.size()) + 1;
    while (keep > 0 && term.at(keep - 1) == u' ')
        --keep;
    return keep;
}

QString CutToKeyLength(const QString &term)
{
    // left() returns the whole text for a count above its length, so the "plus one" answer needs
    // no case of its own.
    return term.left(CutTermByBytes(term, basLibCommon::gintMaxKeyLen));
}

// Rebuilds the ISBN-10 from the nine digits after the prefix; the thirteenth digit is ignored. For
// 9787000000001 the core is 700000000, the leading 7 gives a block of four, the weighted sum is
// 70, and 11 - 70 % 11 is 7: "7-0000-0000-7".
QString ConvertISBN(const QString &number)
{
    if (number.size() != 13)
        return number;
    if (number.startsWith(QLatin1String("978")) || number.startsWith(QLatin1String("979"))) {
        const QString core = number.mid(3, 9);
        int block = 2;  // a core that does not begin with a digit gets no check character anyway
        switch (core.at(0).unicode()) {
        case u'1': case u'2': case u'3': block = 3; break;
        case u'4': case u'5': case u'6': case u'7': block = 4; break;
        case u'8': block = 5; break;
        case u'9': block = 6; break;
        default: break;
        }
        QString out = core.left(1) + u'-' + core.mid(1, block) + u'-' + core.mid(1 + block) + u'-';
        int sum = 0;
        for (int i = 0; i < 9; ++i) {
            const QChar c = core.at(i);
            // Without nine digits there is no checksum, so the text ends at its last hyphen.
            if (c < u'0' || c > u'9')
                return out;
            sum += (c.unicode() - u'0') * (10 - i);
        }
        // Ranges from 1 to 11, hence the two values that are not a single digit: 10 is written X
        // and 11 is written 0.
        const int check = 11 - sum % 11;
        if (check == 10)
            out += u'X';
        else if (check == 11)
            out += u'0';
        else
            out += QString::number(check);
        return out;
    }
    if (number.startsWith(QLatin1String("977")))
        return number.mid(3, 4) + u'-' + number.mid(7, 3);
    return number;
}

QString FormatISBN13(const QString &number)
{
    // Hyphens count towards the length: "7-0000-0000-7" has 13 characters and gives
    // "978-7-0000-0000-", while a 17-character form loses its four-character prefix and its last
    // character.
    if (number.contains(u'-')) {
        if (number.size() == 13)
            return QStringLiteral("978-") + number.left(12);
        if (number.size() == 17)
            return number.mid(4, 12);
        return {};
    }
    if (number.size() == 10)
        return QStringLiteral("978") + number.left(9);
    if (number.size() == 13)
        return number.startsWith(QLatin1String("977")) ? number.mid(3, 7) : number.mid(3, 9);
    return {};
}

QString ToHexEscapes(const QString &text)
{
    QString out;
    out.reserve(text.size() * 5);
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        // Half of a pair standing alone (a box's length limit or a cut by units can leave one) fails the
        // whole statement on the server: it goes as "?", as the code page writes what it cannot hold.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // Writes the high half here and moves on to the low half, which the common line below
            // writes: U+20000 becomes "\D840\DC00".
            out += u'\\' + QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
            c = text.at(++i);
        } else if (c.isSurrogate()) {
            c = u'?';
        }
        out += u'\\' + QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString ToUnistrLiteral(const QString &text)
{
    if (basLibCommon::gblnMarc03Short)
        return QStringLiteral("unistr(") + basLibCommon::SqlStr(ToHexEscapes(text)) + u')';
    return basLibCommon::SqlStr(text);
}

QString ParseHexList(const QString &dump)
{
    if (dump.isEmpty() || dump == QLatin1String("NULL"))
        return {};
    const qsizetype colon = dump.indexOf(u':');
    // Without a colon the index is -1, so the whole text is read as the list.
    const QString rest = dump.mid(colon + 1).trimmed();
    if (rest.isEmpty())
        return {};
    const QStringList items = rest.split(u',');
    QString out;
    out.reserve((items.size() + 1) / 2);
    for (qsizetype i = 0; i < items.size(); i += 2) {
        bool ok = false;
        const uint high = items[i].trimmed().toUInt(&ok, 16) & 0xFF;
        // "4e,2d" gives U+4E2D. A last byte without a partner becomes the high byte over a zero
        // low byte.
        const uint low = i + 1 < items.size() ? items[i + 1].trimmed().toUInt(&ok, 16) & 0xFF : 0;
        out += QChar(char16_t((high << 8) | low));
    }
    return out;
}

QString PercentEncodeWide(const QString &text)
{
    QString out;
    // The cast through uchar keeps bytes from 0x80 up from turning into large sign-extended
    // numbers. ASCII is escaped too: "A" is "%41".
    for (const char b : text.toUtf8())
        out += u'%' + QStringLiteral("%1").arg(uint(uchar(b)), 2, 16, QLatin1Char('0')).toUpper();
    return out;
}
}
