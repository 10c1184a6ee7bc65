// The desk window as designed: its controls, their designed sizes, captions and pictures.
#include "desk/frmCircMain.h"

#include "controls/commandbar.h"
#include "controls/legacycontrol.h"
#include "controls/themecontrol.h"
#include "controls/flexgrid.h"
#include "controls/inputhelpers.h"
#include "controls/spreadsheet.h"
#include "dialogs/dialogutil.h"
#include "dialogs/inputguard.h"
#include "dialogs/searchrows.h"
#include "desk/deskglobals.h"
#include "runtime/marc/searchterm.h"

#include <QTableView>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

namespace {

// Designed sizes are in twips, 15 to the pixel, while Qt wants pixels: tw(1455, 1785) gives a
// portrait of 97 by 119 pixels.
QSize tw(int w, int h) { return QSize(controls::twipsToPx(w), controls::twipsToPx(h)); }

// The parent owns the new widget, so nothing here is deleted by hand. A default QSize() is invalid
// and leaves the widget at Qt's own size, for controls whose size is set elsewhere. The name goes
// through QLatin1String, so it must stay plain ASCII or Latin-1.
template <class W> W *make(QWidget *parent, const char *name, QSize size = QSize())
{
    W *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    if (size.isValid())
        w->resize(size);
    return w;
}

// The counters are labels that size themselves: a new text asks their parent for a layout, and the
// labels take their new size then. Left at the size of "0/0", "1/10" would show as "1/1".
// Working a label's size out lays its text out; the counters show the same few texts again and
// again, so the size each text asks for is kept until the label's font or style changes.
class CounterSizer : public QObject
{
public:
    // One filter serves two roles: on the parent it waits for layout requests, on each label it
    // watches for changes that make the kept sizes wrong. The labels must exist before the sizer,
    // because their pointers are copied here and used at once.
    CounterSizer(QWidget *parent, std::initializer_list<QLabel *> labels) : QObject(parent), m_labels(labels)
    {
        parent->installEventFilter(this);
        for (QLabel *l : m_labels)
            l->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Whatever is watched but is not the parent is one of the labels, which is what makes the
        // cast below valid. Label events only drop kept sizes; returning false lets the label
        // handle the event as usual.
        if (watched != parent()) {
            switch (event->type()) {
            case QEvent::FontChange:
            case QEvent::StyleChange:
            case QEvent::Polish:
            case QEvent::LayoutDirectionChange:
            case QEvent::ContentsRectChange:
                // All texts of this label go at once, since a new font or style changes the size
                // of each of them. The filter runs before the label handles the event, so nothing
                // is measured here; the next layout request measures again.
                m_sizes.remove(static_cast<QLabel *>(watched));
                break;
            default:
                break;
            }
            return false;
        }
        // QLabel::setText leads to a LayoutRequest at the parent, but so does a geometry change of
        // other children. Comparing with the kept size first spares the counters a fresh text
        // layout on requests that do not concern them.
        if (event->type() == QEvent::LayoutRequest)
            for (QLabel *l : m_labels)
                if (l->size() != wanted(l))
                    l->adjustSize();
        return QObject::eventFilter(watched, event);
    }

private:
    // Looks the label's current text up among the sizes kept for that label and measures it with
    // sizeHint only on a miss. Sizes are kept per label because two labels may differ in font or
    // style.
    QSize wanted(QLabel *l)
    {
        QHash<QString, QSize> &sizes = m_sizes[l];
        const QString text = l->text();
        const auto known = sizes.constFind(text);
        if (known != sizes.constEnd())
            return *known;
        // Bounds the memory over a long working day: with 500 texts kept, the next new one empties
        // the label's table and starts it again with a single entry. The iterator found above is
        // invalid after the clear and must not be used below.
        if (sizes.size() >= 500)
            sizes.clear();
        return *sizes.insert(text, l->sizeHint());
    }

    // The labels are not owned here. They have to live as long as the sizer, which holds for
    // children of the same parent.
    QList<QLabel *> m_labels;
    QHash<QLabel *, QHash<QString, QSize>> m_sizes;
};

// A mode banner: the mode's character on a coloured tile.
QPixmap banner(const QString &text, const QColor &colour, QSize size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    // The half-pixel inset keeps the antialiased edge inside the pixmap; drawn at the full size,
    // the outer edge would lose its smoothing.
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 4, 4);
    QFont f(QStringLiteral("宋体"));
    // The character takes two thirds of the tile's height in whole pixels: a 330-twip tile is 22
    // pixels high and gets a 14-pixel character.
    f.setPixelSize(size.height() * 2 / 3);
    f.setBold(true);
    p.setFont(f);
    // drawText paints with the pen, which was switched off for the tile; without this line the
    // character would not appear.
    p.setPen(Qt::white);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, text);
    return pm;
}

