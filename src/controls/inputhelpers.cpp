#include "controls/inputhelpers.h"

#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "platform/gbk.h"
#include "runtime/basLibCommon.h"
#include "runtime/keyfilter.h"
#include "runtime/textutil.h"

#include <QAbstractItemView>
#include <QAction>
#include <QChildEvent>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>

namespace basLibCommon {

QString gstrFontName = QStringLiteral("宋体");
QString gstrFontSize = QStringLiteral("9");
bool gblnFontBold = false;

void SetCtlFont(QWidget* ctl)
{
    QFont f = ctl->font();
    f.setFamily(gstrFontName);
    bool ok = false;
    const double size = gstrFontSize.trimmed().toDouble(&ok);
    if (ok && size > 0)
        f.setPointSizeF(size);
    f.setBold(gblnFontBold);
    if (auto* sheet = qobject_cast<controls::SpreadSheet*>(ctl))
        sheet->setFontAll(f);
    else
        ctl->setFont(f);
}

namespace {
// Keeps the one text row as high as the grid through every layout and resize; a grid laid out after
// its set-up (a tab's page shown later) would otherwise keep the height it had before any layout. A
// wrapped text taller than the grid makes the row as tall as the text, for its scroll bar to reach.
class InputRowFollowsGrid : public QObject
{
public:
    explicit InputRowFollowsGrid(controls::FlexGrid* grid) : QObject(grid), m_grid(grid) {}
    void fit() const
    {
        if (m_grid->rows() < 2 || m_grid->cols() < 2)
            return;
        int height = m_grid->height();
        const QString text = m_grid->text(1, 1);
        if (m_grid->wordWrap() && !text.isEmpty()) {
            const QTableView* view = m_grid->view();
            const int width = view->viewport()->width() - view->verticalScrollBar()->sizeHint().width() - 6;
            const QFontMetrics metrics(m_grid->shownFont(1, 1));
            const int needed =
                metrics.boundingRect(QRect(0, 0, qMax(width, 1), 1 << 24), Qt::TextWordWrap, text).height() + 8;
            if (needed > view->viewport()->height())
                height = needed;
        }
        m_grid->setRowHeight(1, controls::pxToTwips(height));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_grid && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            fit();
        return false;
    }

private:
    controls::FlexGrid* m_grid;
};
}

void InitInputGrid(controls::FlexGrid* grid)
{
    using controls::FlexGrid;
    SetCtlFont(grid);
    grid->setEditable(2);
    grid->setCols(2);
    grid->setRows(2);
    grid->setColHidden(0, true);
    grid->setRowHidden(0, true);
    grid->setExtendLastCol(true);
    // set up again at each initialisation of its window: one follower
    auto* follow = static_cast<InputRowFollowsGrid*>(grid->property("inputRowFollower").value<QObject*>());
    if (!follow) {
        follow = new InputRowFollowsGrid(grid);
        grid->installEventFilter(follow);
        grid->setProperty("inputRowFollower", QVariant::fromValue<QObject*>(follow));
    }
    follow->fit();
    grid->setColAlignment(1, FlexGrid::LeftTop);
    grid->setHighLight(0);
    grid->setFocusRect(false);
    grid->setScrollBars(0);
    grid->setEditMaxLength(gintMaxKeyLen);
}

void FitInputGridRow(controls::FlexGrid* grid)
{
    if (auto* follow = static_cast<InputRowFollowsGrid*>(grid->property("inputRowFollower").value<QObject*>()))
        follow->fit();
}

void EditInputGrid(controls::FlexGrid* grid)
{
    if (grid->rows() < 2 || grid->cols() < 2)
        return;
    grid->select(1, 1);
    grid->editCell();
    grid->setEditSelection(0, int(grid->editText().size()));
}

void SetInputGridText(controls::FlexGrid* grid, const QString& text)
{
    if (grid->rows() < 2 || grid->cols() < 2)
        return;
    grid->setText(1, 1, text);
    if (grid->isEditing())
        grid->setEditText(text);
}

void LimitTextBytes(QLineEdit* box, int limit)
{
    const int caret = box->cursorPosition();
    box->deselect();
    box->setCursorPosition(caret);
    const QString text = box->text();
    if (platform::gbkLength(text) <= limit)
        return;
    box->setText(text.left(FitInBytesCount(text, limit)));
    box->setCursorPosition(box->text().size());
}

QPair<QString, int> TypedOver(const QLineEdit* box)
{
    if (!box->hasSelectedText())
        return {box->text(), box->cursorPosition()};
    const int start = box->selectionStart();
    return {box->text().remove(start, box->selectedText().size()), start};
}

int TextLenReached(QLineEdit* box, int keyAscii, int limit)
{
    return TextLenReached(TypedOver(box).first, keyAscii, limit);
}

int FilterMaskKey(QLineEdit* box, int keyAscii, const QString& mask)
{
    const auto [text, caret] = TypedOver(box);
    return FilterMaskKey(text, caret, keyAscii, mask);
}

int TypedChar(const QKeyEvent* key)
{
    const QString typed = key->text();
    if (typed.size() != 1 || !typed.at(0).isPrint() || (key->modifiers() & Qt::ControlModifier))
        return 0;
    return typed.at(0).unicode();
}

namespace {
class TypedKeyFilter : public QObject
{
public:
    TypedKeyFilter(QLineEdit* box, std::function<int(int)> keyPress) : QObject(box), m_keyPress(std::move(keyPress)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int code = TypedChar(static_cast<QKeyEvent*>(event));
        if (code == 0)
            return false;
        const int kept = m_keyPress(code);
        if (kept == code)
            return false;
        if (kept != 0)
            static_cast<QLineEdit*>(watched)->insert(QString(QChar(kept)));
        return true;
    }

private:
    std::function<int(int)> m_keyPress;
};

const char kCommitTyper[] = "committedTextTyper";

// The key a keyboard sends with a character: its capital's code for ASCII, as Qt names the keys.
int keyOf(const QString& character)
{
    const QChar c = character.at(0);
    return character.size() == 1 && c.unicode() < 128 ? c.toUpper().unicode() : int(Qt::Key_unknown);
}

// Sends the text to the box as typed keys, one character after the other, so that every key filter of
// the box judges each as if it had been typed. Stops when the box goes.
void typeKeys(QObject* target, const QString& text)
{
    const QPointer<QObject> box(target);
    for (qsizetype i = 0; i < text.size() && box; ++i) {
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, n);
        i += n - 1;
        QKeyEvent press(QEvent::KeyPress, keyOf(character), Qt::NoModifier, character);
        QCoreApplication::sendEvent(box, &press);
        if (!box)
            break;
        QKeyEvent release(QEvent::KeyRelease, keyOf(character), Qt::NoModifier, character);
        QCoreApplication::sendEvent(box, &release);
    }
}

class CommittedTextTyper : public QObject
{
public:
    explicit CommittedTextTyper(QWidget* box) : QObject(box) { setObjectName(QLatin1String(kCommitTyper)); }

