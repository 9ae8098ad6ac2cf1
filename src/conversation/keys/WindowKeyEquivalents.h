#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

namespace tarnwick {

// Lets a window see the key presses meant for its focus widget (or for itself when nothing has
// focus) before that widget does, as a window's key equivalents are tried first. A press the
// handler answers true for is consumed; any other goes on as usual. Lives as a child of the window.
class WindowKeyEquivalents final : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<bool(const QKeyEvent& event)>;

    WindowKeyEquivalents(QWidget& window, Handler handler);
    ~WindowKeyEquivalents() override;

    // The standard editing shortcuts for `window`, then `more` (may be empty) for what is left.
    static WindowKeyEquivalents* installStandardTextEditing(QWidget& window, Handler more = {});

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    Handler m_handler;
};

} // namespace tarnwick
