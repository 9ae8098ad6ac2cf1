#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tarnwick {

// A built-in instruction that wraps what the user asks about in a fixed prompt.
struct QuickAction {
    QString id;
    QString label;
    QString subtitle;
    QString taskInstruction;
    QStringList searchTerms;

    // Every action, in picker order.
    static const QList<QuickAction>& all();
    // The actions whose identifier, label, subtitle or a search term contains the trimmed,
    // lower-cased query; all of them for a blank query.
    static QList<QuickAction> filtered(const QString& query);

    QString visibleText(const QString& userText) const;
    QString modelPrompt(const QString& userText) const;

    friend bool operator==(const QuickAction&, const QuickAction&) = default;
};

} // namespace tarnwick
