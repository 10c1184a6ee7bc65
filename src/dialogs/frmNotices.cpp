/*
 * Builds three notice dialogs in code, a list, a message with labelled details and a small entry
 * form, and draws the pictures the message uses. Each constructor lays out its controls and leaves
 * the value fields empty for whoever shows the dialog. OK works alike in all three: it records
 * Accepted and then unloads the dialog. The list and the message also put the focus on OK at every
 * show and activation.
 */
#include "dialogs/frmNotices.h"

#include "controls/legacycontrol.h"
#include "controls/inputhelpers.h"
#include "controls/spreadsheet.h"
#include "dialogs/dialogutil.h"
#include "dialogs/windowkit.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The stretches on both sides keep the button centred at any width. The row has no parent yet; the
// addLayout call of the dialog's layout takes ownership of it.
QHBoxLayout *okRow(QPushButton *ok)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addStretch();
    return row;
}

// The label belongs to the parent from the start, so callers may leave it out of a layout, as
// imgBak is, without leaking it.
QLabel *namedLabel(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}
}

// ---- frmFindList -----------------------------------------------------------------------------------

frmFindList::frmFindList(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmFindList"));
    setWindowTitle(QStringLiteral("委托到书列表"));
    Label1 = new QLabel(QStringLiteral("您委托的书已经到馆："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    spdFindList = new controls::SpreadSheet(this);
    spdFindList->setObjectName(QStringLiteral("spdFindList"));
    // The order here is the column order. The array, setMaxCols and the loop must agree on 12: a
    // new column needs all three changed.
    const char *headers[] = {"题名", "索书号", "财产号", "条码号", "划到日期", "保留截止",
                             "状态", "取书地", "馆藏地", "责任者", "出版社", "送书地"};
    spdFindList->setMaxCols(12);
    // No data rows at first; row 0, written below, is the heading and is not counted here.
    spdFindList->setMaxRows(0);
    // Columns count from 1 while the array counts from 0: c = 0 puts 题名 in column 1, and c = 11
    // puts 送书地 in column 12.
    for (int c = 0; c < 12; ++c)
        spdFindList->setText(c + 1, 0, QString::fromUtf8(headers[c]));
    basLibCommon::SetCtlFont(spdFindList);
    spdFindList->setUserEditing(false);   // a notice: nothing to type into, and Tab leaves it
    cmdOK = dialogs::plainButton(QStringLiteral("确定(&O)"), this, QStringLiteral("cmdOK"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(spdFindList, 1);
    layout->addLayout(okRow(cmdOK));
    resize(760, 300);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // The result is set before unloadSelf, after which the handler no longer touches the
        // dialog.
        setResult(QDialog::Accepted);
        dialogs::unloadSelf(this);
    });
    basLibCommon::CenterForm(this, 0);
    dialogs::focusOnEachActivation(this, cmdOK);
}

// The list was created before the button and would come first in the focus order, so the focus is
// moved to OK explicitly.
void frmFindList::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    cmdOK->setFocus();
}

// ---- frmMsgBox -------------------------------------------------------------------------------------

QPixmap dialogs::noticePicture(NoticePicture which)
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this fill the background would show garbage.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const bool carry = which == NoticePicture::Carry;
    // the book, upright on the shelf or lying ready to be carried
    const QRectF book = carry ? QRectF(3, 22, 26, 18) : QRectF(14, 6, 20, 32);
    p.setPen(QPen(QColor(20, 50, 110), 1.5));
    p.setBrush(QColor(50, 100, 190));
    p.drawRoundedRect(book, 2, 2);
    // The outline is switched off for the page edge and the bookmark; both branches further down
    // set a pen again for their own shape.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(245, 240, 225));  // the pages' edge
    if (carry)
        p.drawRect(QRectF(book.left() + 2, book.bottom() - 5, book.width() - 4, 3));
    else
        p.drawRect(QRectF(book.right() - 5, book.top() + 2, 3, book.height() - 4));
    // a red bookmark: the copy is kept for a reader
    p.setBrush(QColor(210, 30, 30));
    // The bookmark hangs from a point above the book's top edge. For the upright book, left 14 and
    // top 6 give (19, 3), and the ribbon reaches down to y = 15 with its notch at y = 12. For the
    // lying book the point is (12, 18).
    const qreal mx = carry ? book.left() + 9 : book.left() + 5;
    const qreal my = carry ? book.top() - 4 : book.top() - 3;
    p.drawPolygon(QPolygonF({QPointF(mx, my), QPointF(mx + 5, my), QPointF(mx + 5, my + 12), QPointF(mx + 2.5, my + 9),
                             QPointF(mx, my + 12)}));
    if (carry) {
        // an arrow pointing away: to the pick-up place of another property
        p.setBrush(QColor(240, 140, 20));
        p.setPen(QPen(QColor(170, 90, 0), 1));
        p.drawPolygon(QPolygonF({QPointF(26, 8), QPointF(36, 8), QPointF(36, 2), QPointF(46, 13), QPointF(36, 24),
                                 QPointF(36, 18), QPointF(26, 18)}));
    } else {
        // the shelf the copy goes on
        p.setBrush(QColor(150, 100, 50));
        p.setPen(QPen(QColor(100, 60, 25), 1));
        // The upright book ends at y = 6 + 32 = 38, so the board at y = 39 lies just beneath it.
        p.drawRect(QRectF(4, 39, 40, 5));
    }
    // Painting must end before the image is converted, while no painter is active on it.
    p.end();
    return QPixmap::fromImage(image);
}

