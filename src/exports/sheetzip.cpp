#include "exports/sheetzip.h"
#include "exports/asciirun.h"

#include <QByteArray>
#include <QVector>
#include <array>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <memory>
#include <vector>
#include <zip.h>

namespace basExport {

namespace {

constexpr int kMaxRows = 1048576, kMaxCols = 16384, kMaxText = 32767;
// Deflate's fastest level, for the small parts; the sheet comes compressed.
constexpr zip_uint32_t kLevel = 1;

const char kContentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "</Types>";

const char kRootRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";

const char kWorkbookRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";

const char kStyles[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

const char kSheetHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheetData>";
const char kSheetTail[] = "</sheetData></worksheet>";

constexpr bool isHex(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); }

// A control character that XML cannot hold as it is.
constexpr bool escapedControl(char16_t c) { return c < 0x20 && c != u'\t' && c != u'\n'; }

// "_xHHHH_" in a cell is the character HHHH to a spreadsheet program. The closing "_" may also be the
// first of an escape written for the next character.
bool escapeAt(const char16_t *s, qsizetype i, qsizetype n)
{
    return i + 6 < n && s[i + 1] == u'x' && isHex(s[i + 2]) && isHex(s[i + 3]) && isHex(s[i + 4]) && isHex(s[i + 5])
           && (s[i + 6] == u'_' || escapedControl(s[i + 6]));
}

// What an ASCII character becomes in a cell.
enum Ascii : unsigned char { Plain, Entity, Control, Underscore };
constexpr auto kAscii = [] {
    std::array<Ascii, 128> t{};
    for (char16_t c = 0; c < 0x20; ++c)
        t[c] = escapedControl(c) ? Control : Plain;
    t['&'] = t['<'] = t['>'] = Entity;
    t['_'] = Underscore;
    return t;
}();
// The most bytes one code unit becomes: a control character's escape.
constexpr qsizetype kMaxPerUnit = 7;

// A cell's text as the sheet holds it, written at out, or only counted when Write is false (out is
// not touched then); answers its bytes. UTF-8; & < > as entities; control characters (CR too, which
// XML would turn into LF) as the format escapes them, and a text that merely looks like an escape keeps
// its "_". U+FFFE, U+FFFF and a surrogate without its pair are not XML characters, and a strict reader
// refuses the whole sheet for one of them: they become U+FFFD.
template <bool Write>
qsizetype putText(const char16_t *s, qsizetype n, char *out)
{
    qsizetype k = 0;
    auto put = [&](const char *bytes, qsizetype len) {
        if constexpr (Write)
            std::memcpy(out + k, bytes, size_t(len));
        k += len;
    };
    auto byte = [&](unsigned b) {
        if constexpr (Write)
            out[k] = char(b);
        ++k;
    };
    for (qsizetype i = 0; i < n; ++i) {
#ifdef __SSE2__
        // eight characters at a time while they are ASCII written as they are, most of a sheet, then
        // four; not tried on a character that is not ASCII, whose neighbours are most often not either
        const auto other = [](__m128i units) {
            return _mm_movemask_epi8(_mm_or_si128(
                _mm_or_si128(_mm_cmpgt_epi16(units, _mm_set1_epi16(0x7F)), _mm_cmplt_epi16(units, _mm_set1_epi16(0x20))),
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16('&')), _mm_cmpeq_epi16(units, _mm_set1_epi16('<'))),
                             _mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16('>')), _mm_cmpeq_epi16(units, _mm_set1_epi16('_'))))));
        };
        if (s[i] < 0x80) {
            const qsizetype run = copyPlainBlocks<Write>(s + i, s + n, Write ? out + k : nullptr, other);
            k += run;
            i += run;
            if (i == n)
                break;
        }
#endif
        char32_t c = s[i];
        if (c < 0x80) {
            switch (kAscii[c]) {
            case Plain: byte(c); break;
            case Entity: c == u'&' ? put("&amp;", 5) : c == u'<' ? put("&lt;", 4) : put("&gt;", 4); break;
            case Underscore: escapeAt(s, i, n) ? put("_x005F_", 7) : byte(c); break;
            case Control: {
                const char hex[] = "0123456789ABCDEF";
                const char esc[7] = {'_', 'x', '0', '0', hex[c >> 4], hex[c & 15], '_'};
                put(esc, 7);
                break;
            }
            }
            continue;
        }
        if (c < 0x800) {
            byte(0xC0 | (c >> 6));
            byte(0x80 | (c & 0x3F));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
            c = QChar::surrogateToUcs4(char16_t(c), s[++i]);
            byte(0xF0 | (c >> 18));
            byte(0x80 | ((c >> 12) & 0x3F));
            byte(0x80 | ((c >> 6) & 0x3F));
            byte(0x80 | (c & 0x3F));
            continue;
        }
        if (c == 0xFFFE || c == 0xFFFF || QChar::isSurrogate(c))
            c = QChar::ReplacementCharacter;
        byte(0xE0 | (c >> 12));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    }
    return k;
}

