/*
 * Turns the preview page into export output, with titles from its caption boxes and cells from its
 * grid. Text and HTML are built as one string, encoded as GBK and written through WriteWhole,
 * which keeps the old file when a write fails. The XML export fills a work sheet and lets the
 * sheet write the file, while the Access and Excel exports hand the whole grid to the export
 * module or to a seam set in its place. The three own exports take the header from row 0 and data
 * from row 2 on, so row 1 stays out.
 */
#include "printing/reportexport.h"

#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "exports/basExport.h"
#include "platform/busycursor.h"
#include "platform/gbk.h"
#include "platform/modal.h"
#include "printing/printpage.h"
#include "printing/seams.h"
#include "runtime/basLibCommon.h"
#include "dialogs/dialogutil.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace printing {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The exported columns of the three own exports: from the first non-fixed column, shown ones only.
QList<int> ExportedColumns(const controls::FlexGrid *g)
{
    // With 1 fixed column, 5 columns and column 3 hidden, the list is 1, 2, 4. It is empty when no
    // such column is shown, and rows then come out without cells.
    QList<int> cols;
    for (int c = g->fixedCols(); c < g->cols(); ++c)
        if (!g->colHidden(c))
            cols << c;
    return cols;
}

QStringList RowTexts(const controls::FlexGrid *g, int r, const QList<int> &cols)
{
    // The texts follow the order of cols, so header and data rows built from one list line up.
    QStringList out;
    for (int c : cols)
        out << g->text(r, c);
    return out;
}

QStringList Captions(const PrintPage &page, int from, int to)
{
    // Both ends count: 1 to 5 gives five captions. An empty box still adds an entry, so the later
    // captions keep their positions.
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << page.boxText(i);
    return out;
}

void Done()
{
    platform::MessageBoxRequest box;
    box.title = QApplication::applicationDisplayName();
    box.text = QStringLiteral("文件导出完毕！");
    box.icon = platform::BoxIcon::Information;
    platform::messageBox(box);
}

void ExportFailed(const QString &path, const QString &reason)
{
    basLibCommon::ShowMsg(QStringLiteral("E文件导出失败：") + QDir::toNativeSeparators(path) + u' ' + reason);
}

// Replaces the file only when everything was written; an existing file stays as it was otherwise.
// The hourglass shows while it writes.
bool WriteWhole(const QString &path, const QByteArray &bytes)
{
    // An empty error stands for success. The inner block ends before the message, so the hourglass
    // is gone when a failure is shown.
    QString error;
    {
        platform::BusyCursor wait;
        QSaveFile file(path);
        // The order of the tests counts: commit runs only after a complete write. Without a commit
        // QSaveFile drops its temporary file and the target keeps its old content.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            error = file.errorString();
    }
    if (error.isEmpty())
        return true;
    ExportFailed(path, error);
    return false;
}

QString Escaped(const QString &s)
{
    // The apostrophe is replaced after the other characters, since the & of its own replacement
    // would otherwise be escaped a second time.
    QString out = s.toHtmlEscaped();   // & < > "
    out.replace(u'\'', QStringLiteral("&#39;"));
    return out;
}

}

QString AskReportFile(PrintPage &page, const QString &title, const QString &filter, const QString &ext)
{
    const QString doc = basLibCommon::LocalPath(basLibCommon::GetSysInfo(12).toString());
    return dialogs::AskSaveFile(&page, {title, doc, filter, ext});
}

QByteArray GridTextBytes(const PrintPage &page)
{
    const controls::FlexGrid *g = page.grdOrder;
    const QList<int> cols = ExportedColumns(g);
    const QString line(81, u'=');
    QStringList lines{page.boxText(0), line};
    lines << Captions(page, 1, 5) << line;
    lines << RowTexts(g, 0, cols).join(u'|');
    // Row 1 is passed over: a grid of 5 rows gives the header and the lines of rows 2, 3 and 4.
    for (int r = 2; r < g->rows(); ++r)
        lines << RowTexts(g, r, cols).join(u'|');
    // The join puts line ends only between lines, so the last line gets its own here.
    return platform::toGbk(lines.join(kCrLf) + kCrLf);
}

void ExportGridText(PrintPage &page)
{
    const QString path = AskReportFile(page, QStringLiteral("保存到文本文件"), QStringLiteral("文本文件|*.txt"), {});
    if (path.isEmpty())
        return;
    // An existing file is overwritten only on answer 1; after another answer the export ends with
    // the file untouched.
    if (QFileInfo::exists(path) && basLibCommon::ShowMsg(QStringLiteral("WCF011")) != 1)
        return;
    if (WriteWhole(path, GridTextBytes(page)))
        Done();
}

