/*
 * Builds the settings window, ties its controls to the settings store and shows it on the screen
 * in use. The bind methods give a control two directions: a handler that writes one field through
 * writeSettings(), and a loader in m_boundControlLoads that copies the field back into the
 * control. Handlers for the bound controls do nothing while m_isLoading is set. A change in the
 * store is queued to loadSettings(). Account work is left to SettingsAccountSection, and closing
 * the window cancels it.
 */
#include "app/settings/SettingsWindowController.h"

#include "app/settings/ControlEdgeStyle.h"
#include "app/settings/ElidedLabel.h"
#include "app/settings/FontSizeStepper.h"
#include "app/settings/HotKeyRecorderButton.h"
#include "app/settings/SettingsAccountSection.h"
#include "app/settings/SettingsLayout.h"
#include "app/settings/WheelNeedsFocus.h"
#include "app/settings/WholeControlScrollArea.h"
#include "app/settings/WindowPlacement.h"
#include "backend/TarnwickAccountService.h"
#include "chat/ScreenshotCaptureService.h"
#include "model/ResponsePreferences.h"
#include "model/TarnwickModelCatalog.h"
#include "model/TarnwickSettingsStore.h"
#include "platform/activation/WindowFrameExtents.h"
#include "platform/autostart/XDGAutostartLoginItem.h"
#include "support/RunCallback.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QStyle>

