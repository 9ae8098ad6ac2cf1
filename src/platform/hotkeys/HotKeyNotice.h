#pragma once

#include <QString>

namespace tarnwick {

// What the user must know about a shortcut slot although registering succeeded.
struct HotKeyNotice {
    enum class Kind {
        guidance, // the desktop binds another trigger, or binds shortcuts only in its own settings
        failure, // the desktop refused the shortcut after all
    };

    QString text;
    Kind kind = Kind::guidance;

    bool operator==(const HotKeyNotice&) const = default;
};

} // namespace tarnwick
