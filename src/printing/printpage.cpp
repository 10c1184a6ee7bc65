/*
 * Lays out caption boxes, a grid and a guide line on a paper-wide frame and turns them into a
 * print document. Form_Resize picks one of two passes, which take the paper's measures from
 * vpOrder, size the frame and place the grid and the boxes around it, reading through twGeometry
 * and writing through setTwGeometry. BuildPrintDocument uses the same geometry to decide which
 * added boxes print before or after the grid, so it relies on an earlier layout. Menu commands
 * first finish pending row heights and then run, both under guarded, which turns an exception into
 * a message.
 */
#include "printing/printpage.h"
#include "controls/inputhelpers.h"

#include "controls/flexgrid.h"
#include "controls/printcontrol.h"
#include "dialogs/inputguard.h"
#include "printing/previewfit.h"
#include "runtime/basLibCommon.h"

#include <QTableView>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

namespace printing {

namespace {
// Twips per pixel: 1440 to the inch at 96 pixels to the inch.
constexpr int kTw = 15;
const char *const kTwRect = "twRect";
const char *const kTwPx = "twPx";

QRect toPixels(const TwRect &r)
{
    // Integer division cuts toward zero: 100 twips become 6 pixels and -20 become -1. Positions
    // may be negative, as for a scrolled frame, but a negative size becomes 0.
    return QRect(r.left / kTw, r.top / kTw, qMax(0, r.width / kTw), qMax(0, r.height / kTw));
}

// One step of a layout pass: a control refusing a value leaves that one property as it was.
void step(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &) {
    }
}

// Whole twips as the original's integer assignment rounds them.
int whole(double v) { return int(std::lround(v)); }
}

TwRect twGeometry(const QWidget *w)
{
    const QRect px = w->geometry();
    // The remembered twips count only while the pixels are still those they produced. A control
    // set to 100 twips sits at pixel 6 and reads 100, where 6 times 15 would give 90; once
    // something else moves it to pixel 7 it reads 105.
    if (w->property(kTwPx).toRect() == px) {
        const QRect tw = w->property(kTwRect).toRect();
        return {tw.x(), tw.y(), tw.width(), tw.height()};
    }
    return {px.x() * kTw, px.y() * kTw, px.width() * kTw, px.height() * kTw};
}

void setTwGeometry(QWidget *w, const TwRect &r)
{
    const QRect px = toPixels(r);
    w->setGeometry(px);
    // QRect keeps negative sizes as given
    w->setProperty(kTwRect, QRect(r.left, r.top, r.width, r.height));
    // Read back rather than taken from px, because a widget's size limits can change what was
    // asked for. With px stored, twGeometry would then find a mismatch and lose the exact twips.
    w->setProperty(kTwPx, w->geometry());
}

LineControl::LineControl(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("lineScope"));
    // Nothing is drawn for the line: what shows is the widget's own background, filled in red.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 0, 0));
    setPalette(p);
}

void LineControl::place(int x1, int y1, int x2, int y2)
{
    // The end points are kept as given, while the widget needs its top left corner and a size. A
    // vertical line has no width in twips and would vanish without the minimum of one pixel.
    X1 = x1, Y1 = y1, X2 = x2, Y2 = y2;
    const int left = qMin(x1, x2) / kTw, top = qMin(y1, y2) / kTw;
    setGeometry(left, top, qMax(1, std::abs(x2 - x1) / kTw), qMax(1, std::abs(y2 - y1) / kTw));
}

std::function<void()> PrintPage::guarded(std::function<void()> command)
{
    return [command = std::move(command)] {
        try {
            command();
        } catch (const std::exception &e) {
            // Takes back one override cursor, for a command that failed while it was showing one;
            // Qt ignores the call when none is set.
            QApplication::restoreOverrideCursor();
            basLibCommon::ShowMsg(QStringLiteral("E") + QString::fromUtf8(e.what()));
        }
    };
}

std::function<void()> PrintPage::menuCommand(std::function<void()> command)
{
    return guarded([this, command = std::move(command)] {
        // Runs at each trigger and inside the guard, so a failure here is reported too and the
        // command itself is then not run.
        layOutRest();
        command();
    });
}