frmMsgBox::frmMsgBox(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmMsgBox"));
    QFont song(QStringLiteral("宋体"));
    song.setPointSizeF(10.5);
    QFont title(QStringLiteral("宋体"));
    title.setPointSize(12);

    imgInfo = namedLabel(QStringLiteral("imgInfo"), this);
    imgInfo->setFixedSize(48, 48);
    imgInfo->setPixmap(dialogs::noticePicture(dialogs::NoticePicture::Shelve));
    // Never added to the layout and kept hidden: it only holds the second picture, while imgInfo
    // starts with the first.
    imgBak = namedLabel(QStringLiteral("imgBak"), this);
    imgBak->setPixmap(dialogs::noticePicture(dialogs::NoticePicture::Carry));
    imgBak->hide();
    lblMsg = namedLabel(QStringLiteral("lblMsg"), this);
    lblMsg->setText(QStringLiteral("该书被预约，请上预约书架！"));
    lblMsg->setAlignment(Qt::AlignCenter);
    lblMsg->setFont(title);
    lblMsg->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0)"));

    auto *grid = new QGridLayout;
    // One entry for each detail line, in display order. The value column holds the address of the
    // member pointer, so the loop both creates the label and stores it in the dialog; until the
    // loop has run, these members must not be used. A new detail needs only its member and one
    // entry here.
    const struct {
        const char *caption;
        QLabel **value;
        const char *name;
        bool blue;
    } rows[] = {
        {"取 书 地：", &lblTake, "lblTake", true}, {"送 书 地：", &lblSend, "lblSend", true},
        {"藏 书 地：", &lblLoca, "lblLoca", false}, {"姓    名：", &lblName, "lblName", false},
        {"证 件 号：", &lblCert, "lblCert", false}, {"条 码 号：", &lblBar, "lblBar", false},
        {"单    位：", &lblDept, "lblDept", false}, {"年 级 组：", &lblCode1, "lblCode1", false},
        {"系    别：", &lblDepId, "lblDepId", false}, {"读者类型：", &lblType, "lblType", false},
        {"手    机：", &lblTele, "lblTele", false},
    };
    // Grid row of the current entry: lblTake gets row 0 and lblTele row 10, with the caption in
    // column 0 and the value in column 1.
    int r = 0;
    for (const auto &row : rows) {
        auto *caption = new QLabel(QString::fromUtf8(row.caption), this);
        caption->setFont(song);
        *row.value = namedLabel(QString::fromLatin1(row.name), this);
        (*row.value)->setFont(song);
        // Only the first two places, 取书地 and 送书地, stand out in blue; the others keep the default
        // colour.
        if (row.blue)
            (*row.value)->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255)"));
        grid->addWidget(caption, r, 0);
        grid->addWidget(*row.value, r, 1);
        ++r;
    }
    cmdOK = dialogs::plainButton(QStringLiteral("确定"), this, QStringLiteral("cmdOK"));
    auto *top = new QHBoxLayout;
    top->addWidget(imgInfo);
    top->addWidget(lblMsg, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->addLayout(okRow(cmdOK));
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        setResult(QDialog::Accepted);
        dialogs::unloadSelf(this);
    });
    basLibCommon::CenterForm(this, 0);
    dialogs::focusOnEachActivation(this, cmdOK);
}

// Each show starts with the focus on OK, whatever had it when the dialog was last hidden.
void frmMsgBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    cmdOK->setFocus();
}

// ---- frmJBM ----------------------------------------------------------------------------------------

frmJBM::frmJBM(QWidget *parent) : QDialog(parent, dialogs::noCloseBoxFlags())
{
    setObjectName(QStringLiteral("frmJBM"));
    setWindowTitle(QStringLiteral("简单编目"));
    auto *form = new QFormLayout;
    const char *captions[] = {"题  名：", "责任者：", "出版社：", "题  名："};
    // Label and box with the same index form one row; the boxes are named txtBookInfo0 to
    // txtBookInfo3. Each box is declared as taking Text, unlike the Code box of frmMsg that
    // receives scans.
    for (int i = 0; i < 4; ++i) {
        lblBookInfo[i] = new QLabel(QString::fromUtf8(captions[i]), this);
        controls::nameControls({{lblBookInfo[i], "lblBookInfo"}}, i);
        txtBookInfo[i] = new QLineEdit(this);
        txtBookInfo[i]->setObjectName(QStringLiteral("txtBookInfo%1").arg(i));
        basLibCommon::DeclareBox(txtBookInfo[i], basLibCommon::BoxTakes::Text);
        form->addRow(lblBookInfo[i], txtBookInfo[i]);
    }
    cmdOK = dialogs::plainButton(QStringLiteral("确定(&O)"), this, QStringLiteral("cmdOK"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(okRow(cmdOK));
    // OK accepts the boxes as they stand, empty ones included; no check is made here.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        setResult(QDialog::Accepted);
        dialogs::unloadSelf(this);
    });
    basLibCommon::CenterForm(this, 0);
}