// The default portrait: a grey silhouette.
QPixmap silhouette(QSize size)
{
    QPixmap pm(size);
    pm.fill(QColor(0xEE, 0xEE, 0xEE));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xB8, 0xB8, 0xB8));
    const qreal w = size.width(), h = size.height();
    // All parts are fractions of the size, so the figure scales with it. At 97 by 119 the head is
    // centred at about (48.5, 42.8) with radius 19.4 and ends near y 62, a little above the
    // shoulders, which peak at y 71.4.
    p.drawEllipse(QPointF(w / 2, h * 0.36), w * 0.2, w * 0.2);
    QPainterPath body;
    body.moveTo(w * 0.12, h);
    body.quadTo(w * 0.14, h * 0.62, w / 2, h * 0.6);
    body.quadTo(w * 0.86, h * 0.62, w * 0.88, h);
    body.closeSubpath();
    p.drawPath(body);
    return pm;
}

// The default cover: a closed book.
QPixmap cover(QSize size, const QString &mark)
{
    QPixmap pm(size);
    pm.fill(QColor(0xF4, 0xF1, 0xE8));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF book(size.width() * 0.18, size.height() * 0.15, size.width() * 0.64, size.height() * 0.7);
    p.setBrush(QColor(0x5B, 0x7D, 0xB1));
    p.setPen(QPen(QColor(0x3A, 0x55, 0x80), 1.5));
    p.drawRoundedRect(book, 3, 3);
    p.setPen(QPen(Qt::white, 1));
    // The spine line sits 6 pixels inside the left edge. The mark's rectangle starts 8 pixels in,
    // so the text is centred on the face beside the spine and does not cross it.
    p.drawLine(book.topLeft() + QPointF(6, 0), book.bottomLeft() + QPointF(6, 0));
    QFont f(QStringLiteral("宋体"));
    // A seventh of the width, but at least 8 pixels to stay legible: a cover 89 pixels wide gets a
    // 12-pixel mark.
    f.setPixelSize(qMax(8, size.width() / 7));
    p.setFont(f);
    p.drawText(book.adjusted(8, 0, 0, 0), Qt::AlignCenter, mark);
    return pm;
}

// The tab of the book panel: an arrow that points where a click moves the panel.
QPixmap tabPicture(bool unfolded)
{
    // 18 pixels is the 270 twips of picShowBook, which leaves the arrow unscaled. The tip lies at
    // x 13, pointing right, when the panel is unfolded, and at x 5, pointing left, when it is
    // folded.
    QPixmap pm(18, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x3A, 0x55, 0x80));
    p.setPen(Qt::NoPen);
    QPolygonF arrow;
    if (unfolded)
        arrow << QPointF(5, 3) << QPointF(13, 9) << QPointF(5, 15);
    else
        arrow << QPointF(13, 3) << QPointF(5, 9) << QPointF(13, 15);
    p.drawPolygon(arrow);
    return pm;
}

// Scaled contents stretch any pixmap set later to the label's size without keeping its
// proportions, so the label's size decides the shape of the picture.
QLabel *picture(QWidget *parent, const char *name, QSize size, const QPixmap &pm)
{
    QLabel *l = make<QLabel>(parent, name, size);
    l->setPixmap(pm);
    l->setScaledContents(true);
    return l;
}

// Cuts the grid down to its caption row and lays out its columns. Captions and widths are paired
// by position; a caption without a width gets 1000.
void setColumns(controls::FlexGrid *grid, const QStringList &captions, const QList<int> &widths)
{
    grid->setCols(captions.size());
    grid->setRows(1);
    grid->setFixedRows(1);
    grid->setFixedCols(0);
    for (int c = 0; c < captions.size(); ++c) {
        grid->setText(0, c, captions[c]);
        grid->setColWidth(c, widths.value(c, 1000));
    }
}

} // namespace

