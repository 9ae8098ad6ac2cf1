#pragma once

#include "ChatViewModelFixture.h"
#include "conversation/view/ConversationViewController.h"

#include <QLineEdit>
#include <QWidget>

#include <memory>

namespace tarnwick {

class ComposerTextView;
class FirstMouseButton;
class QuickActionChipView;
class QuickActionPickerOverlayView;

namespace test {

// How often the surface brought its transcript up to date: once per render.
struct RenderCount {
    int rebuilds = 0;
};

// A window that holds a surface as the overlay panel or a main window will: the surface's root
// below a line edit that can take the focus away from the composer. Counts the Escapes that reach
// the window.
class HostWindow final : public QWidget {
    Q_OBJECT

public:
    explicit HostWindow(QWidget& root);

    QLineEdit* elsewhere;
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// One conversation surface over a real view model, which talks to the fake backend on loopback.
struct Surface {
    std::shared_ptr<ChatViewModel> viewModel;
    std::unique_ptr<ConversationViewController> controller;
    std::unique_ptr<RenderCount> renders;
    std::unique_ptr<HostWindow> window;

    QWidget& root() const { return *controller->view(); }
    ComposerTextView& composer() const;
    QuickActionPickerOverlayView& picker() const;
    QuickActionChipView& chip() const;
    FirstMouseButton& sendButton() const;
    FirstMouseButton& modelPickerButton() const;
    QWidget& composerChrome() const;
    const ChatViewState& state() const { return viewModel->state(); }
};

class ConversationSurfaceFixture : public ChatViewModelFixture {
protected:
    enum class Conversation { none, started };

    // A surface in a window that is shown and active, its composer focused, unless `shown` is false.
    Surface makeSurface(
        ConversationSurfaceStyle style, Conversation conversation = Conversation::started, bool shown = true);
    // A second controller for the view model of `surface`, as a new main window would take it over.
    Surface takeOver(const Surface& surface, ConversationSurfaceStyle style);

    // Runs what the surfaces queued: renders, focus requests, layouts.
    static void settle();
    // Types into the composer and lets the surface catch up.
    static void type(const Surface& surface, const QString& text);
    static void press(const Surface& surface, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // An answer that streams "Partial" and then waits for release("end") before it completes.
    void onHeldAnswer();
    QString imagePath();
};

} // namespace test
} // namespace tarnwick
