#pragma once

class QAction;

namespace tarnwick {

// The update checker behind the "Check for Updates..." items.
class TarnwickUpdateControlling {
public:
    virtual ~TarnwickUpdateControlling() = default;

    // Makes `item` start a check for updates when it is triggered.
    virtual void configureCheckForUpdatesMenuItem(QAction& item) = 0;
};

} // namespace tarnwick
