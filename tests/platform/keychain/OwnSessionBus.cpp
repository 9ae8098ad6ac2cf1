/*
 * Starts a dbus-daemon as a child process and makes its address the session bus of this one. The
 * configuration is written to a temporary folder, and a pipe carries the address back from the
 * daemon. The call returns only after an address was read; a failed step it checks for aborts the
 * process with a message.
 */
#include "platform/keychain/OwnSessionBus.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnwick::test {

namespace {

// Anyone on the bus may own any name and call anything.
QByteArray busConfiguration(const QByteArray& socketFolder)
{
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:dir="
        + socketFolder
        + "</listen>\n"
          "  <auth>EXTERNAL</auth>\n"
          "  <policy context=\"default\">\n"
          "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
          "    <allow eavesdrop=\"true\"/>\n"
          "    <allow own=\"*\"/>\n"
          "  </policy>\n"
          "</busconfig>\n";
}

[[noreturn]] void giveUp(const char* what)
{
    std::fprintf(stderr, "own session bus: %s\n", what);
    std::abort();
}

struct BusDaemon {
    pid_t pid = -1;

    BusDaemon() = default;
    BusDaemon(const BusDaemon&) = delete;
    BusDaemon& operator=(const BusDaemon&) = delete;
    ~BusDaemon()
    {
        // The guard matters: kill() with -1 would signal every process it may reach.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

} // namespace

void useOwnSessionBus()
{
    // Statics are destroyed in reverse order, so the daemon has ended before the folder with its
    // socket is removed.
    static QTemporaryDir folder;
    static BusDaemon daemon;
    if (!folder.isValid())
        giveUp("no temporary folder");
    const QByteArray configPath = QFile::encodeName(folder.filePath(QStringLiteral("bus.conf")));
    QFile config(QFile::decodeName(configPath));
    if (!config.open(QIODevice::WriteOnly) || config.write(busConfiguration(QFile::encodeName(folder.path()))) < 0)
        giveUp("cannot write the configuration");
    config.close();

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        giveUp("no pipe");
    const std::string configArgument = "--config-file=" + configPath.toStdString();
    // The child inherits the write end across exec, so its descriptor number is enough to tell the
    // daemon where to write.
    const std::string addressArgument = "--print-address=" + std::to_string(pipeEnds[1]);
    const pid_t parent = getpid();
    daemon.pid = fork();
    if (daemon.pid < 0)
        giveUp("cannot fork");
    if (daemon.pid == 0) {
        // The daemon goes with this process, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would ever come; a changed parent
        // reveals that.
        if (getppid() != parent)
            _exit(1);
        close(pipeEnds[0]);
        execlp("dbus-daemon", "dbus-daemon", configArgument.c_str(), "--nofork", addressArgument.c_str(),
            static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit skips the static destructors, which would otherwise
        // delete the parent's folder.
        _exit(127);
    }
    // While this copy of the write end stayed open, the loop below would never see the end of the
    // pipe after a failed start.
    close(pipeEnds[1]);

    // The daemon writes its address and a line break once it listens; it closes the pipe if it fails.
    QByteArray address;
    char byte = 0;
    while (read(pipeEnds[0], &byte, 1) == 1 && byte != '\n')
        address.append(byte);
    close(pipeEnds[0]);
    if (address.isEmpty())
        giveUp("dbus-daemon did not start");
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
}

} // namespace tarnwick::test