void PrintPage::addPrintCommands(std::function<void()> print)
{
    auto add = [this](const QString &text, const char *name) {
        QAction *a = menuBar->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    menuSetup = add(QStringLiteral("打印机设置(&S)"), "menuSetup");
    menuPage = add(QStringLiteral("页面设置(&A)"), "menuPage");
    menuPrint = add(QStringLiteral("打印(&P)"), "menuPrint");
    menuPreview = add(QStringLiteral("打印预览(&V)"), "menuPreview");
    // An empty function means the plain print command; the test must come before print is moved
    // into the connection below.
    if (!print)
        print = [this] { menuPrint_Click(); };
    connect(menuSetup, &QAction::triggered, this, menuCommand([this] { menuSetup_Click(); }));
    connect(menuPage, &QAction::triggered, this, menuCommand([this] { menuPage_Click(); }));
    connect(menuPrint, &QAction::triggered, this, menuCommand(std::move(print)));
    connect(menuPreview, &QAction::triggered, this, menuCommand([this] { menuPreview_Click(); }));
}

// Leaves boxes empty and rowFit null. The layout passes index boxes 0 to 6 without a check, so
// these must be filled before the client is first resized.
PrintPage::PrintPage(bool slipLayout, QWidget *parent) : QDialog(parent), m_slip(slipLayout)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    menuBar = new QMenuBar(this);
    menuBar->setNativeMenuBar(false);
    outer->setMenuBar(menuBar);
    // The boxes, the frame and the bars are placed by hand inside this widget; only the widget
    // itself is under the layout's control.
    client = new QWidget(this);
    client->setObjectName(QStringLiteral("pageClient"));
    outer->addWidget(client, 1);

    Frame1 = new QFrame(client);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setAutoFillBackground(true);
    QPalette white = Frame1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Frame1->setPalette(white);

    grdOrder = new controls::FlexGrid(Frame1);
    grdOrder->setObjectName(QStringLiteral("grdOrder"));
    basLibCommon::DeclareCells(grdOrder->view(), basLibCommon::BoxTakes::Text);
    lineScope = new LineControl(Frame1);
    txtAdd = new QLineEdit(Frame1);
    txtAdd->setObjectName(QStringLiteral("txtAdd"));
    basLibCommon::DeclareBox(txtAdd, basLibCommon::BoxTakes::Text);
    txtAdd->setText(QStringLiteral("在这里插入文本"));
    txtAdd->hide();

    vpOrder = new controls::PrintControl(client);
    vpOrder->hide();
    vsb = new QScrollBar(Qt::Vertical, client);
    vsb->setObjectName(QStringLiteral("vsb"));
    hsb = new QScrollBar(Qt::Horizontal, client);
    hsb->setObjectName(QStringLiteral("hsb"));
    vsb->hide();
    hsb->hide();
    connect(vsb, &QScrollBar::valueChanged, this, [this] { vsb_Change(); });
    connect(hsb, &QScrollBar::valueChanged, this, [this] { hsb_Change(); });

    // The title box styles each page header; the window's own style the rest of the page furniture.
    connect(vpOrder, &controls::PrintControl::beforeHeader, this, [this] {
        if (!boxes.isEmpty())
            vpOrder->setHeaderFooterStyle(boxes[0]->font(), boxForeColor(0));
    });
    auto windowStyle = [this] { vpOrder->setHeaderFooterStyle(font(), palette().color(QPalette::WindowText)); };
    connect(vpOrder, &controls::PrintControl::afterHeader, this, windowStyle);
    connect(vpOrder, &controls::PrintControl::beforeFooter, this, windowStyle);
    connect(vpOrder, &controls::PrintControl::documentComplete, this, [this] { pageNumbers(); });
    // Paper chosen in the print dialog: the page laid out for it as a page set-up does, the grid
    // first, so that the document printed holds the grid as it stands on the new paper.
    connect(vpOrder, &controls::PrintControl::pageLayoutChanged, this, [this] {
        Form_Resize();
        subRedLine(lineScope);
        BuildPrintDocument();
    });

    m_fntPage = font();
    // the page holds the operator's rework and has no cancel button
    dialogs::keepOpenOnEscape(this);
    // Installed last, so that no event during construction starts a layout pass on a half-built
    // page.
    Frame1->installEventFilter(this);
    client->installEventFilter(this);
}

