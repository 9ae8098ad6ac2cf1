/*
 * Runs one capture from grab to saved file. The screens are frozen first, then a local event loop
 * runs the selection until the overlay reports one of its endings, and finally the chosen area is
 * cropped from the frozen images and written. The windows are gone before encoding starts.
 */
#include "platform/capture/ScreenCapture.h"

#include "platform/capture/PNGFile.h"
#include "platform/capture/ScreenGrab.h"
#include "platform/capture/SelectionCrop.h"
#include "platform/capture/SelectionOverlay.h"
#include "platform/capture/TerminationSignals.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <optional>

namespace tarnwick {
namespace {

// Both members empty means the user cancelled. At most one is set, because the overlay emits a
// single ending.
struct Selection {
    std::optional<QRect> area;
    std::optional<QString> failure;
};

Selection select(const std::vector<FrozenScreen>& screens)
{
    Selection outcome;
    QEventLoop loop;
    SelectionOverlay overlay(screens);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &overlay, &SelectionOverlay::cancel);
    QObject::connect(&overlay, &SelectionOverlay::selected, &loop, [&outcome, &loop](const QRect& area) {
        outcome.area = area;
        loop.quit();
    });
    QObject::connect(&overlay, &SelectionOverlay::cancelled, &loop, &QEventLoop::quit);
    QObject::connect(&overlay, &SelectionOverlay::failed, &loop, [&outcome, &loop](const QString& reason) {
        outcome.failure = reason;
        loop.quit();
    });
    // A quit() before exec() would be lost. start() cannot report failure itself, since its own
    // grab attempt is only the first of many allowed.
    overlay.start();
    loop.exec();
    return outcome;
}

} // namespace

CaptureResult runCapture(const QString& outputPath)
{
    auto grabbed = grabScreens();
    if (const auto* failure = std::get_if<QString>(&grabbed))
        return {ExitStatus::failed, *failure};
    // A reference into `grabbed`, which must stay alive until the crop is done.
    const auto& screens = std::get<std::vector<FrozenScreen>>(grabbed);

    const Selection selection = select(screens);
    // Lets the X server take the windows down before the image is encoded.
    QCoreApplication::processEvents();
    if (selection.failure)
        return {ExitStatus::failed, *selection.failure};
    if (!selection.area)
        return {ExitStatus::cancelled, {}};
    // Termination signals that the descriptor took over remain blocked here, so they cannot cut
    // the write short.
    if (auto failure = writePNG(cropSelection(screens, *selection.area), outputPath))
        return {ExitStatus::failed, *failure};
    return {ExitStatus::saved, {}};
}

} // namespace tarnwick
