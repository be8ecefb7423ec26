#pragma once
// The yield window (工具 → "良率统计…"): the figures of a span of the station's records, the
// per-node failure map of the matrix and the map of each node's reading drift, read from the
// records database while the station goes on testing. A window of its own, never modal; every
// query runs on YieldQueries' thread and the window shows the answer when it comes. The map
// views are tabs.

#include <QDialog>
#include <QPointer>
#include <filesystem>
#include <memory>

#include "app/yield/YieldQueries.h"
#include "app/yield/YieldSpans.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace zx {

class NodeMapWidget;

class YieldWindow final : public QDialog {
    Q_OBJECT

  public:
    // Reads `databaseFile`, the station's SQLite file.
    explicit YieldWindow(std::filesystem::path databaseFile, QWidget* parent = nullptr);
    ~YieldWindow() override;

    // Asks for the chosen span and model again; the answer comes through the event loop.
    void Refresh();
    // A question is out and its answer not shown yet.
    bool Querying() const { return shown_ != asked_; }

    NodeMapWidget& FailureMap() const { return *failureMap_; }
    NodeMapWidget& DriftMap() const { return *driftMap_; }

  signals:
    // An answer is on the screen (for tests and tools).
    void answerShown();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void BuildControls();
    void SpanChosen();
    ShiftSpan ChosenSpan();
    void Show(const YieldQueries::Answer& answer);
    void ShowModels(const std::vector<std::string>& models);
    void ShowFigures(const ShiftFigures& figures);
    void ShowDrift(const ShiftFigures& figures, const YieldQueries::Answer& answer);
    void ShowNoFigures();
    void ShowStatus(const QString& text, bool failure);

    QComboBox* span_ = nullptr;
    QDateTimeEdit* since_ = nullptr;
    QDateTimeEdit* until_ = nullptr;
    QComboBox* model_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QLabel* records_ = nullptr;
    QLabel* passed_ = nullptr;
    QLabel* failed_ = nullptr;
    QLabel* unsettled_ = nullptr;
    QLabel* yield_ = nullptr;
    QLabel* pace_ = nullptr;
    QTableWidget* causes_ = nullptr;
    QTabWidget* views_ = nullptr;
    NodeMapWidget* failureMap_ = nullptr;
    NodeMapWidget* driftMap_ = nullptr;
    QLabel* hover_ = nullptr;
    QLabel* status_ = nullptr;

    std::uint64_t asked_ = 0;
    std::uint64_t shown_ = 0;
    // Last member: its thread ends before the widgets go.
    std::unique_ptr<YieldQueries> queries_;
};

}  // namespace zx
