#pragma once

#include "conversation/composer/ConversationComposerView.h"

#include <QMainWindow>
#include <QSize>

#include <functional>

class QToolBar;

namespace tarnwick {

class FirstMouseButton;

// A main conversation window: resizable, with a toolbar that holds only the Add Screenshot camera
// button at its trailing end (nothing to customise, no context menu). It performs the standard
// editing shortcuts, then Ctrl+W (with Caps Lock off), which closes it.
class TarnwickMainWindow final : public QMainWindow {
    Q_OBJECT

public:
    static constexpr QSize minimumWindowSize {360, 420};
    static constexpr int addScreenshotButtonSize = 28;
    // The camera's distance from the window's trailing edge: the composer's side inset.
    static constexpr int addScreenshotTrailingInset = ConversationComposerView::horizontalInset;

    TarnwickMainWindow();

    QToolBar& toolbar() const { return *m_toolbar; }
    FirstMouseButton& addScreenshotButton() const { return *m_addScreenshotButton; }

    // Each runs with nothing of the window touched afterwards; absent ones do nothing.
    std::function<void()> onAddScreenshot;
    // While the window closes, however it is closed.
    std::function<void()> onWillClose;

    // The toolbar offers no menu to hide or customise it.
    QMenu* createPopupMenu() override { return nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QToolBar* m_toolbar = nullptr;
    FirstMouseButton* m_addScreenshotButton = nullptr;
};

} // namespace tarnwick
