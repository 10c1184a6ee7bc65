// The caption boxes' commands and the inline editor txtAdd of both print windows.
#include "controls/legacycontrol.h"
#include "controls/inputhelpers.h"
#include "printing/gridcommands.h"
#include "printing/printpage.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

namespace printing {

namespace {
const QString kHide = QStringLiteral("Hide");
const char *const kTextAtFocus = "textAtFocus";

void setBoxText(QWidget *box, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(box))
        e->setText(text);
    else if (auto *l = qobject_cast<QLabel *>(box))
        l->setText(text);
}

void setForeColor(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(qobject_cast<QLineEdit *>(w) ? QPalette::Text : QPalette::WindowText, c);
    w->setPalette(p);
}

QColor editorColor(const QLineEdit *e) { return e->palette().color(QPalette::Text); }
}

void GridCommands::watchBox(QWidget *box) { box->installEventFilter(this); }

bool GridCommands::eventFilter(QObject *watched, QEvent *event)
{
    // the page is not looked at for other events, which also come while it is being destroyed
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn) {
        // an edit of a caption box starts when the focus comes in: Escape brings this text back
        if (auto *e = qobject_cast<QLineEdit *>(watched))
            e->setProperty(kTextAtFocus, e->text());
        return QObject::eventFilter(watched, event);
    }
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::ContextMenu)
        return QObject::eventFilter(watched, event);
    if (watched == m_page->txtAdd && type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            txtAdd_KeyPress(13);
            return true;     // the Enter is used up
        }
        if (key == Qt::Key_Escape) {
            txtAdd_Cancel();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    auto *box = qobject_cast<QWidget *>(watched);
    const int index = box ? int(m_page->boxes.indexOf(box)) : -1;
    if (index < 0)
        return QObject::eventFilter(watched, event);
    if (type == QEvent::KeyPress) {
        auto *e = qobject_cast<QLineEdit *>(box);
        if (e && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            const QVariant opened = e->property(kTextAtFocus);
            if (opened.isValid())
                e->setText(opened.toString());
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *m = static_cast<QMouseEvent *>(event);
        m_boxPressAt = m->globalPosition().toPoint();
        const int button = m->button() == Qt::RightButton ? 2 : m->button() == Qt::LeftButton ? 1 : 4;
        lblInfo_MouseDown(index, button);
        // the report preview's right press opens 文本操作 instead of the text box's own menu
        if (m_report && button == 2)
            return true;
    } else if (event->type() == QEvent::ContextMenu && m_report) {
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void GridCommands::lblInfo_MouseDown(int index, int button)
{
    PrintPage *p = m_page;
    if (index < 0 || index >= p->boxes.size())
        return;
    if (m_report) {
        // a left press belongs to the text box (typing); only 文本操作 selects a box, while it is open
        if (button == 2 && menuLabel) {
            p->m_iLabelSel = index;
            ++m_labelMenuOpenings;
            menuHide->setChecked(p->boxTag(index) == kHide);
            popup(menuLabel, m_boxPressAt);
        }
        return;
    }
    p->m_iLabelSel = index;
    if (button == 2) {
        p->m_iLabelSel = -1;
        return;
    }
    if (button != 1 || !(index == 0 || index >= p->m_iLabelCount - 1))
        return;
    QWidget *box = p->boxes[index];
    QLineEdit *ed = p->txtAdd;
    ed->setFont(box->font());
    QPalette pal = ed->palette();
    pal.setColor(QPalette::Text, p->boxForeColor(index));
    ed->setPalette(pal);
    ed->setText(p->boxText(index));
    setTwGeometry(ed, twGeometry(box));
    ed->show();
    ed->raise();
    ed->setFocus();
}

// A new caption box made like box 0, at the end of the boxes.
QWidget *GridCommands::newBox(int index)
{
    QWidget *model = m_page->boxes.value(0);
    QWidget *box = nullptr;
    if (auto *e = qobject_cast<QLineEdit *>(model)) {
        auto *copy = new QLineEdit(m_page->Frame1);
        copy->setFrame(e->hasFrame());
        basLibCommon::DeclareBox(copy, basLibCommon::BoxTakes::Text);
        copy->setAlignment(e->alignment());
        box = copy;
    } else {
        auto *copy = new QLabel(m_page->Frame1);
        if (auto *l = qobject_cast<QLabel *>(model))
            copy->setAlignment(l->alignment());
        box = copy;
    }
    box->setObjectName(QStringLiteral("lblInfo%1").arg(index));
    controls::setControlIndex(box, index);
    box->setProperty("Tag", QString());
    m_page->boxes.append(box);
    watchBox(box);
    return box;
}

void GridCommands::txtAdd_KeyPress(int keyAscii)
{
    if (keyAscii != 13)
        return;
    PrintPage *p = m_page;
    QLineEdit *ed = p->txtAdd;
    if (p->m_iLabelMax == 0)
        p->m_iLabelMax = p->m_iLabelCount - 1;
    const TwRect at = twGeometry(ed);
    if (p->m_iLabelSel < 0 || p->m_iLabelSel >= p->boxes.size()) {
        if (!ed->text().trimmed().isEmpty()) {
            ++p->m_iLabelMax;
            QWidget *box = p->boxes.size() > p->m_iLabelMax ? p->boxes[p->m_iLabelMax] : newBox(p->m_iLabelMax);
            box->setFont(ed->font());
            setForeColor(box, editorColor(ed));
            setBoxText(box, ed->text());
            setTwGeometry(box, at);
            box->show();
        }
    } else {
        QWidget *box = p->boxes[p->m_iLabelSel];
        setBoxText(box, ed->text());
        setTwGeometry(box, at);
        box->show();
        p->m_iLabelSel = -1;
    }
    ed->setCursorPosition(0);
    ed->hide();
}

// Escape: the editor goes without writing anything; the box it stood over keeps its text.
void GridCommands::txtAdd_Cancel()
{
    PrintPage *p = m_page;
    p->m_iLabelSel = -1;
    p->txtAdd->setCursorPosition(0);
    p->txtAdd->hide();
}

void GridCommands::menuFont_Click()
{
    PrintPage *p = m_page;
    const int i = p->m_iLabelSel;
    if (i < 0 || i >= p->boxes.size())
        return;
    QFont f;
    if (ChooseFont(p, p->boxes[i]->font(), f))
        p->boxes[i]->setFont(f);
}

void GridCommands::menuColor_Click()
{
    PrintPage *p = m_page;
    const int i = p->m_iLabelSel;
    if (i < 0 || i >= p->boxes.size())
        return;
    QColor c;
    if (ChooseColor(p, p->boxForeColor(i), c))
        setForeColor(p->boxes[i], c);
}

// The mark is the selected box's own: the menu shows it when it opens, and each use flips it.
void GridCommands::menuHide_Click()
{
    PrintPage *p = m_page;
    const int i = p->m_iLabelSel;
    if (i < 0 || i >= p->boxes.size())
        return;
    const bool hide = p->boxTag(i) != kHide;
    p->boxes[i]->setProperty("Tag", hide ? kHide : QString());
    if (menuHide)
        menuHide->setChecked(hide);
}

// Only a box the operator added can go; the boxes after it move down one place, marks and all.
void GridCommands::menuDel_Click()
{
    PrintPage *p = m_page;
    const int sel = p->m_iLabelSel, max = p->m_iLabelMax;
    if (sel < p->m_iLabelCount || sel > max || max >= p->boxes.size())
        return;
    for (int i = sel; i < max; ++i) {
        QWidget *to = p->boxes[i], *from = p->boxes[i + 1];
        setForeColor(to, p->boxForeColor(i + 1));
        to->setFont(from->font());
        setTwGeometry(to, twGeometry(from));
        setBoxText(to, p->boxText(i + 1));
        to->setProperty("Tag", from->property("Tag"));
    }
    QWidget *last = p->boxes.takeAt(max);
    last->hide();
    last->deleteLater();
    --p->m_iLabelMax;
    p->m_iLabelSel = -1;
}

}