namespace tarnwick {
namespace {

// Less the two side margins this leaves 560 - 56 = 504 pixels for a row. The row grid needs 128 +
// 12 + 340 = 480, so the label column can grow by 24.
constexpr int windowWidth = 560;
constexpr int windowHeight = 740;
// Low enough for a 1366x768 screen at scale 2 with a panel and a title bar.
constexpr int minimumWindowHeight = 220;
constexpr int sideMargin = 28;

// The overload bindPopup() picks for the default model popup; the titles of the other popups come
// from overloads for their own types.
QString popupTitle(TarnwickModel model)
{
    return TarnwickModelCatalog::metadata(model).displayName;
}

// A switch at the start of its row, centred on the row's label.
QWidget* switchCell(QCheckBox* toggle)
{
    // makeRow() fixes the width of whatever it is given, so the cell takes that width and the
    // switch keeps its natural size.
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toggle, 0, Qt::AlignLeft | Qt::AlignVCenter);
    return cell;
}

QPushButton* makeButton(const QString& title, const QString& objectName, const QString& accessibilityLabel,
    const QString& accessibilityHelp)
{
    auto* button = new QPushButton(title);
    button->setObjectName(objectName);
    button->setAccessibleName(accessibilityLabel);
    button->setAccessibleDescription(accessibilityHelp);
    // Keeps the button at its own size, so a growing neighbour in the same strip gets the spare
    // width.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// Moves the config provider and the URL opener out of `services`, which must not be asked for them
// afterwards. Without a service of its own the section gets the shared one by reference.
SettingsAccountSection::Services accountServices(SettingsWindowController::Services& services)
{
    return {services.accountService ? *services.accountService : TarnwickAccountService::shared(),
        std::move(services.accountConfigProvider), std::move(services.openURL)};
}

std::function<QUrl(const QUrl&)> screenshotFolder(std::function<QUrl(const QUrl&)> given)
{
    if (given)
        return given;
    // The default asks the capture service which folder to show for the preferred one, handing it
    // the desktop and private folders as well.
    return [](const QUrl& preferred) {
        return ScreenshotCaptureService::shownScreenshotDirectory(preferred,
            TarnwickSettings::defaultDesktopDirectory(), ScreenshotCaptureService::defaultPrivateDirectory());
    };
}

// A manager that is passed in is used as it is; otherwise the current user's autostart entry is
// managed.
std::shared_ptr<LoginItemManaging> loginItemManager(std::shared_ptr<LoginItemManaging> given)
{
    if (given)
        return given;
    return std::make_shared<XDGAutostartLoginItem>(XDGAutostartLoginItem::forCurrentUser());
}

} // namespace

// Works in a fixed order: the widgets exist first, makeContent() lays them out and registers the
// loaders, configureControls() sets ranges and handlers, and loadSettings() comes last so that it
// finds all of this ready. The window flags ask for a title and a close button but for no minimise
// or maximise button.
SettingsWindowController::SettingsWindowController(Services services, QObject* parent)
    : QObject(parent),
      m_settingsStore(services.settingsStore),
      m_loginItemManager(loginItemManager(std::move(services.loginItemManager))),
      m_quit(std::move(services.quit)),
      m_screenshotFolder(screenshotFolder(std::move(services.screenshotFolder))),
      m_window(
          new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)),
      m_account(new SettingsAccountSection(accountServices(services), this)),
      m_shortcutButton(new HotKeyRecorderButton(TarnwickHotKey::defaultCapture(),
          {QStringLiteral("Record screenshot shortcut"),
              QStringLiteral("Records the global shortcut used to capture a screenshot."),
              QStringLiteral("Current screenshot shortcut")})),
      m_overlayShortcutButton(new HotKeyRecorderButton(TarnwickHotKey::defaultOverlay(),
          {QStringLiteral("Record overlay shortcut"),
              QStringLiteral("Records the global shortcut used to show or hide the overlay."),
              QStringLiteral("Current overlay shortcut")})),
      m_shortcutErrorRow(QStringLiteral("Screenshot shortcut registration error"), QStringLiteral("shortcutErrorLabel"),
          QStringLiteral("Screenshot shortcut notice")),
      m_overlayShortcutErrorRow(QStringLiteral("Overlay shortcut registration error"),
          QStringLiteral("overlayShortcutErrorLabel"), QStringLiteral("Overlay shortcut notice")),
      m_launchAtLoginSwitch(new QCheckBox),
      m_loginItemErrorRow(QStringLiteral("Launch at Login error"), QStringLiteral("loginItemErrorLabel")),
      m_customInstructionsView(new QPlainTextEdit),
      m_directoryField(new ElidedLabel(1, Qt::ElideMiddle)),
      m_fontSlider(new QSlider(Qt::Horizontal)),
      m_fontStepper(new FontSizeStepper),
      m_fontValueLabel(new QLabel)
{
    m_window->setObjectName(QStringLiteral("settingsWindow"));
    m_window->setWindowTitle(QStringLiteral("Tarnwick Settings"));
    // Set on the window before the content is added, which then inherits it wherever a widget sets
    // no font of its own.
    QFont font = m_window->font();
    font.setPixelSize(13);
    m_window->setFont(font);
    // The window is a plain QWidget, so its Close event is caught from outside, in eventFilter().
    m_window->installEventFilter(this);

    m_shortcutButton->setObjectName(QStringLiteral("shortcutButton"));
    m_overlayShortcutButton->setObjectName(QStringLiteral("overlayShortcutButton"));
    // The contents scroll when the window is lower than they are.
    auto* scrollArea = new WholeControlScrollArea;
    scrollArea->setFrameShape(QFrame::NoFrame);
    // Not needed: the minimum width set below always leaves the content its full width.
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the content follow the width of the view instead of staying at its size hint.
    scrollArea->setWidgetResizable(true);
    QWidget* content = makeContent();
    scrollArea->setWidget(content);
    auto* windowLayout = new QVBoxLayout(m_window.get());
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->addWidget(scrollArea);
    // Done after the content has joined the window, because the label widths depend on the font
    // inherited from it.
    alignRowLabels(content, windowWidth - 2 * sideMargin);
    // Room for the scroll bar beside the content, so that its appearing never cuts the rows.
    const int scrollBarWidth = scrollArea->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollArea);
    // With a scroll bar 14 pixels wide the window is at least 574 wide, and 560 remain for the
    // content when the bar shows.
    m_window->setMinimumSize(windowWidth + scrollBarWidth, minimumWindowHeight);
    m_window->resize(windowWidth + scrollBarWidth, windowHeight);

    // Sets the font range before the first load; the slider's default range of 0 to 99 would not
    // be the right one to load a size into.
    configureControls();
    WheelNeedsFocus::applyWithin(*content);
    for (QWidget* control :
        std::initializer_list<QWidget*> {m_launchAtLoginSwitch, m_customInstructionsView, m_fontSlider})
        ControlEdgeStyle::apply(*control);
    installShortcuts();
    // Queued, so a control that has just written a setting finishes its own signal before the
    // controls are loaded again.
    connect(&m_settingsStore, &TarnwickSettingsStore::didChange, this, &SettingsWindowController::loadSettings,
        Qt::QueuedConnection);
    // The first load is a direct call, so the controls hold the stored values before the window
    // can be shown.
    loadSettings();
}

