/*
 * Builds the message for a configuration file that was not read. `of` shortens the path and
 * chooses the advice, and `text` joins the stored parts into one line. The chmod advice goes
 * through shownPath and then shellWord, so it can be pasted into a shell.
 */
#include "model/RefusedConfiguration.h"

#include <QDir>
#include <QRegularExpression>

namespace tarnwick {
namespace {

QString shownPath(const QString& path, const QString& homePath)
{
    const QString home = QDir::cleanPath(homePath);
    if (home.isEmpty() || home == u"/")
        return path;
    if (path == home)
        return QStringLiteral("~");
    // The added slash keeps sibling folders out: with home /home/ann, /home/ann/x becomes ~/x but
    // /home/anna/x stays whole.
    if (path.startsWith(home + u'/'))
        return QStringLiteral("~") + path.sliced(home.size());
    return path;
}

// A path as one word of a shell command line; "~/" stays outside the quotes so that it expands.
QString shellWord(const QString& path)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+-]*$"));
    const bool inHome = path.startsWith(QStringLiteral("~/"));
    const QString rest = inHome ? path.sliced(2) : path;
    if (plain.match(rest).hasMatch())
        return path;
    QString quoted = rest;
    // Single quotes cannot hold a single quote, so each one closes the quoting, adds an escaped
    // quote and reopens it.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return (inHome ? QStringLiteral("~/'") : QStringLiteral("'")) + quoted + u'\'';
}

} // namespace

QString RefusedConfiguration::text() const
{
    return QStringLiteral("Tarnwick did not read %1: %2. %3").arg(path, reason, fix);
}

RefusedConfiguration RefusedConfiguration::of(
    const QString& path, const QString& reason, const QString& narrowable, const QString& homePath)
{
    const QString fix = narrowable.isEmpty()
        ? QStringLiteral("Remove it, or set TARNWICK_ENV_FILE to a file of your own")
        : QStringLiteral("Run chmod go-w %1").arg(shellWord(shownPath(narrowable, homePath)));
    return {shownPath(path, homePath), reason, fix};
}

} // namespace tarnwick
