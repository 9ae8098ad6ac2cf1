/*
 * Forwards calls to the real slot once resolve has supplied it; before that, registering reports
 * success and there is no notice. Just the notice handler is carried over to the real slot, not an
 * earlier hot key.
 */
#include "platform/hotkeys/DeferredHotKeySlot.h"

namespace tarnwick {

bool DeferredHotKeySlot::registerHotKey(const TarnwickHotKey& hotKey)
{
    return m_slot ? m_slot->registerHotKey(hotKey) : true;
}

void DeferredHotKeySlot::unregisterHotKey()
{
    if (m_slot)
        m_slot->unregisterHotKey();
}

std::optional<HotKeyNotice> DeferredHotKeySlot::notice() const
{
    return m_slot ? m_slot->notice() : std::nullopt;
}

void DeferredHotKeySlot::setOnNoticeChanged(std::function<void()> onNoticeChanged)
{
    // Stored even when a slot exists, so that a later resolve can pass it on.
    m_onNoticeChanged = std::move(onNoticeChanged);
    if (m_slot)
        m_slot->setOnNoticeChanged(m_onNoticeChanged);
}

void DeferredHotKeySlot::resolve(std::unique_ptr<HotKeyRegistering> slot)
{
    m_slot = std::move(slot);
    if (m_slot && m_onNoticeChanged)
        m_slot->setOnNoticeChanged(m_onNoticeChanged);
}

} // namespace tarnwick