inline bool blankAtEnd(const char16_t *s, qsizetype n)
{
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    return blank(s[0]) || blank(s[n - 1]);
}

constexpr char kRowOpen[] = "<row r=\"", kRowOpenEnd[] = "\">", kRowClose[] = "</row>", kCellOpen[] = "<c r=\"",
               kCellPreserve[] = "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">",
               kCellPlain[] = "\" t=\"inlineStr\"><is><t>", kCellClose[] = "</t></is></c>";
// A column's letters or a row's number, with room to be copied whole.
struct Ref {
    char text[8] = {};
    qsizetype size = 0;
};
// n >= 0 in decimal at out; answers the digits' count. A formatted print per row was a tenth of the
// workbook.
qsizetype decimal(int n, char *out)
{
    char digits[12];
    qsizetype k = 0;
    do {
        digits[k++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    for (qsizetype i = 0; i < k; ++i)
        out[i] = digits[k - 1 - i];
    return k;
}

template <size_t N>
constexpr qsizetype bytesOf(const char (&)[N])
{
    return qsizetype(N - 1);
}

// The sheet's XML, made a block of rows at a time and compressed as the zip reads it. The zip is told
// the sheet's size first, which a pass over the rows counts without writing them: an entry of unknown
// size is written with the extension for files over 4 GB, which some spreadsheet programs refuse. The
// count and the write are one code, so they cannot disagree on a text. The zip gets the sheet already
// compressed, by a deflate several times faster than its own at its fastest level (whose deflate and
// checksum were most of the export), for a file no larger.
class SheetSource {
public:
    SheetSource(int rows, int cols, const std::function<void(int, const QString **)> &rowTexts)
        : m_rows(rows), m_cols(cols), m_rowTexts(rowTexts), m_texts(size_t(qMax(cols, 0))), m_colNames(size_t(qMax(cols, 0)))
    {
        zip_error_init(&m_zipError);
        for (int c = 0; c < cols; ++c) {
            QByteArray name;
            for (int n = c + 1; n > 0; n = (n - 1) / 26)
                name.prepend(char('A' + (n - 1) % 26));
            std::memcpy(m_colNames[c].text, name.constData(), size_t(name.size()));
            m_colNames[c].size = name.size();
        }
    }
    ~SheetSource() { zip_error_fini(&m_zipError); }

    // The sheet's size in bytes; false when a cell cannot be written.
    bool measure()
    {
        m_size = bytesOf(kSheetHead) + bytesOf(kSheetTail);
        for (int r = 0; r < m_rows; ++r) {
            const qint64 n = row<false>(r);
            if (n < 0)
                return false;
            m_size += n;
        }
        return true;
    }
    QString error() const { return m_error; }

    static zip_int64_t callback(void *self, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        return static_cast<SheetSource *>(self)->command(data, len, cmd);
    }

private:
    static constexpr qsizetype kBlock = 256 << 10;

    // Room for n more bytes after what the buffer holds; only a text of thousands of characters needs
    // more than a block.
    void reserve(qsizetype n)
    {
        if (m_end + n <= m_capacity)
            return;
        m_capacity = m_end + n + kBlock;
        auto bigger = std::make_unique<char[]>(size_t(m_capacity));
        std::memcpy(bigger.get(), m_buffer.get(), size_t(m_end));
        m_buffer = std::move(bigger);
    }

    void append(const char *bytes, qsizetype n)
    {
        std::memcpy(m_buffer.get() + m_end, bytes, size_t(n));
        m_end += n;
    }
    template <size_t N>
    void append(const char (&bytes)[N])
    {
        std::memcpy(m_buffer.get() + m_end, bytes, N - 1);
        m_end += qsizetype(N - 1);
    }
    // A reference copied whole and its bytes kept: one copy of a known size, whatever its length.
    void append(const Ref &ref)
    {
        std::memcpy(m_buffer.get() + m_end, ref.text, sizeof ref.text);
        m_end += ref.size;
    }

    // Row r's bytes, appended to the buffer when Write; -1 when a cell cannot be written.
    template <bool Write>
    qint64 row(int r)
    {
        Ref rowNo;
        rowNo.size = decimal(r + 1, rowNo.text);
        m_rowTexts(r, m_texts.data());
        // a row's start and end, counted with its first cell
        const qint64 rowBytes = bytesOf(kRowOpen) + rowNo.size + bytesOf(kRowOpenEnd) + bytesOf(kRowClose);
        // a cell's bytes but its text's and its column's
        const qint64 cellBytes = bytesOf(kCellOpen) + rowNo.size + bytesOf(kCellClose);
        qint64 bytes = 0;
        for (int c = 0; c < m_cols; ++c) {
            const QString &text = *m_texts[c];
            const qsizetype n = text.size();
            if (n == 0)
                continue;
            if (n > kMaxText) {
                m_error = QStringLiteral("文本超过 %1 个字符 (%2, %3)").arg(kMaxText).arg(r + 1).arg(c + 1);
                return -1;
            }
            const Ref &col = m_colNames[c];
            const auto *units = reinterpret_cast<const char16_t *>(text.constData());
            const bool preserve = blankAtEnd(units, n);
            if constexpr (Write) {
                reserve(rowBytes + cellBytes + qsizetype(sizeof col.text) + qsizetype(sizeof rowNo.text)
                        + bytesOf(kCellPreserve) + n * kMaxPerUnit);
                if (bytes == 0) {
                    append(kRowOpen);
                    append(rowNo);
                    append(kRowOpenEnd);
                }
                append(kCellOpen);
                append(col);
                append(rowNo);
                if (preserve)
                    append(kCellPreserve);
                else
                    append(kCellPlain);
            }
            const qsizetype textBytes = putText<Write>(units, n, Write ? m_buffer.get() + m_end : nullptr);
            if constexpr (Write) {
                m_end += textBytes;
                append(kCellClose);
            }
            if (bytes == 0)
                bytes = rowBytes;
            bytes += cellBytes + col.size + (preserve ? bytesOf(kCellPreserve) : bytesOf(kCellPlain)) + textBytes;
        }
        if constexpr (Write) {
            if (bytes != 0)
                append(kRowClose);
        }
        return bytes;
    }

    // The next block of rows (the head with the first, the tail after the last) handed to the
    // compressor; false when a cell cannot be written.
    bool fill()
    {
        m_end = 0;
        if (m_next < 0) {
            append(kSheetHead, bytesOf(kSheetHead));
            m_next = 0;
        }
        while (m_end < kBlock && m_next < m_rows) {
            if (row<true>(m_next) < 0)
                return false;
            ++m_next;
        }
        if (m_next == m_rows) {
            reserve(bytesOf(kSheetTail));
            append(kSheetTail, bytesOf(kSheetTail));
            m_z.end_of_stream = 1;
        }
        m_crc = crc32_gzip_refl(m_crc, reinterpret_cast<const unsigned char *>(m_buffer.get()), quint64(m_end));
        m_written += m_end;
        m_z.next_in = reinterpret_cast<uint8_t *>(m_buffer.get());
        m_z.avail_in = uint32_t(m_end);
        return true;
    }

    zip_int64_t failed(int code)
    {
        zip_error_set(&m_zipError, code, 0);
        return -1;
    }

    zip_int64_t command(void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            m_capacity = kBlock + (4 << 10);
            m_buffer = std::make_unique<char[]>(size_t(m_capacity));
            m_end = 0;
            m_next = -1;
            m_written = 0;
            m_crc = 0;
            m_compressed = -1;
            m_levelBuffer = std::make_unique<uint8_t[]>(ISAL_DEF_LVL1_DEFAULT);
            isal_deflate_init(&m_z);
            m_z.level = 1;
            m_z.level_buf = m_levelBuffer.get();
            m_z.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
            m_z.gzip_flag = IGZIP_DEFLATE;
            m_z.flush = NO_FLUSH;
            return 0;
        case ZIP_SOURCE_READ: {
            m_z.next_out = static_cast<uint8_t *>(data);
            m_z.avail_out = uint32_t(qMin<zip_uint64_t>(len, 1u << 30));
            const uint32_t room = m_z.avail_out;
            while (m_z.avail_out > 0 && m_z.internal_state.state != ZSTATE_END) {
                if (m_z.avail_in == 0 && !m_z.end_of_stream && !fill())
                    return failed(ZIP_ER_INTERNAL);
                if (isal_deflate(&m_z) != COMP_OK)
                    return failed(ZIP_ER_INTERNAL);
            }
            const zip_int64_t n = room - m_z.avail_out;
            if (n == 0) {
                if (m_written != m_size) {
                    // the rows changed between the measure and the write
                    m_error = QStringLiteral("工作表的内容在写入时改变了");
                    return failed(ZIP_ER_INTERNAL);
                }
                m_compressed = m_z.total_out;
            }
            return n;
        }
        case ZIP_SOURCE_CLOSE:
            m_buffer.reset();
            m_levelBuffer.reset();
            m_capacity = m_end = 0;
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *st = static_cast<zip_stat_t *>(data);
            zip_stat_init(st);
            st->size = zip_uint64_t(m_size);
            st->comp_method = ZIP_CM_DEFLATE;
            st->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD;
            if (m_compressed >= 0) {
                st->crc = m_crc;
                st->comp_size = zip_uint64_t(m_compressed);
                st->valid |= ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE;
            }
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&m_zipError, data, len);
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            return failed(ZIP_ER_OPNOTSUPP);
        }
    }

    const int m_rows, m_cols;
    const std::function<void(int, const QString **)> &m_rowTexts;
    std::vector<const QString *> m_texts;  // the cells of the row being read
    std::vector<Ref> m_colNames;
    qint64 m_size = 0, m_written = 0;
    std::unique_ptr<char[]> m_buffer;  // the block of rows the compressor reads
    qsizetype m_capacity = 0, m_end = 0;
    int m_next = -1;  // the next row to write; -1 before the head
    isal_zstream m_z{};
    std::unique_ptr<uint8_t[]> m_levelBuffer;
    quint32 m_crc = 0;
    qint64 m_compressed = -1;  // the compressed size, once all was read
    QString m_error;
    zip_error_t m_zipError;
};

