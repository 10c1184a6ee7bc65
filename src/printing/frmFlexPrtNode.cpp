/*
 * Asks for a pair of MARC subfield references in a small frameless pop-up placed over a grid cell
 * and writes the accepted pair into the grid. ShowNote remembers the target cell, runs the window
 * modally and finishes with Form_Unload. Enter in either box goes through keyPress, which checks
 * both references together; Escape or losing the activation closes without writing. m_accepted
 * carries the outcome from keyPress to Form_Unload, which may then call on the owner.
 */
#include "printing/frmFlexPrtNode.h"
#include "controls/inputhelpers.h"

#include "controls/flexgrid.h"
#include "platform/modal.h"
#include "printing/marccolumn.h"
#include "printing/printpage.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace printing {

using controls::FlexGrid;

namespace {
// Twips per pixel: grid positions are in twips, window positions in pixels.
constexpr int kTw = 15;
// Has to match the mark that frmFlexPrtCustom.cpp puts on its MARC rows.
const QString kNewField = QStringLiteral("NewField");
}

frmFlexPrtNode::frmFlexPrtNode(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFlexPrtNode"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    frmCnt = new QFrame(this);
    frmCnt->setObjectName(QStringLiteral("frmCnt"));
    frmCnt->setFrameShape(QFrame::Box);
    outer->addWidget(frmCnt);
    auto *grid = new QGridLayout(frmCnt);
    grid->addWidget(new QLabel(QStringLiteral("在此输入Marc子字段名："), frmCnt), 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("CN_Marc："), frmCnt), 1, 0);
    txtCN = new QLineEdit(frmCnt);
    txtCN->setObjectName(QStringLiteral("txtCN"));
    // a subfield is named by its code ("200a"), typed or pasted as it stands
    basLibCommon::DeclareBox(txtCN, basLibCommon::BoxTakes::Code);
    grid->addWidget(txtCN, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("US_Marc："), frmCnt), 2, 0);
    txtUS = new QLineEdit(frmCnt);
    txtUS->setObjectName(QStringLiteral("txtUS"));
    basLibCommon::DeclareBox(txtUS, basLibCommon::BoxTakes::Code);
    grid->addWidget(txtUS, 2, 1);
    txtCN->installEventFilter(this);
    txtUS->installEventFilter(this);
}

// Answers 0 for an empty reference, 1 for three digits followed by a lower-case letter and -1
// otherwise: "200a" gives 1, "20a" and "200A" give -1. keyPress adds two of these answers, so the
// values matter, not just their signs.
int frmFlexPrtNode::CheckMarcSpec(const QString &ref)
{
    if (ref.isEmpty())
        return 0;
    if (ref.size() < 4)
        return -1;
    for (int i = 0; i < 3; ++i)
        if (ref.at(i) < u'0' || ref.at(i) > u'9')
            return -1;
    return ref.at(3) >= u'a' && ref.at(3) <= u'z' ? 1 : -1;
}

void frmFlexPrtNode::ShowNote(FlexGrid *grid, int row, int col, PrintPage *owner)
{
    m_grid = grid;
    m_row = row;
    m_col = col;
    m_owner = owner;
    // Cleared on each showing, so that Form_Unload does not act on an earlier acceptance.
    m_accepted = false;
    if (grid) {
        QWidget *window = grid->window();
        const QPoint inWindow = grid->mapTo(window, QPoint(0, 0));
        // Summed in twips and turned into pixels at the end. A grid 10 pixels into a window at
        // 100, with the column at 1800, gives 150 + 1500 + 200 + 1800 = 3650 twips, or 243 pixels.
        int left = inWindow.x() * kTw + window->x() * kTw + 200;
        int top = inWindow.y() * kTw + window->y() * kTw + 400;
        if (col >= 0 && col < grid->cols())
            left += grid->colPos(col);
        if (row >= 0 && row < grid->rows())
            top += grid->rowPos(row);
        move(left / kTw, top / kTw);
    }
    platform::runModal(this);
    Form_Unload();
}

bool frmFlexPrtNode::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == txtCN || watched == txtUS) && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        int code = 0;
        if (k->key() == Qt::Key_Escape)
            code = 27;
        else if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            code = 13;
        // Returning true consumes the key, so QDialog does not also handle Enter or Escape in its
        // own way.
        if (code) {
            keyPress(static_cast<QLineEdit *>(watched), code);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool frmFlexPrtNode::event(QEvent *e)
{
    if (e->type() == QEvent::WindowDeactivate)
        Form_Deactivate();
    return QDialog::event(e);
}

void frmFlexPrtNode::txtCN_KeyPress(int keyAscii) { keyPress(txtCN, keyAscii); }
void frmFlexPrtNode::txtUS_KeyPress(int keyAscii) { keyPress(txtUS, keyAscii); }

void frmFlexPrtNode::keyPress(QLineEdit *box, int keyAscii)
{
    if (keyAscii == 27) {
        reject();
        return;
    }
    if (keyAscii != 13)
        return;
    // Positive only if at least one reference is well formed and neither is malformed: one good
    // and one empty give 1, two good give 2, but one good and one malformed give 0, as do two
    // empty boxes.
    const int v = CheckMarcSpec(txtCN->text().trimmed()) + CheckMarcSpec(txtUS->text().trimmed());
    if (v > 0) {
        const QString pair = MarcPairText(txtCN->text(), txtUS->text());
        if (m_grid) {
            // A marked cell belongs to the set-up grid and takes the bare pair. Otherwise the pair
            // goes into row 1 of the column with a leading "$", whatever m_row is.
            if (m_grid->cell(FlexGrid::CellData, m_row, m_col).toString() == kNewField)
                m_grid->setText(m_row, m_col, pair);
            else
                m_grid->setText(1, m_col, QStringLiteral("$") + pair);
        }
        m_accepted = true;
        accept();
        return;
    }
    platform::MessageBoxRequest msg;
    msg.title = QApplication::applicationDisplayName();
    msg.text = QStringLiteral("Marc子字段格式错误!");
    msg.icon = platform::BoxIcon::Error;
    msg.okCancel = true;
    msg.defaultOk = true;
    // the box takes the activation away; that is no reason to close
    m_inBox = true;
    const int answer = platform::messageBox(msg);
    m_inBox = false;
    // 1 is the OK answer: the box the key came from is emptied for another try. Any other answer
    // closes the pop-up with nothing written.
    if (answer == 1) {
        box->clear();
        box->setFocus();
    } else {
        reject();
    }
}

void frmFlexPrtNode::Form_Deactivate()
{
    if (!m_inBox)
        reject();
}

void frmFlexPrtNode::Form_Unload()
{
    // The owner is called only after an accepted pair and only for a cell without the mark, that
    // is when keyPress wrote a reference into row 1 of the column.
    if (!m_accepted || !m_grid || !m_owner)
        return;
    if (m_grid->cell(FlexGrid::CellData, m_row, m_col).toString() != kNewField)
        m_owner->subShowMarc(m_col);
}

}
