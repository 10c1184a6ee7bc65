// The reader information panel of the desk: field list from the settings, the sheet, the values.
#include "desk/frmCircMain.h"

#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "desk/basZE1Main.h"
#include "desk/deskglobals.h"
#include "desk/readerfieldcode.h"
#include "desk/vbval.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"

using controls::SpreadSheet;

namespace {
constexpr controls::VbColor kBlack = 0x000000;
constexpr controls::VbColor kRed = 0x0000FF;  // RGB(255, 0, 0)

QString money(double value) { return QString::number(value, 'f', 2) + QStringLiteral("元"); }

// The value cell of a field, or false when the field names no cell of the sheet.
bool valueCell(const SpreadSheet *sheet, const RedrInfoField &f, int *col, int *row)
{
    *col = 3 * f.Col - 1;
    *row = 2 * f.Row;
    return f.Row >= 1 && f.Col >= 1 && *col <= sheet->maxCols() && *row <= sheet->maxRows();
}
}

RedrInfoField frmCircMain::ParseFieldPos(const QString &code, const QString &caption, const QString &flags)
{
    RedrInfoField f;
    f.Caption = caption;
    f.Code = code;
    const qsizetype p = flags.indexOf(u'R');
    if (p < 0)
        return f;
    const qsizetype q = flags.indexOf(u'C');
    if (q <= p)
        return f;
    f.Row = basLTMore::IntValLeading(flags.mid(p + 1, q - p));
    f.Col = basLTMore::IntValLeading(flags.mid(q + 1));
    return f;
}

void frmCircMain::BuildReaderInfoFields()
{
    m_udtRedrField = QVector<RedrInfoField>{RedrInfoField{}};
    QStringList unknown;
    for (int j = 0; j < 40; ++j) {
        if (!basZE1Main::gstrRedrFieldFlag[j].startsWith(u'1'))
            continue;
        // an unknown code would reach the reader queries' SELECT lists: it is treated as no code
        const QString code = basZE1Main::gstrRedrFieldCol[j].trimmed();
        if (!readerfields::IsReaderFieldCode(code)) {
            if (!code.isEmpty())
                unknown << basZE1Main::gstrRedrFieldCap[j] + u'(' + code + u')';
            continue;
        }
        // the masking and the debt and violation cells compare the code: one spelling for all of them
        const RedrInfoField f = ParseFieldPos(readerfields::NormalReaderFieldCode(code), basZE1Main::gstrRedrFieldCap[j],
                                              basZE1Main::gstrRedrFieldFlag[j]);
        m_udtRedrField.append(f);
        m_udtRedrField[0].Col = qMax(m_udtRedrField[0].Col, f.Col);
        m_udtRedrField[0].Row = qMax(m_udtRedrField[0].Row, f.Row);
    }
    // Into the error log, one line a build, so that the site can find why a field it configured stays
    // off the panel; the desk staff who log in cannot mend the file.
    if (!unknown.isEmpty())
        basLibCommon::LIB_WriteLogFile(QString(), QStringLiteral("读者信息显示设置中的字段无法识别，未显示：")
                                                      + unknown.join(QStringLiteral("、")), 0);
}

void frmCircMain::ShowReaderInfo(const QVector<RedrInfoField> &fields)
{
    const int C = fields.value(0).Col, R = fields.value(0).Row;
    vsInfo->hide();
    spdInfo->setRedraw(false);
    spdInfo->setFontSize(basZE1Main::gintInfoSize);
    // the shrink drops the texts and borders of the earlier layout
    spdInfo->setMaxRows(1);
    spdInfo->setMaxCols(1);
    spdInfo->setMaxCols(3 * C);
    spdInfo->setMaxRows(2 * R + 1);
    spdInfo->setSingleBorder(true);
    // Row 0 and column 0 are the panel's margins, not headers.
    spdInfo->setHeadersShown(false);
    spdInfo->setGridLinesVisible(false);
    spdInfo->setScrollBars(false);
    spdInfo->setUserEditing(false);
    spdInfo->setUnit(SpreadSheet::UnitTwips);
    spdInfo->setRowHeight(0, 60);
    spdInfo->setProtect(true);
    for (int i = 1; i < fields.size(); ++i) {
        const RedrInfoField &f = fields[i];
        int col, row;
        if (!valueCell(spdInfo, f, &col, &row))
            continue;
        spdInfo->setText(col - 1, row, f.Caption + QStringLiteral("："));
        spdInfo->setCellBorder(col, row, true, true, true, true);
    }
    LockInfoBlock(-1, -1, -1, -1, true);
    spdInfo->setRedraw(true);
    spdInfo->update();
}

