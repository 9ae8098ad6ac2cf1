/*
 * Runs one portal session through a chain of asynchronous steps: create the session, bind the
 * shortcuts set so far, then report the desktop's triggers to their owners. Changes are gathered
 * into one bind per loop turn, and no second bind starts while one awaits its answer. Three flags
 * carry that state: m_bindScheduled for a queued bind, m_binding for one sent, and m_rebindWanted
 * for one to queue after the answer. Activations take a separate path, filtered by session and
 * pause state.
 */
#include "platform/hotkeys/PortalGlobalShortcuts.h"

#include "platform/portal/PortalRequest.h"
#include "support/RunCallback.h"

#include <QDBusMessage>
#include <QTimer>

namespace tarnwick {
namespace {

const QString globalShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

} // namespace

PortalGlobalShortcuts::PortalGlobalShortcuts(QDBusConnection connection) : m_connection(std::move(connection))
{
    // Comes before the connections because QtDBus must know the custom PortalShortcuts type to
    // match the slot's signature.
    registerPortalTypes();
    m_connection.connect(portal::service, portal::path, globalShortcutsInterface, QStringLiteral("Activated"), this,
        SLOT(handleActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    m_connection.connect(portal::service, portal::path, globalShortcutsInterface, QStringLiteral("ShortcutsChanged"),
        this, SLOT(handleShortcutsChanged(QDBusObjectPath, PortalShortcuts)));
    createSession();
}

PortalGlobalShortcuts::~PortalGlobalShortcuts()
{
    // send does not wait for a reply, so destruction does not block on the portal.
    if (!m_sessionHandle.isEmpty())
        m_connection.send(QDBusMessage::createMethodCall(
            portal::service, m_sessionHandle, sessionInterface, QStringLiteral("Close")));
}

void PortalGlobalShortcuts::createSession()
{
    const QVariantMap options {{QStringLiteral("session_handle_token"), portal::newToken()}};
    auto* request
        = new PortalRequest(m_connection, globalShortcutsInterface, QStringLiteral("CreateSession"), {}, options, this);
    connect(request, &PortalRequest::finished, this, [this, request] {
        // Deletion is deferred because this runs inside the request's own signal, and its response
        // is still read below.
        request->deleteLater();
        const PortalResponse& response = *request->response();
        // Portals answer with an object path; the interface's first version said a string.
        const QVariant handle = response.results.value(QStringLiteral("session_handle"));
        m_sessionHandle = handle.metaType() == QMetaType::fromType<QDBusObjectPath>()
            ? handle.value<QDBusObjectPath>().path()
            : handle.toString();
        if (response.code != PortalResponse::success || m_sessionHandle.isEmpty()) {
            // A failed response may still have carried a handle. Clearing it keeps scheduleBind
            // from using it, and the empty report tells the shortcuts set by now that they have no
            // trigger.
            m_sessionHandle.clear();
            report({});
            return;
        }
        scheduleBind();
    });
}

void PortalGlobalShortcuts::setShortcut(const QString& id, Shortcut shortcut)
{
    // Compares with what the last bind asked for, not with the entry being replaced. A new
    // description or handler alone is stored without asking the desktop again.
    const bool triggerChanged = m_requestedTriggers.value(id) != shortcut.preferredTrigger;
    // Assigns just the shortcut part, so an existing entry keeps its paused flag.
    m_entries[id].shortcut = std::move(shortcut);
    if (triggerChanged)
        scheduleBind();
}

void PortalGlobalShortcuts::setPaused(const QString& id, bool paused)
{
    // An unknown ID is ignored; pausing before the first setShortcut leaves no trace.
    if (const auto entry = m_entries.find(id); entry != m_entries.end())
        entry->paused = paused;
}

void PortalGlobalShortcuts::scheduleBind()
{
    if (m_bindScheduled || m_sessionHandle.isEmpty())
        return; // the session's opening binds what is set by then
    m_bindScheduled = true;
    // The zero timer lets the current turn finish first: two setShortcut calls in a row lead to
    // one bind that holds both.
    QTimer::singleShot(0, this, [this] {
        m_bindScheduled = false;
        if (m_binding) {
            m_rebindWanted = true; // the answer to the bind under way comes first
            return;
        }
        bind();
    });
}

void PortalGlobalShortcuts::bind()
{
    PortalShortcuts shortcuts;
    // Rebuilt from the entries so that it mirrors exactly this request, which setShortcut then
    // compares against.
    m_requestedTriggers.clear();
    for (auto entry = m_entries.cbegin(); entry != m_entries.cend(); ++entry) {
        const Shortcut& shortcut = entry->shortcut;
        shortcuts.append({entry.key(),
            {{QStringLiteral("description"), shortcut.description},
                {QStringLiteral("preferred_trigger"), shortcut.preferredTrigger}}});
        m_requestedTriggers.insert(entry.key(), shortcut.preferredTrigger);
    }
    m_binding = true;
    auto* request = new PortalRequest(m_connection, globalShortcutsInterface, QStringLiteral("BindShortcuts"),
        {QVariant::fromValue(QDBusObjectPath(m_sessionHandle)), QVariant::fromValue(shortcuts), QString()}, {}, this);
    connect(request, &PortalRequest::finished, this, [this, request] {
        request->deleteLater();
        // Cleared before anything else, so that a report handler which changes a shortcut can
        // start the next bind.
        m_binding = false;
        const PortalResponse& response = *request->response();
        // An answer for triggers changed meanwhile would show a notice for a stale shortcut; the
        // next bind's answer reports them.
        if (!m_bindScheduled && !m_rebindWanted) {
            // A failed response becomes an empty list, which report turns into "no trigger" for
            // each entry.
            report(response.code == PortalResponse::success
                    ? portalShortcuts(response.results.value(QStringLiteral("shortcuts")))
                    : PortalShortcuts {});
        }
        // Changes that came due during the bind are sent now, in one request, however many there
        // were.
        if (m_rebindWanted) {
            m_rebindWanted = false;
            scheduleBind();
        }
    });
}

// Calls each entry's handler, bound or not. If the list holds only "capture" with "Ctrl+Alt+P",
// capture receives that text and "quick-chat" receives nothing.
void PortalGlobalShortcuts::report(const PortalShortcuts& bound)
{
    // A handler may change the shortcuts.
    const QHash<QString, Entry> entries = m_entries;
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
        std::optional<QString> description;
        for (const PortalShortcut& shortcut : bound) {
            const QString text = shortcut.properties.value(QStringLiteral("trigger_description")).toString();
            // A shortcut listed without a trigger description counts as unbound.
            if (shortcut.id == entry.key() && !text.isEmpty())
                description = text;
        }
        runCallback(entry->shortcut.onTriggerReported, description);
    }
}

void PortalGlobalShortcuts::handleActivated(
    const QDBusObjectPath& sessionHandle, const QString& id, qulonglong, const QVariantMap&)
{
    // Signals that belong to another session are dropped here.
    if (sessionHandle.path() != m_sessionHandle)
        return;
    const auto entry = m_entries.constFind(id);
    if (entry == m_entries.cend() || entry->paused || !entry->shortcut.onActivated)
        return;
    // The timer keeps its own copy of the handler, so replacing the shortcut before the next turn
    // does not affect this run. With this object as context, the handler is not run after
    // destruction.
    QTimer::singleShot(0, this, entry->shortcut.onActivated);
}

void PortalGlobalShortcuts::handleShortcutsChanged(
    const QDBusObjectPath& sessionHandle, const PortalShortcuts& shortcuts)
{
    // While a bind is under way or due, its answer is the news.
    if (sessionHandle.path() == m_sessionHandle && !m_binding && !m_bindScheduled && !m_rebindWanted)
        report(shortcuts);
}

} // namespace tarnwick
