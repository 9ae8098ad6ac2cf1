/*
 * Puts a check's result into words and builds the message box that shows them. The two steps meet
 * in the optional download page: it is set only for an available update, and its presence selects
 * the icon and the buttons. The caller shows the box, which is built without a parent.
 */
#include "app/update/UpdateCheckMessage.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace tarnwick {
namespace {

constexpr int informativeTextWidth = 320;

} // namespace

UpdateCheckMessage updateCheckMessage(const UpdateCheckResult& result, const QString& installedVersion)
{
    if (const auto* available = std::get_if<UpdateAvailable>(&result)) {
        return {QStringLiteral("Tarnwick %1 is available").arg(available->version),
            QStringLiteral("You have version %1. The download page opens in your browser.").arg(installedVersion),
            available->downloadPage};
    }
    if (std::holds_alternative<UpToDate>(result)) {
        return {QStringLiteral("Tarnwick is up to date"),
            QStringLiteral("Version %1 is the newest version available.").arg(installedVersion), std::nullopt};
    }
    // The other two alternatives are ruled out above. A new one added to the variant would need
    // its own branch, or std::get throws here.
    return {QStringLiteral("Tarnwick could not check for updates"), std::get<UpdateCheckFailed>(result).reason,
        std::nullopt};
}

QMessageBox* makeUpdateCheckMessageBox(const UpdateCheckMessage& message, std::function<void(const QUrl&)> openURL)
{
    auto* box = new QMessageBox(message.downloadPage ? QMessageBox::Information : QMessageBox::NoIcon,
        QStringLiteral("Check for Updates"), message.text);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The text can contain the version from the feed; as plain text, markup in it is shown
    // literally.
    box->setTextFormat(Qt::PlainText);
    // Must come before the lookup below, because QMessageBox creates the informative label when
    // this text is first set.
    box->setInformativeText(message.informativeText);
    // The informative label does not follow the box's text format, and wraps into a narrow column
    // unless it is given room.
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        informative->setTextFormat(Qt::PlainText);
        informative->setMinimumWidth(informativeTextWidth);
    }
    if (const std::optional<QUrl> page = message.downloadPage) {
        QPushButton* download = box->addButton(QStringLiteral("Download"), QMessageBox::AcceptRole);
        box->addButton(QStringLiteral("Not Now"), QMessageBox::RejectRole);
        box->setDefaultButton(download);
        // The lambda holds copies of the page and the callback, since `message` may be gone when
        // the button is clicked. With `box` as context, the connection ends with the box.
        QObject::connect(
            download, &QPushButton::clicked, box, [page, openURL = std::move(openURL)] { openURL(*page); });
    } else {
        box->setStandardButtons(QMessageBox::Ok);
    }
    return box;
}

} // namespace tarnwick
