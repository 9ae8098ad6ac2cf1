/*
 * Follows a DeferredHotKeySlot from before to after resolve. Until then it accepts registrations
 * and has no notice; afterwards calls go to the real slot and its answers come back. A recording
 * slot writes each call into a list, whose order and length show what was passed on.
 */
#include "platform/hotkeys/DeferredHotKeySlot.h"

#include <gtest/gtest.h>

#include <QList>

namespace tarnwick {
namespace {

// A slot that records what reaches it and answers as told.
class RecordingSlot final : public HotKeyRegistering {
public:
    explicit RecordingSlot(QList<QString>& calls) : m_calls(calls) { }

    bool registerHotKey(const TarnwickHotKey& hotKey) override
    {
        m_calls.append(QStringLiteral("register %1").arg(hotKey.keyCode));
        return accepts;
    }
    void unregisterHotKey() override { m_calls.append(QStringLiteral("unregister")); }
    std::optional<HotKeyNotice> notice() const override { return HotKeyNotice {QStringLiteral("bind it yourself")}; }
    void setOnNoticeChanged(std::function<void()> callback) override
    {
        m_calls.append(QStringLiteral("notice callback"));
        onNoticeChanged = std::move(callback);
    }

    bool accepts = true;
    std::function<void()> onNoticeChanged;

private:
    // Belongs to the test, so the record can be read after the slot has been moved away.
    QList<QString>& m_calls;
};

TEST(DeferredHotKeySlot, TakesRegistrationsUntilResolvedThenPassesEverythingOn)
{
    DeferredHotKeySlot deferred;
    int noticeChanges = 0;
    deferred.setOnNoticeChanged([&noticeChanges] { ++noticeChanges; });
    EXPECT_TRUE(deferred.registerHotKey(TarnwickHotKey::defaultCapture()));
    deferred.unregisterHotKey();
    EXPECT_EQ(deferred.notice(), std::nullopt);
    EXPECT_FALSE(deferred.isResolved());

    QList<QString> calls;
    auto slot = std::make_unique<RecordingSlot>(calls);
    // The move below hands the slot to deferred; this reference stays usable as long as deferred
    // keeps it.
    RecordingSlot& real = *slot;
    real.accepts = false;
    deferred.resolve(std::move(slot));
    EXPECT_TRUE(deferred.isResolved());
    EXPECT_EQ(calls, QList<QString> {QStringLiteral("notice callback")}) << "nothing registered by itself";

    EXPECT_FALSE(deferred.registerHotKey(TarnwickHotKey::defaultOverlay()));
    deferred.unregisterHotKey();
    // Skips the first entry, the notice callback from resolve.
    EXPECT_EQ(calls.mid(1),
        (QList<QString> {QStringLiteral("register %1").arg(TarnwickHotKey::defaultOverlay().keyCode),
            QStringLiteral("unregister")}));
    EXPECT_EQ(deferred.notice(), HotKeyNotice {QStringLiteral("bind it yourself")});
    real.onNoticeChanged();
    // A count of exactly 1 also shows that resolve announced no change itself.
    EXPECT_EQ(noticeChanges, 1);
}

} // namespace
} // namespace tarnwick
