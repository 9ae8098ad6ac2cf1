/*
 * Maps each answer style to its fixed texts: a title for display and the instruction text. The
 * instruction text is put together from a lead chosen by style, a sentence chosen by whether there
 * are attachments, and a closing sentence for the standard style. Nothing is stored, so equal
 * arguments give equal text.
 */
#include "model/AssistantStyle.h"

namespace tarnwick {
namespace {

QString leadText(AssistantStyle style)
{
    // The switch has no default case, so a compiler can warn when a new style lacks a lead. A
    // value outside the enumeration reaches Q_UNREACHABLE, which is undefined behaviour.
    switch (style) {
    case AssistantStyle::standard:
        return QStringLiteral("You are a clear, direct assistant. Answer in Markdown.");
    case AssistantStyle::concise:
        return QStringLiteral("You are a concise assistant. Answer in clear, direct Markdown. Keep responses brief "
                              "unless the user explicitly asks for detail. Use short paragraphs or bullets with real "
                              "line breaks; do not compress everything into one paragraph.");
    case AssistantStyle::professional:
        return QStringLiteral("You are a professional assistant. Answer in precise, neutral Markdown. Prioritize "
                              "correctness, concrete observations, and practical next steps.");
    case AssistantStyle::friendly:
        return QStringLiteral("You are a friendly assistant. Answer in warm, clear Markdown while staying concise and "
                              "useful. Use short paragraphs or bullets when there are multiple points.");
    case AssistantStyle::detailed:
        return QStringLiteral("You are a detailed assistant. Answer in clear Markdown with enough context, reasoning, "
                              "and steps for the user to act. Organize multi-point answers into sections or bullets.");
    }
    Q_UNREACHABLE();
}

} // namespace

// These titles are separate from the raw values in the header: the standard style is "Default"
// here and "default" there, so changing one does not change the other.
QString popupTitle(AssistantStyle style)
{
    switch (style) {
    case AssistantStyle::standard:
        return QStringLiteral("Default");
    case AssistantStyle::concise:
        return QStringLiteral("Concise");
    case AssistantStyle::professional:
        return QStringLiteral("Professional");
    case AssistantStyle::friendly:
        return QStringLiteral("Friendly");
    case AssistantStyle::detailed:
        return QStringLiteral("Detailed");
    }
    Q_UNREACHABLE();
}

QString instructions(AssistantStyle style, bool hasAttachments)
{
    // The leads end without a space, so one is added here; the closing sentence below brings its
    // own leading space.
    QString text = leadText(style) + u' '
        + (hasAttachments ? QStringLiteral("Use the provided attachments in the message timeline as context for the "
                                           "relevant turns.")
                          : QStringLiteral("No attachment context is currently available; do not assume screenshots, "
                                           "files, or visual context unless the user adds them."));
    if (style == AssistantStyle::standard)
        text += QStringLiteral(" Match the level of detail to the user's question.");
    return text;
}

} // namespace tarnwick
