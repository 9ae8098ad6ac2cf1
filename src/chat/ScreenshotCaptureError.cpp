/*
 * Makes the screenshot errors through named functions, each pairing a kind with the tool's output
 * or an empty string. One function words them all, so what() and errorDescription() give the same
 * sentence.
 */
#include "chat/ScreenshotCaptureError.h"

namespace tarnwick {

namespace {

QString descriptionOf(ScreenshotCaptureError::Kind kind, const QString& toolOutput)
{
    switch (kind) {
    case ScreenshotCaptureError::Kind::screenshotToolFailed:
        // The tool's own words win; only an entirely empty output gets the general sentence.
        return toolOutput.isEmpty() ? QStringLiteral("The system screenshot tool failed.") : toolOutput;
    case ScreenshotCaptureError::Kind::cancelled:
        return QStringLiteral("Screenshot cancelled.");
    case ScreenshotCaptureError::Kind::unreadableImage:
        return QStringLiteral("Could not read the screenshot image.");
    case ScreenshotCaptureError::Kind::screenshotToolUnavailable:
        return QStringLiteral("Could not find the system screenshot tool.");
    case ScreenshotCaptureError::Kind::screenshotFolderUnavailable:
        return QStringLiteral("Could not find a folder to save the screenshot in.");
    }
    // A new Kind needs its own case above, since reaching this point is undefined behaviour.
    Q_UNREACHABLE();
    return {};
}

} // namespace

// The base class is initialised before the members, so the description is built from the parameter
// while it still holds the text; only afterwards is it moved into m_toolOutput.
ScreenshotCaptureError::ScreenshotCaptureError(Kind kind, QString toolOutput)
    : std::runtime_error(descriptionOf(kind, toolOutput).toStdString()),
      m_kind(kind),
      m_toolOutput(std::move(toolOutput))
{
}

ScreenshotCaptureError ScreenshotCaptureError::screenshotToolFailed(const QString& standardError)
{
    return {Kind::screenshotToolFailed, standardError};
}

ScreenshotCaptureError ScreenshotCaptureError::cancelled()
{
    return {Kind::cancelled, {}};
}

ScreenshotCaptureError ScreenshotCaptureError::unreadableImage()
{
    return {Kind::unreadableImage, {}};
}

ScreenshotCaptureError ScreenshotCaptureError::screenshotToolUnavailable()
{
    return {Kind::screenshotToolUnavailable, {}};
}

ScreenshotCaptureError ScreenshotCaptureError::screenshotFolderUnavailable()
{
    return {Kind::screenshotFolderUnavailable, {}};
}

QString ScreenshotCaptureError::errorDescription() const
{
    return descriptionOf(m_kind, m_toolOutput);
}

} // namespace tarnwick