    std::function<bool()> noInputMethod;
    // a view hands what is committed to it on to the editor it opens, whose own typer takes it
    bool typesCommits = true;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::InputMethodQuery)
            return answerQuery(static_cast<QWidget*>(watched), static_cast<QInputMethodQueryEvent*>(event));
        if (event->type() != QEvent::InputMethod || !typesCommits)
            return false;
        const auto* im = static_cast<const QInputMethodEvent*>(event);
        const bool wasComposing = m_composing;
        m_composing = !im->preeditString().isEmpty();
        if (im->commitString().isEmpty())
            return false;
        const QString committed = im->commitString();
        const QString composing = im->preeditString();
        const QList<QInputMethodEvent::Attribute> attributes = im->attributes();
        QPointer<QObject> box(watched);
        // the composition ends before the characters go in, as a typed key finds the box
        if (wasComposing) {
            m_composing = false;
            QInputMethodEvent ended;
            QCoreApplication::sendEvent(box, &ended);
        }
        typeKeys(box, committed);
        if (box && !composing.isEmpty()) {
            QInputMethodEvent next(composing, attributes);
            QCoreApplication::sendEvent(box, &next);
        }
        return true;
    }

private:
    bool answerQuery(QWidget* box, QInputMethodQueryEvent* query) const
    {
        if (!noInputMethod || !(query->queries() & Qt::ImEnabled) || !noInputMethod())
            return false;
        for (int bit = 0; bit < 32; ++bit) {
            const auto q = Qt::InputMethodQuery(int(query->queries() & (1u << bit)));
            if (q)
                query->setValue(q, q == Qt::ImEnabled ? QVariant(false) : box->inputMethodQuery(q));
        }
        query->accept();
        return true;
    }

    bool m_composing = false;
};

