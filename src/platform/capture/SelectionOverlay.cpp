/*
 * Runs the selection from the first window shown to a single ending signal. An event filter on the
 * windows turns mouse events into device pixels through the layout, and each change is sent back
 * to the windows to paint. A timer repeats the input grab until it succeeds or runs out of
 * attempts. Every ending passes through close(), whose result decides whether a signal may be
 * emitted.
 */
#include "platform/capture/SelectionOverlay.h"

#include "platform/capture/SelectionWindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

namespace tarnwick {
namespace {

// Another client may hold the keyboard for a moment, e.g. while the shortcut that started the
// capture is still pressed; the X server also refuses grabs until the window is viewable.
constexpr auto grabRetryInterval = std::chrono::milliseconds(20);
// One attempt from start() and 149 timer ticks of 20 ms give up after about three seconds.
constexpr int grabAttemptLimit = 150;

// Keeps the order of the screens, so one index names the same screen in the layout and in
// m_windows.
std::vector<ScreenArea> areasOf(const std::vector<FrozenScreen>& screens)
{
    std::vector<ScreenArea> areas;
    areas.reserve(screens.size());
    for (const FrozenScreen& screen : screens)
        areas.push_back(screen.area);
    return areas;
}

} // namespace

SelectionOverlay::SelectionOverlay(const std::vector<FrozenScreen>& screens, QObject* parent)
    : QObject(parent),
      m_layout(areasOf(screens))
{
    for (const FrozenScreen& screen : screens) {
        auto window = std::make_unique<SelectionWindow>(screen.image, screen.area.logical);
        if (QScreen* holder = QGuiApplication::screenAt(screen.area.logical.center()))
            window->setScreen(holder);
        window->installEventFilter(this);
        m_windows.push_back(std::move(window));
    }
    m_grabRetry.setInterval(grabRetryInterval);
    connect(&m_grabRetry, &QTimer::timeout, this, &SelectionOverlay::tryGrabInput);
}

SelectionOverlay::~SelectionOverlay()
{
    close();
}

// Needs at least one screen, because the first window holds the grab. The windows are shown before
// the first attempt, as a grab needs a viewable window, and the timer starts before it so that
// success can stop it.
void SelectionOverlay::start()
{
    for (const auto& window : m_windows)
        window->show();
    m_windows.front()->requestActivate();
    m_inputGrab = std::make_unique<InputGrab>(*m_windows.front());
    m_grabRetry.start();
    tryGrabInput();
}

void SelectionOverlay::cancel()
{
    if (close())
        Q_EMIT cancelled();
}

void SelectionOverlay::tryGrabInput()
{
    if (m_inputGrab->take()) {
        m_grabRetry.stop();
        return;
    }
    if (++m_grabAttempts < grabAttemptLimit)
        return;
    if (close())
        Q_EMIT failed(QStringLiteral("Cannot capture the screen: another program holds the keyboard or pointer."));
}

bool SelectionOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // Events still arriving after the end are passed on and cannot start another drag.
    if (m_closed)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        press(*static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseMove:
        drag(*static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease:
        release(*static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            cancel();
        // Other keys are swallowed without effect.
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

void SelectionOverlay::press(const QMouseEvent& event)
{
    if (event.button() == Qt::RightButton) {
        cancel();
        return;
    }
    // A second left press during a drag keeps the original anchor.
    if (event.button() != Qt::LeftButton || m_anchor)
        return;
    m_anchor = m_layout.toDevice(event.globalPosition());
    m_current = *m_anchor;
    showSelection();
}

void SelectionOverlay::drag(const QMouseEvent& event)
{
    if (!m_anchor)
        return;
    m_current = m_layout.toDevice(event.globalPosition());
    showSelection();
}

void SelectionOverlay::release(const QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton || !m_anchor)
        return;
    // The end corner comes from the release event itself, so movement since the last drag event is
    // included.
    const QRect selection = m_layout.selection(*m_anchor, m_layout.toDevice(event.globalPosition()));
    if (!close())
        return;
    // A click maps both corners to the same pixel and gives an empty selection; so does a
    // perfectly horizontal or vertical drag.
    if (selection.isEmpty())
        Q_EMIT cancelled();
    else
        Q_EMIT selected(selection);
}

// Must be called with m_anchor set.
void SelectionOverlay::showSelection()
{
    const QRect selection = m_layout.selection(*m_anchor, m_current);
    // The size goes on the screen under the pointer; a pointer on a right or bottom edge counts
    // as being on the screen it came from.
    std::optional<std::size_t> labelScreen = m_layout.screenAt(m_current);
    // On a lone 1920-pixel-wide screen at the origin the right edge maps to x = 1920, which no
    // screen contains; one step back finds 1919.
    if (!labelScreen)
        labelScreen = m_layout.screenAt(m_current - QPoint(1, 1));
    const QString sizeLabel = QStringLiteral("%1 × %2").arg(selection.width()).arg(selection.height());
    for (std::size_t index = 0; index < m_windows.size(); ++index) {
        const ScreenArea& area = m_layout.screens()[index];
        // Image coordinates are device pixels from the screen's own corner. A selection from x =
        // 2500, 200 wide, on a screen starting at 2560 gives x = 0 and width 140; at scale 2 the
        // window rectangle is 70 wide.
        const QRect imagePart = selection.intersected(area.device()).translated(-area.logical.topLeft());
        m_windows[index]->showSelection(
            m_layout.toWindow(selection, index), imagePart, labelScreen == index ? sizeLabel : QString());
    }
}

bool SelectionOverlay::close()
{
    if (m_closed)
        return false;
    // Set before anything is hidden, so events caused by hiding are ignored. The windows are
    // hidden and not destroyed, because this can run inside one of their own event handlers.
    m_closed = true;
    m_grabRetry.stop();
    if (m_inputGrab)
        m_inputGrab->release();
    for (const auto& window : m_windows)
        window->hide();
    return true;
}

} // namespace tarnwick
