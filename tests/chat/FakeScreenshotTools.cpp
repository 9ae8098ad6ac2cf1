/*
 * Sets up a temporary folder with a sample picture and writes executable shell scripts into it on
 * request. The constructor must succeed first, because savingPNG bakes the sample's path into its
 * script.
 */
#include "FakeScreenshotTools.h"

#include <QFile>
#include <QImage>

#include <stdexcept>

namespace tarnwick::test {

FakeScreenshotTools::FakeScreenshotTools()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    if (!m_dir.isValid() || !image.save(samplePNG()))
        throw std::runtime_error("cannot prepare the fake screenshot tools");
}

QString FakeScreenshotTools::script(const QString& name, const QString& body) const
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + body.toUtf8() + '\n') < 0)
        throw std::runtime_error("cannot write a fake screenshot tool");
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QString FakeScreenshotTools::savingPNG() const
{
    return script(QStringLiteral("saving-png"), QStringLiteral("cp '%1' \"$3\"").arg(samplePNG()));
}

QString FakeScreenshotTools::hanging() const
{
    // The id is written to a side file and then renamed, so the marker never appears half written.
    // With exec, sleep takes over the shell's process id, so the recorded id is the one to signal.
    return script(QStringLiteral("hanging"),
        QStringLiteral("echo $$ > '%1.tmp' && mv '%1.tmp' '%1'\nexec sleep 600").arg(startedMarker()));
}

QString FakeScreenshotTools::startedMarker() const
{
    return m_dir.filePath(QStringLiteral("started"));
}

QString FakeScreenshotTools::samplePNG() const
{
    return m_dir.filePath(QStringLiteral("sample.png"));
}

} // namespace tarnwick::test
