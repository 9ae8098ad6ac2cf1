#pragma once

#include "platform/capture/DesktopLayout.h"
#include "platform/capture/FrozenScreen.h"
#include "platform/capture/InputGrab.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class QMouseEvent;

namespace tarnwick {

class SelectionWindow;

// The interactive selection over the frozen screens: one window per screen, the keyboard and
// pointer held while it is up, and one of three endings. A left drag selects; Escape, a right
// click or a click without a drag cancels.
class SelectionOverlay : public QObject {
    Q_OBJECT
public:
    explicit SelectionOverlay(const std::vector<FrozenScreen>& screens, QObject* parent = nullptr);
    ~SelectionOverlay() override;

    // Shows the windows and takes the keyboard and pointer.
    void start();
    // Ends as if the user had cancelled.
    void cancel();

Q_SIGNALS:
    // `deviceSelection` is in device pixels of the global screen space and never empty.
    void selected(const QRect& deviceSelection);
    void cancelled();
    void failed(const QString& reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tryGrabInput();
    void press(const QMouseEvent& event);
    void release(const QMouseEvent& event);
    void drag(const QMouseEvent& event);
    void showSelection();
    // Hides the windows and gives the keyboard and pointer back; true the first time only.
    bool close();

    DesktopLayout m_layout;
    std::vector<std::unique_ptr<SelectionWindow>> m_windows;
    std::unique_ptr<InputGrab> m_inputGrab;
    QTimer m_grabRetry;
    int m_grabAttempts = 0;
    bool m_closed = false;
    std::optional<QPoint> m_anchor;
    QPoint m_current;
};

} // namespace tarnwick
