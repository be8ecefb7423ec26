/*
 * Builds the yield window and keeps it in step with the records database. The span combo and the
 * two date edits make up a ShiftSpan. Refresh hands that span to YieldQueries and keeps the
 * question number it returns in asked_. Each answer is posted back to the window's thread, where
 * Show drops it unless it answers the latest question. A current answer refills the model list,
 * the figures and cause table, the failure map and the drift map. Whenever the code itself changes
 * the model combo or the date edits, it blocks their signals so the change does not start another
 * query.
 */
#include "app/yield/YieldWindow.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "app/NodeHeat.h"
#include "app/yield/NodeMapWidget.h"

namespace zx {

namespace {

// Every caption literal in this file goes through here and is decoded as UTF-8.
QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

const char* const kTitle = "良率统计";
// The order must match YieldSpan, because the combo index is cast straight to the enum: index 0 is
// Shift, 1 is Today and 2 is Range.
const char* const kSpanTexts[] = {"本班（08:00 / 20:00 起）", "今天", "时间段"};
const char* const kAllModels = "全部型号";
const char* const kHoverHint = "鼠标移到节点上，显示该节点的位置、失败次数和读数漂移";
const char* const kQuerying = "正在查询…";
const char* const kNoRecords = "所选时间范围内没有测试记录";
const char* const kCannotRead = "无法读取测试记录数据库 ";
const char* const kNoFigure = "—";
const char* const kTimeFormat = "yyyy-MM-dd HH:mm";
// Colour of the status line while it reports a failure. ShowStatus puts the palette's normal text
// colour back otherwise.
const QColor kFailureText(0x80, 0, 0);
// Fill for drift-map nodes that have no readings (NaN values).
const QColor kUntested(0xd8, 0xd8, 0xd8);

// A drift with its sign, in whole counts.
QString Signed(double value) {
    // llround rounds halves away from zero, and only positive results get an explicit sign: 2.6
    // gives "+3", -0.4 gives "0" and -2.5 gives "-3".
    const long long rounded = std::llround(value);
    return rounded > 0 ? QStringLiteral("+%1").arg(rounded) : QString::number(rounded);
}

// Why a panel failed, as the operator's menus name the tests.
QString CauseText(const std::string& cause) {
    // A key that is not in the table is shown as the raw key, so an unknown cause still gets its
    // own row.
    static const std::map<std::string, const char*> texts{{"low", "低于阈值下限"},
                                                           {"high", "高于阈值上限"},
                                                           {"sample", "超出样本上下限"},
                                                           {"adjacent", "相邻点数据比较"},
                                                           {"short", "短路"}};
    const auto found = texts.find(cause);
    return found == texts.end() ? QString::fromStdString(cause) : Text(found->second);
}

// The label shows the no-figure dash until an answer fills it. It is right-aligned so that numbers
// line up, selectable so a figure can be copied, and carries an object name so it can be looked up
// by name.
QLabel* FigureLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(Text(kNoFigure), parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

// The controls must exist before SpanChosen runs, because it reads span_ and writes since_ and
// until_. No query is asked here; the first one comes from showEvent.
YieldWindow::YieldWindow(std::filesystem::path databaseFile, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("yield"));
    setWindowTitle(Text(kTitle));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    BuildControls();
    SpanChosen();
    // The callback copies the answer into a functor that is queued on the window's own thread, so
    // Show and every widget update run there. With `this` as the context object, Qt does not run
    // the queued call once the window is gone.
    queries_ = std::make_unique<YieldQueries>(std::move(databaseFile), [this](const YieldQueries::Answer& answer) {
        QMetaObject::invokeMethod(this, [this, answer] { Show(answer); }, Qt::QueuedConnection);
    });
}

YieldWindow::~YieldWindow() = default;

void YieldWindow::BuildControls() {
    span_ = new QComboBox(this);
    span_->setObjectName(QStringLiteral("span"));
    // Items are added in kSpanTexts order, so item i stands for YieldSpan value i.
    for (const char* text : kSpanTexts) span_->addItem(Text(text));
    since_ = new QDateTimeEdit(this);
    since_->setObjectName(QStringLiteral("since"));
    until_ = new QDateTimeEdit(this);
    until_->setObjectName(QStringLiteral("until"));
    for (QDateTimeEdit* edit : {since_, until_}) {
        edit->setDisplayFormat(QString::fromUtf8(kTimeFormat));
        edit->setCalendarPopup(true);
    }
    model_ = new QComboBox(this);
    model_->setObjectName(QStringLiteral("model"));
    model_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The "all models" entry carries an empty string as its data, and ChosenSpan passes that on as
    // an empty model.
    model_->addItem(Text(kAllModels), QString());
    refresh_ = new QPushButton(Text("刷新(&R)"), this);
    refresh_->setObjectName(QStringLiteral("refresh"));

    auto* choice = new QHBoxLayout;
    choice->addWidget(new QLabel(Text("时间范围："), this));
    choice->addWidget(span_);
    choice->addWidget(new QLabel(Text("从"), this));
    choice->addWidget(since_);
    choice->addWidget(new QLabel(Text("至"), this));
    choice->addWidget(until_);
    choice->addSpacing(16);
    choice->addWidget(new QLabel(Text("型号："), this));
    choice->addWidget(model_);
    choice->addStretch(1);
    choice->addWidget(refresh_);

    auto* figures = new QGroupBox(Text("统计"), this);
    auto* figureGrid = new QGridLayout(figures);
    records_ = FigureLabel("records", figures);
    passed_ = FigureLabel("passed", figures);
    failed_ = FigureLabel("failed", figures);
    unsettled_ = FigureLabel("unsettled", figures);
    yield_ = FigureLabel("firstPassYield", figures);
    pace_ = FigureLabel("panelsPerHour", figures);
    // Each pair is a caption and the label for its value. They fill the grid top to bottom:
    // caption in column 0, value in column 1.
    const std::pair<const char*, QLabel*> rows[] = {{"测试记录", records_},    {"PASS", passed_},
                                                    {"FAIL", failed_},         {"未稳定即取走", unsettled_},
                                                    {"一次通过率", yield_},    {"每小时产品数", pace_}};
    int row = 0;
    for (const auto& [name, value] : rows) {
        figureGrid->addWidget(new QLabel(Text(name), figures), row, 0);
        figureGrid->addWidget(value, row++, 1);
    }

    auto* causeBox = new QGroupBox(Text("失败原因"), this);
    causes_ = new QTableWidget(0, 2, causeBox);
    causes_->setObjectName(QStringLiteral("causes"));
    causes_->setHorizontalHeaderLabels({Text("原因"), Text("失败产品数")});
    causes_->verticalHeader()->hide();
    causes_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    causes_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // The table is read-only and unselectable: it only displays the cause counts of the last
    // answer.
    causes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    causes_->setSelectionMode(QAbstractItemView::NoSelection);
    auto* causeLayout = new QVBoxLayout(causeBox);
    causeLayout->addWidget(causes_);

    auto* left = new QVBoxLayout;
    left->addWidget(figures);
    left->addWidget(causeBox, 1);

    views_ = new QTabWidget(this);
    views_->setObjectName(QStringLiteral("views"));
    // Both maps are NodeMapWidgets: one tab for failure counts per node, one for reading drift.
    failureMap_ = new NodeMapWidget(views_);
    failureMap_->setObjectName(QStringLiteral("failureMap"));
    views_->addTab(failureMap_, Text("失败分布"));
    driftMap_ = new NodeMapWidget(views_);
    driftMap_->setObjectName(QStringLiteral("driftMap"));
    views_->addTab(driftMap_, Text("漂移"));

    auto* middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addWidget(views_, 1);

    hover_ = new QLabel(Text(kHoverHint), this);
    hover_->setObjectName(QStringLiteral("hover"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addLayout(middle, 1);
    layout->addWidget(hover_);
    layout->addWidget(status_);

    connect(refresh_, &QPushButton::clicked, this, &YieldWindow::Refresh);
    // A new span first resets the date edits for Shift or Today, then queries with them.
    connect(span_, &QComboBox::currentIndexChanged, this, [this] {
        SpanChosen();
        Refresh();
    });
    connect(model_, &QComboBox::currentIndexChanged, this, &YieldWindow::Refresh);
    for (QDateTimeEdit* edit : {since_, until_})
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this] {
            // The edits trigger a query only in Range. For the other spans SpanChosen fills them
            // itself, with their signals blocked.
            if (static_cast<YieldSpan>(span_->currentIndex()) == YieldSpan::Range) Refresh();
        });
    for (NodeMapWidget* map : {failureMap_, driftMap_})
        connect(map, &NodeMapWidget::hovered, this,
                [this](const QString& text) { hover_->setText(text.isEmpty() ? Text(kHoverHint) : text); });
}

// This shift and today run until now: their times are shown, not edited. A range starts as
// today and is the operator's from then on.
void YieldWindow::SpanChosen() {
    // Range enables the edits and leaves them holding whatever they showed last. The first time
    // Range is picked, that is the span chosen before it.
    const auto span = static_cast<YieldSpan>(span_->currentIndex());
    const bool range = span == YieldSpan::Range;
    since_->setEnabled(range);
    until_->setEnabled(range);
    if (range) return;
    const QDateTime now = QDateTime::currentDateTime();
    // Blocking the signals means setting the edits emits no dateTimeChanged. The caller decides
    // whether to refresh.
    const QSignalBlocker sinceQuiet(since_);
    const QSignalBlocker untilQuiet(until_);
    since_->setDateTime(span == YieldSpan::Shift ? ShiftStart(now) : DayStart(now));
    until_->setDateTime(now);
}

ShiftSpan YieldWindow::ChosenSpan() {
    // For Shift and Today the times are filled again on every query, so "until" is the moment of
    // the query. A window opened at 09:00 and refreshed at 11:30 asks up to 11:30.
    if (static_cast<YieldSpan>(span_->currentIndex()) != YieldSpan::Range) SpanChosen();
    ShiftSpan span;
    span.since = since_->dateTime().toSecsSinceEpoch();
    // The edits show minutes: the last minute belongs to the span.
    const QDateTime until = until_->dateTime();
    // A whole-minute time such as 10:41:00 becomes 10:41:59, so records in that minute are
    // counted. A time that carries seconds, like the `now` from SpanChosen, is used as it stands.
    span.until = until.toSecsSinceEpoch() + (until.time().second() == 0 ? 59 : 0);
    // The item's data, not its text, is sent. It is empty for the "all models" entry.
    span.model = model_->currentData().toString().toStdString();
    return span;
}

void YieldWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Every time the window is shown it queries afresh, so reopening it never shows old figures.
    Refresh();
}

void YieldWindow::Refresh() {
    // The question number Ask returns is kept so Show can recognise its answer. Querying() stays
    // true until that answer is shown.
    asked_ = queries_->Ask(ChosenSpan());
    ShowStatus(Text(kQuerying), false);
}

void YieldWindow::Show(const YieldQueries::Answer& answer) {
    // An answer to an earlier question: the latest one's is on its way.
    if (answer.question != asked_) return;
    // Marks the latest question answered, which makes Querying() false, whether or not the read
    // succeeded.
    shown_ = answer.question;
    // No figures means the read failed. The labels go back to dashes, and the status names the
    // full database path and the error in the failure colour.
    if (!answer.figures) {
        ShowNoFigures();
        ShowStatus(Text(kCannotRead) + QString::fromStdString(queries_->DatabaseFile().string()) +
                       QStringLiteral("：") + QString::fromStdString(answer.error),
                   true);
        // answerShown is emitted on the failure path too, so anything waiting for an answer is not
        // left hanging.
        emit answerShown();
        return;
    }
    // The model list is refilled before the figures. ShowModels blocks the combo's signals, so the
    // refill does not start a new query.
    ShowModels(answer.models);
    ShowFigures(*answer.figures);
    ShowDrift(*answer.figures, answer);
    // With zero records the figures and maps are still filled, with zeros; only the status text
    // differs.
    if (answer.figures->records == 0) {
        ShowStatus(Text(kNoRecords), false);
    } else {
        ShowStatus(Text("数据库 %1，更新于 %2（查询 %3 ms）")
                       .arg(QString::fromStdString(queries_->DatabaseFile().filename().string()),
                            QTime::currentTime().toString(QStringLiteral("HH:mm:ss")))
                       .arg(answer.took.count()),
                   false);
    }
    // The status line shows only the file name, so the full path goes in the tooltip.
    status_->setToolTip(QString::fromStdString(queries_->DatabaseFile().string()));
    emit answerShown();
}

// The models of the database, the chosen one kept (also when no record of it is left).
void YieldWindow::ShowModels(const std::vector<std::string>& models) {
    // The chosen model is read before the list is cleared so it can be selected again afterwards.
    const QString chosen = model_->currentData().toString();
    const QSignalBlocker quiet(model_);
    model_->clear();
    model_->addItem(Text(kAllModels), QString());
    for (const std::string& model : models)
        if (!model.empty()) model_->addItem(QString::fromStdString(model), QString::fromStdString(model));
    int at = model_->findData(chosen);
    if (at < 0) {
        // A model with no records in the new answer is appended, so the filter the operator chose
        // stays in force. For example, "A" would end up as the last item. An empty choice is never
        // appended, because it always matches index 0.
        model_->addItem(chosen, chosen);
        at = model_->count() - 1;
    }
    model_->setCurrentIndex(at);
}

void YieldWindow::ShowFigures(const ShiftFigures& f) {
    records_->setText(QString::number(f.records));
    passed_->setText(QString::number(f.passed));
    // FAIL is derived as records minus passed; it is not a separate figure in the answer.
    failed_->setText(QString::number(f.records - f.passed));
    unsettled_->setText(QString::number(f.unsettled));
    // The first pass yield is a fraction shown as a percentage with one decimal, followed by its
    // two counts: 0.9567 gives "95.7 %". Each chained arg fills the lowest-numbered remaining
    // placeholder in turn.
    yield_->setText(QStringLiteral("%1 %（%2 / %3）")
                        .arg(100.0 * f.FirstPassYield(), 0, 'f', 1)
                        .arg(f.firstPassed)
                        .arg(f.firstTests));
    pace_->setText(QString::number(f.PanelsPerHour(), 'f', 1));

    // The row count follows the cause list, and every cell is replaced with a new item. The table
    // takes ownership of each item.
    causes_->setRowCount(static_cast<int>(f.causes.size()));
    for (int row = 0; row < static_cast<int>(f.causes.size()); ++row) {
        const CauseCount& cause = f.causes[static_cast<std::size_t>(row)];
        causes_->setItem(row, 0, new QTableWidgetItem(CauseText(cause.cause)));
        auto* count = new QTableWidgetItem(QString::number(cause.panels));
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        causes_->setItem(row, 1, count);
    }

    NodeMapWidget::Map map;
    map.xCount = f.xCount;
    map.yCount = f.yCount;
    // The grid holds one zero per node, stored row by row. A negative count is clamped to 0, which
    // gives an empty grid.
    map.values.assign(static_cast<std::size_t>(std::max(0, f.xCount)) * static_cast<std::size_t>(std::max(0, f.yCount)),
                      0.0);
    // `most` is taken over every node, including nodes that fall outside the grid, because the
    // maximum is taken before the bounds check.
    std::int64_t most = 0;
    for (const NodeCount& n : f.nodes) {
        most = std::max(most, n.panels);
        if (n.x >= 0 && n.y >= 0 && n.x < f.xCount && n.y < f.yCount)
            map.values[static_cast<std::size_t>(n.y) * static_cast<std::size_t>(f.xCount) + static_cast<std::size_t>(n.x)] =
                static_cast<double>(n.panels);
    }
    // The stored doubles are rounded back to whole failure counts, and FailureHeat scales each
    // count against `most`, which the lambda captures by value.
    map.colour = [most](double failures) {
        const HeatColour c = FailureHeat(static_cast<std::int64_t>(failures + 0.5), most);
        return QColor(c.red, c.green, c.blue);
    };
    map.describe = [](int x, int y, double failures) {
        // Adding 0.5 rounds the count to the nearest whole number before it is shown.
        return Text("X%1 Y%2：失败 %3 次").arg(x).arg(y).arg(static_cast<qint64>(failures + 0.5));
    };
    map.legendLow = 0;
    // The legend runs from 0 up to the highest failure count of any node.
    map.legendHigh = static_cast<double>(most);
    map.legendLowText = Text("0 次");
    map.legendHighText = Text("%1 次").arg(most);
    map.empty = Text(kNoRecords);
    failureMap_->SetMap(std::move(map));
}

// Each node's mean reading in the span's last hour less its mean in the first hour: a fixture
// contact going bad drifts on every panel. Nodes without readings (untested) are grey.
void YieldWindow::ShowDrift(const ShiftFigures& f, const YieldQueries::Answer& answer) {
    NodeMapWidget::Map map;
    // Node statistics are read separately from the figures. When they are missing, the drift map
    // gets only the error text, while the figures and the failure map are still shown.
    if (!answer.nodes) {
        map.empty = Text("无法读取节点读数统计：") + QString::fromStdString(answer.nodeError);
        driftMap_->SetMap(std::move(map));
        return;
    }
    map.xCount = f.xCount;
    map.yCount = f.yCount;
    const std::size_t nodes = static_cast<std::size_t>(std::max(0, f.xCount)) * static_cast<std::size_t>(std::max(0, f.yCount));
    // Every node starts as NaN, meaning no readings. The colour lambda turns NaN into the untested
    // grey.
    map.values.assign(nodes, std::nan(""));
    // The statistics are shared so that the describe lambda, which travels with the map, keeps
    // them alive after this method returns. Each entry is an optional, so a node without readings
    // stays empty.
    auto statistics = std::make_shared<std::vector<std::optional<NodeStatistics>>>(nodes);
    double largest = 0;
    for (const NodeStatistics& s : *answer.nodes) {
        // Nodes outside the grid are skipped, so they neither show nor widen the scale.
        if (s.x < 0 || s.y < 0 || s.x >= f.xCount || s.y >= f.yCount) continue;
        const std::size_t at = static_cast<std::size_t>(s.y) * static_cast<std::size_t>(f.xCount) + static_cast<std::size_t>(s.x);
        map.values[at] = s.Drift();
        (*statistics)[at] = s;
        // The largest absolute drift sets a symmetric scale: drifts of +12 and -30 give a legend
        // from -30 to +30.
        largest = std::max(largest, std::abs(s.Drift()));
    }
    map.colour = [largest](double drift) {
        if (std::isnan(drift)) return QColor(kUntested);
        const HeatColour c = DriftHeat(drift, largest);
        return QColor(c.red, c.green, c.blue);
    };
    // The hover text ignores the map value and looks up the node's full statistics, using the
    // row-major index and the captured xCount.
    map.describe = [statistics, xCount = f.xCount](int x, int y, double) {
        const std::optional<NodeStatistics>& s =
            (*statistics)[static_cast<std::size_t>(y) * static_cast<std::size_t>(xCount) + static_cast<std::size_t>(x)];
        if (!s) return Text("X%1 Y%2：没有读数").arg(x).arg(y);
        QString text = Text("X%1 Y%2：漂移 %3（首小时均值 %4 → 末小时均值 %5，%6 个读数")
                           .arg(x)
                           .arg(y)
                           .arg(Signed(s->Drift()))
                           .arg(s->firstHourMean, 0, 'f', 0)
                           .arg(s->lastHourMean, 0, 'f', 0)
                           .arg(s->n);
        // Cpk is added only when the statistics carry one, with two decimals.
        if (s->cpk) text += Text("，Cpk %1").arg(*s->cpk, 0, 'f', 2);
        return text + Text("）");
    };
    // The legend is symmetric around zero, so that drift up and drift down of the same size look
    // equally strong.
    map.legendLow = -largest;
    map.legendHigh = largest;
    map.legendLowText = Signed(-largest) + Text("（变低）");
    map.legendHighText = Signed(largest) + Text("（变高）");
    map.empty = Text(kNoRecords);
    driftMap_->SetMap(std::move(map));
}

void YieldWindow::ShowNoFigures() {
    // Every figure goes back to the dash, the cause table is emptied, and both maps get a map that
    // carries only the "no data" text.
    for (QLabel* label : {records_, passed_, failed_, unsettled_, yield_, pace_}) label->setText(Text(kNoFigure));
    causes_->setRowCount(0);
    for (NodeMapWidget* view : {failureMap_, driftMap_}) {
        NodeMapWidget::Map map;
        map.empty = Text("没有数据");
        view->SetMap(std::move(map));
    }
}

void YieldWindow::ShowStatus(const QString& text, bool failure) {
    status_->setText(text);
    QPalette palette = status_->palette();
    // A normal message goes back to the window's own text colour, which clears the red left by an
    // earlier failure.
    palette.setColor(QPalette::WindowText, failure ? kFailureText : this->palette().color(QPalette::WindowText));
    status_->setPalette(palette);
}

}  // namespace zx
