/*
 * Gives widget tests a fixed look and turns widgets into pictures. A theme becomes a palette that
 * is set on the whole application, and the posted change events are delivered at once so that
 * widgets are up to date before they are drawn. Rendering goes to an off-screen image, which can
 * be saved under the name of the running test. Style, palette and font are global state, so a
 * change lasts until the look is pinned again.
 */
#include "WidgetPictures.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QLayout>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace test {

void PrintTo(Theme theme, std::ostream* out)
{
    *out << (theme == Theme::light ? "light" : theme == Theme::dark ? "dark" : "breezeDark");
}

QPalette breezeDarkPalette()
{
    const QColor window(0x31, 0x36, 0x3b);
    const QColor base(0x23, 0x26, 0x29);
    const QColor text(0xef, 0xf0, 0xf1);
    // The arguments are, in order, window text, button, light, dark, mid, text, bright text, base
    // and window.
    QPalette breeze(
        text, window, window.lighter(150), window.darker(200), window.darker(150), text, Qt::white, base, window);
    breeze.setColor(QPalette::AlternateBase, QColor(0x2c, 0x30, 0x34));
    breeze.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    breeze.setColor(QPalette::HighlightedText, text);
    breeze.setColor(QPalette::Link, QColor(0x1d, 0x99, 0xf3));
    breeze.setColor(QPalette::LinkVisited, QColor(0x9b, 0x59, 0xb6));
    // Black at about half opacity: on the dark base colour this placeholder text is hard to see.
    breeze.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128));
    // This has to follow any setColor without a group for the same role, because that sets all
    // groups, the disabled one included.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        breeze.setColor(QPalette::Disabled, role, QColor(0x6e, 0x71, 0x75));
    return breeze;
}

QPalette palette(Theme theme)
{
    if (theme == Theme::breezeDark)
        return breezeDarkPalette();
    if (theme == Theme::light) {
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        // The palette is returned by value, so it stays valid when the temporary style is deleted.
        return fusion->standardPalette();
    }
    const QColor window(0x2b, 0x2b, 0x2e);
    const QColor base(0x1e, 0x1e, 0x20);
    const QColor text(0xe8, 0xe8, 0xea);
    QPalette dark;
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window.lighter(115));
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window.lighter(120));
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::BrightText, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Link, QColor(0x78, 0xae, 0xff));
    dark.setColor(QPalette::LinkVisited, QColor(0xc0, 0x9c, 0xff));
    dark.setColor(QPalette::ToolTipBase, base);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
    dark.setColor(QPalette::Mid, window.lighter(160));
    dark.setColor(QPalette::Dark, window.darker(140));
    dark.setColor(QPalette::Light, window.lighter(180));
    dark.setColor(QPalette::Shadow, Qt::black);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, QColor(0x76, 0x76, 0x7a));
    return dark;
}

void pinWidgetLook()
{
    // The style is replaced only when another one is active, which spares the widgets a needless
    // change before each test. The application takes ownership of the new one.
    if (QApplication::style()->name() != QStringLiteral("fusion"))
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Also undoes a theme that an earlier test applied.
    applyTheme(Theme::light);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    QApplication::setFont(font);
    // Font changes are posted like palette changes; without this, widgets could still be laid out
    // for the old font.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationFontChange);
}

void applyTheme(Theme theme)
{
    QApplication::setPalette(palette(theme));
    // Qt posts the change to the widgets; deliver it now, as the event loop would.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
}

QImage renderWidget(QWidget& widget)
{
    widget.ensurePolished();
    // A widget that was never shown may have a pending layout; activating it puts the children in
    // place before they are drawn.
    if (widget.layout())
        widget.layout()->activate();
    const qreal ratio = widget.devicePixelRatioF();
    // The image is sized in device pixels: a widget of 100 x 40 at ratio 2 needs 200 x 80. Setting
    // the ratio on the image afterwards lets painting go on in logical coordinates.
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // No window background: what the widgets leave unpainted stays transparent.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QString savePicture(const QImage& image, const QString& suffix)
{
    const QString folder = QStringLiteral(TARNWICK_TEST_PICTURES_DIR);
    QDir().mkpath(folder);
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test there is no test info, and the plain name is used.
    QString name = info ? QString::fromUtf8(info->test_suite_name()) + u'.' + QString::fromUtf8(info->name())
                        : QStringLiteral("picture");
    if (!suffix.isEmpty())
        name += u'-' + suffix;
    // At ratio 2 the name ends in "@2x", which keeps it apart from the picture at ratio 1.
    if (image.devicePixelRatio() > 1)
        name += QStringLiteral("@%1x").arg(image.devicePixelRatio());
    // Names of parameterized tests contain slashes, which would otherwise point into subfolders:
    // "Paths/Suite.Test/case" becomes "Paths_Suite.Test_case".
    name.replace(u'/', u'_');
    const QString path = folder + u'/' + name + QStringLiteral(".png");
    // An earlier picture of the same name is overwritten, so a test that saves several needs a
    // different suffix for each.
    image.save(path);
    return path;
}

QString saveWidgetPicture(QWidget& widget, const QString& suffix)
{
    return savePicture(renderWidget(widget), suffix);
}

} // namespace test