void frmCircMain::LockInfoBlock(int col, int col2, int row, int row2, bool lock)
{
    spdInfo->setLocked(col, col2, row, row2, lock);
}

void frmCircMain::pRefreshRedrPanel()
{
    AttachLoanGrid();
    BuildReaderInfoFields();
    ShowReaderInfo(m_udtRedrField);
    LayoutReaderInfo();
}

std::optional<QString> frmCircMain::FormatRedrValue(const QString &code, const QString &value)
{
    if (code == QLatin1String("SEX"))
        return value == QLatin1String("M") ? QStringLiteral("男") : QStringLiteral("女");
    if (code == QLatin1String("REDR_TYPE_CODE"))
        return basCodeFunc::GetRedrTypeName(value);
    if (code == QLatin1String("LEND_GRD"))
        return basCodeFunc::GetLendGrdRemark(value);
    if (code == QLatin1String("PASSWORD") || code == QLatin1String("ID_CARD") || code == QLatin1String("MOBILE")
        || code == QLatin1String("EMAIL") || code == QLatin1String("TELE"))
        return QString(value.size(), u'*');
    if (code == QLatin1String("R_DEP_ID"))
        return basCodeFunc::GetDeptName(value);
    if (code == QLatin1String("READER_CERT.CERT_FLAG")) {
        if (value == QLatin1String("0"))
            return QStringLiteral("注销");
        if (value == QLatin1String("1"))
            return QStringLiteral("有效");
        if (value == QLatin1String("2"))
            return QStringLiteral("挂失");
        if (value == QLatin1String("3"))
            return QStringLiteral("停借");
        return std::nullopt;
    }
    if (code == QLatin1String("VOLT_FLAG"))
        return value == QLatin1String("0") ? QStringLiteral("无") : QStringLiteral("有违章");
    if (code == QLatin1String("DEBT_FLAG"))
        return money(basLTMore::ValLeading(value));
    return value;
}

// The panel writes let no pending events run: they happen while the reader's row is locked or while the
// scan's work goes on, where a timer or the next scan would run inside it. The panel is painted once,
// when the scan's work is done.
void frmCircMain::strFormatRedrField(const QVector<RedrInfoField> &fields)
{
    for (int i = 1; i < fields.size(); ++i) {
        const RedrInfoField &f = fields[i];
        int col, row;
        if (!valueCell(spdInfo, f, &col, &row))
            continue;
        spdInfo->setActiveCell(col, row);
        spdInfo->setForeColor(col, row, kBlack);
        if (const std::optional<QString> text = FormatRedrValue(f.Code, f.Value))
            spdInfo->setText(col, row, *text);
    }
}

void frmCircMain::pShowRedrVoltDebt(double value, int kind)
{
    for (int i = 1; i < m_udtRedrField.size(); ++i) {
        const RedrInfoField &f = m_udtRedrField[i];
        int col, row;
        if (!valueCell(spdInfo, f, &col, &row))
            continue;
        spdInfo->setActiveCell(col, row);
        if (kind == 1) {
            if (f.Code == QLatin1String("VOLT_FLAG"))
                spdInfo->setText(col, row, value > 0 ? QStringLiteral("有违章") : QStringLiteral("无"));
        } else if (f.Code == QLatin1String("DEBT_FLAG")) {
            spdInfo->setText(col, row, money(value));
            spdInfo->setForeColor(col, row, value > 0 ? kRed : kBlack);
        }
    }
}
