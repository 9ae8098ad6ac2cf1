/*
 * Checks that screen recording counts as permitted only on the xcb platform with an executable
 * file as the capture program. Each case prepares the program's path in a fresh temporary folder,
 * then builds a provider from that path and a platform name and asks it. The answers about system
 * settings are expected to be false in every case.
 */
#include "platform/permission/X11ScreenRecordingPermissionProvider.h"
#include "support/CaseName.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

enum class Program { executable, notExecutable, directory, missing };

struct PermissionCase {
    const char* name;
    // The name of a Qt platform plugin; xcb is the one for X11.
    const char* platform;
    Program program;
    bool granted;
};

class PermissionTest : public testing::TestWithParam<PermissionCase> { };

TEST_P(PermissionTest, GrantedOnX11WithAnExecutableCaptureProgram)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tarnwick-screencapture"));
    switch (GetParam().program) {
    case Program::executable:
    case Program::notExecutable: {
        test::writeFile(path, "#!/bin/sh\n");
        const auto readWrite = QFile::ReadOwner | QFile::WriteOwner;
        // Sets the mode in both cases, so the result does not depend on the one writeFile leaves.
        // The two differ only in the owner's execute bit.
        QFile::setPermissions(
            path, GetParam().program == Program::executable ? readWrite | QFile::ExeOwner : readWrite);
        break;
    }
    case Program::directory:
        // Directories normally carry execute bits too, so a check of those bits alone would take
        // this for a program.
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("tarnwick-screencapture")));
        break;
    case Program::missing:
        break;
    }

    X11ScreenRecordingPermissionProvider provider(path, QString::fromLatin1(GetParam().platform));
    EXPECT_EQ(provider.hasPermission(), GetParam().granted);
    EXPECT_FALSE(provider.hasSystemSettings()) << "X11 has no setting for it";
    EXPECT_FALSE(provider.openSystemSettings());
}

// Each refused case differs from the granted one in a single point, either the platform or the
// program.
INSTANTIATE_TEST_SUITE_P(Cases, PermissionTest,
    testing::Values(PermissionCase {"x11", "xcb", Program::executable, true},
        PermissionCase {"wayland", "wayland", Program::executable, false},
        PermissionCase {"offscreen", "offscreen", Program::executable, false},
        PermissionCase {"notExecutable", "xcb", Program::notExecutable, false},
        PermissionCase {"directory", "xcb", Program::directory, false},
        PermissionCase {"missing", "xcb", Program::missing, false}),
    test::CaseName());

} // namespace
} // namespace tarnwick