SettingsWindowController::~SettingsWindowController()
{
    // Hiding ends a recording; the owner is not told of it any more.
    m_onShortcutRecordingChanged = nullptr;
    m_account->cancelAccountTask();
    // Removed before hiding, so that taking the window down does not count as the user closing it
    // and m_onClose is not run.
    m_window->removeEventFilter(this);
    m_window->hide();
}

// Creates the sections from top to bottom. The shortcut and login error rows come directly after
// the row they belong to and take no space until they have something to say. Call it once: the
// bind methods it uses add a handler and a loader on each call.
QWidget* SettingsWindowController::makeContent()
{
    auto* content = new QWidget;
    content->setBackgroundRole(QPalette::Window);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(sideMargin, 24, sideMargin, 24);
    layout->setSpacing(18);

    layout->addWidget(makeSection(QStringLiteral("General"),
        {makeRow(QStringLiteral("Screenshot shortcut"),
             shortcutControls(m_shortcutButton, QStringLiteral("restoreShortcutButton"),
                 QStringLiteral("Restore default screenshot shortcut"),
                 QStringLiteral("Restores the screenshot shortcut to Control Shift 2."),
                 &SettingsWindowController::restoreShortcut),
             RowAlignment::firstBaseline),
            m_shortcutErrorRow.row(),
            makeRow(QStringLiteral("Overlay shortcut"),
                shortcutControls(m_overlayShortcutButton, QStringLiteral("restoreOverlayShortcutButton"),
                    QStringLiteral("Restore default overlay shortcut"),
                    QStringLiteral("Restores the overlay shortcut to Control Shift Space."),
                    &SettingsWindowController::restoreOverlayShortcut),
                RowAlignment::firstBaseline),
            m_overlayShortcutErrorRow.row(),
            makeRow(QStringLiteral("Launch at Login"), switchCell(m_launchAtLoginSwitch), RowAlignment::centerY),
            m_loginItemErrorRow.row()}));
    layout->addWidget(makeSection(QStringLiteral("Account"), m_account->rows()));
    // Longer instructions scroll inside the editor, and the row keeps its height.
    m_customInstructionsView->setFixedHeight(96);
    // The type of each popup follows from the field pointer: bindPopup() deduces the enum from it
    // and fills in that enum's cases.
    layout->addWidget(makeSection(QStringLiteral("Assistant"),
        {makeRow(QStringLiteral("Style"),
             bindPopup(
                 QStringLiteral("Assistant style"), QStringLiteral("stylePopup"), &TarnwickSettings::assistantStyle),
             RowAlignment::firstBaseline),
            makeRow(QStringLiteral("Default model"),
                bindPopup(QStringLiteral("Default model"), QStringLiteral("defaultModelPopup"),
                    &TarnwickSettings::defaultModel),
                RowAlignment::firstBaseline),
            makeRow(QStringLiteral("Markdown format"),
                bindPopup(QStringLiteral("Markdown format preference"), QStringLiteral("formatPopup"),
                    &TarnwickSettings::responseFormatPreference),
                RowAlignment::firstBaseline),
            makeRow(QStringLiteral("Verbosity"),
                bindPopup(QStringLiteral("Response verbosity"), QStringLiteral("verbosityPopup"),
                    &TarnwickSettings::responseVerbosity),
                RowAlignment::firstBaseline),
            makeRow(QStringLiteral("Reasoning"),
                bindPopup(QStringLiteral("Reasoning effort"), QStringLiteral("reasoningPopup"),
                    &TarnwickSettings::reasoningEffort),
                RowAlignment::firstBaseline),
            makeRow(QStringLiteral("Custom instructions"), m_customInstructionsView, RowAlignment::firstBaseline)}));
    layout->addWidget(makeSection(QStringLiteral("Capture"),
        {makeRow(QStringLiteral("Save folder"), directoryControls(), RowAlignment::firstBaseline)}));
    layout->addWidget(makeSection(QStringLiteral("Appearance"),
        {makeRow(QStringLiteral("Chat font size"), fontControls(), RowAlignment::firstBaseline)}));
    layout->addStretch();
    return content;
}

