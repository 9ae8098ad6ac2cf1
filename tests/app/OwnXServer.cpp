/*
 * Runs helper programs and a private X server for tests, reads that server's pixels over xcb and
 * redirects the X tools the test starts. The server's display name comes from its own standard
 * output and goes into the environment handed to programs that should run on it. Each grab opens a
 * connection of its own, so it works without a Qt connection to that display.
 */
#include "app/OwnXServer.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace tarnwick::test {

ChildProcess::ChildProcess(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    m_process.setProcessEnvironment(environment);
    m_process.start(program, arguments);
}

ChildProcess::~ChildProcess()
{
    // Kill only sends the signal; the wait reaps the process, so it is gone before the QProcess
    // member is destroyed.
    m_process.kill();
    m_process.waitForFinished();
}

OwnXServer::OwnXServer(const QProcessEnvironment& environment, QSize size)
    : m_xvfb(QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()), QStringLiteral("-nolisten"),
            QStringLiteral("tcp")},
        environment)
{
    // With -displayfd 1 the server picks a free number and prints it once it is ready, so "99\n"
    // becomes ":99". After 20 seconds without output the name stays empty.
    if (m_xvfb.process().waitForReadyRead(20'000))
        m_display = QStringLiteral(":") + QString::fromLatin1(m_xvfb.process().readAllStandardOutput().trimmed());
    m_environment = environment;
    m_environment.insert(QStringLiteral("DISPLAY"), m_display);
}

QImage OwnXServer::grab(const QRect& area) const
{
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(m_display.toLatin1().constData(), nullptr), &xcb_disconnect);
    // xcb_connect returns an object even on failure, and that object must still be disconnected,
    // which the owner does on this return too.
    if (xcb_connection_has_error(connection.get()))
        return {};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
    const xcb_get_image_cookie_t cookie = xcb_get_image(connection.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
        static_cast<int16_t>(area.x()), static_cast<int16_t>(area.y()), static_cast<uint16_t>(area.width()),
        static_cast<uint16_t>(area.height()), ~0U);
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(connection.get(), cookie, nullptr), &std::free);
    // A depth-24 screen keeps 32 bits a pixel, blue first.
    const qsizetype bytes = qsizetype(area.width()) * area.height() * 4;
    // The length check keeps QImage from reading past the reply: a 10x10 area needs 400 bytes.
    if (!reply || reply->depth != 24 || xcb_get_image_data_length(reply.get()) < bytes)
        return {};
    // QImage only borrows the reply's memory, which is freed on return, so the pixels must be
    // copied out.
    return QImage(xcb_get_image_data(reply.get()), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32)
        .copy();
}

XToolsDisplay::XToolsDisplay(const QString& display) : m_previous(qgetenv("DISPLAY"))
{
    qputenv("DISPLAY", display.toLatin1());
}

XToolsDisplay::~XToolsDisplay()
{
    qputenv("DISPLAY", m_previous);
}

} // namespace tarnwick::test
