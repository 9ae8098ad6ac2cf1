// Starts the tarnwick program 20 times on the session's X server and prints the medians of the time
// from the start to its tray icon on screen, of its resident memory once idle after the start, and
// of the time from the Quick Chat shortcut's key press at the X server to the overlay on screen,
// the first time and again once it was hidden.
// Needs an X display with a tray host: scripts/bench runs it inside the test session.
// --program=PATH measures another build of the program, to compare two builds under the same load.
#include "XTestKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// An even count, so each median below is the mean of the two middle runs.
constexpr int runs = 20;
// Applies separately to the wait for the tray icon and to each overlay toggle.
constexpr qint64 livenessLimitMs = 10'000;
constexpr unsigned long idleMs = 2'000;

// The second argument of 0 asks the server to create the atom if no client has named it yet, so
// the lookup works before the program has started. A failed request gives XCB_NONE.
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // xcb allocates replies with malloc and leaves them to the caller, hence the free here and
    // after each reply below.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return value;
}

// The startup wait searches at any depth, because a tray host embeds the icon in a window of its
// own. The overlay wait looks at the root's children only, so that the embedded icon, which stays
// on screen, does not count as the overlay.
enum class Depth { topLevel, any };

// Whether a viewable window of the process sits below `window`: anywhere, or as its child.
bool hasViewableWindowOf(
    xcb_connection_t* connection, xcb_window_t window, quint32 pid, xcb_atom_t pidAtom, Depth depth = Depth::any)
{
    // Windows come and go while the tree is walked; one that vanished since it was listed gives no
    // reply and counts as having no children.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (!tree)
        return false;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    bool found = false;
    for (int index = 0; index < count && !found; ++index) {
        // The length of 1 is in 32-bit units, so a present property yields 4 bytes. A missing one,
        // or one of another type, yields 0 bytes, and the size check keeps its value from being
        // read.
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, children[index], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        const bool ours = property && xcb_get_property_value_length(property) == 4
            && *static_cast<const quint32*>(xcb_get_property_value(property)) == pid;
        std::free(property);
        if (ours) {
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, children[index]), nullptr);
            // Viewable means that the window and all its ancestors are mapped; a mapped window
            // inside an unmapped parent does not count.
            found = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
        }
        // Also descends into the process's own windows when they are not viewable themselves, and
        // into other clients' windows.
        if (!found && depth == Depth::any)
            found = hasViewableWindowOf(connection, children[index], pid, pidAtom, depth);
    }
    // `children` points into this reply, so it is freed only after the loop.
    std::free(tree);
    return found;
}

// Takes the number from a line such as "VmRSS:   30720 kB": cutting six characters and trimming
// leaves "30720 kB", whose first word is 30720. The caller divides by 1024, which makes 30 MB.
std::optional<long> residentKilobytes(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    }
    return std::nullopt;
}

