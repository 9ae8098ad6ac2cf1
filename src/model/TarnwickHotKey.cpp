/*
 * Decides which key combinations may serve as global shortcuts and turns them into text for
 * display and for speech. Codes and masks follow Carbon's numbering, so Qt's modifiers are
 * translated by carbonModifiers before they can be compared or stored. One modifier table sets the
 * order of both kinds of text, and one name table supplies the key. The lookup sets are built on
 * first use and stay constant.
 */
#include "model/TarnwickHotKey.h"

#include <QHash>

#include <array>

namespace tarnwick {
namespace {

constexpr quint32 escapeKeyCode = 53;
constexpr quint32 commandShift = TarnwickHotKey::commandModifier | TarnwickHotKey::shiftModifier;
// The four bits add up to 0x1B00; a mask with a bit outside it is not recordable.
constexpr quint32 knownModifiers = TarnwickHotKey::commandModifier | TarnwickHotKey::shiftModifier
    | TarnwickHotKey::optionModifier | TarnwickHotKey::controlModifier;

// Both texts must be null-terminated, because fromUtf16 is called without a length and reads up to
// the terminator.
struct ModifierLabel {
    quint32 bit;
    const char16_t* display;
    const char16_t* spoken;
};

// The display order of the modifiers.
constexpr std::array modifierLabels {
    ModifierLabel {TarnwickHotKey::commandModifier, u"Ctrl", u"Control"},
    ModifierLabel {TarnwickHotKey::controlModifier, u"Super", u"Super"},
    ModifierLabel {TarnwickHotKey::optionModifier, u"Alt", u"Alt"},
    ModifierLabel {TarnwickHotKey::shiftModifier, u"Shift", u"Shift"},
};

// `text` selects the column, display or spoken, so both share one loop. A mask of 0x300 gives
// "Ctrl", "Shift" whatever order the keys were pressed in.
QStringList modifierParts(quint32 flags, const char16_t* ModifierLabel::*text)
{
    QStringList parts;
    for (const ModifierLabel& label : modifierLabels) {
        if (flags & label.bit)
            parts.append(QString::fromUtf16(label.*text));
    }
    return parts;
}

// Codes stand for key positions, not characters in sequence: 23 is "5" and 22 is "6". A key left
// out still works as a shortcut and is shown by its number.
const QHash<quint32, QString>& keyNames()
{
    static const QHash<quint32, QString> names {
        {0, QStringLiteral("A")},
        {1, QStringLiteral("S")},
        {2, QStringLiteral("D")},
        {3, QStringLiteral("F")},
        {4, QStringLiteral("H")},
        {5, QStringLiteral("G")},
        {6, QStringLiteral("Z")},
        {7, QStringLiteral("X")},
        {8, QStringLiteral("C")},
        {9, QStringLiteral("V")},
        {11, QStringLiteral("B")},
        {12, QStringLiteral("Q")},
        {13, QStringLiteral("W")},
        {14, QStringLiteral("E")},
        {15, QStringLiteral("R")},
        {16, QStringLiteral("Y")},
        {17, QStringLiteral("T")},
        {31, QStringLiteral("O")},
        {32, QStringLiteral("U")},
        {34, QStringLiteral("I")},
        {35, QStringLiteral("P")},
        {37, QStringLiteral("L")},
        {38, QStringLiteral("J")},
        {40, QStringLiteral("K")},
        {45, QStringLiteral("N")},
        {46, QStringLiteral("M")},
        {18, QStringLiteral("1")},
        {19, QStringLiteral("2")},
        {20, QStringLiteral("3")},
        {21, QStringLiteral("4")},
        {23, QStringLiteral("5")},
        {22, QStringLiteral("6")},
        {26, QStringLiteral("7")},
        {28, QStringLiteral("8")},
        {25, QStringLiteral("9")},
        {29, QStringLiteral("0")},
        {36, QStringLiteral("Return")},
        {48, QStringLiteral("Tab")},
        {49, QStringLiteral("Space")},
        {53, QStringLiteral("Esc")},
        {122, QStringLiteral("F1")},
        {120, QStringLiteral("F2")},
        {99, QStringLiteral("F3")},
        {118, QStringLiteral("F4")},
        {96, QStringLiteral("F5")},
        {97, QStringLiteral("F6")},
        {98, QStringLiteral("F7")},
        {100, QStringLiteral("F8")},
        {101, QStringLiteral("F9")},
        {109, QStringLiteral("F10")},
        {103, QStringLiteral("F11")},
        {111, QStringLiteral("F12")},
    };
    return names;
}

} // namespace

TarnwickHotKey TarnwickHotKey::defaultCapture()
{
    // Code 19 is the "2" key, and the mask is 0x100 + 0x200 = 0x300.
    return {19, commandShift};
}

TarnwickHotKey TarnwickHotKey::defaultOverlay()
{
    return {49, commandShift};
}

const QSet<quint32>& TarnwickHotKey::modifierOnlyKeyCodes()
{
    // Caps Lock, Shift, Control, Option, Command, right Shift, right Option, right Control, Function.
    static const QSet<quint32> codes {57, 56, 59, 58, 55, 60, 61, 62, 63};
    return codes;
}

const QSet<quint32>& TarnwickHotKey::commandOnlyReservedKeyCodes()
{
    // A, C, F, G, H, M, N, O, P, Q, R, S, T, V, W, X, Z and comma.
    static const QSet<quint32> codes {0, 8, 3, 5, 4, 46, 45, 31, 35, 12, 15, 1, 17, 9, 13, 7, 6, 43};
    return codes;
}

// Consulted only when the mask is exactly Command and Shift, so the default capture key, 19, must
// stay out of this set: save and load fall back to it.
const QSet<quint32>& TarnwickHotKey::shiftCommandReservedKeyCodes()
{
    // 3, 4, 5, G, Q, Z.
    static const QSet<quint32> codes {20, 21, 23, 5, 12, 6};
    return codes;
}

bool TarnwickHotKey::isRecordableShortcut() const
{
    // Unknown bits have to be refused here: one of them would make the exact mask comparisons
    // below fail, and a reserved combination would pass.
    if (keyCode > 0xFFFF || (modifierFlags & ~knownModifiers) != 0)
        return false;
    // Shift alone would take a character (Shift+2 is "@") from every other application.
    if ((modifierFlags & (commandModifier | optionModifier | controlModifier)) == 0)
        return false;
    if (modifierOnlyKeyCodes().contains(keyCode) || keyCode == escapeKeyCode)
        return false;
    // Equality, not a bit test: a further modifier lifts the reservation. Code 20 with 0x300 is
    // refused, but with 0xB00, which adds Alt, it passes both lists and is accepted.
    if (modifierFlags == commandShift)
        return !shiftCommandReservedKeyCodes().contains(keyCode);
    if (modifierFlags == commandModifier)
        return !commandOnlyReservedKeyCodes().contains(keyCode);
    return true;
}

QString TarnwickHotKey::displayString() const
{
    // The key name is appended to the modifier list before joining, so a mask of 0 gives the bare
    // name without a leading "+".
    return (modifierParts(modifierFlags, &ModifierLabel::display) << keyDisplayString(keyCode)).join(u'+');
}

QString TarnwickHotKey::accessibilityDescription() const
{
    return (modifierAccessibilityParts() << keyDisplayString(keyCode)).join(u' ');
}

QString TarnwickHotKey::modifierDisplayString() const
{
    return modifierParts(modifierFlags, &ModifierLabel::display).join(u'+');
}

QStringList TarnwickHotKey::modifierAccessibilityParts() const
{
    return modifierParts(modifierFlags, &ModifierLabel::spoken);
}

QString TarnwickHotKey::keyDisplayString(quint32 keyCode)
{
    // Code 10 has no entry and gives "Key 10".
    return keyNames().value(keyCode, QStringLiteral("Key %1").arg(keyCode));
}

// Qt's Control maps to the Command bit and Meta to the Control bit, matching the labels above;
// swapping them would register another shortcut than the one shown. Ctrl+Shift gives 0x300. Other
// Qt flags, such as the keypad's, are dropped.
quint32 TarnwickHotKey::carbonModifiers(Qt::KeyboardModifiers modifiers)
{
    quint32 flags = 0;
    if (modifiers & Qt::ControlModifier)
        flags |= commandModifier;
    if (modifiers & Qt::MetaModifier)
        flags |= controlModifier;
    if (modifiers & Qt::AltModifier)
        flags |= optionModifier;
    if (modifiers & Qt::ShiftModifier)
        flags |= shiftModifier;
    return flags;
}

} // namespace tarnwick
