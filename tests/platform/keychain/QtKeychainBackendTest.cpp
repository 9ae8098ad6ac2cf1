#include "platform/keychain/KeychainError.h"
#include "platform/keychain/OwnSessionBus.h"
#include "platform/keychain/StandInWallet.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace tarnwick {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

// No Secret Service on this bus: a read that qtkeychain answers through libsecret fails, one that it
// answers through the stand-in wallet finds nothing.
const bool ownBus = (test::useOwnSessionBus(), true);

struct DesktopCase {
    const char* name;
    QList<std::pair<QString, QString>> environment;
    bool walletRunning;
    const char* backend;
};

// What the probe printed: the store it took qtkeychain to use, and what its read gave.
QStringList probe(const DesktopCase& desktopCase)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Variables of the session the tests run in would otherwise leak into a case, above all into
    // NoDesktop, which sets none itself.
    for (const char* variable : test::desktopVariables())
        environment.remove(QString::fromLatin1(variable));
    for (const auto& [variable, value] : desktopCase.environment)
        environment.insert(variable, value);
    QProcess process;
    process.setProcessEnvironment(environment);
    // Error output goes to the test's own, so the standard output read below holds only the
    // probe's answer.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(TARNWICK_KEYCHAIN_PROBE), {});
    // A probe that does not start, takes over 10 seconds or exits with a non-zero code gives a
    // list of one string, so the caller's check for two words fails and prints that string.
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return {u"probe failed"_s};
    return QString::fromUtf8(process.readAllStandardOutput()).split(u' ');
}

class QtKeychainBackend : public ::testing::TestWithParam<DesktopCase> { };

// The pick this process makes agrees with the store qtkeychain 0.13 really used: the stand-in
// wallet was opened exactly when the pick is KWallet, and only then is a missing item "nothing".
TEST_P(QtKeychainBackend, PickedAsQtkeychainPicksIt)
{
    const DesktopCase& desktopCase = GetParam();
    // Has to live past the probe: it answers the probe's calls, and its call log is read
    // afterwards.
    const auto wallet = desktopCase.walletRunning ? std::make_unique<test::StandInWallet>() : nullptr;
    const QStringList printed = probe(desktopCase);
    // Has to be an ASSERT, since the lines below index both words.
    ASSERT_EQ(printed.size(), 2) << printed.join(u' ').toStdString();
    EXPECT_EQ(printed[0], QString::fromLatin1(desktopCase.backend));
    const bool walletOpened = wallet && wallet->calls().contains(u"open"_s);
    EXPECT_EQ(walletOpened, printed[0] == u"kwallet"_s);
    EXPECT_EQ(printed[1].trimmed(), walletOpened ? u"nothing"_s : QString::number(KeychainError::notAvailable));
}

const QString xdgCurrentDesktop = u"XDG_CURRENT_DESKTOP"_s;
const QString kdeSessionVersion = u"KDE_SESSION_VERSION"_s;
const QString desktopSession = u"DESKTOP_SESSION"_s;
const QString kdeFullSession = u"KDE_FULL_SESSION"_s;
const QString gnomeSessionID = u"GNOME_DESKTOP_SESSION_ID"_s;

// Together the cases fix an order of precedence. A known XDG_CURRENT_DESKTOP decides first and is
// compared as a whole, so ubuntu:KDE does not count as KDE. After an unknown one DESKTOP_SESSION
// is used, and KDE_FULL_SESSION gives way to both an Xfce session and a GNOME session ID. Version
// 5 without a running wallet gives secretService, as does version 6 even with one.
INSTANTIATE_TEST_SUITE_P(Desktops, QtKeychainBackend,
    ::testing::Values(
        DesktopCase {"PlasmaFive", {{xdgCurrentDesktop, u"KDE"_s}, {kdeSessionVersion, u"5"_s}}, true, "kwallet"},
        DesktopCase {"PlasmaFiveWithoutWallet", {{xdgCurrentDesktop, u"KDE"_s}, {kdeSessionVersion, u"5"_s}}, false,
            "secretService"},
        DesktopCase {"PlasmaSix", {{xdgCurrentDesktop, u"KDE"_s}, {kdeSessionVersion, u"6"_s}}, true, "secretService"},
        DesktopCase {"KDEFour", {{xdgCurrentDesktop, u"KDE"_s}, {kdeSessionVersion, u"4"_s}}, true, "kwallet"},
        DesktopCase {
            "DesktopList", {{xdgCurrentDesktop, u"ubuntu:KDE"_s}, {kdeSessionVersion, u"5"_s}}, true, "secretService"},
        DesktopCase {"GNOME",
            {{xdgCurrentDesktop, u"GNOME"_s}, {kdeSessionVersion, u"5"_s}, {desktopSession, u"kde"_s}}, true,
            "secretService"},
        DesktopCase {"UnknownDesktopKDESession",
            {{xdgCurrentDesktop, u"X-Other"_s}, {desktopSession, u"kde"_s}, {kdeSessionVersion, u"5"_s}}, true,
            "kwallet"},
        DesktopCase {"KDEFourSession", {{desktopSession, u"kde4"_s}}, true, "kwallet"},
        DesktopCase {"XfceSession",
            {{desktopSession, u"xfce4"_s}, {kdeFullSession, u"true"_s}, {kdeSessionVersion, u"5"_s}}, true,
            "secretService"},
        DesktopCase {"XubuntuSession",
            {{desktopSession, u"xubuntu"_s}, {kdeFullSession, u"true"_s}, {kdeSessionVersion, u"5"_s}}, true,
            "secretService"},
        DesktopCase {"GNOMESessionID",
            {{gnomeSessionID, u"this-is-deprecated"_s}, {kdeFullSession, u"true"_s}, {kdeSessionVersion, u"5"_s}}, true,
            "secretService"},
        DesktopCase {"KDEFullSession", {{kdeFullSession, u"true"_s}, {kdeSessionVersion, u"5"_s}}, true, "kwallet"},
        DesktopCase {"NoDesktop", {}, true, "secretService"}),
    test::CaseName());

} // namespace
} // namespace tarnwick