CommittedTextTyper* typerOf(QWidget* box)
{
    auto* typer = static_cast<CommittedTextTyper*>(
        box->findChild<QObject*>(QLatin1String(kCommitTyper), Qt::FindDirectChildrenOnly));
    if (!typer) {
        typer = new CommittedTextTyper(box);
        box->installEventFilter(typer);
    }
    return typer;
}
}

namespace {
// What a paste or a drop brings, as a one-line box can take it: line breaks, tabs and other control
// characters are no input of one, and typed they would act as the keys they stand for.
QString typeableText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            if (QChar::isPrint(QChar::surrogateToUcs4(c, text.at(i + 1))))
                out += text.mid(i, 2);
            ++i;
        } else if (c.isPrint()) {
            out += c;
        }
    }
    return out;
}

// Pasted and dropped text goes into a filtered box key by key through its filters, as committed text
// does: the platform would put it in whole, past every rule of the box.
class PastedTextTyper : public QObject
{
public:
    explicit PastedTextTyper(QLineEdit* box) : QObject(box), m_box(box) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (m_box->isReadOnly())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste))
                return false;
            paste(QClipboard::Clipboard);
            return true;
        case QEvent::MouseButtonRelease:
            // the middle button pastes the text selected elsewhere where the window system keeps one
            if (static_cast<QMouseEvent*>(event)->button() != Qt::MiddleButton
                || !QGuiApplication::clipboard()->supportsSelection())
                return false;
            paste(QClipboard::Selection);
            return true;
        case QEvent::ContextMenu:
            return showMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        case QEvent::Drop:
            return drop(static_cast<QDropEvent*>(event));
        default:
            return false;
        }
    }

private:
    void paste(QClipboard::Mode mode) { typeKeys(m_box.data(), typeableText(QGuiApplication::clipboard()->text(mode))); }

    bool showMenu(const QPoint& at)
    {
        QMenu* menu = m_box->createStandardContextMenu();
        if (!menu)
            return false;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // the menu's paste is the entry wired to the box's own paste, whatever its caption
        for (QAction* entry : menu->actions()) {
            if (!QObject::disconnect(entry, &QAction::triggered, m_box.data(), &QLineEdit::paste)
                && !QObject::disconnect(entry, SIGNAL(triggered()), m_box.data(), SLOT(paste())))
                continue;
            QPointer<PastedTextTyper> self(this);
            connect(entry, &QAction::triggered, this, [self] {
                if (self)
                    self->paste(QClipboard::Clipboard);
            });
        }
        menu->popup(at);
        return true;
    }

    bool drop(QDropEvent* event)
    {
        if (!event->mimeData()->hasText())
            return false;
        const QString text = typeableText(event->mimeData()->text());
        m_box->setCursorPosition(m_box->cursorPositionAt(event->position().toPoint()));
        // copied, never moved: what the filters refuse stays where it was dragged from
        if (event->possibleActions() & Qt::CopyAction)
            event->setDropAction(Qt::CopyAction);
        event->accept();
        QDragLeaveEvent leave;  // ends the drop caret the drag showed
        QCoreApplication::sendEvent(m_box, &leave);
        typeKeys(m_box.data(), text);
        return true;
    }

    QPointer<QLineEdit> m_box;
};
}

