#pragma once

#include "markdown/document/MarkdownResources.h"
#include "markdown/document/MarkdownStyle.h"
#include "markdown/rendering/MarkdownServices.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"
#include "support/WidgetPictures.h"

#include <QString>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace tarnwick::test {

// The math engine starts in every test process; under the sanitizers and with the whole suite
// running in parallel that takes several seconds. This limit only catches a hang.
constexpr std::chrono::seconds mathLiveness {30};

// Images may come from a test server on loopback, over plain http too.
ImagePolicy loopbackImages();

// Services over the bundles of this build; images may come from loopback, links are recorded.
// Script calls get a generous time limit by default: a first highlighting or formula is slow under
// the sanitizers on a loaded machine, and a call cut short would count as failed.
MarkdownServices markdownTestServices(std::shared_ptr<std::vector<QUrl>> openedLinks = nullptr,
    std::chrono::milliseconds scriptTimeLimit = std::chrono::seconds(25));

// Nothing is typeset, loaded or highlighted.
class NoResources : public MarkdownResources {
public:
    std::optional<QImage> math(const QString&, bool, const QFont&, const QColor&) override { return std::nullopt; }
    std::optional<QImage> image(const QUrl&) override { return std::nullopt; }
};

// A table of cases whose tests share one set of services: the math engine starts once a suite.
template <typename Case> class SharedServicesTest : public testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { services = std::make_unique<MarkdownServices>(markdownTestServices()); }
    static void TearDownTestSuite() { services.reset(); }

    static inline std::unique_ptr<MarkdownServices> services;
};

// A rendering's style with the pinned fonts at 13 pixels (code at 11), 400 pixels wide.
MarkdownStyle documentStyle();

// WCAG's contrast ratio of two opaque colours, 1 to 21.
qreal contrast(const QColor& a, const QColor& b);

// An answer that uses every construct the view renders.
QString referenceAnswer(const QString& imageURL);

} // namespace tarnwick::test
