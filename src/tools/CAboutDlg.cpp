/*
 * Builds the About dialog's widgets once in the constructor and leaves the version fields and the
 * history table empty until Fill is called. The two read-only fields and the table are kept as
 * members so Fill and the accessors can reach them; every widget is parented to the dialog, which
 * deletes it. Fill may be called again, because it resets the row count and replaces every cell.
 */
#include "tools/CAboutDlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "tools/AboutTexts.h"

namespace zx {

namespace {

// One width per column, in the same order as kColumnTitles; both need the four entries the loops
// index.
constexpr int kColumnWidths[] = {60, 100, 100, 200};
const char* const kColumnTitles[] = {"版次", "发布时间", "版本号", "说明"};
constexpr int kIconSize = 32;
constexpr int kPictureSize = 96;

// The id is only stored, as text, in the object name.
QLineEdit* ReadOnlyField(int id, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::number(id));
    field->setReadOnly(true);
    return field;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent),
      firmware_(ReadOnlyField(1018, this)),
      program_(ReadOnlyField(1021, this)),
      history_(new QTableWidget(0, 4, this)) {
    setObjectName(QStringLiteral("100"));
    setWindowTitle(QString::fromUtf8("关于"));
    // Without a parent the icon is null, so both pixmaps come out empty.
    const QIcon icon = parent != nullptr ? parent->windowIcon() : QIcon();

    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(icon.pixmap(kIconSize, kIconSize));
    auto* heading = new QHBoxLayout;
    heading->addWidget(iconLabel);
    // Stretch factor 1 gives the product name the spare width beside the icon.
    heading->addWidget(new QLabel(QString::fromUtf8("通用触摸屏测试系统"), this), 1);

    auto* versions = new QFormLayout;
    versions->addRow(QString::fromUtf8("固件版本"), firmware_);
    versions->addRow(QString::fromUtf8("软件版本"), program_);

    history_->setObjectName(QStringLiteral("1022"));
    history_->setShowGrid(true);
    history_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows select as a whole and cells cannot be edited, so the table only displays.
    history_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    history_->verticalHeader()->hide();
    for (int column = 0; column < 4; ++column) {
        history_->setHorizontalHeaderItem(column,
                                          new QTableWidgetItem(QString::fromUtf8(kColumnTitles[column])));
        history_->setColumnWidth(column, kColumnWidths[column]);
    }

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("1023"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(icon.pixmap(kPictureSize, kPictureSize));

    auto* read = new QPushButton(QString::fromUtf8("已阅"), this);
    read->setObjectName(QStringLiteral("1"));
    read->setDefault(true);
    // accept() closes only this dialog and leaves the parent open.
    connect(read, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addLayout(versions);
    // The table takes the extra height when the window grows; the other rows keep their natural
    // size.
    layout->addWidget(history_, 1);
    layout->addWidget(picture);
    layout->addWidget(read, 0, Qt::AlignRight);
    resize(520, 480);
}

void CAboutDlg::Fill(const QString& firmwareVersion, const QString& programVersion) {
    firmware_->setText(firmwareVersion);
    program_->setText(programVersion);
    const auto releases = ReleaseHistory();
    // Setting the row count first drops the rows of an earlier Fill, so rows are never appended
    // twice.
    history_->setRowCount(static_cast<int>(releases.size()));
    int row = 0;
    for (const ReleaseEntry& release : releases) {
        const QString cells[] = {QString::number(release.number), QString::fromUtf8(release.date),
                                 QString::fromUtf8(release.version), QString::fromUtf8(release.note)};
        for (int column = 0; column < 4; ++column)
            history_->setItem(row, column, new QTableWidgetItem(cells[column]));
        ++row;
    }
}

}  // namespace zx