void FilterTypedKeys(QLineEdit* box, std::function<int(int)> keyPress)
{
    box->installEventFilter(new TypedKeyFilter(box, std::move(keyPress)));
    TypeCommittedText(box);
    box->installEventFilter(new PastedTextTyper(box));
}

void FilterMaskedKeys(QLineEdit* box, const QString& mask)
{
    FilterTypedKeys(box, [box, mask](int key) { return key < 128 ? FilterMaskKey(box, key, mask) : 0; });
    DeclareBox(box, BoxTakes::Number);
}

void TypeCommittedText(QWidget* box) { typerOf(box); }

namespace {
// The box tells the platform it takes no input method, so a keyboard's or a scanner's keys reach it as
// they are, whatever method the desk has on; text committed to it all the same is typed key by key
// (TypeCommittedText). With when, only while when() holds, asked each time the box gets the focus.
void TakeNoInputMethod(QWidget* box, std::function<bool()> when = {})
{
    typerOf(box)->noInputMethod = when ? std::move(when) : [] { return true; };
}

// The rule that follows a choice holds at once, not at the next focus.
void AskAgainWhenChanged(QComboBox* kinds)
{
    if (kinds)
        QObject::connect(kinds, &QComboBox::currentIndexChanged, kinds,
                         [] { QGuiApplication::inputMethod()->update(Qt::ImEnabled); });
}

void AskAgainAsTyped(QWidget* box)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        QObject::connect(line, &QLineEdit::textChanged, line, [line] {
            if (line->hasFocus())
                QGuiApplication::inputMethod()->update(Qt::ImEnabled);
        });
}

// A box whose answer follows a rule that can change while it is away (a setting, a kind chosen beside
// it) is asked again whenever it gets the focus back, so the platform holds today's answer. The
// question follows the application's own change of the focus object, after its own asking.
void AskAgainAtFocusIn(QWidget* box)
{
    static const char kAskAtFocus[] = "zoviAskAtFocus";
    box->setProperty(kAskAtFocus, true);
    static const bool connected = QObject::connect(
        qApp, &QGuiApplication::focusObjectChanged, qApp, [](QObject* now) {
            if (now && now->property(kAskAtFocus).toBool())
                QGuiApplication::inputMethod()->update(Qt::ImEnabled);
        });
    Q_UNUSED(connected);
}

// Whether a box of the kind takes no input method now: codes and numbers never do; codes and names
// only while names are not taken.
bool TakesNoInputMethodNow(BoxTakes takes, const std::function<bool()>& namesNow)
{
    switch (takes) {
    case BoxTakes::Code:
    case BoxTakes::Number:
        return true;
    case BoxTakes::CodeOrName:
        return !(namesNow && namesNow());
    case BoxTakes::Text:
    case BoxTakes::ByCell:
    case BoxTakes::Undeclared:
        break;
    }
    return false;
}

void Apply(QWidget* box, BoxTakes takes, const std::function<bool()>& namesNow)
{
    switch (takes) {
    case BoxTakes::Code:
    case BoxTakes::Number:
        TakeNoInputMethod(box);
        break;
    case BoxTakes::CodeOrName:
        TakeNoInputMethod(box, [namesNow] { return TakesNoInputMethodNow(BoxTakes::CodeOrName, namesNow); });
        AskAgainAsTyped(box);
        AskAgainAtFocusIn(box);
        break;
    case BoxTakes::Text:
    case BoxTakes::ByCell:
    case BoxTakes::Undeclared:
        break;
    }
}