// Creates every control before anything reads its pointer: parents before children, pictures
// before the labels that show them, grids before their captions. Sizes are the designed ones;
// nearly all positions are left to the layout. The timers are only created here, not started.
void frmCircMain::buildControls()
{
    // Set before any child exists: the children inherit it, and the counters below are measured
    // with it.
    setFont(QFont(QStringLiteral("宋体"), 9));
    // The menu bar, tool bar and status bar become plain children of this central widget instead
    // of QMainWindow's own bars, because Form_Resize places them itself.
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);

    cmdBar = new controls::CommandBar(controls::CommandBar::MenuBarMode, m_client);
    cmdBar->setObjectName(QStringLiteral("cmdBar"));
    controls::setControlIndex(cmdBar, 0);
    tbToolBar = new controls::CommandBar(controls::CommandBar::ToolBarMode, m_client);
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    sbStatusBar = make<QStatusBar>(m_client, "sbStatusBar");
    sbStatusBar->setSizeGripEnabled(false);
    themeMain = new controls::ThemeControl(m_client);

    imgDefaultReader = silhouette(tw(1455, 1785));
    imgDefaultBook = cover(tw(1335, 1785), QStringLiteral("书刊"));
    imgPDA = cover(tw(1335, 1785), QStringLiteral("PDA"));
    ilsSB[0] = tabPicture(false);
    ilsSB[1] = tabPicture(true);

    // Information band. The reader panel is laid over picInput and covers it.
    picInput = make<QWidget>(m_client, "picInput", tw(1410, 1800));
    // Hiding the parent hides both markers as well, whatever their own visibility is.
    picInput->hide();
    imgRedrInput = picture(picInput, "imgRedrInput", tw(1410, 1800), banner(QStringLiteral("读者"), QColor(0x3A, 0x7D, 0xC9), tw(1410, 1800)));
    imgBookInput = picture(picInput, "imgBookInput", tw(1410, 1800), banner(QStringLiteral("书刊"), QColor(0x2E, 0x9B, 0x6B), tw(1410, 1800)));
    picInfo = make<QFrame>(m_client, "picInfo");
    // The member is declared as QWidget, so the frame shape needs a cast. It is valid only as long
    // as the line above creates a QFrame; picMove and picBook depend on the same pairing.
    static_cast<QFrame *>(picInfo)->setFrameShape(QFrame::StyledPanel);
    vsInfo = make<controls::FlexGrid>(picInfo, "vsInfo");
    vsInfo->setCols(5);
    vsInfo->hide();
    spdInfo = make<controls::SpreadSheet>(picInfo, "spdInfo");
    shpBorder = make<QFrame>(picInfo, "shpBorder");
    shpBorder->setFrameShape(QFrame::Box);
    // The border is decoration only: mouse events pass through it, and lowering it keeps it behind
    // the sheet and the portrait.
    shpBorder->setAttribute(Qt::WA_TransparentForMouseEvents);
    shpBorder->lower();
    imgReader = picture(picInfo, "imgReader", tw(1455, 1785), imgDefaultReader);
    imgReader->setToolTip(QStringLiteral("单击鼠标右键可查看读者信息；双击放大显示照片"));

    // Input row.
    lblRedr = make<QLabel>(m_client, "lblRedr", tw(900, 210));
    lblRedr->setText(QStringLiteral("读者条码："));
    txtRedrBarCode = make<QLineEdit>(m_client, "txtRedrBarCode", tw(1250, 300));
    lblBook = make<QLabel>(m_client, "lblBook", tw(900, 210));
    lblBook->setText(QStringLiteral("书刊条码："));
    txtLendBookBarCode = make<QLineEdit>(m_client, "txtLendBookBarCode", tw(2000, 300));
    txtRetBookBarCode = make<QLineEdit>(m_client, "txtRetBookBarCode", tw(2000, 300));
    txtSimBarCode = make<QLineEdit>(m_client, "txtSimBarCode", tw(2000, 300));
    // A scanner types its code through the desk's input method, which would compose its letters into
    // words: the item boxes take codes only, and so does the single box, whose Enter keeps only
    // printable ASCII, so a name typed there could never be found. The reader box takes a name behind
    // the name prefix, or where a key kind the reader lookup tries is the name, and never while typing
    // by hand is refused. Emptied after every load, it takes codes again.
    basLibCommon::DeclareBox(txtLendBookBarCode, basLibCommon::BoxTakes::Code);
    basLibCommon::DeclareBox(txtRetBookBarCode, basLibCommon::BoxTakes::Code);
    basLibCommon::DeclareBox(txtSimBarCode, basLibCommon::BoxTakes::Code);
    basLibCommon::DeclareCodeOrNameBox(txtRedrBarCode, [this] {
        using namespace basZE1Main;
        constexpr int name = 2;
        // the third kind is tried only behind a second one
        const bool kindsFindNames = gintRedrChkBar == name || gintRedrChkBar2 == name
                                    || (gintRedrChkBar2 >= 0 && gintRedrChkBar3 == name);
        // Asked while the desk runs, so it reads the live state. With key kinds 1, -1 and 2 the
        // third kind does not count, as there is no second, and only text starting with "N " or "n
        // " allows a name. With m_intNoHandInput at -1 the answer is false before either is looked
        // at.
        return m_intNoHandInput == 0
               && (txtRedrBarCode->text().startsWith(QLatin1String("N "), Qt::CaseInsensitive) || kindsFindNames);
    });
    // A drop-down list in spite of its prefix. It must be created before the cells are declared
    // below, because that call is handed its pointer.
    lblCallNo = make<QComboBox>(m_client, "lblCallNo", tw(1140, 300));
    txtPregBookCallNo = make<controls::FlexGrid>(m_client, "txtPregBookCallNo", tw(2355, 300));
    // a copy's numbers come off its label, scanned; titles and names keep the input method
    basLibCommon::DeclareCodeOrNameCells(
        txtPregBookCallNo->view(), [this] { return !basBMFunc::IsCopyNumberKind(dialogs::indexKindCode(lblCallNo)); },
        lblCallNo);
    lblLoca = make<QLabel>(m_client, "lblLoca", tw(900, 210));
    lblLoca->setText(QStringLiteral("馆藏地："));
    cboPregLoca = make<QComboBox>(m_client, "cboPregLoca", tw(1800, 300));
    cboPregLoca->setEditable(true);
    basLibCommon::DeclareBox(cboPregLoca, basLibCommon::BoxTakes::Text);
    // The box is editable, and Qt would otherwise add typed text to the location list on Enter.
    cboPregLoca->setInsertPolicy(QComboBox::NoInsert);
    imgLend = picture(m_client, "imgLend", tw(330, 330), banner(QStringLiteral("借"), QColor(0x2F, 0x6E, 0xBA), tw(330, 330)));
    imgRenew = picture(m_client, "imgRenew", tw(330, 330), banner(QStringLiteral("续"), QColor(0x2E, 0x9B, 0x6B), tw(330, 330)));
    imgRenew->setToolTip(QStringLiteral("双击可切换续借方式"));
    imgRet = picture(m_client, "imgRet", tw(330, 330), banner(QStringLiteral("还"), QColor(0xD0, 0x7A, 0x1E), tw(330, 330)));
    imgPreg = picture(m_client, "imgPreg", tw(330, 330), banner(QStringLiteral("预"), QColor(0x84, 0x4F, 0xB0), tw(330, 330)));
    // Two characters of 14 pixels need 28, so these two tiles are 44 pixels wide where the
    // one-character tiles are 22.
    lblSimLend = picture(m_client, "lblSimLend", tw(660, 330), banner(QStringLiteral("智借"), QColor(0x2F, 0x6E, 0xBA), tw(660, 330)));
    lblSimRet = picture(m_client, "lblSimRet", tw(660, 330), banner(QStringLiteral("智还"), QColor(0xD0, 0x7A, 0x1E), tw(660, 330)));
    fraCloseRet = make<QFrame>(m_client, "fraCloseRet", tw(2805, 300));
    auto *lblCloseRet = make<QLabel>(fraCloseRet, "lblCloseRet", tw(1200, 300));
    lblCloseRet->setText(QStringLiteral("闭馆还书日："));
    lblCloseRet->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
    dtpCloseRet = make<QDateEdit>(fraCloseRet, "dtpCloseRet", tw(1560, 300));
    // 1245 twips are 83 pixels, just right of the 80-pixel label. With its own 104 pixels the date
    // box ends at 187, exactly the width of fraCloseRet (2805 twips).
    dtpCloseRet->move(1245 / 15, 0);
    dtpCloseRet->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpCloseRet->setCalendarPopup(true);
    dialogs::tabLeavesBox(dtpCloseRet);
    // every line of a barcode-file import is returned on the day shown when it started
    dialogs::refuseInputWhileBusy({dtpCloseRet, dtpCloseRet->findChild<QLineEdit *>()}, m_blnImporting);
    // The desk is no dialog: a plain button would ignore Return with the focus.
    cmdSeekBook = dialogs::plainButton(QStringLiteral("图书检索...(&O)"), m_client, QStringLiteral("cmdSeekBook"));
    cmdSeekBook->resize(tw(1425, 300));
    cmdPregCancel = dialogs::plainButton(QStringLiteral("预约取消(&C)"), m_client, QStringLiteral("cmdPregCancel"));
    cmdPregCancel->resize(tw(1410, 300));
    lblCurLended = make<QLabel>(m_client, "lblCurLended");
    lblCurLended->setText(QStringLiteral("借阅册数(当前/最大)：0/0"));
    lblCurCredit = make<QLabel>(m_client, "lblCurCredit");
    lblCurCredit->setText(QStringLiteral("当前积分：0"));
    lblCurMoney = make<QLabel>(m_client, "lblCurMoney");
    lblCurMoney->setText(QStringLiteral("借阅总价(当前/最大)：0/0"));
    for (QLabel *l : {lblCurLended, lblCurCredit, lblCurMoney}) {
        l->setStyleSheet(QStringLiteral("color: #0000C0;"));
        // The first sizing is done by hand, since the sizer is created only after this loop.
        l->adjustSize();
    }
    // No pointer is kept: m_client owns the sizer, which therefore lasts as long as the labels it
    // watches.
    new CounterSizer(m_client, {lblCurLended, lblCurCredit, lblCurMoney});
    // A child hidden explicitly stays hidden when the window is shown, so these two need a show of
    // their own.
    lblLoca->hide();
    cboPregLoca->hide();

    // List panel.
    picList = make<QWidget>(m_client, "picList");
    vsLend = make<controls::FlexGrid>(picList, "vsLend");
    vsRet = make<controls::FlexGrid>(picList, "vsRet");
    vsVolt = make<controls::FlexGrid>(picList, "vsVolt");
    vsPreg = make<controls::FlexGrid>(picList, "vsPreg");
    vsHist = make<controls::FlexGrid>(picList, "vsHist");
    picMove = make<QFrame>(picList, "picMove");
    static_cast<QFrame *>(picMove)->setFrameShape(QFrame::HLine);
    picMove->setCursor(Qt::SplitVCursor);
    picBook = make<QFrame>(picList, "picBook");
    static_cast<QFrame *>(picBook)->setFrameShape(QFrame::StyledPanel);
    // The width is already in pixels; only the height is converted, to the 18 pixels of the tab
    // picShowBook.
    lblBook2 = make<QLabel>(picBook, "lblBook2", QSize(100, 270 / 15));
    lblBook2->setText(QStringLiteral("书  刊  信  息"));
    lblBook2->setAlignment(Qt::AlignCenter);
    lblBook2->setStyleSheet(QStringLiteral("background: #3A5580; color: white; font-weight: bold;"));
    picShowBook = make<QLabel>(picBook, "picShowBook", tw(270, 270));
    picShowBook->setToolTip(QStringLiteral("点击切换是否显示书刊信息栏"));
    picShowBook->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    picShowBook->setCursor(Qt::PointingHandCursor);
    // A label paints no background by default, so whatever lies behind the tab would show through.
    picShowBook->setAutoFillBackground(true);
    lblShowBook = make<QLabel>(picShowBook, "lblShowBook", tw(300, 1000));
    lblShowBook->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // This label lies on top of picShowBook; letting the mouse through means a click on it still
    // reaches the tab and folds the panel.
    lblShowBook->setAttribute(Qt::WA_TransparentForMouseEvents);
    imgBook = picture(picBook, "imgBook", tw(1335, 1785), imgDefaultBook);
    vsBook = make<controls::FlexGrid>(picBook, "vsBook");

    // Writes into all five list grids and vsBook, so it has to come after the last of them is
    // created.
    setGridCaptions();

    // Timers.
    auto timer = [this](const char *name, int interval) {
        // The timers repeat, as none is made single-shot: one that is meant to tick once, such as
        // tmrFocus, has to be stopped by its handler.
        QTimer *t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(interval);
        return t;
    };
    tmLink = timer("tmLink", 60000);
    tmrReLogin = timer("tmrReLogin", 60000);
    tmrFocus = timer("tmrFocus", 200);
    // At interval 0 a running QTimer fires on every pass of the event loop, so the real delay has
    // to be set before or at the start.
    tmrLendDelay = timer("tmrLendDelay", 0);
    tmrDz = timer("tmrDz", 10);
    tmrLend = timer("tmrLend", 10);
    tmrRet = timer("tmrRet", 10);
    tmrSim = timer("tmrSim", 10);

    // In pixels, unlike the designed sizes (it equals 15360 by 11520 twips). It comes last so that
    // a layout following from it finds all controls built.
    resize(1024, 768);
}

