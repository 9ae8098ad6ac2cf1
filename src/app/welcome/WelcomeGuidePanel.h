#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QKeyEvent;

namespace tarnwick {

// The guide's window: a frameless utility window that floats above others, with rounded corners,
// moved by dragging its background. Its buttons never take the focus, so every key typed into it
// comes here: `onKeyEvent` sees it first (true: swallowed); otherwise Escape calls `onEscape` and
// Return presses the default button.
class WelcomeGuidePanel final : public QWidget {
    Q_OBJECT

public:
    explicit WelcomeGuidePanel(QWidget* parent = nullptr);

    std::function<bool(const QKeyEvent&)> onKeyEvent;
    std::function<void()> onEscape;
    // Runs while the window closes (it is still on screen then).
    std::function<void()> onClose;

    void setDefaultButton(QAbstractButton* button) { m_defaultButton = button; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QAbstractButton> m_defaultButton;
};

} // namespace tarnwick