// Shared by both shortcut rows; `restore` is the member that the row's own button calls.
QWidget* SettingsWindowController::shortcutControls(HotKeyRecorderButton* recorder, const QString& objectName,
    const QString& accessibilityLabel, const QString& accessibilityHelp, void (SettingsWindowController::*restore)())
{
    QPushButton* restoreButton
        = makeButton(QStringLiteral("Restore"), objectName, accessibilityLabel, accessibilityHelp);
    connect(restoreButton, &QPushButton::clicked, this, restore);
    // The recorder fills what the button and the gap of 8 leave of the row's 340 pixels, so its
    // width does not change with the length of the shortcut.
    recorder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return makeControlStrip({recorder, restoreButton}, 8);
}

QWidget* SettingsWindowController::directoryControls()
{
    QPushButton* choose = makeButton(QStringLiteral("Choose..."), QStringLiteral("chooseDirectoryButton"),
        QStringLiteral("Choose screenshot save folder"),
        QStringLiteral("Selects the folder where Tarnwick saves screenshots."));
    QPushButton* restore = makeButton(QStringLiteral("Restore"), QStringLiteral("restoreDirectoryButton"),
        QStringLiteral("Restore default screenshot save folder"),
        QStringLiteral("Restores the screenshot save folder to Desktop."));
    connect(choose, &QPushButton::clicked, this, &SettingsWindowController::chooseDirectory);
    connect(restore, &QPushButton::clicked, this, &SettingsWindowController::restoreDesktopDirectory);
    // The folder path gives way first: it is elided in the middle and takes what the two buttons
    // leave, though it asks for at least 120 pixels.
    m_directoryField->setMinimumWidth(120);
    m_directoryField->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return makeControlStrip({m_directoryField, choose, restore}, 8);
}

QWidget* SettingsWindowController::fontControls()
{
    // The fixed widths and two gaps of 10 add up to 210 + 22 + 44 + 20 = 296 of the 340 pixels a
    // control gets. A fixed value label also keeps the slider from moving when the number gains a
    // digit.
    m_fontSlider->setFixedWidth(210);
    m_fontStepper->setFixedWidth(22);
    m_fontValueLabel->setFixedWidth(44);
    QWidget* strip = makeControlStrip({m_fontSlider, m_fontStepper, m_fontValueLabel}, 10);
    // Nothing in the strip grows: without the stretch its spare width would centre the slider in a
    // wider cell, off the column of the other controls.
    static_cast<QBoxLayout*>(strip->layout())->addStretch();
    return strip;
}

// Fills a popup with the cases of E and ties it to one settings field. The raw value travels as
// item data, so both directions go by it and not by the title or the position in the list.
template <RawValueEnum E>
QComboBox* SettingsWindowController::bindPopup(
    const QString& accessibilityLabel, const QString& objectName, E TarnwickSettings::*field)
{
    auto* popup = new QComboBox;
    for (const E value : allCases<E>())
        popup->addItem(popupTitle(value), rawValue(value));
    popup->setAccessibleName(accessibilityLabel);
    popup->setObjectName(objectName);
    // activated is sent for a choice by the user and not for setCurrentIndex(), so loading a value
    // does not write it back.
    connect(popup, &QComboBox::activated, this, [this, popup, field] {
        if (m_isLoading)
            return;
        const std::optional<E> value = fromRawValue<E>(popup->currentData().toString());
        // Changes this one field inside the writer, leaving the other settings as they are there.
        // Data that matches no case writes nothing.
        if (value)
            writeSettings([&](TarnwickSettings& settings) { settings.*field = *value; });
    });
    m_boundControlLoads.append([popup, field](const TarnwickSettings& settings) {
        // findData() gives -1 for a value that is not in the list; the popup then keeps its
        // present choice.
        const int index = popup->findData(rawValue(settings.*field));
        if (index >= 0)
            popup->setCurrentIndex(index);
    });
    return popup;
}

QWidget* SettingsWindowController::bindSwitch(const QString& accessibilityLabel, const QString& accessibilityHelp,
    const QString& objectName, bool TarnwickSettings::*field)
{
    auto* toggle = new QCheckBox;
    toggle->setObjectName(objectName);
    toggle->setAccessibleName(accessibilityLabel);
    toggle->setAccessibleDescription(accessibilityHelp);
    ControlEdgeStyle::apply(*toggle);
    connect(toggle, &QCheckBox::clicked, this, [this, field](bool checked) {
        if (!m_isLoading)
            writeSettings([&](TarnwickSettings& settings) { settings.*field = checked; });
    });
    m_boundControlLoads.append(
        [toggle, field](const TarnwickSettings& settings) { toggle->setChecked(settings.*field); });
    return switchCell(toggle);
}