// Milliseconds from pressing Ctrl+Shift+Space at the server until a top-level window of the
// process is (`shown`) or is not on screen; nothing after the liveness limit.
std::optional<double> overlayToggleMs(
    xcb_connection_t* connection, xcb_window_t root, quint32 pid, xcb_atom_t pidAtom, bool shown)
{
    // Started before the keys are sent, so the result includes sending them and the server's round
    // trips for each look at the window tree.
    QElapsedTimer clock;
    clock.start();
    bench::pressChord(connection, {bench::controlKeycode, bench::shiftKeycode, bench::spaceKeycode});
    while (hasViewableWindowOf(connection, root, pid, pidAtom, Depth::topLevel) != shown) {
        if (clock.elapsed() > livenessLimitMs)
            return std::nullopt;
        // A short pause between looks, which adds about its own length to the measured time at
        // most per look.
        QThread::usleep(100);
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Sorts its own copy and needs at least one value. With 20 values the indexes are 10 and 9, the
// two middle ones; with 5 both are 2, so the middle value is averaged with itself.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return (values[values.size() / 2] + values[(values.size() - 1) / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even when it fails, so the error has to be asked
    // for. Having no display ends the benchmark with success, as there is nothing to measure.
    if (xcb_connection_has_error(connection)) {
        std::printf("app_startup_benchmark: no X display; run it inside scripts/test-session\n");
        return 0;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t pidAtom = atom(connection, "_NET_WM_PID");
    QString program = QStringLiteral(TARNWICK_BENCH_PROGRAM);
    for (const QString& argument : QCoreApplication::arguments()) {
        // 10 is the length of "--program="; if the option is repeated, the last one wins.
        if (argument.startsWith(u"--program="_s))
            program = argument.sliced(10);
    }

    std::vector<double> startMs;
    std::vector<double> residentMb;
    std::vector<double> firstOverlayMs;
    std::vector<double> laterOverlayMs;
    for (int run = 0; run < runs; ++run) {
        // A new home for each run, so that no start finds settings left there by an earlier one.
        // It is declared before the process and therefore outlives it in each pass, also on an
        // early return.
        QTemporaryDir folder;
        QDir(folder.path()).mkpath(u"runtime"_s);
        QFile::setPermissions(folder.filePath(u"runtime"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Starts from the session's own environment so that DISPLAY still leads the program to the
        // same X server.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, folder.path());
        environment.insert(u"XDG_CONFIG_HOME"_s, folder.filePath(u"config"_s));
        environment.insert(u"XDG_RUNTIME_DIR"_s, folder.filePath(u"runtime"_s));
        QProcess tarnwick;
        tarnwick.setProcessEnvironment(environment);

        QElapsedTimer clock;
        clock.start();
        tarnwick.start(program, {});
        if (!tarnwick.waitForStarted()) {
            std::printf("cannot start %s\n", qPrintable(program));
            return 1;
        }
        // _NET_WM_PID holds a 32-bit value, so the process id is narrowed once here for the
        // comparisons.
        const auto pid = static_cast<quint32>(tarnwick.processId());
        while (!hasViewableWindowOf(connection, root, pid, pidAtom)) {
            if (clock.elapsed() > livenessLimitMs || tarnwick.state() != QProcess::Running) {
                std::printf("no tray icon after %lld ms: %s\n", static_cast<long long>(clock.elapsed()),
                    tarnwick.readAllStandardError().constData());
                return 1;
            }
            QThread::usleep(500);
        }
        startMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        // Lets the start finish before memory is read. The reading comes before the first
        // shortcut, so it does not include what showing the overlay allocates.
        QThread::msleep(idleMs);
        if (const std::optional<long> kilobytes = residentKilobytes(tarnwick.processId()))
            residentMb.push_back(static_cast<double>(*kilobytes) / 1024);
        // The same chord shows and hides the overlay, so these three steps must stay in this
        // order: show, hide, show again. A timeout in one skips the key presses that follow.
        const std::optional<double> first = overlayToggleMs(connection, root, pid, pidAtom, true);
        const bool hidden = first && overlayToggleMs(connection, root, pid, pidAtom, false);
        // `first` only fills the place when hiding failed; the check below then ends the benchmark
        // before it can be recorded.
        const std::optional<double> later = hidden ? overlayToggleMs(connection, root, pid, pidAtom, true) : first;
        if (!first || !hidden || !later) {
            std::printf("the Quick Chat shortcut did not show and hide the overlay\n");
            return 1;
        }
        firstOverlayMs.push_back(*first);
        laterOverlayMs.push_back(*later);
        // Waits for the program to end before its folder is removed and the next run starts.
        tarnwick.terminate();
        tarnwick.waitForFinished();
    }
    xcb_disconnect(connection);

    std::printf("%d starts of %s\n", runs, qPrintable(program));
    std::printf("  start to tray icon on screen: median %.1f ms (goal at most 200 ms)\n", median(startMs));
    std::printf("  resident memory %lu s after the start: median %.1f MB (goal at most 30 MB)\n", idleMs / 1000,
        median(residentMb));
    std::printf("  Quick Chat shortcut to overlay on screen, first time: median %.1f ms (goal under 10 ms)\n",
        median(firstOverlayMs));
    std::printf("  Quick Chat shortcut to overlay on screen, shown again: median %.1f ms (goal under 10 ms)\n",
        median(laterOverlayMs));
    return 0;
}
