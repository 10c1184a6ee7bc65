/*
 * Turns the rows of a slip data table into printable texts and lays them out one or two to a line.
 * LaySlips drives the work: the kind code in the last column of row 1 selects a family, and the
 * family decides which columns a row is read by, which template file applies and how the built-in
 * text looks. For each row FillSlipTemplate is tried first, and an empty answer from it sends the
 * row to BuiltInSlip. Both read cells through Row, so a column past the table's end raises
 * SlipError instead of printing a partial slip. Nothing is kept between slips; library name, date
 * and template are fetched anew for each.
 */
#include "printing/slips.h"

#include "desk/vbval.h"
#include "platform/gbk.h"
#include "runtime/QueryResult.h"
#include "runtime/basLibCommon.h"
#include "runtime/money.h"

#include <QFile>
#include <QFileInfo>
#include <QVector>
#include <utility>

namespace printing {

using basLibCommon::PrtTable;

namespace {

// Kinds that share a column order share a family. The column numbers in placeholders() and
// builtIn() belong to the family, so a kind may join one only if its table is filled in that same
// order.
enum class Family { ForceAsb, Reminder, ExceedFine, Volt, Lend, Ret, Money, Print, Reg, Loss };

// Compares the code with the listed kinds in turn and takes the first match; several kinds may
// lead to one family.
Family familyOf(const QString &kind)
{
    // Holds pointers to the kind codes, so the comparison reads the shared constants themselves
    // and the table is built once, at the first call.
    static const std::pair<const QString *, Family> order[] = {
        {&SlipKind::RedrAsback, Family::ForceAsb}, {&SlipKind::BookAsback, Family::ForceAsb},
        {&SlipKind::PregAsback, Family::ForceAsb}, {&SlipKind::StopAsback, Family::ForceAsb},
        {&SlipKind::OverAsback, Family::Reminder}, {&SlipKind::RetAsback, Family::Reminder},
        {&SlipKind::ExceedFine, Family::ExceedFine}, {&SlipKind::Volt, Family::Volt},
        {&SlipKind::Lend, Family::Lend},           {&SlipKind::Ret, Family::Ret},
        {&SlipKind::Money, Family::Money},         {&SlipKind::Print, Family::Print},
        {&SlipKind::Reg, Family::Reg}};
    for (const auto &[code, family] : order)
        if (kind == *code)
            return family;
    // Whatever is not listed above is handled as a loss slip, which reads columns up to 21. A new
    // kind therefore needs its own entry in the list.
    return Family::Loss;
}

QString kindOf(const PrtTable &t)
{
    // Row 1 must exist before its last column can be read. This check also gives LaySlips its
    // failure for a table without slips.
    if (t.rowBound() < 1 || t.colBound() < 0)
        throw SlipError("the table has no slip row");
    // The kind has no fixed column number: it sits at the table's upper column bound, so a table
    // sized one column too wide would yield a different cell as the kind.
    return variantText(t.at(1, t.colBound()));
}

// One data row; reading past the table's last column fails the slip.
struct Row {
    // Only a reference, so a Row must not outlive the table it reads.
    const PrtTable &t;
    int r;
    QVariant raw(int k) const
    {
        // Only the upper column bound is tested here; the row number is the caller's
        // responsibility.
        if (k > t.colBound())
            throw SlipError("the row is shorter than its kind reads");
        return t.at(r, k);
    }
    QString text(int k) const { return variantText(raw(k)); }
};

// Decides whether a cell goes to Money directly or has to be parsed as text first.
bool isNumberType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// A cell taken as a number: a never-written cell is 0, a text must read as a number as a whole.
Money strictAmount(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (isNumberType(v))
        return Money::of(v);
    bool ok = false;
    // The ok flag separates a real zero from a text that is no number. Without it a bad amount
    // would not stop the slip.
    const Money m = Money::parse(v.toString(), &ok);
    if (!ok)
        throw SlipError("an amount of the slip is not a number");
    return m;
}

// Goes through a number and back to text, so the slip shows the numeric value ValLeading finds in
// the cell rather than the cell's own wording.
QString overdueDays(const Row &row, int k)
{
    return variantText(QVariant(basLTMore::ValLeading(row.text(k))));
}

// Debit minus credit, for example 50 and 20 give 30. As a never-written cell counts as 0, a row
// with only one of the two columns filled still works; a credit alone comes out negative. A text
// that is no number fails the slip.
QString moneyAmount(const Row &row)
{
    return (strictAmount(row.raw(MoneyCol::Debit)) - strictAmount(row.raw(MoneyCol::Credit))).text();
}

// The same difference as in moneyAmount, but both cells are read as texts through Money::leading,
// with no test for whether they were numbers.
QString printAmount(const Row &row)
{
    return (Money::leading(row.text(PrintCol::Debit)) - Money::leading(row.text(PrintCol::Credit))).text();
}

// The most lenient of the amounts: a number or an unwritten cell is printed as money, a text that
// parses is printed in the same money form, and other text is printed exactly as it stands instead
// of failing the slip.
QString regAmount(const Row &row)
{
    const QVariant v = row.raw(4);
    if (!v.isValid() || v.isNull() || isNumberType(v))
        return Money::of(v).text();
    bool ok = false;
    const Money m = Money::parse(v.toString(), &ok);
    return ok ? m.text() : v.toString();
}

// The total is printed without its sign, so -35 and 35 read the same. It uses shortText, unlike
// the other amounts, which use text.
QString lossTotal(const Row &row)
{
    Money m = strictAmount(row.raw(18));
    if (m < Money())
        m = -m;
    return m.shortText();
}

// The way of compensation of column 14, "" for a code it does not know.
QString lossWay(const Row &row)
{
    static const QString ways[] = {QStringLiteral("赔书"), QStringLiteral("赔款"), QStringLiteral("退赔"),
                                   QStringLiteral("赔书预处理")};
    bool ok = false;
    // The code is compared as a number, so "2" and " 2.0 " both give the second entry, 赔款, while
    // "2.5", "0", "5" and an empty cell give no way at all.
    const double code = row.text(14).trimmed().toDouble(&ok);
    for (int i = 1; i <= 4; ++i)
        if (ok && code == i)
            return ways[i - 1];
    return {};
}

QString libraryName() { return variantText(basLibCommon::GetSysPara(1)); }
QString today() { return basLibCommon::GetSysInfo(1).toString(); }

// ---- templates ------------------------------------------------------------------------------

QString templateName(Family f, const QString &kind)
{
    switch (f) {
    case Family::ForceAsb: return QStringLiteral("LT_ForceAsb.ini");
    case Family::Reminder:
        // The two reminder kinds read the same columns but each has a template file of its own,
        // which is why the kind is needed here besides the family.
        return kind == SlipKind::OverAsback ? QStringLiteral("LT_ExceedAsb.ini") : QStringLiteral("LT_RetAsb.ini");
    case Family::ExceedFine: return QStringLiteral("LT_ExceedFine.ini");
    // The empty name makes FillSlipTemplate stop before it looks for a file, leaving this family
    // to the built-in layout.
    case Family::Volt: return {};
    case Family::Lend: return QStringLiteral("LT_PrtLend.ini");
    case Family::Ret: return QStringLiteral("LT_PrtRet.ini");
    case Family::Money: return QStringLiteral("LT_PrtMoney.ini");
    case Family::Print: return QStringLiteral("LT_PrtPrint.ini");
    case Family::Reg: return QStringLiteral("LT_PrtReg.ini");
    case Family::Loss: return QStringLiteral("LT_PrtRecp.ini");
    }
    return {};
}

// The whole template as GBK text; "" when there is no such file (a folder or a hidden file counts as
// none).
QString readTemplate(const QString &name)
{
    const QString path =
        basLibCommon::LocalPath(basLibCommon::GetSysInfo(14).toString() + QStringLiteral("LT\\") + name);
    const QFileInfo info(path);
    // A missing template is a normal case that leads to the built-in layout; one that exists but
    // cannot be read throws below, so a read failure is not silently replaced by another text.
    if (!info.exists() || !info.isFile() || info.isHidden())
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SlipError("the slip template cannot be read");
    const QByteArray bytes = f.readAll();
    // readAll returns what it got even when reading broke off, so the error state has to be asked
    // separately or a truncated template would be printed.
    if (f.error() != QFileDevice::NoError)
        throw SlipError("the slip template cannot be read");
    return platform::fromGbk(bytes);
}

using Pairs = QVector<std::pair<QString, QString>>;

// Placeholders of the family with their values, in the order they are replaced.
Pairs placeholders(Family f, const Row &row)
{
    // Fetched once up front, so the date on a slip comes from a single request.
    const QString lib = libraryName();
    const QString date = today();
    auto p = [](const char16_t *name, const QString &value) { return std::pair{QString::fromUtf16(name), value}; };
    // Columns 1 to 9 mean the same for lending and returning; the two families differ only from
    // column 10 on.
    auto lendHead = [&] {
        return Pairs{p(u"[单位]", row.text(1)),   p(u"[姓名]", row.text(2)),     p(u"[证件号]", row.text(3)),
                     p(u"[索书号]", row.text(4)), p(u"[条码号]", row.text(5)),   p(u"[题名]", row.text(6)),
                     p(u"[责任者]", row.text(7)), p(u"[借阅日期]", row.text(8)), p(u"[应还日期]", row.text(9))};
    };
    // The values of the family are worked out before any replacement. A row that is too short, or
    // an amount that strictAmount rejects, fails the slip even if the template never mentions that
    // placeholder.
    switch (f) {
    case Family::Lend:
        return lendHead() + Pairs{p(u"[附件]", row.text(10)), p(u"[图书馆]", lib), p(u"[经手人]", row.text(11)),
                                  p(u"[单据日期]", date)};
    case Family::Ret:
        return lendHead() + Pairs{p(u"[还书日期]", row.text(10)), p(u"[超期天数]", overdueDays(row, 11)),
                                  p(u"[附件]", row.text(12)),     p(u"[图书馆]", lib),
                                  p(u"[经手人]", row.text(13)),   p(u"[单据日期]", date)};
    // Columns 7 and 11 are each offered under two names, the 罚款 and the 交款 wording, so a template
    // may use either one.
    case Family::ExceedFine:
        return {p(u"[姓名]", row.text(12)),    p(u"[证件号]", row.text(13)),  p(u"[读者条码]", row.text(16)),
                p(u"[题名]", row.text(3)),     p(u"[财产号]", row.text(1)),   p(u"[借书日期]", row.text(4)),
                p(u"[还书日期]", row.text(5)), p(u"[应还日期]", row.text(9)), p(u"[应罚款额]", row.text(7)),
                p(u"[应交款额]", row.text(7)), p(u"[实罚款额]", row.text(11)), p(u"[实交款额]", row.text(11)),
                p(u"[票据号]", row.text(14)),  p(u"[明细]", row.text(10)),    p(u"[图书馆]", lib),
                p(u"[经手人]", row.text(15)),  p(u"[单据日期]", date),        p(u"[馆藏地]", row.text(8))};
    // No column is read for [读者条码] here; it is still listed with an empty value so that the
    // bracketed name does not appear on the printed slip.
    case Family::Money:
        return {p(u"[交款项目]", row.text(10)), p(u"[单位]", row.text(3)),      p(u"[姓名]", row.text(2)),
                p(u"[证件号]", row.text(1)),    p(u"[读者条码]", QString()), p(u"[交款方式]", row.text(4)),
                p(u"[金额]", moneyAmount(row)), p(u"[交款时间]", row.text(7)),  p(u"[票据号]", row.text(8)),
                p(u"[说明]", row.text(11)),     p(u"[图书馆]", lib),            p(u"[经手人]", row.text(9)),
                p(u"[单据日期]", date)};
    case Family::Print:
        return {p(u"[交款项目]", row.text(4)), p(u"[姓名]", row.text(2)),      p(u"[证件号]", row.text(1)),
                p(u"[读者条码]", row.text(11)), p(u"[交款方式]", row.text(7)), p(u"[金额]", printAmount(row)),
                p(u"[交款时间]", row.text(3)), p(u"[票据号]", row.text(8)),    p(u"[图书馆]", lib),
                p(u"[经手人]", row.text(9)),   p(u"[单据日期]", date)};
    case Family::Reg:
        return {p(u"[交款项目]", row.text(7)), p(u"[单位]", row.text(3)),     p(u"[姓名]", row.text(2)),
                p(u"[证件号]", row.text(1)),   p(u"[读者条码]", row.text(8)), p(u"[金额]", regAmount(row)),
                p(u"[交款时间]", row.text(5)), p(u"[图书馆]", lib),           p(u"[经手人]", row.text(6)),
                p(u"[单据日期]", date)};
    // This family has two dates, in columns 6 and 7, where Reminder has only one. The later
    // columns are therefore one higher than there: location 8 against 7, unit 9 against 8, card
    // number 11 against 10, reader barcode 16 against 15.
    case Family::ForceAsb:
        return {p(u"[单位]", row.text(9)),       p(u"[姓名]", row.text(1)),         p(u"[证件号]", row.text(11)),
                p(u"[读者条码]", row.text(16)),  p(u"[题名]", row.text(4)),         p(u"[责任者]", row.text(5)),
                p(u"[索书号]", row.text(2)),     p(u"[条码号]", row.text(3)),       p(u"[原还书日期]", row.text(6)),
                p(u"[要求还书日期]", row.text(7)), p(u"[图书馆]", lib),             p(u"[催还日期]", date),
                p(u"[馆藏地]", row.text(8))};
    case Family::Reminder:
        return {p(u"[单位]", row.text(8)),      p(u"[姓名]", row.text(1)),  p(u"[证件号]", row.text(10)),
                p(u"[读者条码]", row.text(15)), p(u"[题名]", row.text(4)),  p(u"[责任者]", row.text(5)),
                p(u"[索书号]", row.text(2)),    p(u"[条码号]", row.text(3)), p(u"[应还书日期]", row.text(6)),
                p(u"[图书馆]", lib),            p(u"[催还日期]", date),      p(u"[馆藏地]", row.text(7))};
    case Family::Loss: {
        const QString way = lossWay(row);
        // A breakdown in words, with the four cells inserted as texts; nothing is added up or
        // checked here, and the total comes from column 18 separately.
        const QString detail = row.text(19) + QStringLiteral(" + 加工费1") + row.text(16) + QStringLiteral(" + 加工费2")
            + row.text(17) + QStringLiteral(" + 超期额") + row.text(20);
        // The label is part of the value, so for an unknown code it disappears together with the
        // way instead of standing alone.
        return {p(u"[方式]", way.isEmpty() ? QString() : QStringLiteral("方式：") + way),
                p(u"[姓名]", row.text(9)),     p(u"[证件号]", row.text(10)), p(u"[读者条码]", row.text(21)),
                p(u"[题名]", row.text(1)),     p(u"[责任者]", row.text(2)),  p(u"[索书号]", row.text(6)),
                p(u"[出版社]", row.text(3)),   p(u"[出版年]", row.text(4)),  p(u"[馆藏地]", row.text(5)),
                p(u"[财产号]", row.text(7)),   p(u"[条码号]", row.text(8)),  p(u"[总额]", lossTotal(row)),
                p(u"[明细]", detail),          p(u"[票据号]", row.text(15)), p(u"[备注]", row.text(13)),
                p(u"[图书馆]", lib),           p(u"[经手人]", row.text(11)), p(u"[单据日期]", date)};
    }
    // Not reached from FillSlipTemplate, which returns earlier for a family without a template
    // name.
    case Family::Volt:
        break;
    }
    return {};
}

// ---- built-in layouts -----------------------------------------------------------------------

struct Line {
    QString label;
    QString value;
    // Adds an empty line after this one, which is how the built-in text separates its groups.
    bool blankAfter = false;
};

struct Layout {
    QString title;
    // Line ends written after the title: 2 leaves one empty line below it, 3 leaves two.
    int breaks = 2;
    // The column printed between library name and date at the foot of the slip. It depends on the
    // family: the location for the two recall families, the handler for lending, returning and
    // payments. Each family sets it, so the 0 is only a placeholder.
    int closing = 0;
    QVector<Line> lines;
};

// Describes the slip as data and leaves indents and line ends to BuiltInSlip. The braces fill
// Layout by position: title, breaks, closing, lines, so reordering its fields would change each
// family below.
Layout builtIn(Family f, const QString &kind, const Row &row)
{
    auto l = [](const char16_t *label, const QString &value = {}, bool blank = false) {
        return Line{QString::fromUtf16(label), value, blank};
    };
    switch (f) {
    case Family::ForceAsb:
        return {QStringLiteral("催还通知单"), 2, 8,
                {l(u"【单    位】：", row.text(9)), l(u"【姓    名】：", row.text(1)),
                 l(u"【证 件 号】：", row.text(11)), l(u"【读者条码】：", row.text(16), true),
                 l(u"您所借阅的书刊：", {}, true), l(u"【索 书 号】：", row.text(2)),
                 l(u"【条 码 号】：", row.text(3)), l(u"【题    名】：", row.text(4)),
                 l(u"【责 任 者】：", row.text(5)), l(u"【原还书日期】：", row.text(6)),
                 l(u"【要求还书日期】：", row.text(7), true), l(u"请在指定还书日期前将图书归还本馆！", {}, true)}};
    case Family::Reminder:
        // Only the title separates the two reminder kinds; the columns and lines are common to
        // both.
        return {kind == SlipKind::OverAsback ? QStringLiteral("催还通知单") : QStringLiteral("到期提醒通知单"), 3, 7,
                {l(u"【单    位】：", row.text(8)), l(u"【姓    名】：", row.text(1)),
                 l(u"【证 件 号】：", row.text(10)), l(u"【读者条码】：", row.text(15), true),
                 l(u"您所借阅的书刊：", {}, true), l(u"【索 书 号】：", row.text(2)),
                 l(u"【条 码 号】：", row.text(3)), l(u"【题    名】：", row.text(4)),
                 l(u"【责 任 者】：", row.text(5)), l(u"【应还书日期】：", row.text(6), true),
                 l(u"请尽快将图书归还本馆！", {}, true)}};
    case Family::ExceedFine:
        return {QStringLiteral("超期违约金交款单"), 3, 15,
                {l(u"【题    名】：", row.text(3)), l(u"【财 产 号】：", row.text(1)),
                 l(u"【馆 藏 地】：", row.text(8)), l(u"【借书日期】：", row.text(4)),
                 l(u"【应还日期】：", row.text(9)), l(u"【还书日期】：", row.text(5), true),
                 l(u"【姓    名】：", row.text(12)), l(u"【证 件 号】：", row.text(13)),
                 l(u"【读者条码】：", row.text(16)), l(u"【应交款额】：", row.text(7)),
                 l(u"【实交款额】：", row.text(11)), l(u"【票 据 号】：", row.text(14)),
                 l(u"【明    细】：", row.text(10), true)}};
    // Reads the same columns as ExceedFine for the person, the paid amount, the receipt number and
    // the details, but column 7 holds the type of violation here and the amount due there.
    case Family::Volt:
        return {QStringLiteral("违章处理单"), 3, 15,
                {l(u"【姓    名】：", row.text(12)), l(u"【证 件 号】：", row.text(13)),
                 l(u"【读者条码】：", row.text(16)), l(u"【违章类型】：", row.text(7)),
                 l(u"【实交款额】：", row.text(11)), l(u"【票 据 号】：", row.text(14)),
                 l(u"【明    细】：", row.text(10), true)}};
    case Family::Lend:
    case Family::Ret: {
        const bool ret = f == Family::Ret;
        // A return has its return date and overdue days in columns 10 and 11, which moves the
        // attachment from 10 to 12 and the closing column from 11 to 13.
        Layout out{ret ? QStringLiteral("读者还书单") : QStringLiteral("读者借阅单"), 2, ret ? 13 : 11,
                   {l(u"【单    位】：", row.text(1)), l(u"【姓    名】：", row.text(2)),
                    l(u"【证 件 号】：", row.text(3), true),
                    l(ret ? u"您所归还的书刊：" : u"您所借阅的书刊：", {}, true), l(u"【索 书 号】：", row.text(4)),
                    l(u"【条 码 号】：", row.text(5)), l(u"【题    名】：", row.text(6)),
                    l(u"【责 任 者】：", row.text(7)), l(u"【借阅日期】：", row.text(8)),
                    l(u"【应还日期】：", row.text(9))}};
        if (ret)
            out.lines << l(u"【还书日期】：", row.text(10)) << l(u"【超期天数】：", overdueDays(row, 11));
        out.lines << l(u"【附    件】：", row.text(ret ? 12 : 10), true);
        return out;
    }
    case Family::Money:
        return {QStringLiteral("读者交款单"), 2, 9,
                {l(u"【单    位】：", row.text(3)), l(u"【姓    名】：", row.text(2)),
                 l(u"【证 件 号】：", row.text(1)), l(u"【读者条码】：", QString(), true),
                 l(u"【交款项目】：", row.text(10)), l(u"【金    额】：", moneyAmount(row)),
                 l(u"【交款时间】：", row.text(7)), l(u"【交款方式】：", row.text(4)),
                 l(u"【票 据 号】：", row.text(8)), l(u"【说    明】：", row.text(11), true)}};
    case Family::Print:
        return {QStringLiteral("读者交款单"), 2, 9,
                {l(u"【姓    名】：", row.text(2)), l(u"【证 件 号】：", row.text(1)),
                 l(u"【读者条码】：", row.text(11), true), l(u"【交款项目】：", row.text(4)),
                 l(u"【金    额】：", printAmount(row)), l(u"【交款时间】：", row.text(3)),
                 l(u"【交款方式】：", row.text(7)), l(u"【票 据 号】：", row.text(8), true)}};
    case Family::Reg:
        return {QStringLiteral("读者交款单"), 2, 6,
                {l(u"【单    位】：", row.text(3)), l(u"【姓    名】：", row.text(2)),
                 l(u"【证 件 号】：", row.text(1)), l(u"【读者条码】：", row.text(8), true),
                 l(u"【交款项目】：", row.text(7)), l(u"【金    额】：", regAmount(row)),
                 l(u"【交款时间】：", row.text(5))}};
    case Family::Loss: {
        Layout out{QStringLiteral("遗失赔偿单"), 3, 11, {}};
        const QString way = lossWay(row);
        // An unknown code drops the whole line, so the slip then begins with the title of the
        // book.
        if (!way.isEmpty())
            out.lines << l(u"【方    式】：", way, true);
        out.lines << l(u"【题    名】：", row.text(1)) << l(u"【责 任 者】：", row.text(2))
                  << l(u"【出 版 社】：", row.text(3)) << l(u"【出 版 年】：", row.text(4))
                  << l(u"【馆 藏 地】：", row.text(5)) << l(u"【索 书 号】：", row.text(6))
                  << l(u"【财 产 号】：", row.text(7)) << l(u"【条 码 号】：", row.text(8), true)
                  << l(u"【姓    名】：", row.text(9)) << l(u"【证 件 号】：", row.text(10))
                  << l(u"【读者条码】：", row.text(21)) << l(u"【总    额】：", lossTotal(row))
                  << l(u"【赔偿额 + 加工费1 + 加工费2 + 超期额】：",
                       QStringList{row.text(19), row.text(16), row.text(17), row.text(20)}.join(QStringLiteral(" + ")))
                  << l(u"【票 据 号】：", row.text(15)) << l(u"【备    注】：", row.text(13), true);
        return out;
    }
    }
    return {};
}

} // namespace

// i counts from 0 while the data rows count from 1, so i = 0 fills row 1. The kind comes from row
// 1 whichever row is filled.
QString FillSlipTemplate(const PrtTable &table, int i)
{
    const QString kind = kindOf(table);
    const Family f = familyOf(kind);
    const QString name = templateName(f, kind);
    if (name.isEmpty())
        return {};
    QString text = readTemplate(name);
    // Returning here, before placeholders() runs, spares the date request and the cell reads for a
    // slip that BuiltInSlip will make anyway.
    if (text.isEmpty())
        return {};
    // Each placeholder is replaced wherever it occurs, and one the template does not use has no
    // effect. A bracketed name that the family does not list stays in the text as it is.
    for (const auto &[placeholder, value] : placeholders(f, Row{table, i + 1}))
        text.replace(placeholder, value);
    return text;
}

// Writes the title at indent 20, the lines at 8 and the three closing lines at 26, with an empty
// line before the title and another after the date.
QString BuiltInSlip(const PrtTable &table, int r)
{
    const QString kind = kindOf(table);
    const Row row{table, r};
    const Layout layout = builtIn(familyOf(kind), kind, row);
    const QString crlf = QStringLiteral("\r\n");
    QString s = crlf + QString(20, u' ') + layout.title + crlf.repeated(layout.breaks);
    for (const Line &line : layout.lines) {
        s += QString(8, u' ') + line.label + line.value + crlf;
        if (line.blankAfter)
            s += crlf;
    }
    for (const QString &closing : {libraryName(), row.text(layout.closing), today()})
        s += QString(26, u' ') + closing + crlf;
    return s + crlf;
}

// For example 0 becomes 1 and 5 becomes 2. LaySlips relies on this range, as its placing formula
// knows only one or two columns.
int SlipsPerLine(int cols) { return qBound(1, cols, 2); }

SlipSheet LaySlips(const PrtTable &table, int perLine)
{
    SlipSheet sheet;
    sheet.perLine = SlipsPerLine(perLine);
    const int n = table.rowBound();
    // kindOf throws for a table without row 1, so an empty table stops here before the sheet is
    // sized.
    const bool volt = familyOf(kindOf(table)) == Family::Volt;
    sheet.lines = sheet.perLine == 1 ? n : (n + 1) / 2;
    sheet.cells.resize(sheet.lines, sheet.perLine);
    // Gives each cell an empty text first, including row 0, column 0 and the unused place after an
    // odd last slip, so none is left unwritten.
    for (int r = 0; r <= sheet.lines; ++r)
        for (int c = 0; c <= sheet.perLine; ++c)
            sheet.cells.set(r, c, QStringLiteral(""));
    for (int r = 1; r <= n; ++r) {
        QString text = volt ? QString() : FillSlipTemplate(table, r - 1);
        // The choice is made row by row, and an empty template file counts the same as a missing
        // one.
        if (text.isEmpty())
            text = BuiltInSlip(table, r);
        if (sheet.perLine == 1)
            sheet.cells.set(r, 1, text);
        else
            sheet.cells.set((r + 1) / 2, r % 2 == 1 ? 1 : 2, text);
    }
    return sheet;
}

} // namespace printing
