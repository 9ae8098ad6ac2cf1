#pragma once

#include "ChatViewModelFixture.h"
#include "conversation/coordinator/ConversationCoordinator.h"
#include "conversation/coordinator/ManualOverlayRetentionScheduler.h"
#include "conversation/placement/QtScreens.h"
#include "platform/activation/ActivationPolicyRecorder.h"
#include "platform/activation/WindowActivator.h"

#include <memory>

namespace tarnwick {

class ComposerTextView;
class OverlayPanelController;
class TarnwickOverlayPanel;

namespace test {

// A coordinator over real view models that talk to the fake backend on loopback and capture with
// a fake screenshot program; the retention expires when the test says so.
class CoordinatorFixture : public ChatViewModelFixture {
protected:
    void TearDown() override;

    // The screenshot program of every view model made from here on; none: one that saves a PNG.
    void useScreenshotProgram(const QString& program) { m_screenshotProgram = program; }
    // A program that moves the pointer to `anchor` and saves a PNG there, as a user's drag ends.
    QString capturingAt(QPoint anchor) const;
    // A program that fails with a message on standard error, and one that reports a cancel.
    QString failing() const;
    QString cancelling() const;

    ConversationCoordinator& coordinator();

    OverlayPanelController& overlay();
    TarnwickOverlayPanel& panel();
    // The composer of a surface's root.
    static ComposerTextView& composer(const QWidget& root);
    // Until the overlay's panel is on screen with its presentation over.
    void waitForPresentedOverlay();
    // Lets queued renders, focus requests and deletions run.
    static void settle();

    // An answer that streams "Partial", then waits for release("end"), then " answer" and ends.
    void onHeldAnswer();

    QtScreens m_screens;
    ActivationPolicyRecorder m_policy;
    WindowActivator m_activator;
    std::shared_ptr<::test::ManualOverlayRetentionScheduler> m_retention
        = std::make_shared<::test::ManualOverlayRetentionScheduler>();

private:
    QString m_screenshotProgram;
    std::unique_ptr<ConversationCoordinator> m_coordinator;
};

} // namespace test
} // namespace tarnwick