int PrintPage::innerWidth() const { return client->width() * kTw; }
int PrintPage::innerHeight() const { return client->height() * kTw; }

QString PrintPage::boxText(int i) const
{
    if (i < 0 || i >= boxes.size())
        return {};
    if (auto *e = qobject_cast<QLineEdit *>(boxes[i]))
        return e->text();
    if (auto *l = qobject_cast<QLabel *>(boxes[i]))
        return l->text();
    return {};
}

QString PrintPage::boxTag(int i) const
{
    return i >= 0 && i < boxes.size() ? boxes[i]->property("Tag").toString() : QString();
}

QColor PrintPage::boxForeColor(int i) const
{
    if (i < 0 || i >= boxes.size())
        return Qt::black;
    const QWidget *b = boxes[i];
    // A line edit draws its text in the Text role, a label in WindowText; reading the wrong role
    // would print the caption in another colour.
    return b->palette().color(qobject_cast<const QLineEdit *>(b) ? QPalette::Text : QPalette::WindowText);
}

bool PrintPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == client && event->type() == QEvent::Resize) {
        // An exception must not leave an event handler and pass through Qt's dispatch. A pass that
        // fails here stops where it was, without a message.
        try {
            Form_Resize();
        } catch (const std::exception &) {
        }
    } else if (watched == Frame1 && event->type() == QEvent::MouseButtonPress) {
        const auto *m = static_cast<QMouseEvent *>(event);
        // Qt sends the second press of a double click as the double click event itself, so the
        // place kept for Frame1_DblClick is that of the first press.
        m_iPressX = whole(m->position().x() * kTw);
        m_iPressY = whole(m->position().y() * kTw);
    } else if (watched == Frame1 && event->type() == QEvent::MouseButtonDblClick) {
        Frame1_DblClick();
    }
    return QDialog::eventFilter(watched, event);
}

void PrintPage::Frame1_DblClick()
{
    // No existing caption is selected, so the text, font and colour left from an earlier use of
    // the editor are reset as well.
    m_iLabelSel = -1;
    txtAdd->setText(QStringLiteral("在这里插入文本"));
    txtAdd->setFont(m_fntPage);
    QPalette p = txtAdd->palette();
    p.setColor(QPalette::Text, Qt::black);
    txtAdd->setPalette(p);
    // The editor is a child of Frame1, so the press position fits as it is. 2000 by 255 twips come
    // to 133 by 17 pixels.
    setTwGeometry(txtAdd, {m_iPressX, m_iPressY, 2000, 255});
    txtAdd->show();
    txtAdd->raise();
    txtAdd->setFocus();
}

void PrintPage::Form_Resize()
{
    // Only the report skips a minimised window; the slip pass runs regardless.
    if (!m_slip && isMinimized())
        return;
    const int W = innerWidth(), H = innerHeight();
    if (m_slip)
        resizePassSlip(W, H);
    else
        resizePassReport(W, H);
}

// The bars where the frame is larger than the window (the frame then starts at 0), and the frame.
void PrintPage::placeScrollBars(TwRect &f, int W, int H)
{
    // Scroll ranges live in 16 bits, as the bars' own properties did; a larger one is refused.
    auto fits = [](int v) { return v >= -32768 && v <= 32767; };
    // f is changed in place: the passes go on with the left and top set here, so later steps must
    // use f and not an earlier copy.
    const int bw = vsb->sizeHint().width() * kTw, bh = hsb->sizeHint().height() * kTw;
    if (f.height > H) {
        setTwGeometry(vsb, {W - bw, 0, bw, H});
        vsb->setMinimum(0);
        if (fits(f.height - H + bw))
            vsb->setMaximum(f.height - H + bw);
        vsb->setSingleStep(bw);
        if (H > 0)
            vsb->setPageStep(H - bw);
        vsb->show();
        f.top = 0;
    } else {
        vsb->hide();
    }
    if (f.width > W) {
        setTwGeometry(hsb, {0, H - bh, W, bh});
        hsb->setMinimum(0);
        // The range runs one bar's thickness past the overhang: a frame of 11900 in a window of
        // 9000 with a bar of 255 gives 11900 - 9000 + 255 = 3155. A value that doesn't fit leaves
        // the former maximum in place.
        if (fits(f.width - W + bh))
            hsb->setMaximum(f.width - W + bh);
        hsb->setSingleStep(bh);
        if (W > 0 && fits(W - bh))
            hsb->setPageStep(W - bh);
        hsb->show();
        f.left = 0;
    } else {
        hsb->hide();
    }
    // This bar moves the frame, which is hidden while the print document shows, so it goes
    // whatever the widths say.
    if (!m_blnPageView)
        hsb->hide();
    setTwGeometry(Frame1, f);
}

