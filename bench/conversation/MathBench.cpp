// What one formula costs once the math engine is up: typesetting in the engine (run on this
// thread, so the CPU column is the engine's own time), also late in a long session, and drawing
// the SVG into an image.
#include "markdown/math/MathImage.h"
#include "markdown/scripts/ScriptWorker.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFont>
#include <QGuiApplication>

#include <optional>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

struct Formula {
    const char* name;
    const char* tex;
};

// Typical of answers, from a one-line expression to a matrix.
const Formula formulas[] = {
    {"fraction and root", R"(\frac{a_{1}}{b^{2}} + \sqrt{x_3})"},
    {"integral", R"(\int_0^\infty e^{-x^2}\,dx = \frac{\sqrt{\pi}}{2})"},
    {"sum", R"(\sum_{k=1}^{n} k^2 = \frac{n(n+1)(2n+1)}{6})"},
    {"3x3 pmatrix", R"(A = \begin{pmatrix} 1 & 2 & 3 \\ 4 & 5 & 6 \\ 7 & 8 & 9 \end{pmatrix})"},
    {"cases", R"(|x| = \begin{cases} x & \text{if } x \ge 0 \\ -x & \text{otherwise} \end{cases})"},
    {"aligned", R"(\begin{aligned} (a+b)^2 &= a^2 + 2ab + b^2 \\ (a-b)^2 &= a^2 - 2ab + b^2 \end{aligned})"},
};

class MathEngine {
public:
    MathEngine()
        : m_worker(QDir(QCoreApplication::applicationDirPath()).filePath(u"../share/tarnwick/tarnwick-math.js"_s),
            u"tarnwickTeXToSVG"_s)
    {
        QObject::connect(&m_worker, &ScriptWorker::finished, &m_worker,
            [this](const QString&, const std::optional<QString>& svg) { m_svg = svg; });
        typeset(u"x"_s);
    }

    std::optional<QString> typeset(const QString& tex)
    {
        m_svg.reset();
        m_worker.run(tex, tex, u"display"_s);
        return m_svg;
    }

private:
    ScriptWorker m_worker;
    std::optional<QString> m_svg;
};

void typeset(benchmark::State& state, MathEngine& engine, const Formula& formula)
{
    state.SetLabel(formula.name);
    for (auto _ : state) {
        if (!engine.typeset(QString::fromUtf8(formula.tex)))
            state.SkipWithError("not typeset");
    }
}

// Each kind in an engine of its own, so that one kind's figure does not depend on those before it.
void typesetFormula(benchmark::State& state)
{
    MathEngine engine;
    typeset(state, engine, formulas[static_cast<std::size_t>(state.range(0))]);
}
BENCHMARK(typesetFormula)
    ->DenseRange(0, static_cast<int>(std::size(formulas)) - 1)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// The first kind again after the engine has typeset this many formulas of every kind: an engine
// that slows down as it works shows here.
void typesetAfterManyFormulas(benchmark::State& state)
{
    MathEngine engine;
    for (int i = 0; i < state.range(0); ++i)
        engine.typeset(QString::fromUtf8(formulas[static_cast<std::size_t>(i) % std::size(formulas)].tex));
    typeset(state, engine, formulas[0]);
}
BENCHMARK(typesetAfterManyFormulas)->Arg(0)->Arg(240)->Iterations(20)->Unit(benchmark::kMillisecond);

void drawFormula(benchmark::State& state)
{
    const Formula& formula = formulas[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(formula.name);
    static MathEngine engine;
    const std::optional<QString> svg = engine.typeset(QString::fromUtf8(formula.tex));
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(13);
    for (auto _ : state) {
        if (!svg || !renderMathImage(*svg, font, Qt::black, 2, MathPlacement::ownLine))
            state.SkipWithError("not drawn");
    }
}
BENCHMARK(drawFormula)->DenseRange(0, static_cast<int>(std::size(formulas)) - 1)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tarnwick

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
