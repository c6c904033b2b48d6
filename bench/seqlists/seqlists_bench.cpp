// The Send list control with a full list (1023 sequences of 1024 codes, shown in HEX):
// a refill as the main window does it, and scrolling by wheel notches, each step
// painted. Baselines in the same run: a plain QTableView over the same row model,
// filled in one reset and scrolled by its own wheel handling.
#include "controls/common/seqlistsettings.h"
#include "controls/common/seqlistview.h"
#include "controls/sendlist/sendseqlist.h"
#include "core/representation.h"
#include "core/sequence.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSequences = 1023;
constexpr int kCodes = 1024;

// Every read gives back the caller's default and every write is dropped, so the lists run on
// built-in values and nothing stored can change a measurement.
class NoSettings : public SeqListSettings {
public:
    QString read(const QString&, const QString&, const QString& defaultValue) const override { return defaultValue; }
    void write(const QString&, const QString&, const QString&) override {}
};

const std::vector<ClSequence>& sequences()
{
    // Built on the first call and then shared by reference, so only the first caller pays for it.
    static const std::vector<ClSequence> all = [] {
        std::vector<ClSequence> out(kSequences);
        // Code i of sequence s is the low byte of s + i: sequence 3 runs 03, 04, 05 up to FF and
        // then wraps to 00. The 1024 codes make four full rounds of the 256 byte values.
        for (int s = 0; s < kSequences; ++s)
            for (int i = 0; i < kCodes; ++i)
                out[s].appendCharacter(static_cast<qint16>((s + i) & 0xFF));
        return out;
    }();
    return all;
}

const QStringList& texts()
{
    // The first call also builds sequences(). The refill benchmarks call texts() ahead of their
    // timed loops so that this one-time conversion stays out of the figures.
    static const QStringList all = [] {
        QStringList out;
        for (const ClSequence& s : sequences())
            out << s.getSeqRepresentation(REPR_HEX, true);
        return out;
    }();
    return all;
}

QString nameOf(int i) { return QStringLiteral("Sequence number %1 of the list").arg(i); }

// Lets pending layouts run, then paints the widget as the screen would.
void paint(QWidget* widget)
{
    QCoreApplication::processEvents();
    // Kept between calls and replaced only when the widget size differs, so steps at a fixed size
    // do not pay for a new image each time.
    static QImage image;
    if (image.size() != widget->size())
        image = QImage(widget->size(), QImage::Format_ARGB32_Premultiplied);
    widget->render(&image);
}

void wheel(QWidget* target, int delta)
{
    const QPointF pos(target->width() / 2.0, target->height() / 2.0);
    // The pixel delta is left empty and the angle delta carries the movement; 120 is one notch in
    // Qt's units. sendEvent delivers at once, so the handling falls inside the step being timed.
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// The main window's refill: hidden, emptied, one AddAction per sequence, shown again.
void refill(SendSeqList& list, bool withTexts)
{
    list.hide();
    // Read before ClearAll and put back only after the rows exist again, because an empty list has
    // no such position to scroll to.
    const int position = list.GetScrollPosition();
    list.ClearAll();
    // Rows 0, 7, 14 and so on get the "R" mark, 147 of the 1023. With withTexts set, the HEX
    // conversion happens inside this loop and so counts as refill time.
    for (int i = 0; i < kSequences; ++i)
        list.AddAction(nameOf(i), withTexts ? sequences()[i].getSeqRepresentation(REPR_HEX, true) : texts()[i],
                       i % 7 == 0 ? QStringLiteral("R") : QString());
    list.SetScrollPosition(position);
    list.show();
    paint(&list);
}

void BM_RefillControl(benchmark::State& state)
{
    const bool withTexts = state.range(0) != 0;
    SendSeqList list;
    list.resize(600, 500);
    list.show();
    texts();
    for (auto _ : state)
        refill(list, withTexts);
    // Looks at the outcome of the last refill. Rows left over from an earlier round would show
    // here too, for example 2046 after two rounds without clearing.
    if (list.rowCount() != kSequences)
        state.SkipWithError("rows missing");
}
// 0: the texts made once beforehand; 1: each refill makes the HEX texts as the window does.
BENCHMARK(BM_RefillControl)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RefillPlainTableView(benchmark::State& state)
{
    // Declared before the view so that it is destroyed after it; the view holds a plain pointer to
    // the model.
    SeqListModel model(SeqListKind::Send);
    QTableView view;
    view.setModel(&model);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view.resize(600, 500);
    view.show();
    texts();
    for (auto _ : state) {
        // Clearing and appending share one bulk section, which is closed before the paint so that
        // the view draws the finished rows.
        model.beginBulkAppend();
        model.clearRows();
        for (int i = 0; i < kSequences; ++i)
            model.appendRowInBulk({nameOf(i), texts()[i], QString(), 0});
        model.endBulkAppend();
        paint(&view);
    }
}
BENCHMARK(BM_RefillPlainTableView)->Unit(benchmark::kMillisecond);

void BM_WheelStepControl(benchmark::State& state)
{
    SendSeqList list;
    list.resize(600, 500);
    list.show();
    // Fills the list outside the timed loop, with the ready-made texts.
    refill(list, false);
    QWidget* target = list.view()->viewport();
    int direction = -120; // toward the user: later rows
    for (auto _ : state) {
        // The direction turns at either end before the next notch is sent, so the run goes back
        // and forth over the list instead of pushing against its limit.
        if (list.GetScrollPosition() == list.scrollBar()->maximum())
            direction = 120;
        else if (list.GetScrollPosition() == 0)
            direction = -120;
        wheel(target, direction);
        paint(target);
    }
    state.counters["rows"] = list.rowCount();
}
// The fixed count gives this benchmark and its table baseline the same number of notches.
BENCHMARK(BM_WheelStepControl)->Iterations(1000)->Unit(benchmark::kMillisecond);

void BM_WheelStepPlainTableView(benchmark::State& state)
{
    SeqListModel model(SeqListKind::Send);
    // The rows go in before a view is attached and before timing starts, so only scrolling and
    // painting are measured.
    for (int i = 0; i < kSequences; ++i)
        model.insertSequenceRow(i, {nameOf(i), texts()[i], QString(), 0});
    QTableView view;
    view.setModel(&model);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view.resize(600, 500);
    view.show();
    QWidget* target = view.viewport();
    QScrollBar* bar = view.verticalScrollBar();
    int direction = -120;
    for (auto _ : state) {
        if (bar->value() == bar->maximum())
            direction = 120;
        else if (bar->value() == 0)
            direction = -120;
        wheel(target, direction);
        paint(target);
    }
}
BENCHMARK(BM_WheelStepPlainTableView)->Iterations(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin while being constructed. A
    // value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    NoSettings settings;
    // The lists are created inside the benchmarks, so the settings are registered first. The
    // pointer refers to a local of main and is therefore reset before main returns.
    setSeqListSettings(&settings);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setSeqListSettings(nullptr);
    return 0;
}
