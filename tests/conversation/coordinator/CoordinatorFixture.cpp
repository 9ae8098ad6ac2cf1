/*
 * Builds the coordinator on first use and gives tests checked access to its current surfaces,
 * throwing where a pointer would be null so that a test fails with a message instead of crashing.
 * Small shell scripts stand in for the screenshot program and decide whether a capture succeeds,
 * fails or is cancelled. Waiting is done by spinning the event loop.
 */
#include "CoordinatorFixture.h"

#include "conversation/overlay/OverlayPanelController.h"
#include "conversation/overlay/TarnwickOverlayPanel.h"
#include "conversation/text/ComposerTextView.h"
#include "support/RunTask.h"

#include <QCoreApplication>
#include <QTest>

#include <stdexcept>

namespace tarnwick::test {

void CoordinatorFixture::TearDown()
{
    // The coordinator's factory captures this fixture, so it goes first; settling then runs the
    // deletions it queued while the base fixture is still set up.
    m_coordinator.reset();
    settle();
    ChatViewModelFixture::TearDown();
}

QString CoordinatorFixture::capturingAt(QPoint anchor) const
{
    // The anchor is part of the script's name, so two anchors give two scripts. The PNG is copied
    // to the script's third argument, and only if the pointer could be moved.
    return m_tools.script(QStringLiteral("capturing-at-%1-%2").arg(anchor.x()).arg(anchor.y()),
        QStringLiteral("xdotool mousemove %1 %2 && cp '%3' \"$3\"")
            .arg(anchor.x())
            .arg(anchor.y())
            .arg(m_tools.samplePNG()));
}

QString CoordinatorFixture::failing() const
{
    return m_tools.script(QStringLiteral("failing"), QStringLiteral("echo 'cannot reach the display' >&2\nexit 3"));
}

QString CoordinatorFixture::cancelling() const
{
    return m_tools.script(QStringLiteral("cancelling"), QStringLiteral("exit 1"));
}

ConversationCoordinator& CoordinatorFixture::coordinator()
{
    // The lambda reads m_screenshotProgram on each call, so a later useScreenshotProgram() affects
    // view models made afterwards and not the existing ones.
    if (!m_coordinator) {
        m_coordinator = std::make_unique<ConversationCoordinator>([this] { return makeViewModel(m_screenshotProgram); },
            SurfaceServices {m_screens, m_policy, m_activator}, m_retention);
    }
    return *m_coordinator;
}

OverlayPanelController& CoordinatorFixture::overlay()
{
    OverlayPanelController* overlay = coordinator().activeOverlay();
    if (!overlay)
        throw std::runtime_error("no active overlay");
    return *overlay;
}

TarnwickOverlayPanel& CoordinatorFixture::panel()
{
    TarnwickOverlayPanel* panel = overlay().panel();
    if (!panel)
        throw std::runtime_error("the overlay has no panel");
    return *panel;
}

ComposerTextView& CoordinatorFixture::composer(const QWidget& root)
{
    auto* composer = root.findChild<ComposerTextView*>(QStringLiteral("inputTextView"));
    if (!composer)
        throw std::runtime_error("no composer");
    return *composer;
}

void CoordinatorFixture::waitForPresentedOverlay()
{
    // The visibility test comes first because overlay() throws while no overlay is active.
    spinUntil([this] { return coordinator().isOverlayVisible() && !overlay().presentation(); });
    settle();
}

void CoordinatorFixture::settle()
{
    // Handling one event may post others, hence several rounds. Deferred deletions are sent
    // explicitly because processEvents() alone does not deliver them outside a running event loop.
    for (int turn = 0; turn < 4; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void CoordinatorFixture::onHeldAnswer()
{
    onResponses({FakeBackend::eventStreamHead(), FakeBackend::event(R"({"type":"response.created"})"), delta("Partial"),
        FakeBackend::Hold {"end"}, delta(" answer"),
        FakeBackend::event(R"({"type":"response.completed","response":{}})")});
}

} // namespace tarnwick::test
