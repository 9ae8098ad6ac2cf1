#include "chat/PreviewSessionFactory.h"

#include "chat/PNGData.h"
#include "chat/PreviewFixtures.h"
#include "support/PrivateFolder.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryFile>

#include <unistd.h>

namespace tarnwick::PreviewSessionFactory {

namespace {

const QString previewFileName = QStringLiteral("tarnwick-preview.png");

bool isSet(const char* variable)
{
    return qgetenv(variable) == "1";
}

ConversationSession sessionWith(QList<ConversationAttachment> attachments, QList<ConversationMessage> messages)
{
    return ConversationSession {
        .id = QUuid::createUuid(),
        .anchorPoint = std::nullopt,
        .model = TarnwickModel::gpt54Mini,
        .attachments = std::move(attachments),
        .messages = std::move(messages),
    };
}

// Two received chat bubbles and one sent bubble.
QImage previewImage()
{
    constexpr int width = 360;
    constexpr int height = 220;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgbF(0.88f, 0.88f, 0.88f));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The bubbles are laid out from the bottom left corner.
    const auto bubble = [&painter](qreal x, qreal y, qreal w, qreal h, const QColor& color) {
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(x, height - y - h, w, h), 6, 6);
    };
    const QColor received = QColor::fromRgbF(0.76f, 0.76f, 0.76f);
    bubble(18, 24, 190, 28, received);
    bubble(18, 68, 250, 44, received);
    bubble(110, 136, 210, 42, QColor(52, 199, 89));
    return image;
}

QString previewFolder()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty())
        base = QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("tarnwick-") + QString::number(::geteuid()));
}

// The file's URL even when writing fails (the attachment then counts 0 bytes); none when the
// image cannot be encoded.
std::optional<QUrl> writePreviewImage(const QImage& image)
{
    const std::optional<QByteArray> png = pngData(image);
    if (!png)
        return std::nullopt;
    const QString folder = previewFolder();
    const QString path = QDir(folder).filePath(previewFileName);
    // A folder only this user can enter, so the fixed file name cannot meet another user's file.
    if (!preparePrivateFolder(folder)) {
        // Renamed over the old preview, so whatever stood at the path is replaced, never written through.
        QTemporaryFile temporary(QDir(folder).filePath(QStringLiteral(".tarnwick-preview-XXXXXX")));
        if (temporary.open() && temporary.write(*png) == png->size() && temporary.flush()
            && ::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData()) == 0)
            temporary.setAutoRemove(false);
    }
    return QUrl::fromLocalFile(path);
}

ConversationSession screenshotSession()
{
    const QImage image = previewImage();
    const std::optional<QUrl> file = writePreviewImage(image);
    const ConversationAttachment attachment {
        .id = QUuid::createUuid(),
        .kind = ConversationAttachment::Kind::image,
        .filename = file ? file->fileName() : previewFileName,
        .mimeType = QStringLiteral("image/png"),
        .byteCount = ConversationAttachment::byteCountForLocalFileURL(file),
        .localFileURL = file,
        .thumbnail = image,
        .isManagedLocalCopy = false,
    };
    return sessionWith({attachment}, PreviewFixtures::defaultMessages(attachment.id));
}

} // namespace

ConversationSession makeSession()
{
    if (isSet("TARNWICK_ALIGNMENT_PREVIEW"))
        return sessionWith({}, PreviewFixtures::alignmentMessages());
    if (isSet("TARNWICK_MARKDOWN_PREVIEW"))
        return sessionWith({}, PreviewFixtures::markdownMessages());
    return screenshotSession();
}

} // namespace tarnwick::PreviewSessionFactory
