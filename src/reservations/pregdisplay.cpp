// The desk after a stored reservation. Runs after the commit; nothing here writes to the database.
#include "reservations/pregplace.h"

#include "controls/flexgrid.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "reservations/preglist.h"
#include "reservations/seams.h"
#include "runtime/basCodeFunc.h"
#include "dialogs/searchrows.h"

#include <QLabel>

namespace reservations {

using controls::FlexGrid;

namespace {
// Visual Basic colour order, with blue in the high byte and red in the low one: 0x0000FF is red
// and 0xFF0000 is blue.
constexpr controls::VbColor kRed = 0x0000FF;
constexpr controls::VbColor kBlue = 0xFF0000;
constexpr controls::VbColor kPaleYellow = 0xDFFFFF;

void showTitlePanel(FlexGrid &vsBook, const PregJob &job, const PregTitle &title)
{
    // Grid row r takes values[r - 1], so the title lands in row 2, the call number in row 3 and
    // the location name in row 7. The four entries not given here are empty strings, which clears
    // rows 8 to 11 of an earlier title's text.
    const QString values[11] = {QString(), title.title, job.callNo, title.author, title.publisher, title.isbn,
                                basCodeFunc::GetLocationName(job.location)};
    for (int row = 1; row <= 11; ++row)
        vsBook.setText(row, 2, values[row - 1]);
    vsBook.setCell(FlexGrid::CellForeColor, 1, 2, 1, 2, kRed);
    for (int row : {3, 7}) {
        vsBook.setCell(FlexGrid::CellForeColor, row, 2, row, 2, kRed);
        vsBook.setCell(FlexGrid::CellFontSize, row, 2, row, 2, vsBook.fontSize() + 2);
        vsBook.setCell(FlexGrid::CellFontBold, row, 2, row, 2, true);
    }
}

void addHistoryLine(FlexGrid &g, const QString &line)
{
    // Inserted at row 1, right under the heading, so the newest line stands first. The row count
    // read next already includes it: with three lines before, rows() is 5 and the new line gets
    // number 4.
    g.addItem(QString(), 1, g.rowHeight(0) + 150);
    g.setText(1, 0, QString::number(g.rows() - 1));
    g.setText(1, 1, line);
    g.setCell(FlexGrid::CellBackColor, 1, 1, 1, g.cols() - 1, kPaleYellow);
    g.setCell(FlexGrid::CellForeColor, 1, 1, 1, g.cols() - 1, kBlue);
    g.update();
}
}

QString PregHistoryLine(const PregJob &job, const PregTitle &title, const QString &cardBarcode)
{
    return QStringLiteral("【预】") + job.callNo + QStringLiteral("：") + basCodeFunc::GetLocationName(job.location)
        + QStringLiteral("  ") + title.title + QStringLiteral(" <保留至") + job.keepDays.endDate
        + QStringLiteral("> / ") + job.reader.certId + QStringLiteral("：") + cardBarcode;
}

void ShowPregOnDesk(frmCircMain *w, const PregJob &job, const PregTitle &title)
{
    showTitlePanel(*w->vsBook, job, title);
    addHistoryLine(*w->vsHist, PregHistoryLine(job, title, basZE1Main::gstrSeekRedrCertId));
    w->imgBook->setPixmap(w->imgDefaultBook);
    // The reservation stays stored when the list cannot be read again; the desk starts the mode afresh.
    const auto &reload = Seams().ReloadPregList;
    // A reload function set in Seams() takes the place of LoadRedrPregList; a negative result
    // means failure from either.
    if ((reload ? reload(w) : LoadRedrPregList(w)) < 0)
        w->pSetPregMode();
    // Reached after a failed reload too, so the finished search text does not stay in the cell.
    dialogs::setCellValue(w->txtPregBookCallNo, QString());
}
}