void frmCircMain::setGridCaptions()
{
    // A column's number is its place in this list, so inserting one shifts all later ones. Cell
    // (0, 0), captioned here, is also where the count of copies lent is shown; running this again
    // puts the caption back.
    setColumns(vsLend,
               {QStringLiteral("借"), QStringLiteral("条码号"), QStringLiteral("题名"), QStringLiteral("索书号"),
                QStringLiteral("借书时间"), QStringLiteral("应还日期"), QStringLiteral("馆藏地"), QStringLiteral("状态"),
                QStringLiteral("责任者"), QStringLiteral("出版社"), QStringLiteral("规则号"), QStringLiteral("附件"),
                QStringLiteral("定价"), QStringLiteral("续借次数"), QStringLiteral("验证")},
               {400, 1200, 3000, 1500, 1900, 1200, 1500, 900, 1500, 1800, 900, 1200, 900, 900, 600});
    // The order differs from the loan grid: location is column 4 here and 6 there, loan time 5
    // against 4, due date 6 against 5. Column numbers cannot be carried over from one grid to the
    // other.
    setColumns(vsRet,
               {QStringLiteral("还"), QStringLiteral("条码号"), QStringLiteral("题名"), QStringLiteral("索书号"),
                QStringLiteral("馆藏地"), QStringLiteral("借书时间"), QStringLiteral("应还日期"), QStringLiteral("超期天数"),
                QStringLiteral("责任者"), QStringLiteral("出版社"), QStringLiteral("规则号"), QStringLiteral("附件"),
                QStringLiteral("定价")},
               {400, 1200, 3000, 1500, 1500, 1900, 1200, 900, 1500, 1800, 900, 1200, 900});
    setColumns(vsVolt,
               {QStringLiteral("违"), QStringLiteral("处理状态"), QStringLiteral("处罚日期"), QStringLiteral("违章类型"),
                QStringLiteral("财产号"), QStringLiteral("馆藏地"), QStringLiteral("实际罚款额"), QStringLiteral("交款时间"),
                QStringLiteral("票据号"), QStringLiteral("停借截止时间"), QStringLiteral("经手人"), QStringLiteral("说明")},
               {400, 900, 1200, 1200, 1200, 1500, 1100, 1900, 1200, 1300, 900, 2400});
    // The last column has an empty caption but still counts, which makes 12 columns.
    setColumns(vsPreg,
               {QStringLiteral("预"), QStringLiteral("索书号"), QStringLiteral("馆藏地"), QStringLiteral("预约时间"),
                QStringLiteral("预约截止时间"), QStringLiteral("排队序号"), QStringLiteral("题名"), QStringLiteral("责任者"),
                QStringLiteral("出版社"), QStringLiteral("取书地"), QStringLiteral("送书地"), QString()},
               {400, 1500, 2490, 1500, 1500, 1155, 3195, 2430, 2430, 2490, 2490, 900});
    setColumns(vsHist, {QStringLiteral("史"), QStringLiteral("操作历史")}, {700, 8000});

    vsBook->setCols(3);
    // Row 0 gets no label; the 11 labels run down column 1 from row 1 (barcode) to row 11 (shelf
    // number). A further label needs a higher row count here.
    vsBook->setRows(12);
    const QStringList labels{QStringLiteral("条 码 号："), QStringLiteral("题    名："), QStringLiteral("索 书 号："),
                             QStringLiteral("责 任 者："), QStringLiteral("出版社|年："), QStringLiteral("I S B N ："),
                             QStringLiteral("馆 藏 地："), QStringLiteral("定    价："), QStringLiteral("附    件："),
                             QStringLiteral("续借次数："), QStringLiteral("架 位 号：")};
    for (int r = 1; r <= labels.size(); ++r)
        vsBook->setText(r, 1, labels[r - 1]);
    // Column 0 is hidden; its designed width is the one the layout takes off column 2.
    vsBook->setColWidth(0, 1150);
    vsBook->setColWidth(1, 1150);
}