void PrintPage::resizePassReport(int W, int H)
{
    const int PW = vpOrder->pageWidth(), ML = vpOrder->marginLeft(), MR = vpOrder->marginRight();
    const int V = vpOrder->verticalLengthV();
    TwRect f = twGeometry(Frame1);
    // A window side of 0 has nothing to fit to, so the sizes that depend on it keep their last
    // values; the same test guards the steps below. With W 15000 and paper 11900 the frame starts
    // at 1550; a negative start is reset to 0 by placeScrollBars.
    if (W > 0) {
        f.width = PW;
        f.left = (W - PW) / 2;
    }
    if (H > 0)
        f.height = H;
    setTwGeometry(Frame1, f);
    TwRect vp = twGeometry(vpOrder);
    vp.left = vp.top = 0;
    if (W > 0)
        vp.width = W;
    if (H > 0)
        vp.height = H;
    setTwGeometry(vpOrder, vp);

    placeScrollBars(f, W, H);

    // Read before box 1 is moved further down, so the grid's top below follows the place box 1 had
    // when this pass began. Reading it later would change the result.
    const TwRect b1 = twGeometry(boxes[1]);
    TwRect g = twGeometry(grdOrder);
    if (W > 0)
        g.width = f.width - ML - MR;
    // The grid gets what the frame has left after boxes 0, 1, 5 and 6 and a fixed 2000 twips.
    if (H > 0)
        g.height = f.height - twGeometry(boxes[0]).height - b1.height - twGeometry(boxes[5]).height -
                   twGeometry(boxes[6]).height - 2000;
    g.left = ML;
    g.top = V + b1.top + b1.height + 200;
    setTwGeometry(grdOrder, g);

    // Must come before FitNumbersColumn, which skips hidden rows: otherwise the text of row 1
    // could widen column 0.
    step([&] { grdOrder->setRowHidden(1, true); });
    for (int c = 1; c < grdOrder->cols(); ++c)
        if (grdOrder->colData(c) == QLatin1String("Hide"))
            step([&] { grdOrder->setColHidden(c, true); });
    step([&] {
        grdOrder->setAutoSizeMode(controls::FlexGrid::SizeColWidths);
        FitNumbersColumn(*grdOrder);
    });
    // Leaves the grid in row height mode, so that a later autoSize fits rows and not columns.
    grdOrder->setAutoSizeMode(controls::FlexGrid::SizeRowHeights);

    subRedLine(lineScope);

    TwRect b0 = twGeometry(boxes[0]);
    b0.top = 300;
    if (W > 0)
        b0.left = (f.width - b0.width) / 2;
    setTwGeometry(boxes[0], b0);
    TwRect one = b1;
    one.left = g.left;
    one.top = b0.top + b0.height + 225;
    setTwGeometry(boxes[1], one);
    // Takes box 1 as just placed, so it must follow the line above; the same holds for box 4 after
    // box 3.
    placeFollowing(2, 1, one.top, g);
    TwRect three = twGeometry(boxes[3]);
    three.left = g.left;
    three.top = g.top + g.height + 200;
    setTwGeometry(boxes[3], three);
    placeFollowing(4, 3, three.top, g);
    TwRect five = twGeometry(boxes[5]);
    five.left = g.left;
    five.top = three.top + three.height + 200;
    setTwGeometry(boxes[5], five);
    TwRect six = twGeometry(boxes[6]);
    six.left = five.left;
    six.top = five.top + five.height + 200;
    setTwGeometry(boxes[6], six);
}

