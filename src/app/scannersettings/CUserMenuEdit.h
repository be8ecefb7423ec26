#pragma once
// The edit box of the record name pattern (control 1067): its context menu (menu 148) offers
// the five placeholders, then cut, copy, paste and clear. Choosing a placeholder with the caret
// inside a placeholder replaces that placeholder: the selection grows from the "{" open before
// it to the first "}" after it (or to its end when no "}" follows). The placeholder goes
// through the clipboard, which keeps it afterwards.

#include <QLineEdit>
#include <utility>

class QMenu;

namespace zx {

class CUserMenuEdit : public QLineEdit {
    Q_OBJECT

  public:
    static constexpr int kFirstPlaceholderCommand = 32830;  // 32830–32834, in placeholder order
    static constexpr int kCutCommand = 32819;
    static constexpr int kCopyCommand = 32820;
    static constexpr int kPasteCommand = 32821;
    static constexpr int kClearCommand = 32822;

    explicit CUserMenuEdit(QWidget* parent = nullptr);

    // The menu as it opens now (enable states set), owned by the caller; its actions are named
    // by their command IDs.
    QMenu* CreateMenu();
    // Command 32830 + `index`: puts placeholder `index` in place of the selection.
    void InsertPlaceholder(int index);

    // The selection [start, end) a placeholder replaces, given the selection in `text`.
    static std::pair<int, int> PlaceholderSelection(const QString& text, int start, int end);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

}  // namespace zx
