/*
 * Builds the guide's two pages as fresh widget trees and works out the card width they share. The
 * small builders return widgets without a parent; the layout each one is added to gives it one, so
 * the page widget ends up owning the whole tree. A page is a snapshot of its arguments: a changed
 * shortcut, pressed key or permission needs a new page. The width functions repeat the fonts,
 * insets and sizes of the row builders, so the two have to change together.
 */
#include "app/welcome/WelcomeGuidePages.h"

#include "app/welcome/WelcomeGuideFonts.h"
#include "app/welcome/WelcomeGuideLayout.h"
#include "app/welcome/WelcomeGuideViews.h"
#include "conversation/chrome/ChromePalette.h"

#include <QBoxLayout>
#include <QLabel>

#include <algorithm>

namespace tarnwick {
namespace {

using namespace WelcomeGuideLayout;

// The row builders and the width calculation both use these titles, so a card is measured for the
// very text it shows.
const QString captureRowTitle = QStringLiteral("Capture & Ask");
const QString overlayRowTitle = QStringLiteral("Quick Chat");
const QString screenRecordingTitle = QStringLiteral("Screen Recording");

// Used by the row and by its width estimate: with two separate fonts the measured width would no
// longer fit the drawn title.
QFont shortcutTitleFont()
{
    return welcomeGuideFont(13, QFont::DemiBold);
}

QFont capabilityTitleFont()
{
    return welcomeGuideFont(16, QFont::Bold);
}

// Plain text is forced so that a string holding a character such as < is shown as written instead
// of being read as markup.
QLabel* makeLabel(const QString& text, const QFont& font, SemanticColour colour)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAccessibleName(text);
    bindPaletteRole(*label, QPalette::WindowText, colour);
    return label;
}

// A label of the page's centred column: as wide as the column, wrapping by word, its lines centred.
QLabel* makeColumnLabel(const QString& text, const QFont& font, SemanticColour colour)
{
    QLabel* label = makeLabel(text, font, colour);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

// Passing the card to the constructor installs the layout on it, so widgets added later become the
// card's children.
QBoxLayout* makeRowLayout(QWidget* card, int sideInset, int verticalInset, int spacing)
{
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(sideInset, verticalInset, sideInset, verticalInset);
    layout->setSpacing(spacing);
    return layout;
}

// Adds up the keycaps without building them, by the same rule as `WelcomeKeycapView`: a title of
// at most one character gets the narrow width. Two narrow keycaps and a wide one need 2 * 6 + 34 +
// 34 + 58 = 138.
int keycapStackWidth(const TarnwickHotKey& hotKey)
{
    const std::vector<WelcomeGuideKeycap> keycaps = welcomeGuideKeycaps(hotKey);
    int width = keycapSpacing * static_cast<int>(keycaps.size() - 1);
    for (const WelcomeGuideKeycap& keycap : keycaps)
        width += keycap.title.size() <= 1 ? narrowKeycapWidth : wideKeycapWidth;
    return width;
}

// The fixed parts come to 20 + 40 + 30 = 90, so with keycaps 138 wide the card needs 228 plus the
// width of the title.
int shortcutRowWidth(const QString& title, const TarnwickHotKey& hotKey)
{
    // Icon box, title, flexible space and keycaps, with the spacing between them.
    return 2 * shortcutRowSideInset + iconBoxSide + 3 * shortcutRowSpacing
        + singleLineTextWidth(shortcutTitleFont(), title) + keycapStackWidth(hotKey);
}

// The fixed parts come to 24 + 40 + 36 + 82 = 182. The button is counted even when the row shows
// none, so granting the permission does not change the card's width.
int capabilityRowWidth()
{
    // Icon box, title (the status below it wraps), flexible space and the "Grant" button.
    return 2 * capabilityRowSideInset + iconBoxSide + 3 * capabilityRowSpacing
        + singleLineTextWidth(capabilityTitleFont(), screenRecordingTitle) + rowButtonSize.width();
}

// A keycap is lit when its own token is in `pressed`. The stack itself carries the description of
// the whole shortcut, while each keycap names only its own key.
QWidget* makeKeycapStack(const TarnwickHotKey& hotKey, const WelcomeGuideKeyTokens& pressed)
{
    auto* stack = new QWidget;
    stack->setObjectName(QStringLiteral("keycapStack"));
    stack->setAccessibleName(hotKey.accessibilityDescription());
    auto* layout = new QHBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(keycapSpacing);
    for (const WelcomeGuideKeycap& keycap : welcomeGuideKeycaps(hotKey))
        layout->addWidget(new WelcomeKeycapView(keycap.title, pressed.contains(keycap.token)), 0, Qt::AlignVCenter);
    return stack;
}

QWidget* makeShortcutRow(const QString& objectName, const QString& title, const TarnwickHotKey& hotKey,
    ConversationSymbol symbol, const WelcomeGuideKeyTokens& pressed, int cardWidth)
{
    auto* card = new WelcomeCardView;
    card->setObjectName(objectName);
    card->setAccessibleName(title + u' ' + hotKey.accessibilityDescription());
    card->setFixedSize(cardWidth, shortcutCardHeight);
    QBoxLayout* layout = makeRowLayout(card, shortcutRowSideInset, shortcutRowVerticalInset, shortcutRowSpacing);
    // `needsAccess` says nothing about a permission here: it is the status that shows the row's
    // own symbol on grey instead of a checkmark.
    layout->addWidget(new WelcomeIconBox(symbol, WelcomeIconBox::Status::needsAccess), 0, Qt::AlignVCenter);
    layout->addWidget(makeLabel(title, shortcutTitleFont(), SemanticColour::label), 0, Qt::AlignVCenter);
    // The card's width is fixed, so the stretch takes whatever is left over and keeps the title at
    // the left and the keycaps at the right.
    layout->addStretch();
    layout->addWidget(makeKeycapStack(hotKey, pressed), 0, Qt::AlignVCenter);
    return card;
}

// `button` may be null; otherwise the card takes it over through the layout.
QWidget* makeCapabilityRow(const ScreenCaptureRow& capture, QAbstractButton* button, int cardWidth)
{
    auto* card = new WelcomeCardView;
    card->setObjectName(QStringLiteral("screenRecordingRow"));
    card->setFixedSize(cardWidth, permissionCardHeight);
    QBoxLayout* layout = makeRowLayout(card, capabilityRowSideInset, capabilityRowVerticalInset, capabilityRowSpacing);
    layout->addWidget(new WelcomeIconBox(ConversationSymbol::rectangleDashedBadgeRecord,
                          capture.granted ? WelcomeIconBox::Status::granted : WelcomeIconBox::Status::needsAccess),
        0, Qt::AlignVCenter);

    auto* texts = new QWidget;
    texts->setObjectName(QStringLiteral("screenRecordingTexts"));
    // The title and the status are joined into one name, so that the pair can be read out
    // together.
    texts->setAccessibleName(QStringLiteral("%1. %2").arg(screenRecordingTitle, capture.status));
    auto* textLayout = new QVBoxLayout(texts);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->setSpacing(4);
    textLayout->addWidget(makeLabel(screenRecordingTitle, capabilityTitleFont(), SemanticColour::label));
    QLabel* status = makeLabel(capture.status, welcomeGuideFont(11), SemanticColour::secondaryLabel);
    status->setObjectName(QStringLiteral("screenRecordingStatus"));
    // Only the status wraps: a long one grows downwards within the card instead of asking for more
    // width, which is why `capabilityRowWidth` can leave it out.
    status->setWordWrap(true);
    textLayout->addWidget(status);
    // The text column has the only stretch factor in the row. It pushes the button to the right
    // edge, or takes that space too when there is no button.
    layout->addWidget(texts, 1, Qt::AlignVCenter);

    if (button)
        layout->addWidget(button, 0, Qt::AlignVCenter);
    return card;
}

// The symbol and the text sit in one widget so that the page can centre them as a unit.
QWidget* makePrivacyNote()
{
    const QString text = QStringLiteral("Used only when you ask.");
    auto* note = new QWidget;
    note->setObjectName(QStringLiteral("privacyNote"));
    note->setAccessibleName(text);
    auto* layout = new QHBoxLayout(note);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(
        new WelcomeSymbolView(ConversationSymbol::shield, 15, SemanticColour::secondaryLabel), 0, Qt::AlignVCenter);
    QLabel* label = makeLabel(text, welcomeGuideFont(11, QFont::Medium), SemanticColour::secondaryLabel);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 0, Qt::AlignVCenter);
    return note;
}

// Index 0 stands for the shortcuts page and 1 for the permissions page; another value would leave
// both dots inactive.
QWidget* makeProgressDots(int activeIndex)
{
    auto* dots = new QWidget;
    dots->setObjectName(QStringLiteral("progressDots"));
    auto* layout = new QHBoxLayout(dots);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new WelcomeProgressDotView(activeIndex == 0), 0, Qt::AlignVCenter);
    layout->addWidget(new WelcomeProgressDotView(activeIndex == 1), 0, Qt::AlignVCenter);
    return dots;
}