void PrintPage::resizePassSlip(int W, int H)
{
    // The slip window's pass ends on its first failure and says why.
    try {
        const int PW = vpOrder->pageWidth(), ML = vpOrder->marginLeft(), MR = vpOrder->marginRight();
        const int V = vpOrder->verticalLengthV();
        TwRect f = twGeometry(Frame1);
        if (W > 0) {
            f.width = PW;
            f.left = (W - PW) / 2;
        }
        if (H > 0)
            f.height = H;
        TwRect vp = twGeometry(vpOrder);
        vp.left = vp.top = 0;
        if (W > 0)
            vp.width = W;
        if (H > 0)
            vp.height = H;
        setTwGeometry(vpOrder, vp);
        // The frame is placed in here, with f adjusted, and not before as in the report pass.
        placeScrollBars(f, W, H);

        TwRect g = twGeometry(grdOrder);
        if (W > 0)
            g.width = f.width - ML - MR - 100;
        if (H > 0)
            g.height = f.height - twGeometry(boxes[0]).height - twGeometry(boxes[1]).height -
                       twGeometry(boxes[5]).height - 1600;
        g.left = ML;
        g.top = V + 200;
        setTwGeometry(grdOrder, g);
        // Keeps a count of 0 from dividing by zero. With a grid of 9000 and 3 slips a line each
        // column gets 3000.
        const int per = qMax(1, m_Cols);
        for (int c = 0; c < grdOrder->cols(); ++c)
            grdOrder->setColWidth(c, whole(double(g.width) / per));
        // Column 0 takes no part in the row heights, so a grid of one column keeps the heights it
        // has.
        if (grdOrder->cols() > 1) {
            grdOrder->setAutoSizeMode(controls::FlexGrid::SizeRowHeights);
            grdOrder->autoSize(1, grdOrder->cols() - 1);
        }
        subRedLine(lineScope);

        TwRect b0 = twGeometry(boxes[0]);
        b0.top = 300;
        if (W > 0)
            b0.left = (f.width - b0.width) / 2;
        setTwGeometry(boxes[0], b0);
        TwRect one = twGeometry(boxes[1]);
        one.left = g.left;
        one.top = b0.top + b0.height + 225;
        setTwGeometry(boxes[1], one);
        // Each call measures from the box before it as already placed, so the order 2, 3, 4
        // matters.
        placeFollowing(2, 1, one.top, g);
        placeFollowing(3, 2, one.top, g);
        placeFollowing(4, 3, one.top, g);
        TwRect five = twGeometry(boxes[5]);
        five.left = g.left;
        five.top = g.top + g.height + 200;
        setTwGeometry(boxes[5], five);
        // Box 6 stands beside box 5 here, where the report puts it underneath; that is why only
        // box 5 counts in the grid's height.
        TwRect six = twGeometry(boxes[6]);
        six.left = five.left + five.width + 225;
        six.top = five.top;
        setTwGeometry(boxes[6], six);
    } catch (const std::exception &e) {
        basLibCommon::ShowMsg(QStringLiteral("E") + QString::fromUtf8(e.what()));
    }
}

void PrintPage::placeFollowing(int i, int k, int lineTop, const TwRect &grid)
{
    // A box at 1000 that is 2000 wide puts the next one at 3225. If the grid's right edge is at
    // 3000, the box goes instead to the grid's left edge, 100 below the bottom of box k.
    const TwRect before = twGeometry(boxes[k]);
    TwRect box = twGeometry(boxes[i]);
    box.left = before.left + before.width + 225;
    box.top = lineTop;
    // only the left edge counts: a box starting inside the grid's width stays on the line
    if (grid.right() < box.left) {
        box.left = grid.left;
        box.top = before.top + before.height + 100;
    }
    setTwGeometry(boxes[i], box);
}

void PrintPage::subRedLine(LineControl *lin)
{
    const TwRect g = twGeometry(grdOrder), f = twGeometry(Frame1);
    // With the grid at the left margin this comes to the page width less the right margin: 11900 +
    // 1000 - 1000 - 800 = 11100. It reads the grid and the frame, so it must run after both are
    // placed.
    const int x = vpOrder->pageWidth() + g.left - vpOrder->marginLeft() - vpOrder->marginRight();
    lin->place(x, f.top, x, f.top + f.height);
}

