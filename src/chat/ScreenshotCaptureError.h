#pragma once

#include <QString>

#include <stdexcept>

namespace tarnwick {

// A failure of the screenshot capture itself; the text is what the user sees.
class ScreenshotCaptureError final : public std::runtime_error {
public:
    enum class Kind {
        screenshotToolFailed,
        cancelled,
        unreadableImage,
        screenshotToolUnavailable,
        screenshotFolderUnavailable
    };

    static ScreenshotCaptureError screenshotToolFailed(const QString& standardError);
    static ScreenshotCaptureError cancelled();
    static ScreenshotCaptureError unreadableImage();
    static ScreenshotCaptureError screenshotToolUnavailable();
    // Neither the chosen folder, the Desktop nor the private fallback folder can take the file.
    static ScreenshotCaptureError screenshotFolderUnavailable();

    Kind kind() const noexcept { return m_kind; }
    // The tool's trimmed standard error for screenshotToolFailed, else empty.
    const QString& toolOutput() const noexcept { return m_toolOutput; }
    QString errorDescription() const;

private:
    ScreenshotCaptureError(Kind kind, QString toolOutput);

    Kind m_kind;
    QString m_toolOutput;
};

} // namespace tarnwick
