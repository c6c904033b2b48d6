// Cost of the editor's grid: loading a whole sequence, one insertion and removal at the
// front of a long sequence (every later cell shifts), and painting a full page.
#include "controls/editsequence/editsequence.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

namespace {

// The codes run 0 to 255 and start over, so codes(1024) holds four full rounds; the mask keeps
// them from ever equalling the closing -1. With n = 0 only that -1 remains, which serves as the
// empty sequence.
SequenceArray codes(int n)
{
    SequenceArray a;
    for (int i = 0; i < n; ++i)
        a.append(static_cast<qint16>(i & 0xFF));
    a.append(-1);
    return a;
}

void sendKey(QWidget* w, int key)
{
    // sendEvent delivers synchronously and does not take ownership, so the event can live on the
    // stack.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

void BM_LoadSequence(benchmark::State& state)
{
    EditSequence editor;
    editor.setMaxSequenceLen(32000);
    editor.setEditMode(1);
    const SequenceArray empty = codes(0);
    const SequenceArray full = codes(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        editor.SetIntegerSequence(full);
        // Emptying the editor makes the next pass load from scratch again; its time is part of the
        // measured iteration, though only the loaded codes count as items.
        editor.SetIntegerSequence(empty);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadSequence)->Arg(1024)->Arg(4096)->Arg(32000)->Unit(benchmark::kMillisecond);

void BM_InsertAndRemoveAtFront(benchmark::State& state)
{
    EditSequence editor;
    editor.setMaxSequenceLen(32000);
    editor.setSpecialCharactersAllowed(QStringLiteral("?"));
    editor.SetIntegerSequence(codes(static_cast<int>(state.range(0))));
    // The keys go straight to this inner widget, not to the editor around it.
    QWidget* cells = editor.picture();
    for (auto _ : state) {
        editor.SetCursor(0, false);
        sendKey(cells, Qt::Key_F7);        // inserts in front, cursor behind it
        sendKey(cells, Qt::Key_Backspace); // steps behind the inserted code
        sendKey(cells, Qt::Key_Backspace); // removes it
    }
    // Insertion and removal must cancel out; a changed length means the loop timed something else.
    if (editor.size() != state.range(0))
        state.SkipWithError("content changed");
}
BENCHMARK(BM_InsertAndRemoveAtFront)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond);

void BM_PaintPage(benchmark::State& state)
{
    EditSequence editor;
    editor.resize(600, 400);
    editor.setEditMode(1);
    editor.SetIntegerSequence(codes(1024));
    // Sized to the widget so that one render covers the whole page.
    QImage image(editor.picture()->size(), QImage::Format_ARGB32);
    for (auto _ : state)
        editor.picture()->render(&image);
}
BENCHMARK(BM_PaintPage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Must precede the QApplication, which picks its platform on construction; a value already set
    // wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