WelcomeAccentButton* makePrimaryButton(const QString& title, const QString& help, std::function<void()> action)
{
    auto* button = new WelcomeAccentButton(title);
    button->setObjectName(QStringLiteral("primaryButton"));
    button->setAccessibleDescription(help);
    button->setFixedSize(primaryButtonSize);
    // The button is also the context of the connection, so the action is released together with
    // it. Whatever the action refers to must live as long as the button, or be guarded as the
    // controller's callbacks are.
    QObject::connect(button, &QAbstractButton::clicked, button, std::move(action));
    return button;
}

// The page owns the layout, so `layout` is valid only while `page` lives.
struct PageColumn {
    QWidget* page;
    QVBoxLayout* layout;
};

PageColumn makePageColumn(const QString& objectName)
{
    auto* page = new QWidget;
    page->setObjectName(objectName);
    auto* layout = new QVBoxLayout(page);
    // With no margins and no spacing, the gaps between the parts of a page are the explicit ones
    // its builder adds.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return {page, layout};
}

// The foot of both pages: a flexible space, the progress dots and the primary button.
void addPageFoot(QVBoxLayout* layout, int activeDot, QWidget* primaryButton)
{
    // The stretch takes the height that the content above leaves over, so the dots and the button
    // sit at the bottom of both pages although their content differs in height.
    layout->addStretch();
    layout->addWidget(makeProgressDots(activeDot), 0, Qt::AlignHCenter);
    layout->addSpacing(14);
    layout->addWidget(primaryButton, 0, Qt::AlignHCenter);
}

