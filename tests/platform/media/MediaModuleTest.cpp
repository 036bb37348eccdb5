#include "platform/media/MediaModule.h"

#include "fixtures/TestEnvironment.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <string>

using namespace tolvane;

namespace {

/** What load() throws for `file`; empty when it loaded. */
std::string whyNotLoaded(const std::filesystem::path& file) {
    try {
        MediaModule::load(file);
        return {};
    } catch (const MediaModuleError& error) {
        return error.what();
    }
}

} // namespace

TEST(MediaModule, LiesInLibTolvaneBesideTheProgramsFolder) {
    EXPECT_EQ(MediaModule::location("/usr/bin/Tolvane"), "/usr/lib/tolvane/libtolvane-media.so");
    EXPECT_EQ(MediaModule::location("/opt/t/bin/../bin/tolvane-tests"),
              "/opt/t/lib/tolvane/libtolvane-media.so");
    // The build tree keeps the installed layout, so the same rule finds the module there.
    const auto built = MediaModule::location(test::binaryDir() / "bin/Tolvane");
    EXPECT_TRUE(std::filesystem::is_regular_file(built)) << built;
    EXPECT_EQ(whyNotLoaded(built), "");
}

TEST(MediaModule, ThatCannotBeLoadedIsAnErrorThatNamesTheFileAndWhatToDo) {
    const auto folder = test::freshFolder("lib");
    const auto missing = folder / "libtolvane-media.so";
    const auto text = folder / "libtolvane-text.so";
    FileIO::writeAtomically(text, "not a library");
    // A real shared library, but without the module's entry.
    const std::filesystem::path other = "libm.so.6";
    for (const auto& file : {missing, text, other}) {
        SCOPED_TRACE(file.string());
        const auto why = whyNotLoaded(file);
        EXPECT_EQ(why.rfind("cannot load Tolvane's media module: ", 0), 0u) << why;
        EXPECT_NE(why.find(file.string()), std::string::npos) << why;
        EXPECT_NE(why.find("Reinstall Tolvane"), std::string::npos) << why;
    }
    EXPECT_NE(whyNotLoaded(other).find("is not the media module of this build"), std::string::npos);
}
