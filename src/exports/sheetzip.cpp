#include "exports/sheetzip.h"

#include <QByteArray>
#include <QVector>
#include <cstring>
#include <zip.h>

namespace basExport {

namespace {

constexpr int kMaxRows = 1048576, kMaxCols = 16384, kMaxText = 32767;
// Deflate's fastest level: the sheet was most of the export's time at the default level, for a file
// about a tenth larger.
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

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// A control character that XML cannot hold as it is.
bool escapedControl(unsigned char ch) { return ch < 0x20 && ch != '\t' && ch != '\n'; }

// "_xHHHH_" in a cell is the character HHHH to a spreadsheet program. The closing "_" may also be the
// first of an escape written for the next character.
bool escapeAt(const char *s, qsizetype i, qsizetype n)
{
    return i + 6 < n && s[i + 1] == 'x' && isHex(s[i + 2]) && isHex(s[i + 3]) && isHex(s[i + 4]) && isHex(s[i + 5])
           && (s[i + 6] == '_' || escapedControl(static_cast<unsigned char>(s[i + 6])));
}

void appendEscaped(const QByteArray &utf8, QByteArray &out)
{
    const char *s = utf8.constData();
    const qsizetype n = utf8.size();
    qsizetype from = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char ch = static_cast<unsigned char>(s[i]);
        if (!escapedControl(ch) && ch != '&' && ch != '<' && ch != '>' && (ch != '_' || !escapeAt(s, i, n)))
            continue;
        out.append(s + from, i - from);
        from = i + 1;
        if (ch == '&')
            out.append("&amp;");
        else if (ch == '<')
            out.append("&lt;");
        else if (ch == '>')
            out.append("&gt;");
        else if (ch == '_')  // a text that merely looks like an escape keeps its "_"
            out.append("_x005F_");
        else  // other control characters (CR too, which XML would turn into LF) as the format escapes them
            out.append(QByteArrayLiteral("_x00") + QByteArray::number(ch, 16).toUpper().rightJustified(2, '0') + '_');
    }
    out.append(s + from, n - from);
}

// U+FFFE, U+FFFF and a surrogate without its pair are not XML characters, and a strict reader refuses
// the whole sheet for one of them: they become U+FFFD.
QString xmlCharacters(const QString &text)
{
    auto bad = [&text](qsizetype i) {
        const char16_t c = text.at(i).unicode();
        if (c == 0xFFFE || c == 0xFFFF)
            return true;
        if (QChar::isHighSurrogate(c))
            return i + 1 >= text.size() || !QChar::isLowSurrogate(text.at(i + 1).unicode());
        if (QChar::isLowSurrogate(c))
            return i == 0 || !QChar::isHighSurrogate(text.at(i - 1).unicode());
        return false;
    };
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!bad(i))
            continue;
        if (out.isNull())
            out = text;
        out[i] = QChar::ReplacementCharacter;
    }
    return out.isNull() ? text : out;
}

bool blankAtEnd(const QString &t)
{
    auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    return blank(t.front()) || blank(t.back());
}

// The sheet's XML, made a block of rows at a time as the zip reads it. The zip is told the sheet's
// size first, which a pass over the rows measures: an entry of unknown size is written with the
// extension for files over 4 GB, which some spreadsheet programs refuse.
class SheetSource {
public:
    SheetSource(int rows, int cols, const std::function<QString(int, int)> &cell) : m_rows(rows), m_cols(cols), m_cell(cell)
    {
        zip_error_init(&m_zipError);
        for (int c = 0; c < cols; ++c) {
            QByteArray name;
            for (int n = c + 1; n > 0; n = (n - 1) / 26)
                name.prepend(char('A' + (n - 1) % 26));
            m_colNames << name;
        }
    }
    ~SheetSource() { zip_error_fini(&m_zipError); }

    // The sheet's size in bytes; false when a cell cannot be written.
    bool measure()
    {
        QByteArray scratch;
        m_size = qint64(sizeof kSheetHead - 1) + qint64(sizeof kSheetTail - 1);
        for (int r = 0; r < m_rows; ++r) {
            scratch.clear();
            if (!appendRow(r, scratch))
                return false;
            m_size += scratch.size();
        }
        return true;
    }
    QString error() const { return m_error; }

    static zip_int64_t callback(void *self, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        return static_cast<SheetSource *>(self)->command(data, len, cmd);
    }

private:
    bool appendRow(int r, QByteArray &out)
    {
        const QByteArray rowNo = QByteArray::number(r + 1);
        bool any = false;
        for (int c = 0; c < m_cols; ++c) {
            const QString text = m_cell(r, c);
            if (text.isEmpty())
                continue;
            if (text.size() > kMaxText) {
                m_error = QStringLiteral("文本超过 %1 个字符 (%2, %3)").arg(kMaxText).arg(r + 1).arg(c + 1);
                return false;
            }
            if (!any) {
                out.append("<row r=\"").append(rowNo).append("\">");
                any = true;
            }
            out.append("<c r=\"").append(m_colNames[c]).append(rowNo).append("\" t=\"inlineStr\"><is><t");
            out.append(blankAtEnd(text) ? " xml:space=\"preserve\">" : ">");
            appendEscaped(xmlCharacters(text).toUtf8(), out);
            out.append("</t></is></c>");
        }
        if (any)
            out.append("</row>");
        return true;
    }

    zip_int64_t command(void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            m_buffer = QByteArray(kSheetHead);
            m_at = 0;
            m_next = 0;
            m_written = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            while (m_buffer.size() - m_at < qsizetype(len) && m_next <= m_rows) {
                m_buffer.remove(0, m_at);
                m_at = 0;
                while (m_buffer.size() < qsizetype(len) + (64 << 10) && m_next <= m_rows) {
                    if (m_next == m_rows) {
                        m_buffer.append(kSheetTail);
                    } else if (!appendRow(m_next, m_buffer)) {
                        zip_error_set(&m_zipError, ZIP_ER_INTERNAL, 0);
                        return -1;
                    }
                    ++m_next;
                }
            }
            const qsizetype n = qMin(qsizetype(len), m_buffer.size() - m_at);
            std::memcpy(data, m_buffer.constData() + m_at, size_t(n));
            m_at += n;
            m_written += n;
            if (n == 0 && m_written != m_size) {
                // the rows changed between the measure and the write
                m_error = QStringLiteral("工作表的内容在写入时改变了");
                zip_error_set(&m_zipError, ZIP_ER_INTERNAL, 0);
                return -1;
            }
            return n;
        }
        case ZIP_SOURCE_CLOSE:
            m_buffer = QByteArray();
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *st = static_cast<zip_stat_t *>(data);
            zip_stat_init(st);
            st->size = zip_uint64_t(m_size);
            st->valid |= ZIP_STAT_SIZE;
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
            zip_error_set(&m_zipError, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    const int m_rows, m_cols;
    const std::function<QString(int, int)> &m_cell;
    QVector<QByteArray> m_colNames;
    qint64 m_size = 0, m_written = 0;
    QByteArray m_buffer;
    qsizetype m_at = 0;
    int m_next = 0;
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
    if (rows > kMaxRows || cols > kMaxCols) {
        *error = QStringLiteral("超出工作表的行列范围 (%1 行, %2 列)").arg(rows).arg(cols);
        return false;
    }
    SheetSource source(rows, cols, cell);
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
