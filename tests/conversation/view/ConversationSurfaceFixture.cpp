/*
 * Puts together the surfaces the conversation tests work on: a view model, a controller whose
 * renderings are counted, and a host window that takes the controller's root into its layout.
 * Widgets are looked up by object name on each access, so no pointer outlives a deleted widget.
 * Tests queue the backend's responses first and then type and press keys, which go straight to the
 * composer and settle the event loop afterwards.
 */
#include "ConversationSurfaceFixture.h"

#include "conversation/chrome/ConversationChromeViews.h"
#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/quickactions/ConversationQuickActionViews.h"
#include "conversation/quickactions/QuickActionChipView.h"
#include "conversation/text/ComposerTextView.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarnwick::test {

namespace {

// Searches the whole tree below the root for a widget that matches both type and name. It throws
// with the name when there is none, so a renamed widget fails its test with a clear message and
// not with a null pointer.
template <typename Widget> Widget& child(const QWidget& root, const QString& name)
{
    auto* found = root.findChild<Widget*>(name);
    if (!found)
        throw std::runtime_error("no widget " + name.toStdString());
    return *found;
}

// A controller for the view model whose renders are counted, in a window that is not shown yet.
Surface surfaceFor(const std::shared_ptr<ChatViewModel>& viewModel, ConversationSurfaceStyle style)
{
    Surface surface;
    surface.viewModel = viewModel;
    surface.controller = std::make_unique<ConversationViewController>(viewModel, style);
    surface.renders = std::make_unique<RenderCount>();
    // The handler holds the address of the counter, not of the surface. The surface is moved about
    // as it is returned, while the counter stays where it is on the heap.
    QObject::connect(surface.controller.get(), &ConversationViewController::messagesRebuilt,
        [count = surface.renders.get()] { ++count->rebuilds; });
    surface.window = std::make_unique<HostWindow>(surface.root());
    return surface;
}

} // namespace

HostWindow::HostWindow(QWidget& root) : elsewhere(new QLineEdit(this))
{
    elsewhere->setObjectName(u"elsewhere"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(elsewhere);
    // The layout makes the root a child of this window, so deleting the window deletes the root
    // and the widgets in it.
    layout->addWidget(&root);
    // With no margins and no spacing, adding the field's height leaves the root its own size: a
    // root of 400 and a field of 30 give 430.
    resize(root.width(), root.height() + elsewhere->sizeHint().height());
}

void HostWindow::keyPressEvent(QKeyEvent* event)
{
    // Qt passes a key on to the parent when the focused widget ignores it, so this counts the
    // Escapes that nothing inside the surface used.
    if (event->key() == Qt::Key_Escape)
        ++escapes;
    QWidget::keyPressEvent(event);
}

ComposerTextView& Surface::composer() const
{
    return child<ComposerTextView>(root(), u"inputTextView"_s);
}

QuickActionPickerOverlayView& Surface::picker() const
{
    return child<QuickActionPickerOverlayView>(root(), u"quickActionPickerView"_s);
}

QuickActionChipView& Surface::chip() const
{
    return child<QuickActionChipView>(root(), u"quickActionChipView"_s);
}

FirstMouseButton& Surface::sendButton() const
{
    return child<FirstMouseButton>(root(), u"sendButton"_s);
}

FirstMouseButton& Surface::modelPickerButton() const
{
    return child<FirstMouseButton>(root(), u"modelPickerButton"_s);
}

QWidget& Surface::composerChrome() const
{
    return child<ConversationComposerChromeView>(root(), u"composerChromeView"_s);
}

Surface ConversationSurfaceFixture::makeSurface(ConversationSurfaceStyle style, Conversation conversation, bool shown)
{
    const std::shared_ptr<ChatViewModel> viewModel = makeViewModel();
    // The chat is started before the controller exists, so the controller finds a conversation
    // from the beginning.
    if (conversation == Conversation::started)
        viewModel->perform(ChatViewActions::StartNewChat {});
    Surface surface = surfaceFor(viewModel, style);
    if (shown) {
        surface.window->show();
        // Keyboard focus needs an active window. An ASSERT cannot stand here, because it returns
        // without a value and this function returns a surface.
        EXPECT_TRUE(QTest::qWaitForWindowActive(surface.window.get()));
    }
    settle();
    return surface;
}

Surface ConversationSurfaceFixture::takeOver(const Surface& surface, ConversationSurfaceStyle style)
{
    // Shares the view model of the given surface and leaves the new window unshown.
    Surface second = surfaceFor(surface.viewModel, style);
    settle();
    return second;
}

void ConversationSurfaceFixture::settle()
{
    // Handling one event may queue further work, such as a rendering, so a single pass is not
    // enough. Four turns do not wait for the backend; tests use spinUntil or waitUntilIdle for
    // that.
    for (int turn = 0; turn < 4; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void ConversationSurfaceFixture::type(const Surface& surface, const QString& text)
{
    // The events are sent to the composer itself, whether or not it has the focus.
    QTest::keyClicks(&surface.composer(), text);
    settle();
}

void ConversationSurfaceFixture::press(const Surface& surface, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(&surface.composer(), key, modifiers);
    settle();
}

void ConversationSurfaceFixture::onHeldAnswer()
{
    // The stream sends "Partial" and then stays open at the hold named "end"; the completion event
    // goes out only after a release of that name.
    onResponses({FakeBackend::eventStreamHead(), FakeBackend::event(R"({"type":"response.created"})"), delta("Partial"),
        FakeBackend::Hold {"end"}, FakeBackend::event(R"({"type":"response.completed","response":{}})")});
}

QString ConversationSurfaceFixture::imagePath()
{
    // Repeated calls write the same file in the fixture's folder and return the same path.
    const QString path = m_folder.filePath(u"receipt.png"_s);
    QImage image(24, 16, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    image.save(path);
    return path;
}

} // namespace tarnwick::test