void PrintPage::ProperSize()
{
    using controls::FlexGrid;
    const int cols = grdOrder->cols();
    // Keeps the passing widths off the screen. The method ends with RedrawBuffered, whatever state
    // the grid was in before.
    grdOrder->setRedraw(FlexGrid::RedrawOff);
    const TwRect g = twGeometry(grdOrder);
    if (m_slip) {
        grdOrder->setAutoSizeMode(FlexGrid::SizeColWidths);
        if (cols > 0)
            grdOrder->autoSize(0, cols - 1);
        const int w = whole(double(g.width) / qMax(1, m_Cols));
        for (int c = 0; c < cols; ++c)
            grdOrder->setColWidth(c, w);
    } else {
        grdOrder->setAutoSizeMode(FlexGrid::SizeColWidths);
        if (cols > 0)
            grdOrder->autoSize(0, cols - 1);
        // The natural widths are scaled to fill the grid and keep their proportions: 1000, 2000
        // and 3000 in a grid of 9000 give a factor of 1.5 and become 1500, 3000 and 4500. Each is
        // rounded by itself, so the total can be a few twips off.
        qint64 sum = 0;
        for (int c = 0; c < cols; ++c)
            sum += grdOrder->colWidth(c);
        // Columns with no width at all have no proportion to keep: they stay as they are.
        if (sum > 0) {
            const double r = double(g.width) / double(sum);
            for (int c = 0; c < cols; ++c)
                grdOrder->setColWidth(c, whole(grdOrder->colWidth(c) * r));
        }
    }
    // Heights come after the widths, since wrapped text depends on them. The mode is set here
    // because fitRowHeights doesn't set it when rowFit takes over.
    grdOrder->setAutoSizeMode(FlexGrid::SizeRowHeights);
    if (cols > 1)
        fitRowHeights(1, cols - 1);
    grdOrder->setRedraw(FlexGrid::RedrawBuffered);
}

void PrintPage::layOutRest()
{
    if (rowFit)
        rowFit->finish();
}

void PrintPage::fitRowHeights(int c1, int c2)
{
    // With a rowFit the method can return before the last rows are fitted; code that then reads
    // the grid has to call layOutRest() first.
    if (rowFit) {
        rowFit->start(c1, c2);
        return;
    }
    grdOrder->setAutoSizeMode(controls::FlexGrid::SizeRowHeights);
    grdOrder->autoSize(c1, c2);
}

void PrintPage::vsb_Change()
{
    TwRect f = twGeometry(Frame1);
    // The frame moves against the bar: a value of 300 puts its top at -300.
    f.top = -vsb->value();
    setTwGeometry(Frame1, f);
}

void PrintPage::hsb_Change()
{
    TwRect f = twGeometry(Frame1);
    f.left = -hsb->value();
    setTwGeometry(Frame1, f);
}

void PrintPage::PrintCaptionBox(int i)
{
    // A box with any tag is left out of the document. An index out of range also reads as an empty
    // tag and would get past this test, so callers must pass a valid one.
    if (!boxTag(i).isEmpty())
        return;
    vpOrder->setFont(boxes[i]->font());
    vpOrder->setTextColor(boxForeColor(i));
    vpOrder->paragraph(boxText(i) + QStringLiteral("     "));
}

