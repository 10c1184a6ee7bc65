#pragma once
// What the two compact-shelving request windows share: the request cell of a list row, the list as
// the queue submissions read it, the barcode files they load and the print of a list.
#include "maintenance/jobqueue.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace controls {
class SpreadSheet;
}

namespace maintenance {

// The sheet columns that hold a request's values, its request cell and its hidden state.
struct RequestColumns {
    int shelfNo, barcode, callNo, title, author, cell, state;
};

// The request cell: the red "提交" button, or the grey raised text cell once it cannot be requested.
void SetRequestCell(controls::SpreadSheet *sheet, int col, int row, bool requestable);

// A request sheet as the submissions see it; stillOpen answers false once the window is gone or
// its closing flag is set.
class SheetRequests : public RequestList
{
public:
    SheetRequests(controls::SpreadSheet *sheet, RequestColumns cols, QWidget *window, const bool *closing)
        : m_sheet(sheet), m_cols(cols), m_window(window), m_closing(closing)
    {
    }
    int requestCount() const override;
    QueueRequest request(int row) const override;
    void markSubmitted(int row) override;
    bool stillOpen() const override;

private:
    controls::SpreadSheet *m_sheet;
    RequestColumns m_cols;
    QPointer<QWidget> m_window;
    const bool *m_closing;
};

// The open dialog's filter for a barcode file, in the form the file dialog reads.
QString BarcodeFileFilter();

// The barcodes of a barcode file up to its first empty line, each trimmed and upper-cased. The file
// is GBK text; a UTF-8 byte-order mark is passed over (the file is then read as UTF-8) and control
// characters are dropped, so a binary file gives barcodes that match nothing.
QStringList ReadBarcodeFile(const QString &path);

// The barcodes as an IN list of literals, for one statement over a chunk of a file.
QString BarcodeInList(const QStringList &barcodes);

// Prints the sheet's headers and rows, columns 0 .. lastCol, the data rows' column 0 taking the text of
// stateCol, as the report `name` under its title, the two period lines (none: empty), the date, the
// number of records and the worker. Repainting is off and events run between rows while the rows are
// copied; nothing opens when the window went away meanwhile.
void PrintSheet(controls::SpreadSheet *sheet, int lastCol, int stateCol, QWidget *window, const bool *closing,
                const QString &name, const QStringList &period = {});
}
