/*
 * Registers the stored hot key for one purpose and, when that fails, puts the last working one
 * back into the settings. registerConfigured() decides the error; error() and notice() then
 * combine it with what the service reports, and a stored error hides both kinds of service notice.
 * setService() has to come first, since without a service a registration counts as failed.
 */
#include "app/ShortcutRegistration.h"

#include "model/TarnwickSettingsStore.h"

namespace tarnwick {
namespace {

TarnwickHotKey hotKey(const TarnwickSettings& settings, TarnwickHotKeyPurpose purpose)
{
    return purpose == TarnwickHotKeyPurpose::capture ? settings.captureHotKey : settings.overlayHotKey;
}

void setHotKey(TarnwickSettings& settings, TarnwickHotKeyPurpose purpose, const TarnwickHotKey& hotKey)
{
    (purpose == TarnwickHotKeyPurpose::capture ? settings.captureHotKey : settings.overlayHotKey) = hotKey;
}

} // namespace

ShortcutRegistration::ShortcutRegistration(TarnwickHotKeyPurpose purpose, TarnwickSettingsStore& settingsStore)
    : m_purpose(purpose),
      m_settingsStore(settingsStore)
{
}

void ShortcutRegistration::setService(std::unique_ptr<HotKeyRegistering> service, std::function<void()> onNoticeChanged)
{
    m_service = std::move(service);
    if (m_service && onNoticeChanged)
        m_service->setOnNoticeChanged(std::move(onNoticeChanged));
}

std::optional<QString> ShortcutRegistration::error() const
{
    if (m_error)
        return m_error;
    return serviceNotice(HotKeyNotice::Kind::failure);
}

std::optional<QString> ShortcutRegistration::notice() const
{
    if (m_error)
        return std::nullopt;
    return serviceNotice(HotKeyNotice::Kind::guidance);
}

std::optional<QString> ShortcutRegistration::serviceNotice(HotKeyNotice::Kind kind) const
{
    const std::optional<HotKeyNotice> notice = m_service ? m_service->notice() : std::nullopt;
    if (!notice || notice->kind != kind)
        return std::nullopt;
    return notice->text;
}

bool ShortcutRegistration::registerConfigured()
{
    const TarnwickHotKey wanted = hotKey(m_settingsStore.load(), m_purpose);
    if (m_service && m_service->registerHotKey(wanted)) {
        m_lastRegistered = wanted;
        // With A registered, a choice of B that fails saves A back and sets this flag. The next
        // call registers A and returns false with the error kept; the success after that clears
        // it.
        if (m_suppressNextSuccessErrorClear) {
            m_suppressNextSuccessErrorClear = false;
            return false;
        }
        m_error.reset();
        return true;
    }
    // Equal values mean that the last working shortcut itself now fails, so saving it back would
    // change nothing.
    if (m_lastRegistered && wanted != *m_lastRegistered) {
        // The observer registers the restored shortcut on a later loop turn; that success keeps
        // this error.
        m_suppressNextSuccessErrorClear = true;
        TarnwickSettings settings = m_settingsStore.load();
        setHotKey(settings, m_purpose, *m_lastRegistered);
        // Saved before the announcement, so that an observer's fresh load finds the restored
        // shortcut.
        m_settingsStore.save(settings);
        m_settingsStore.notifyDidChange();
        m_error = restoredError;
    } else {
        // Nothing to restore: a later success must clear this error.
        m_suppressNextSuccessErrorClear = false;
        m_error = unavailableError;
    }
    return true;
}

void ShortcutRegistration::unregister()
{
    if (m_service)
        m_service->unregisterHotKey();
}

} // namespace tarnwick
