#pragma once

#include "markdown/rendering/MarkdownServices.h"

#include <QApplication>
#include <QDir>
#include <QFont>

namespace tarnwick::bench {

// What the answer-view benchmarks run in: an offscreen application whose text is DejaVu Sans at
// 13 pixels, and the Markdown services over the bundles installed beside the benchmark.
class BenchApplication {
public:
    BenchApplication(int& argc, char** argv)
        : m_app(offscreen(argc), argv),
          m_services(MarkdownServices::make(
              QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/tarnwick"))))
    {
    }

    const MarkdownServices& services() const { return m_services; }
    static QFont font()
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        return font;
    }

private:
    // Picks the offscreen platform before the application starts.
    static int& offscreen(int& argc)
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }

    // Before the services: they need the application, and its font is set first.
    struct Application : QApplication {
        Application(int& argc, char** argv) : QApplication(argc, argv) { setFont(BenchApplication::font()); }
    };

    Application m_app;
    MarkdownServices m_services;
};

} // namespace tarnwick::bench