QString GridHtml(const PrintPage &page)
{
    // The head names gb2312 as the character set, so the page has to be written through
    // platform::toGbk, as ExportGridHtml does; in another encoding Chinese text would show
    // garbled.
    static const char *const head[] = {
        "<html><head>",
        " <meta http-equiv=Content-Type content='text/html; charset=gb2312'>",
        " <link href='style.css' rel='stylesheet' type='text/css'><STYLE>",
        " a,a:link  { font-family: 'Tahoma', 'Verdana', 'Arial'; color: gray; text-decoration: none; }",
        " a:visited { font-family: 'Tahoma', 'Verdana', 'Arial'; color: gray; text-decoration: none; }",
        " a:active  { font-family: 'Tahoma', 'Verdana', 'Arial'; color: black; text-decoration: none; }",
        " a:hover   { font-family: 'Tahoma', 'Verdana', 'Arial'; color: black; text-decoration: none; }",
        " body,td,select,input,div,form,textarea,center,option,pre,br {",
        " Font -family: 'Tahoma', 'Verdana', 'Arial'; font-size: ",
        "9pt",
        "; color: black; }",
        " body      { margin-top: 2px; margin-right: 2px; margin-bottom: 2px; margin-left: 2px;",
        " scrollbar-face-color: white;scrollbar-shadow-color: gainsboro;",
        " scrollbar-darkshadow-color: whitesmoke;scrollbar-highlight-color: gainsboro;",
        " scrollbar-3dlight-color: whitesmoke;scrollbar-track-color: white;",
        " scrollbar-arrow-color: gainsboro;overflow: auto; }",
        " .button   { font-family: 'Tahoma', 'Verdana', 'Arial'; background-color: white; height: 20px;",
        " border-width: 1px; border-style: solid; border-color: black; }",
        " .input    { font-family: 'Tahoma', 'Verdana', 'Arial'; background-color: white;",
        " border-width: 1px; border-style: solid; border-color: black; }  }",
        " .c1 {background: #e8f0ff;}",
        " .c2 {background: #e8f0ff;}",
        " .c3 {background: #e8f0ff;}",
        " </STYLE><title></title></head><body>"};
    QString html;
    for (const char *piece : head)
        html += QLatin1String(piece);
    // Box and cell texts pass through Escaped, so that an ampersand or angle bracket in a report
    // shows as text and does not break the markup.
    html += QStringLiteral("<div align='center'><p><width='20' height='23'> <strong><font ") + QStringLiteral("size='5'>")
            + Escaped(page.boxText(0)) + QStringLiteral("</font></strong></p></div>");
    QStringList subtitle;
    for (const QString &s : Captions(page, 1, 5))
        subtitle << Escaped(s);
    html += QStringLiteral("<div align='center'><p><width='20' height='23'> <font ") + QStringLiteral("size='3.5'>")
            + subtitle.join(u' ') + QStringLiteral("</font></p></div>");
    const controls::FlexGrid *g = page.grdOrder;
    const QList<int> cols = ExportedColumns(g);
    html += QStringLiteral("<table width='100%' border='1' cellpadding='0' cellspacing='2'>");
    auto row = [&](int r) {
        html += QStringLiteral(" <tr> ");
        for (int c : cols)
            html += QStringLiteral("<td class='c2'>") + Escaped(g->text(r, c)) + QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    };
    row(0);
    for (int r = 2; r < g->rows(); ++r)
        row(r);
    html += QStringLiteral("</table><br>") + QStringLiteral("</body></html>");
    return html;
}

void ExportGridHtml(PrintPage &page)
{
    const QString path = AskReportFile(page, QStringLiteral("保存到html文件"), QStringLiteral("html文件|*.html"),
                                       QStringLiteral("html"));
    if (path.isEmpty())
        return;
    if (WriteWhole(path, platform::toGbk(GridHtml(page) + kCrLf)))
        Done();
}

void ExportGridXml(PrintPage &page, controls::SpreadSheet *spdOrder)
{
    const controls::FlexGrid *g = page.grdOrder;
    const QList<int> cols = ExportedColumns(g);
    // The sheet goes down to no columns before it gets one per exported column, so its width comes
    // from this grid and not from an earlier export.
    spdOrder->setMaxCols(0);
    spdOrder->setMaxCols(int(cols.size()));
    // Data starts at grid row 2, so 5 grid rows need 3 sheet rows. qMax keeps the count at 0 for a
    // grid with fewer than two rows.
    spdOrder->setMaxRows(qMax(0, g->rows() - 2));
    for (int k = 0; k < cols.size(); ++k) {
        // Sheet columns count from 1 and sheet row 0 takes the header. Grid row 2 then lands in
        // sheet row 1, and grid row 4 in sheet row 3.
        spdOrder->setText(k + 1, 0, g->text(0, cols[k]));
        for (int r = 2; r < g->rows(); ++r)
            spdOrder->setText(k + 1, r - 1, g->text(r, cols[k]));
    }
    // The sheet is filled before the dialog opens, so a cancelled export leaves it holding this
    // grid.
    const QString path = AskReportFile(page, QStringLiteral("保存到xml文件"), QStringLiteral("xml文件|*.xml"),
                                       QStringLiteral("xml"));
    if (path.isEmpty())
        return;
    QString error;
    if (!spdOrder->exportXml(path, QStringLiteral("aa"), QStringLiteral("bb"), &error)) {
        ExportFailed(path, error);
        return;
    }
    Done();
}

void ExportGridAccess(PrintPage &page)
{
    // A seam that is set replaces the export module and gets the same arguments. The outcome is
    // not reported here.
    if (const auto &seam = Seams().ToAccess)
        seam(page.grdOrder, 2, &page);
    else
        basExport::ExportGridToAccess(page.grdOrder, 2, &page);
}

void ExportGridExcel(PrintPage &page)
{
    // Captions 1 to 6 go along, one more than the text and HTML exports write, joined by spaces
    // into one string. The title travels as a separate argument.
    const QString lines = Captions(page, 1, 6).join(u' ');
    const QString title = page.boxText(0);
    if (const auto &seam = Seams().ToExcel)
        seam(page.grdOrder, &page, lines, title);
    else
        basExport::ExportGridToExcel(page.grdOrder, &page, lines, title);
}

}
