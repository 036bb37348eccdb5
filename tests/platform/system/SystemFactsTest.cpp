/*
 * Checks the parsing of kernel release strings into version numbers, and the lookups of a
 * distribution name and a machine model from ordered lists of candidate files. Each case writes
 * its own small file with fileWith, so the quoting, missing files, blank contents and bad bytes
 * are all known in advance.
 */
#include "platform/system/SystemFacts.h"
#include "platform/system/SystemVersion.h"

#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tolvane;

using test::fileWith;

// Up to three leading numbers are read. The first part that is not a number ends the parse, and
// the remaining fields stay 0: "6.9-rc3" gives 6.9.0, "6.x.2" gives 6.0.0, and "x.1.2" or an empty
// string give 0.0.0.
TEST(SystemVersion, KernelReleasesGiveTheirLeadingNumbers) {
    const struct {
        const char* release;
        SystemVersion version;
    } cases[] = {{"6.1.0-18-amd64", {6, 1, 0}},
                 {"5.15.153.1-microsoft-standard-WSL2", {5, 15, 153}},
                 {"6.8", {6, 8, 0}},
                 {"6.9-rc3", {6, 9, 0}},
                 {"4.19.0+", {4, 19, 0}},
                 {"", {0, 0, 0}},
                 {"x.1.2", {0, 0, 0}},
                 {"6.x.2", {6, 0, 0}}};
    for (const auto& c : cases)
        EXPECT_EQ(SystemVersion::ofKernelRelease(c.release), c.version) << c.release;
    // Reads the kernel the tests run on, so only a loose lower bound on the major number can be
    // checked.
    EXPECT_GT(SystemVersion::running().major, 2);
}

TEST(SystemFacts, DistributionNameComesFromTheFirstOsReleaseFileThatExists) {
    const auto pretty =
        fileWith("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    const auto nameOnly = fileWith("# comment\nID=arch\nNAME=Arch\\ Linux\n");
    const auto quoted = fileWith("PRETTY_NAME='It''s \"odd\"'\r\n");
    const auto escaped = fileWith("PRETTY_NAME=\"A \\\"quoted\\\" \\$name\"\n");
    const auto neither = fileWith("ID=void\nPRETTY_NAME=\"\"\n");
    const auto missing = test::freshFolder() / "absent";

    using SystemFacts::distributionName;
    // PRETTY_NAME is preferred over NAME when both are present.
    EXPECT_EQ(distributionName({pretty}), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(distributionName({missing, pretty}), "Debian GNU/Linux 12 (bookworm)");
    // An unquoted value keeps its backslash as written.
    EXPECT_EQ(distributionName({nameOnly}), "Arch\\ Linux");
    // Inside single quotes the text is kept literally, including the doubled quote and the double
    // quotes. Inside double quotes, as the next case shows, \" and \$ are unescaped.
    EXPECT_EQ(distributionName({quoted}), "It''s \"odd\"");
    EXPECT_EQ(distributionName({escaped}), "A \"quoted\" $name");
    // The first file that exists is the distribution's word, even when it names nothing.
    EXPECT_EQ(distributionName({neither, pretty}), std::nullopt);
    // A list with no existing file gives no name at all.
    EXPECT_EQ(distributionName({missing}), std::nullopt);
}

TEST(SystemFacts, ModelIdentifierIsTheFirstNameTheFirmwareGives) {
    const auto dmi = fileWith("ThinkPad X1 Carbon Gen 9\n");
    // The 31-byte string ends in a NUL byte, which is not part of the returned name.
    const auto deviceTree = fileWith(std::string("Raspberry Pi 4 Model B Rev 1.4\0", 31));
    const auto blank = fileWith("\n");
    const auto startsWithZero = fileWith(std::string("\0junk", 5));
    const auto badBytes = fileWith("Box \xff\n");
    const auto missing = test::freshFolder() / "absent";

    using SystemFacts::modelIdentifier;
    EXPECT_EQ(modelIdentifier({dmi, deviceTree}), "ThinkPad X1 Carbon Gen 9");
    EXPECT_EQ(modelIdentifier({missing, deviceTree}), "Raspberry Pi 4 Model B Rev 1.4");
    // Files that are blank or that start with a NUL byte are skipped, and the lookup moves on to
    // the next file.
    EXPECT_EQ(modelIdentifier({blank, startsWithZero, deviceTree}), "Raspberry Pi 4 Model B Rev 1.4");
    // The invalid byte 0xff is replaced by U+FFFD, encoded in UTF-8 as EF BF BD.
    EXPECT_EQ(modelIdentifier({badBytes}), "Box \xef\xbf\xbd");
    // "unknown" is returned when no file gives a name, including for an empty list.
    EXPECT_EQ(modelIdentifier({missing, blank}), "unknown");
    EXPECT_EQ(modelIdentifier({}), "unknown");
}