void PrintPage::BuildPrintDocument()
{
    // renderControl takes the grid as it stands, so rows still waiting for their height must be
    // fitted first.
    layOutRest();
    if (m_slip) {
        // The slip document holds the grid alone; captions and added boxes are not printed.
        vpOrder->setFooter(QStringLiteral(" "));
        vpOrder->reset();
        vpOrder->startDoc();
        vpOrder->setSpaceBefore(40);
        vpOrder->setExtraSetting(2);
        vpOrder->setSpaceAfter(40);
        vpOrder->renderControl(*grdOrder);
        vpOrder->endDoc();
        return;
    }
    vpOrder->setHeader(QStringLiteral("|") + boxText(0));
    vpOrder->setFooter(QStringLiteral(" "));
    vpOrder->reset();
    vpOrder->startDoc();
    for (int i = 1; i <= 4; ++i)
        PrintCaptionBox(i);
    const TwRect b1 = twGeometry(boxes[1]);
    // Added boxes print ahead of the grid when they start no lower than the bottom of box 1: with
    // box 1 at 1000 and 300 high, one at 1300 prints here and one at 1301 does not. A highest
    // index of 0 skips the loop.
    for (int i = m_iLabelCount; i <= m_iLabelMax && i < boxes.size(); ++i)
        if (float(twGeometry(boxes[i]).top) <= float(b1.top) + float(b1.height))
            PrintCaptionBox(i);
    vpOrder->setSpaceBefore(200);
    vpOrder->setSpaceAfter(200);
    vpOrder->paragraph(QString());
    vpOrder->renderControl(*grdOrder);
    for (int i = 5; i <= 6; ++i)
        PrintCaptionBox(i);
    const TwRect g = twGeometry(grdOrder);
    // The other added boxes print only if they start at or below the grid's bottom edge; one that
    // starts between box 1 and that edge is in neither group.
    for (int i = m_iLabelCount; i <= m_iLabelMax && i < boxes.size(); ++i)
        if (g.top + g.height <= twGeometry(boxes[i]).top)
            PrintCaptionBox(i);
    vpOrder->endDoc();
}

void PrintPage::pageNumbers()
{
    // Runs on documentComplete, because each line names the total and that is known only once all
    // pages exist. The text goes 300 twips below the bottom margin's edge, outside the area of the
    // body.
    const int x = vpOrder->marginLeft();
    const int y = vpOrder->pageHeight() - vpOrder->marginBottom() + 300;
    // only the font: the numbers keep the colour of the last caption printed
    vpOrder->setFont(font());
    vpOrder->setTextAlign(controls::PrintControl::AlignCenterText);
    for (int n = 1; n <= vpOrder->pageCount(); ++n) {
        vpOrder->startOverlay(n);
        vpOrder->setCurrentX(x);
        vpOrder->setCurrentY(y);
        vpOrder->paragraph(QStringLiteral("第 %1 页，共 %2 页").arg(n).arg(vpOrder->pageCount()));
        vpOrder->endOverlay();
    }
    // The alignment was changed for the numbers only; left centred, it could carry over to what is
    // printed next.
    vpOrder->setTextAlign(controls::PrintControl::AlignLeftText);
}

void PrintPage::setUpSetupCommand(int kind)
{
    // A false result leaves the document and the layout untouched.
    if (!vpOrder->setupDialog(kind))
        return;
    BuildPrintDocument();
    Form_Resize();
    subRedLine(lineScope);
}

void PrintPage::menuSetup_Click() { setUpSetupCommand(0); }
void PrintPage::menuPage_Click() { setUpSetupCommand(1); }

void PrintPage::menuPreview_Click()
{
    // One command switches both ways. Going to the document rebuilds it, so that it shows the
    // page's latest changes; coming back only swaps the two widgets.
    if (m_blnPageView) {
        m_blnPageView = false;
        if (m_slip) {
            Frame1->hide();
            vpOrder->show();
            BuildPrintDocument();
        } else {
            BuildPrintDocument();
            Frame1->hide();
            vpOrder->show();
        }
        hsb->hide();
    } else {
        m_blnPageView = true;
        Frame1->show();
        vpOrder->hide();
        // placeScrollBars keeps this bar hidden while the document shows, so the need for it is
        // tested again here.
        if (twGeometry(Frame1).width > innerWidth())
            hsb->show();
    }
}

void PrintPage::menuPrint_Click()
{
    // Built anew, so that changes made since the last preview are printed. An empty document is
    // neither printed nor reported, and killDoc follows whether or not the printing worked.
    BuildPrintDocument();
    if (vpOrder->pageCount() > 0 && !vpOrder->printDoc(true))
        basLibCommon::ShowMsg(QStringLiteral("E打印失败：") + vpOrder->lastError());
    vpOrder->killDoc();
}

} // namespace printing