// The line under a shortcut that the desktop's own settings must bind.
void addShortcutNotice(
    QBoxLayout* layout, const QString& objectName, const std::optional<QString>& notice, int cardWidth)
{
    // Without a notice not even the gap is added, so the rows keep their usual distance.
    if (!notice)
        return;
    QLabel* label = makeLabel(*notice, welcomeGuideFont(11), SemanticColour::secondaryLabel);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    // A fixed width settles where the text wraps, and with that its height, and lines it up with
    // the card above.
    label->setFixedWidth(cardWidth);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addSpacing(4);
    layout->addWidget(label, 0, Qt::AlignHCenter);
}

} // namespace

WelcomeGuidePage makeShortcutsPage(const WelcomeGuideShortcuts& shortcuts, const WelcomeGuideKeyTokens& pressed,
    int cardWidth, std::function<void()> onContinue)
{
    const auto [page, layout] = makePageColumn(QStringLiteral("shortcutsPage"));
    auto* mark = new WelcomeAppMarkView;
    mark->setObjectName(QStringLiteral("appMark"));
    layout->addWidget(mark, 0, Qt::AlignHCenter);
    layout->addWidget(
        makeColumnLabel(QStringLiteral("Tarnwick"), welcomeGuideFont(26, QFont::Bold), SemanticColour::label));
    layout->addWidget(makeColumnLabel(
        QStringLiteral("ask anything about your screen"), welcomeGuideFont(14), SemanticColour::secondaryLabel));
    layout->addSpacing(16);
    layout->addWidget(makeShortcutRow(QStringLiteral("captureShortcutRow"), captureRowTitle, shortcuts.capture,
                          ConversationSymbol::cameraViewfinder, pressed, cardWidth),
        0, Qt::AlignHCenter);
    addShortcutNotice(layout, QStringLiteral("captureShortcutNotice"), shortcuts.captureNotice, cardWidth);
    layout->addSpacing(8);
    layout->addWidget(makeShortcutRow(QStringLiteral("overlayShortcutRow"), overlayRowTitle, shortcuts.overlay,
                          ConversationSymbol::textBubble, pressed, cardWidth),
        0, Qt::AlignHCenter);
    addShortcutNotice(layout, QStringLiteral("overlayShortcutNotice"), shortcuts.overlayNotice, cardWidth);
    WelcomeAccentButton* button = makePrimaryButton(
        QStringLiteral("Continue"), QStringLiteral("Shows Tarnwick permissions."), std::move(onContinue));
    addPageFoot(layout, 0, button);
    return {page, button};
}

