/*
 * Records a shortcut in a push button. A click enters the recording state, in which event() takes
 * the keys before QPushButton can act on them and passes key presses to recordKeyPress().
 * Recording ends through endRecording() whether a shortcut was stored, Escape was pressed, or the
 * button lost focus or was hidden, so the title and the owner's callback stay in step with
 * m_isRecording.
 */
#include "app/settings/HotKeyRecorderButton.h"

#include "model/CarbonKeyCodes.h"
#include "model/ModifierKeys.h"
#include "support/RunCallback.h"

#include <QApplication>
#include <QKeyEvent>

namespace tarnwick {
namespace {

constexpr quint32 escapeKeyCode = 53;

bool isModifierKey(const QKeyEvent& event, std::optional<quint32> keyCode)
{
    // Both the Qt key and the physical key code are tested; either match is enough to count the
    // key as a modifier.
    return isModifierOrLockKey(event.key()) || (keyCode && TarnwickHotKey::modifierOnlyKeyCodes().contains(*keyCode));
}

} // namespace

HotKeyRecorderButton::HotKeyRecorderButton(TarnwickHotKey hotKey, Texts texts, QWidget* parent)
    : QPushButton(parent),
      beep(&QApplication::beep),
      m_hotKey(hotKey),
      m_texts(std::move(texts))
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(m_texts.accessibilityLabel);
    setAccessibleDescription(m_texts.accessibilityHelp);
    connect(this, &QPushButton::clicked, this, &HotKeyRecorderButton::beginRecording);
    updateTitle();
}

void HotKeyRecorderButton::setHotKey(TarnwickHotKey hotKey)
{
    m_hotKey = hotKey;
    updateTitle();
}

void HotKeyRecorderButton::beginRecording()
{
    const bool wasRecording = m_isRecording;
    // Set before setFocus(): if taking the focus ends another recorder's recording, that
    // recorder's callback already finds this one recording.
    m_isRecording = true;
    // Held down while it listens, so the button shows it is waiting for keys.
    setDown(true);
    setText(QStringLiteral("Press shortcut..."));
    setFocus(Qt::OtherFocusReason);
    // A second click while recording only restores the prompt and the pressed look; the owner is
    // not told twice.
    if (!wasRecording && onRecordingChanged)
        onRecordingChanged();
}

void HotKeyRecorderButton::endRecording()
{
    // Must be cleared first, since updateTitle() leaves the prompt alone while recording.
    m_isRecording = false;
    setDown(false);
    updateTitle();
    runCallback(onRecordingChanged);
}

void HotKeyRecorderButton::updateTitle()
{
    if (m_isRecording)
        return;
    const QString shortcut = m_hotKey.displayString();
    setText(shortcut);
    setToolTip(QStringLiteral("%1: %2").arg(m_texts.toolTipPrefix, shortcut));
}

bool HotKeyRecorderButton::event(QEvent* event)
{
    if (!m_isRecording)
        return QPushButton::event(event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Every key comes here as a key press: the window's and the application's shortcuts,
        // Tab and Escape included.
        event->accept();
        return true;
    case QEvent::KeyPress:
        recordKeyPress(*static_cast<QKeyEvent*>(event));
        return true;
    // Swallowed so that releasing Space does not click the button in the middle of a recording.
    case QEvent::KeyRelease:
        return true;
    default:
        return QPushButton::event(event);
    }
}

void HotKeyRecorderButton::recordKeyPress(const QKeyEvent& event)
{
    const std::optional<quint32> keyCode = carbonKeyCodeForXKeycode(event.nativeScanCode());
    // The physical key decides; Qt's key is consulted only when the scan code has no key code.
    if (keyCode == escapeKeyCode || (!keyCode && event.key() == Qt::Key_Escape)) {
        endRecording();
        return;
    }
    if (isModifierKey(event, keyCode))
        return;
    const quint32 modifiers = TarnwickHotKey::carbonModifiers(event.modifiers());
    const TarnwickHotKey recorded {keyCode.value_or(0), modifiers};
    // The 0 from value_or() is just a filler: a key without a code is turned down here. Recording
    // goes on after the beep, so the user can try again.
    if (!keyCode || modifiers == 0 || !recorded.isRecordableShortcut()) {
        beep();
        return;
    }
    // Stored before endRecording(), which redraws the title from it. The owner therefore hears
    // first that recording ended, then which shortcut was recorded.
    m_hotKey = recorded;
    endRecording();
    runCallback(onHotKeyChanged, recorded);
}

void HotKeyRecorderButton::focusOutEvent(QFocusEvent* event)
{
    // Keys no longer come here: a recording left behind would only show a stale prompt.
    if (m_isRecording)
        endRecording();
    QPushButton::focusOutEvent(event);
}

void HotKeyRecorderButton::hideEvent(QHideEvent* event)
{
    if (m_isRecording)
        endRecording();
    QPushButton::hideEvent(event);
}

} // namespace tarnwick