// Writes the field on each change of the text, not only when the editor is left.
void SettingsWindowController::bindText(QPlainTextEdit* view, QString TarnwickSettings::*field)
{
    connect(view, &QPlainTextEdit::textChanged, this, [this, view, field] {
        // Needed here because textChanged is also sent when a loader calls setPlainText().
        if (m_isLoading)
            return;
        const QString text = view->toPlainText();
        writeSettings([&](TarnwickSettings& settings) { settings.*field = text; });
    });
    // Typing is never overwritten: the editor keeps its text while it has the window's focus.
    m_boundControlLoads.append([this, view, field](const TarnwickSettings& settings) {
        // Equal text is left alone, since setPlainText() would reset the cursor and the undo
        // history. The window remembers its focus widget while it is inactive, so a text being
        // edited is also kept when the user switches to another application.
        if (m_window->focusWidget() != view && view->toPlainText() != settings.*field)
            view->setPlainText(settings.*field);
    });
}

// Gives the controls their handlers, names and ranges. Names for accessibility and object names
// are set here for the controls that the constructor creates directly.
void SettingsWindowController::configureControls()
{
    m_shortcutButton->onHotKeyChanged = [this](TarnwickHotKey hotKey) { recordedShortcut(hotKey); };
    m_overlayShortcutButton->onHotKeyChanged = [this](TarnwickHotKey hotKey) { recordedOverlayShortcut(hotKey); };
    // Both recorders report to the same method, which looks at the two together.
    m_shortcutButton->onRecordingChanged = [this] { shortcutRecordingChanged(); };
    m_overlayShortcutButton->onRecordingChanged = [this] { shortcutRecordingChanged(); };

    m_launchAtLoginSwitch->setObjectName(QStringLiteral("launchAtLoginSwitch"));
    m_launchAtLoginSwitch->setAccessibleName(QStringLiteral("Launch at Login"));
    m_launchAtLoginSwitch->setAccessibleDescription(QStringLiteral("Starts Tarnwick automatically when you log in."));
    // clicked and not toggled: setting the switch from code then does not count as a request to
    // change the login item.
    connect(m_launchAtLoginSwitch, &QCheckBox::clicked, this, &SettingsWindowController::launchAtLoginChanged);

    m_customInstructionsView->setObjectName(QStringLiteral("customInstructionsView"));
    // Tab moves on to the next control, so the keyboard can leave the editor; a tab character
    // cannot be typed.
    m_customInstructionsView->setTabChangesFocus(true);
    m_customInstructionsView->setAccessibleName(QStringLiteral("Custom assistant instructions"));
    m_customInstructionsView->setAccessibleDescription(QStringLiteral(
        "User preferences applied when they do not conflict with app instructions or the current request."));
    bindText(m_customInstructionsView, &TarnwickSettings::customInstructions);

    m_directoryField->setObjectName(QStringLiteral("directoryField"));
    m_directoryField->setAccessibleName(QStringLiteral("Screenshot save folder"));

    // The slider and the stepper work in whole numbers, so a limit with a fraction would lose it
    // here.
    const auto minimum = static_cast<int>(TarnwickSettings::minimumChatFontSize);
    const auto maximum = static_cast<int>(TarnwickSettings::maximumChatFontSize);
    m_fontSlider->setObjectName(QStringLiteral("fontSlider"));
    m_fontSlider->setRange(minimum, maximum);
    m_fontSlider->setSingleStep(1);
    // Page keys move by one as well; the default page step of 10 would jump across much of a small
    // range.
    m_fontSlider->setPageStep(1);
    m_fontSlider->setTickInterval(1);
    m_fontSlider->setTickPosition(QSlider::TicksBelow);
    m_fontSlider->setAccessibleName(QStringLiteral("Chat font size"));
    m_fontSlider->setAccessibleDescription(
        QStringLiteral("Changes the font size used in conversation messages and the composer."));
    m_fontStepper->setObjectName(QStringLiteral("fontStepper"));
    // The same range as the slider, so a size that one can show the other can show too.
    m_fontStepper->setRange(minimum, maximum);
    m_fontStepper->setSingleStep(1);
    m_fontStepper->setAccessibleName(QStringLiteral("Chat font size stepper"));
    m_fontValueLabel->setObjectName(QStringLiteral("fontValueLabel"));
    m_fontValueLabel->setTextFormat(Qt::PlainText);
    // Connected after the ranges are set: setRange() moves a value of 0 up to the minimum and
    // sends valueChanged, which must not be taken for a choice by the user.
    connect(m_fontSlider, &QSlider::valueChanged, this, &SettingsWindowController::fontSizeChanged);
    connect(m_fontStepper, &FontSizeStepper::valueChanged, this, &SettingsWindowController::fontSizeChanged);
}