WelcomeGuidePage makePermissionsPage(
    const ScreenCaptureRow& capture, int cardWidth, std::function<void()> onGetStarted, std::function<void()> onGrant)
{
    const auto [page, layout] = makePageColumn(QStringLiteral("permissionsPage"));
    layout->addSpacing(22);
    layout->addWidget(
        makeColumnLabel(QStringLiteral("Permissions"), welcomeGuideFont(26, QFont::Bold), SemanticColour::label));
    layout->addWidget(makeColumnLabel(QStringLiteral("Tarnwick needs screen access for screenshots"),
        welcomeGuideFont(13), SemanticColour::secondaryLabel));
    layout->addSpacing(24);
    // Stays null when access is granted or there is nothing to open; `onGrant` is then dropped
    // unused.
    WelcomeAccentButton* grant = nullptr;
    if (!capture.granted && capture.canOpenSettings) {
        grant = new WelcomeAccentButton(QStringLiteral("Grant"));
        grant->setObjectName(QStringLiteral("grantButton"));
        grant->setAccessibleDescription(QStringLiteral("Opens Screen Recording settings."));
        grant->setFixedSize(rowButtonSize);
        QObject::connect(grant, &QAbstractButton::clicked, grant, std::move(onGrant));
    }
    layout->addWidget(makeCapabilityRow(capture, grant, cardWidth), 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addWidget(makePrivacyNote(), 0, Qt::AlignHCenter);
    WelcomeAccentButton* button = makePrimaryButton(
        QStringLiteral("Get Started"), QStringLiteral("Closes the welcome guide."), std::move(onGetStarted));
    addPageFoot(layout, 1, button);
    return {page, button};
}

// The maximum covers the rows of both pages, whichever page is showing, so the window keeps its
// width when the guide moves from one to the other. Shortcuts with few keycaps leave it at the
// minimum of 312.
int welcomeGuideCardWidth(const WelcomeGuideShortcuts& shortcuts)
{
    return std::max({minimumCardWidth, shortcutRowWidth(captureRowTitle, shortcuts.capture),
        shortcutRowWidth(overlayRowTitle, shortcuts.overlay), capabilityRowWidth()});
}

} // namespace tarnwick
