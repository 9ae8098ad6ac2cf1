/*
 * Holds the fixed list of quick actions, searches it, and turns an action plus whatever the user
 * typed into two texts: a short one to show and a full prompt for the model. The list is built on
 * first use and shared read-only. Both texts trim the typed input first, so blank input counts as
 * none in either.
 */
#include "model/QuickAction.h"

#include <algorithm>

namespace tarnwick {

// The order here is also the order of search results, since filtering keeps it.
const QList<QuickAction>& QuickAction::all()
{
    static const QList<QuickAction> actions {
        {QStringLiteral("translate"), QStringLiteral("Translate"), QStringLiteral("Translate the target content"),
            QStringLiteral("Translate the target content. If the source is Chinese, translate it into English; "
                           "otherwise translate it into Simplified Chinese. Preserve meaning, tone, names, numbers, "
                           "and formatting where practical."),
            {QStringLiteral("translate"), QStringLiteral("translation"), QStringLiteral("翻译"), QStringLiteral("译")}},
        {QStringLiteral("summarize"), QStringLiteral("Summarize"), QStringLiteral("Summarize the main points"),
            QStringLiteral("Summarize the target content into concise bullets, preserving important names, numbers, "
                           "decisions, and visible context."),
            {QStringLiteral("summarize"), QStringLiteral("summary"), QStringLiteral("sum"), QStringLiteral("总结"),
                QStringLiteral("摘要")}},
        {QStringLiteral("explain"), QStringLiteral("Explain"), QStringLiteral("Explain in simpler terms"),
            QStringLiteral("Explain the target content clearly in simpler terms. Preserve important details and call "
                           "out any assumptions."),
            {QStringLiteral("explain"), QStringLiteral("explanation"), QStringLiteral("解释"), QStringLiteral("说明")}},
        {QStringLiteral("extractText"), QStringLiteral("Extract Text"), QStringLiteral("Extract readable text"),
            QStringLiteral("Extract the readable text from the target content. Preserve order and structure where "
                           "practical, and do not invent missing text."),
            {QStringLiteral("extract"), QStringLiteral("ocr"), QStringLiteral("text"), QStringLiteral("提取"),
                QStringLiteral("文字"), QStringLiteral("识别")}},
        {QStringLiteral("rewrite"), QStringLiteral("Rewrite"), QStringLiteral("Improve clarity and wording"),
            QStringLiteral("Rewrite the target content for clarity while preserving the original meaning, facts, tone "
                           "requirements, names, and numbers."),
            {QStringLiteral("rewrite"), QStringLiteral("polish"), QStringLiteral("edit"), QStringLiteral("润色"),
                QStringLiteral("改写"), QStringLiteral("优化")}},
        {QStringLiteral("actionItems"), QStringLiteral("Action Items"), QStringLiteral("Extract tasks and next steps"),
            QStringLiteral("Extract action items from the target content. Include tasks, owners, dates, blockers, and "
                           "next steps when they are present; mark missing owners or dates as unspecified."),
            {QStringLiteral("action"), QStringLiteral("todo"), QStringLiteral("tasks"), QStringLiteral("next"),
                QStringLiteral("待办"), QStringLiteral("任务"), QStringLiteral("下一步")}},
    };
    return actions;
}

QList<QuickAction> QuickAction::filtered(const QString& query)
{
    // The fields are lower-cased too, so " SUM " finds Summarize.
    const QString needle = query.trimmed().toLower();
    // A blank query means no filter, not no match.
    if (needle.isEmpty())
        return all();
    const auto matches = [&needle](const QString& field) { return field.toLower().contains(needle); };
    QList<QuickAction> result;
    std::copy_if(all().cbegin(), all().cend(), std::back_inserter(result), [&matches](const QuickAction& action) {
        // One matching field is enough, and the needle must occur in it as a whole: "next steps"
        // finds Action Items through its subtitle, while "steps next" finds nothing. The task
        // instruction is left out, so "sum" does not bring up Explain, whose instruction contains
        // "assumptions".
        return matches(action.id) || matches(action.label) || matches(action.subtitle)
            || std::any_of(action.searchTerms.cbegin(), action.searchTerms.cend(), matches);
    });
    return result;
}

QString QuickAction::visibleText(const QString& userText) const
{
    const QString trimmed = userText.trimmed();
    // One arg call with both strings fills the two places in a single pass, so a "%1" inside
    // either string is left alone. Translate with "to French" typed gives "Translate - to French".
    return trimmed.isEmpty() ? label : QStringLiteral("%1 - %2").arg(label, trimmed);
}

QString QuickAction::modelPrompt(const QString& userText) const
{
    // Only the ends are trimmed: line breaks inside the typed text reach the prompt. Blank input
    // is replaced with "(empty)", so the quoted section is never left bare.
    const QString trimmed = userText.trimmed();
    // The method is not told whether the conversation has attachments, so the prompt spells out
    // both cases and leaves the choice to the model.
    const QStringList lines {
        QStringLiteral("Quick action: %1").arg(label),
        QString(),
        QStringLiteral("Task:"),
        taskInstruction,
        QString(),
        QStringLiteral("Target handling:"),
        QStringLiteral("If this conversation includes attached images or files, treat the attached content as the "
                       "primary target."),
        QStringLiteral("Treat the user's typed text below as additional instructions for applying the action."),
        QStringLiteral("If there are no attachments, treat the user's typed text as the primary target content."),
        QString(),
        QStringLiteral("User typed text:"),
        QStringLiteral("\"\"\""),
        trimmed.isEmpty() ? QStringLiteral("(empty)") : trimmed,
        QStringLiteral("\"\"\""),
    };
    // Each empty string in the list becomes a blank line between two sections.
    return lines.join(u'\n');
}

} // namespace tarnwick
