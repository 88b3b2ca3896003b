/*
 * Tests AppPaths, which builds file names next to the executable by replacing only the final
 * extension of its name. setExecutableForTesting sets the folder and, optionally, the base name,
 * and exeFolder, exePathWith and inExeFolder all follow it.
 */
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

TEST(AppPaths, ExtensionOfTheFileNameIsReplaced) {
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"/opt/cad/MIRTEX", "/opt/cad/MIRTEX.ini"},
        {"/opt/cad/MIRTEX.exe", "/opt/cad/MIRTEX.ini"},
        {"/opt/cad/MIRTEX2", "/opt/cad/MIRTEX2.ini"},
        {"/opt/cad/mirtex.v2.bin", "/opt/cad/mirtex.v2.ini"},  // only the last extension
        {"/opt/cad.d/MIRTEX", "/opt/cad.d/MIRTEX.ini"},        // a dot in a folder is no extension
        {"/opt/cad/.mirtex", "/opt/cad/.mirtex.ini"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppPaths::replaceExtension(QString::fromUtf8(c.path), ".ini"), QString::fromUtf8(c.expected))
            << c.path;
}

TEST(AppPaths, NamesFollowTheExecutable) {
    // A root of this platform: "/" on Linux, the system drive's on Windows.
    const QString root = QDir::rootPath();
    AppPaths::setExecutableForTesting(root + "srv/second", "CADLINK");
    EXPECT_EQ(AppPaths::exeFolder(), root + "srv/second/");
    EXPECT_EQ(AppPaths::exePathWith(".ini"), root + "srv/second/CADLINK.ini");
    EXPECT_EQ(AppPaths::exePathWith(".tsv"), root + "srv/second/CADLINK.tsv");
    EXPECT_EQ(AppPaths::exePathWith(".bmp"), root + "srv/second/CADLINK.bmp");
    EXPECT_EQ(AppPaths::inExeFolder("source.png"), root + "srv/second/source.png");
    // With no name given, the base name falls back to MIRTEX while the folder still changes.
    AppPaths::setExecutableForTesting(root + "srv/first");
    EXPECT_EQ(AppPaths::exePathWith(".ini"), root + "srv/first/MIRTEX.ini");
}