// The view's editors are children of its viewport, polished as they are shown, before they take the
// focus: each is declared for its cell as it comes (a line edit, a combo or spin box, or the line edit
// of a box that holds one beside a button).
class CellEditorsDeclared : public QObject
{
public:
    CellEditorsDeclared(QAbstractItemView* view, std::function<BoxTakes(int, int)> takes, std::function<bool()> namesNow)
        : QObject(view), m_view(view), m_takes(std::move(takes)), m_namesNow(std::move(namesNow)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ChildPolished)
            return false;
        auto* editor = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
        if (!editor)
            return false;
        QWidget* box = editor;
        if (!qobject_cast<QLineEdit*>(editor) && !qobject_cast<QComboBox*>(editor) && !editor->inherits("QAbstractSpinBox"))
            box = editor->findChild<QLineEdit*>();
        if (!box)
            return false;
        const QModelIndex cell = m_view->currentIndex();
        const BoxTakes takes = m_takes(cell.row(), cell.column());
        platform::markBoxTakes(box, takes);
        Apply(box, takes, m_namesNow);
        return false;
    }

private:
    QAbstractItemView* m_view;
    std::function<BoxTakes(int, int)> m_takes;
    std::function<bool()> m_namesNow;
};

void DeclareCellsBy(QAbstractItemView* view, BoxTakes whole, std::function<BoxTakes(int, int)> takes,
                    std::function<bool()> namesNow)
{
    platform::markBoxTakes(view, whole);
    // The first key typed into a chosen cell reaches the view before the cell's editor opens: the view
    // answers for the current cell, or a code's first letters would start a composition.
    typerOf(view)->typesCommits = false;
    TakeNoInputMethod(view, [view, takes, namesNow] {
        const QModelIndex cell = view->currentIndex();
        return TakesNoInputMethodNow(takes(cell.row(), cell.column()), namesNow);
    });
    if (QItemSelectionModel* chosen = view->selectionModel())
        QObject::connect(chosen, &QItemSelectionModel::currentChanged, view, [view] {
            if (view->hasFocus())
                QGuiApplication::inputMethod()->update(Qt::ImEnabled);
        });
    AskAgainAtFocusIn(view);
    view->viewport()->installEventFilter(new CellEditorsDeclared(view, std::move(takes), std::move(namesNow)));
}
}

void DeclareBox(QWidget* box, BoxTakes takes)
{
    platform::markBoxTakes(box, takes);
    Apply(box, takes, {});
}

void DeclareCodeOrNameBox(QWidget* box, std::function<bool()> namesNow, QComboBox* kinds)
{
    platform::markBoxTakes(box, BoxTakes::CodeOrName);
    Apply(box, BoxTakes::CodeOrName, namesNow);
    AskAgainWhenChanged(kinds);
}

void DeclareCells(QAbstractItemView* view, BoxTakes takes)
{
    DeclareCellsBy(view, takes, [takes](int, int) { return takes; }, {});
}

void DeclareCells(QAbstractItemView* view, std::function<BoxTakes(int row, int column)> takes)
{
    // each editor is marked for its own cell as it opens
    DeclareCellsBy(view, BoxTakes::ByCell, std::move(takes), {});
}

void DeclareCodeOrNameCells(QAbstractItemView* view, std::function<bool()> namesNow, QComboBox* kinds)
{
    DeclareCellsBy(view, BoxTakes::CodeOrName, [](int, int) { return BoxTakes::CodeOrName; }, std::move(namesNow));
    AskAgainWhenChanged(kinds);
}

void AutoFitSpreadCols(controls::SpreadSheet* sheet, int firstCol, int lastCol)
{
    if (lastCol == 0)
        lastCol = sheet->maxCols();
    sheet->setRedraw(false);
    for (int c = firstCol; c <= lastCol; ++c) {
        sheet->setColWidth(c, 100);
        sheet->setColWidth(c, sheet->maxTextColWidth(c) + 1);
    }
    sheet->setRedraw(true);
}

}
