#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <Qt>

namespace tarnwick {

// One global shortcut as Carbon stores it: a virtual key code of the ANSI layout and a Carbon
// modifier mask (Command 0x100, Shift 0x200, Option 0x800, Control 0x1000). On Linux Command is
// Ctrl, Control is Super and Option is Alt.
struct TarnwickHotKey {
    quint32 keyCode = 0;
    quint32 modifierFlags = 0;

    static constexpr quint32 commandModifier = 0x100;
    static constexpr quint32 shiftModifier = 0x200;
    static constexpr quint32 optionModifier = 0x800;
    static constexpr quint32 controlModifier = 0x1000;

    static TarnwickHotKey defaultCapture(); // Ctrl+Shift+2
    static TarnwickHotKey defaultOverlay(); // Ctrl+Shift+Space

    static const QSet<quint32>& modifierOnlyKeyCodes();
    static const QSet<quint32>& commandOnlyReservedKeyCodes();
    static const QSet<quint32>& shiftCommandReservedKeyCodes();

    // Whether the shortcut may be recorded, stored and registered: it needs Ctrl, Alt or Super.
    bool isRecordableShortcut() const;

    // "Ctrl+Shift+2": the modifier labels and the key name joined with "+".
    QString displayString() const;
    // "Control Shift 2": the spoken modifier words and the key name joined with spaces.
    QString accessibilityDescription() const;
    // The labels "Ctrl", "Super", "Alt", "Shift" of the modifiers present, in that order, joined
    // with "+"; empty without modifiers.
    QString modifierDisplayString() const;
    // The words "Control", "Super", "Alt", "Shift" of the modifiers present, in that order.
    QStringList modifierAccessibilityParts() const;

    // The key's name, or "Key " and the code for keys without one.
    static QString keyDisplayString(quint32 keyCode);
    static quint32 carbonModifiers(Qt::KeyboardModifiers modifiers);

    friend bool operator==(const TarnwickHotKey&, const TarnwickHotKey&) = default;
};

} // namespace tarnwick