QString xmlAttribute(const QString &text)
{
    return text.toHtmlEscaped();  // & < > and the double quote
}
}

bool WriteTextWorkbook(const QString &path, const QString &sheet, int rows, int cols,
                       const std::function<QString(int, int)> &cell, QString *error)
{
    std::vector<QString> held(size_t(qMax(cols, 0)));
    return WriteTextWorkbookRows(
        path, sheet, rows, cols,
        [&](int row, const QString **texts) {
            for (int c = 0; c < cols; ++c) {
                held[size_t(c)] = cell(row, c);
                texts[c] = &held[size_t(c)];
            }
        },
        error);
}

bool WriteTextWorkbookRows(const QString &path, const QString &sheet, int rows, int cols,
                           const std::function<void(int, const QString **)> &rowTexts, QString *error)
{
    if (rows > kMaxRows || cols > kMaxCols) {
        *error = QStringLiteral("超出工作表的行列范围 (%1 行, %2 列)").arg(rows).arg(cols);
        return false;
    }
    SheetSource source(rows, cols, rowTexts);
    if (!source.measure()) {
        *error = source.error();
        return false;
    }
    int code = 0;
    zip_t *z = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        *error = QString::fromUtf8(zip_error_strerror(&e)) + QStringLiteral(": ") + path;
        zip_error_fini(&e);
        return false;
    }
    const QByteArray workbook =
        QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                          "<sheets><sheet name=\"")
        + xmlAttribute(sheet).toUtf8() + QByteArrayLiteral("\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    auto add = [&](const char *name, zip_source_t *src) {
        if (!src)
            return false;
        const zip_int64_t at = zip_file_add(z, name, src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (at < 0) {
            zip_source_free(src);
            return false;
        }
        return zip_set_file_compression(z, zip_uint64_t(at), ZIP_CM_DEFLATE, kLevel) == 0;
    };
    auto text = [&](const char *data, size_t size) { return zip_source_buffer(z, data, size, 0); };
    const bool added = add("[Content_Types].xml", text(kContentTypes, sizeof kContentTypes - 1))
                       && add("_rels/.rels", text(kRootRels, sizeof kRootRels - 1))
                       && add("xl/workbook.xml", text(workbook.constData(), size_t(workbook.size())))
                       && add("xl/_rels/workbook.xml.rels", text(kWorkbookRels, sizeof kWorkbookRels - 1))
                       && add("xl/styles.xml", text(kStyles, sizeof kStyles - 1))
                       && add("xl/worksheets/sheet1.xml", zip_source_function(z, &SheetSource::callback, &source));
    if (!added || zip_close(z) < 0) {
        *error = source.error().isEmpty() ? QString::fromUtf8(zip_strerror(z)) + QStringLiteral(": ") + path
                                          : source.error();
        zip_discard(z);
        return false;
    }
    return true;
}
}
