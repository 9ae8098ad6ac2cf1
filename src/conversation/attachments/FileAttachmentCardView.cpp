/*
 * Lays out a card with an icon, two single-line texts and a menu button, and links the menu's
 * items to m_file. The constructor makes the connections once; configure then fills in the
 * attachment and may be called again with another, since the handlers read m_file only when they
 * run. The menu's enabled items follow m_file after each configure and once more just before the
 * menu opens.
 */
#include "conversation/attachments/FileAttachmentCardView.h"

#include "conversation/attachments/AttachmentActionsMenu.h"
#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/chrome/PaintRoundedChrome.h"
#include "conversation/chrome/SymbolView.h"
#include "conversation/text/WrappingLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tarnwick {

namespace {

constexpr ChromeColour cardFill {SemanticColour::accentFill};
constexpr int iconSize = 22;
constexpr qreal iconPointSize = 14;
constexpr int moreButtonSize = 26;

// Keeps the application's font family but sets the size in pixels, so it does not depend on the
// application's point size.
QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

FileAttachmentCardView::FileAttachmentCardView(std::shared_ptr<FileOpening> files, QWidget* parent)
    : QWidget(parent),
      m_file {std::nullopt, nullptr, std::move(files)},
      m_iconView(new SymbolView(ConversationSymbol::doc, iconPointSize, SemanticColour::white, this)),
      m_filenameLabel(new WrappingLabel(QString(), SemanticColour::white, systemFont(13, QFont::DemiBold), this)),
      // Opaque like the name: white at any less would not be readable on the accent fill.
      m_detailLabel(new WrappingLabel(QString(), SemanticColour::white, systemFont(11), this)),
      m_moreButton(makeMoreActionsButton(SemanticColour::white, moreButtonSize, this)),
      m_actionsMenu(new AttachmentActionsMenu(false, this))
{
    setObjectName(QStringLiteral("fileAttachmentCard"));
    setMinimumWidth(minimumCardWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_iconView->setObjectName(QStringLiteral("iconView"));
    m_iconView->setFixedSize(iconSize, iconSize);
    m_iconView->setAccessibleName(QStringLiteral("File attachment"));
    m_filenameLabel->setObjectName(QStringLiteral("filenameLabel"));
    // Shortening in the middle keeps the end of the name, and with it the file extension, in view.
    m_filenameLabel->setSingleLine(Qt::ElideMiddle);
    m_detailLabel->setObjectName(QStringLiteral("detailLabel"));
    m_detailLabel->setSingleLine(Qt::ElideRight);

    connect(m_moreButton, &QToolButton::clicked, this, &FileAttachmentCardView::showMoreActions);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(m_filenameLabel);
    texts->addWidget(m_detailLabel);
    auto* row = new QHBoxLayout(this);
    // At the minimum width of 210, the margins (11 + 8), icon (22), gaps (9 + 8) and button (26)
    // take 84, which leaves 126 for the texts.
    row->setContentsMargins(11, 9, 8, 9);
    // No common spacing, because the gaps on the two sides of the texts differ.
    row->setSpacing(0);
    row->addWidget(m_iconView, 0, Qt::AlignVCenter);
    row->addSpacing(9);
    // The texts alone stretch, so they take up the extra width of a wider card.
    row->addLayout(texts, 1);
    row->addSpacing(8);
    row->addWidget(m_moreButton, 0, Qt::AlignVCenter);

    // This menu is built without Copy Image, so copyImageItem() is null here and must not be
    // connected.
    connect(m_actionsMenu->openItem(), &QAction::triggered, this, [this] { m_file.open(); });
    connect(m_actionsMenu->revealItem(), &QAction::triggered, this, [this] { m_file.showInFolder(); });
    connect(m_actionsMenu->removeItem(), &QAction::triggered, this, [this] { m_file.remove(); });
    updateMenuState();
}

FileAttachmentCardView::~FileAttachmentCardView()
{
    // The menu may be open; it goes first, while everything it reports to still exists.
    m_actionsMenu->disconnect(this);
    // Left to the base class, which deletes children in its own destructor, the menu would outlive
    // m_file.
    delete m_actionsMenu;
}

void FileAttachmentCardView::configure(
    const QString& filename, const QString& detail, const std::optional<QUrl>& fileURL, std::function<void()> onRemove)
{
    m_file.fileURL = fileURL;
    // An empty function is allowed: it disables the Remove item.
    m_file.onRemove = std::move(onRemove);
    m_filenameLabel->setText(filename);
    m_detailLabel->setText(detail);
    setAccessibleName(QStringLiteral("File attachment %1").arg(filename));
    updateMenuState();
}

void FileAttachmentCardView::updateMenuState()
{
    // The first argument concerns Copy Image, which this menu does not have.
    m_actionsMenu->updateState(false, m_file.hasFile(), m_file.onRemove != nullptr);
}

void FileAttachmentCardView::showMoreActions()
{
    updateMenuState();
    m_actionsMenu->popUpBelow(*m_moreButton);
}

void FileAttachmentCardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintRoundedChrome(painter, QRectF(rect()), cornerRadius, cardFill.resolved(palette()));
}

} // namespace tarnwick
