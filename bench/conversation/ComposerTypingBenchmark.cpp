// What one typed key costs in a composer that already holds a long text: the key itself, then the
// height the composer needs for the grown text, as the view does after every change. The composer
// is as wide as in an overlay, so the text scrolls and the scroll bar narrows where it wraps.
#include "conversation/composer/ComposerHeights.h"
#include "conversation/composer/ConversationComposerView.h"
#include "conversation/text/ComposerTextView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

// About `bytes` characters of prose in paragraphs, as a pasted document.
QString longText(qsizetype bytes)
{
    const QString sentence = u"The quick brown fox jumps over the lazy dog while the composer keeps up. "_s;
    QString text;
    for (int line = 1; text.size() < bytes; ++line)
        text += line % 8 == 0 ? u"\n"_s : sentence;
    return text;
}

void typeKeyIntoLongText(benchmark::State& state)
{
    ConversationComposerView composer;
    composer.resize(390, 80);
    composer.show();
    ComposerTextView& text = composer.textView();
    text.setText(longText(state.range(0) * 1024));
    text.moveCursor(QTextCursor::End);
    composer.setHeights(ComposerHeights::forContent(composer.textContentHeight(), false));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
        QCoreApplication::sendEvent(&text, &press);
        composer.setHeights(ComposerHeights::forContent(composer.textContentHeight(), false));
    }
}
// 1, 50 and 200 kB of text.
BENCHMARK(typeKeyIntoLongText)->Arg(1)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tarnwick

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
