#pragma once
// The "OK" and "Cancel" buttons of a settings dialog, named by their control IDs 1 and 2 and
// wired to the dialog's accept() and reject().

class QDialog;
class QDialogButtonBox;

namespace zx {

QDialogButtonBox* OkCancelButtons(QDialog* dialog);

}  // namespace zx
