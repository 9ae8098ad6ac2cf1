/*
 * Translates a hot key into an X11 combination and grabs it in the registry under this service's
 * ID, which also serves to release it. The destructor releases through the registry, so the
 * registry must outlive the service.
 */
#include "platform/hotkeys/HotKeyService.h"

#include "platform/hotkeys/X11KeyGrabRegistry.h"

namespace tarnwick {

HotKeyService::HotKeyService(quint32 eventHotKeyID, std::function<void()> onPressed, X11KeyGrabRegistry& registry)
    : m_eventHotKeyID(eventHotKeyID),
      m_onPressed(std::move(onPressed)),
      m_registry(registry)
{
}

HotKeyService::~HotKeyService()
{
    unregisterHotKey();
}

bool HotKeyService::registerHotKey(const TarnwickHotKey& hotKey)
{
    const std::optional<X11KeyCombination> combination = m_registry.combination(hotKey);
    if (!combination) {
        // grab is not reached on this path, so the previous combination has to be released here or
        // it would stay active after a false return.
        unregisterHotKey();
        return false;
    }
    using Result = X11KeyGrabRegistry::GrabResult;
    const Result result = m_registry.grab(m_eventHotKeyID, *combination, m_onPressed);
    return result == Result::grabbed || result == Result::kept;
}

void HotKeyService::unregisterHotKey()
{
    m_registry.release(m_eventHotKeyID);
}

} // namespace tarnwick
