#pragma once

#include "model/TarnwickHotKey.h"

#include <QPushButton>

#include <functional>

namespace tarnwick {

// A button that shows a global shortcut and records a new one: a click starts recording, the next
// key press with modifiers that makes a recordable shortcut is stored, Escape cancels, and any
// other key beeps. Keys are read by their physical position, so the stored key code does not
// depend on the keyboard layout.
class HotKeyRecorderButton final : public QPushButton {
    Q_OBJECT

public:
    struct Texts {
        QString accessibilityLabel;
        QString accessibilityHelp;
        QString toolTipPrefix;
    };

    HotKeyRecorderButton(TarnwickHotKey hotKey, Texts texts, QWidget* parent = nullptr);

    // Called with every newly recorded shortcut.
    std::function<void(TarnwickHotKey)> onHotKeyChanged;
    // Called when recording starts or ends.
    std::function<void()> onRecordingChanged;
    // Signals a key that cannot be recorded; the desktop's bell by default.
    std::function<void()> beep;

    TarnwickHotKey hotKey() const { return m_hotKey; }
    // Shows `hotKey`; while recording, the title changes when recording ends.
    void setHotKey(TarnwickHotKey hotKey);
    bool isRecording() const { return m_isRecording; }

    void beginRecording();

protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void recordKeyPress(const QKeyEvent& event);
    void endRecording();
    void updateTitle();

    TarnwickHotKey m_hotKey;
    Texts m_texts;
    bool m_isRecording = false;
};

} // namespace tarnwick
