#pragma once

#include "conversation/markdown/MarkdownServices.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <vector>

namespace tarnwick::test {

// Fusion style and DejaVu fonts, so renderings are the same on every machine.
void pinWidgetLook();

// Services over the bundles of this build; images may come from loopback, links are recorded.
MarkdownServices markdownTestServices(std::shared_ptr<std::vector<QUrl>> openedLinks = nullptr);

// Where a test leaves files for a person to look at.
QString artifactPath(const QString& fileName);

// An answer that uses every construct the view renders.
QString referenceAnswer(const QString& imageUrl);

} // namespace tarnwick::test