// The shortcuts belong to the window. While a recorder listens it claims each key first, so Escape
// then cancels the recording and leaves the window open.
void SettingsWindowController::installShortcuts()
{
    // Goes through close(), so the keys take the same path as the title bar's button and reach
    // windowWillClose().
    const auto close = [this] { m_window->close(); };
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), m_window.get()), &QShortcut::activated, this, close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), m_window.get()), &QShortcut::activated, this, close);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), m_window.get()), &QShortcut::activated, this,
        [this] { m_quit(); });
}

// Places the window only if it is hidden or minimised; one already on show keeps the place the
// user gave it and is just brought to the front.
void SettingsWindowController::showWindow()
{
    if (!isWindowVisible()) {
        const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        // No screen is found when the pointer lies in a gap between screens. With no primary
        // screen either, the placing is skipped and the window is still shown.
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect available = screen->availableGeometry();
            // The window manager tells the frame's extents before the window is first shown.
            m_window->winId();
            // windowHandle() is null until the native window exists; the winId() call above
            // creates it.
            const QMargins frame = windowFrameExtents(*m_window->windowHandle());
            const QSize size = fittedWindowSize(m_window->size(), m_window->minimumSize(), frame, available);
            // Centres the window with its frame, so the title bar counts towards the height.
            const QPoint framePosition = centredWindowPosition(QRect(QPoint(), size.grownBy(frame)), available);
            // setGeometry() places the area inside the frame, hence the offset: a frame at (400,
            // 100) with 4 pixels at the left and 30 at the top puts the contents at (404, 130).
            m_window->setGeometry(QRect(framePosition + QPoint(frame.left(), frame.top()), size));
        }
        // Clears the minimised flag and leaves the other state flags alone.
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // Asked for on each call, so the plan is brought up to date whenever the window is brought up.
    // It does nothing while an account task is running.
    m_account->refreshAccountStatus();
}

// Qt counts a minimised window as visible, so that state is tested separately.
bool SettingsWindowController::isWindowVisible() const
{
    return m_window->isVisible() && !m_window->isMinimized();
}

void SettingsWindowController::setOnClose(std::function<void()> onClose)
{
    m_onClose = std::move(onClose);
}

void SettingsWindowController::setOnShortcutRecordingChanged(std::function<void(bool recording)> onRecordingChanged)
{
    m_onShortcutRecordingChanged = std::move(onRecordingChanged);
}

// The account section answers at once if it has no task left, so `ended` may run before this
// returns.
void SettingsWindowController::endTasks(std::function<void()> ended)
{
    m_account->endTasks(std::move(ended));
}

void SettingsWindowController::shortcutRecordingChanged()
{
    // Moving from one recorder to the other is one recording.
    const bool recording = m_shortcutButton->isRecording() || m_overlayShortcutButton->isRecording();
    // Skips reports that do not change the combined state: if one recorder ends while the other
    // already records, the owner hears nothing.
    if (recording == m_isRecordingShortcut)
        return;
    // Stored before the callback, so a change that the callback itself causes is compared with the
    // new state.
    m_isRecordingShortcut = recording;
    runCallback(m_onShortcutRecordingChanged, recording);
}

bool SettingsWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window.get() && event->type() == QEvent::Close)
        windowWillClose();
    // Watches without consuming: the base filter returns false and the window goes on to handle
    // its Close event.
    return QObject::eventFilter(watched, event);
}

// Runs before the window is hidden, so it is still visible when m_onClose is called. A sign-in in
// progress is dropped too; the next showWindow() finds no task and fetches the status again.
void SettingsWindowController::windowWillClose()
{
    m_account->cancelAccountTask();
    runCallback(m_onClose);
}

bool SettingsWindowController::openInDesktopBrowser(const QUrl& url)
{
    // The result tells whether the desktop took the address, not whether the page loaded.
    return QDesktopServices::openUrl(url);
}

void SettingsWindowController::quitApplication()
{
    QCoreApplication::quit();
}

} // namespace tarnwick
