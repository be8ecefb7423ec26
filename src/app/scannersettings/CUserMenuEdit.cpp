/*
 * Builds the pattern edit box's context menu afresh each time it opens, and inserts placeholders
 * into the text. A placeholder action first widens the caret or selection with
 * PlaceholderSelection, so that a placeholder the caret sits in is replaced whole. It then selects
 * that span and pastes the placeholder text through the clipboard, so the line edit's own paste
 * does the replacement.
 */
#include "app/scannersettings/CUserMenuEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>

#include "records/RecordFileName.h"

namespace zx {

namespace {

// Menu order and command order: entry i is command kFirstPlaceholderCommand + i, so reordering
// this array renumbers the commands.
constexpr std::string_view kPlaceholders[] = {kCounterPlaceholder, kProductModelPlaceholder,
                                              kScannerCodePlaceholder, kResultPlaceholder, kTimePlaceholder};

// Converts from UTF-8 with an explicit length, since a string_view need not end in a null
// character; `index` must lie in [0, 5) and nothing checks it.
QString Placeholder(int index) {
    const std::string_view text = kPlaceholders[index];
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CUserMenuEdit::CUserMenuEdit(QWidget* parent) : QLineEdit(parent) {}

// Only a "{" after the last "}" before `start` counts as open; otherwise the span stays as given.
// Example: "a{ab}c" with start 3 and end 3 gives before "a{a" and open 1, finds close at 4 and
// returns {1, 5}, covering "{ab}". With "{x}y" and start 4, the "}" at 2 follows the "{" at 0, so
// {4, 4} comes back unchanged.
std::pair<int, int> CUserMenuEdit::PlaceholderSelection(const QString& text, int start, int end) {
    const QString before = text.left(start);
    const qsizetype open = before.lastIndexOf(QLatin1Char('{'));
    if (open < 0 || open < before.lastIndexOf(QLatin1Char('}'))) return {start, end};
    // With no "}" at or after `end`, the span stops at `end`, so the text after the caret is kept.
    const qsizetype close = text.indexOf(QLatin1Char('}'), end);
    return {static_cast<int>(open), close < 0 ? end : static_cast<int>(close) + 1};
}

void CUserMenuEdit::InsertPlaceholder(int index) {
    // With no selection, start and end both equal the caret, so the placeholder goes in at the
    // caret unless PlaceholderSelection widens the span.
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int end = hasSelectedText() ? selectionEnd() : cursorPosition();
    const auto [from, to] = PlaceholderSelection(text(), start, end);
    // setSelection takes a start and a length; the length is never negative, since from ≤ start ≤
    // end ≤ to.
    setSelection(from, to - from);
    // The clipboard's previous content is replaced and not restored; paste() then puts the
    // placeholder in place of the selection.
    QApplication::clipboard()->setText(Placeholder(index));
    paste();
}

QMenu* CUserMenuEdit::CreateMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("148"));
    const auto add = [menu](int id, const QString& text, bool enabled) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::number(id));
        action->setEnabled(enabled);
        return action;
    };
    // Each lambda captures its own i, so action i inserts placeholder i.
    for (int i = 0; i < static_cast<int>(std::size(kPlaceholders)); ++i)
        connect(add(kFirstPlaceholderCommand + i, Placeholder(i), true), &QAction::triggered, this,
                [this, i] { InsertPlaceholder(i); });
    menu->addSeparator();
    // Enable states are read now, so they match the selection and clipboard at the moment the menu
    // is built; contextMenuEvent builds a new menu for each opening.
    const bool selected = hasSelectedText();
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    connect(add(kCutCommand, QString::fromUtf8("剪贴"), selected), &QAction::triggered, this,
            &QLineEdit::cut);
    connect(add(kCopyCommand, QString::fromUtf8("复制"), selected), &QAction::triggered, this,
            &QLineEdit::copy);
    // Paste is enabled only when the clipboard has MIME data holding text; a null mimeData()
    // counts as empty.
    connect(add(kPasteCommand, QString::fromUtf8("粘贴"), clipboard != nullptr && clipboard->hasText()),
            &QAction::triggered, this, &QLineEdit::paste);
    // Clear is bound to QLineEdit::del, which removes the selection, so it too needs selected
    // text.
    connect(add(kClearCommand, QString::fromUtf8("清空"), selected), &QAction::triggered, this,
            &QLineEdit::del);
    return menu;
}

void CUserMenuEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = CreateMenu();
    // The menu is marked for deletion on close, and popup returns at once, so this handler does
    // not wait for the choice.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

}  // namespace zx
