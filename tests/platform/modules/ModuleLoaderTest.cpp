/*
 * Checks that ModuleLoader finds each platform module's shared library in lib/tolvane beside the
 * folder that holds the program, opens it, and reports failures as ModuleError messages.
 * whyNotOpened turns a throw into its message text, so each check compares strings and an empty
 * string means the open worked. The modules array holds the media and network module descriptions,
 * so the build-tree check runs once for each. A failure must start with a fixed phrase, name the
 * file and give the reinstall remedy. A library that loads but does not match the module asked for
 * must also say so.
 */
#include "platform/modules/ModuleLoader.h"
#include "platform/media/MediaModule.h"
#include "platform/modules/ModuleError.h"
#include "platform/net/NetModule.h"

#include "fixtures/TestEnvironment.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <string>

using namespace tolvane;

namespace {

/** What opening `module` from `file` throws; empty when it opened. */
std::string whyNotOpened(const ModuleLoader::Module& module, const std::filesystem::path& file) {
    try {
        ModuleLoader::open(module, file);
        return {};
    } catch (const ModuleError& error) {
        return error.what();
    }
}

// One entry per module that the build produces; the build-tree test opens each from its own
// fileName.
const ModuleLoader::Module modules[] = {MediaModule::module, NetModule::module};

} // namespace

TEST(ModuleLoader, FindsAModuleInLibTolvaneBesideTheProgramsFolder) {
    EXPECT_EQ(ModuleLoader::location("/usr/bin/Tolvane", "libtolvane-media.so"),
              "/usr/lib/tolvane/libtolvane-media.so");
    // The ".." is resolved before the program's folder is taken, so bin/../bin gives /opt/t and
    // not /opt/t/bin/.. as the base.
    EXPECT_EQ(ModuleLoader::location("/opt/t/bin/../bin/tolvane-tests", "libtolvane-net.so"),
              "/opt/t/lib/tolvane/libtolvane-net.so");
    // The build tree keeps the installed layout, so the same rule finds the modules there.
    for (const auto& module : modules) {
        const auto built = ModuleLoader::location(test::binaryDir() / "bin/Tolvane", module.fileName);
        EXPECT_EQ(whyNotOpened(module, built), "") << built;
    }
}

TEST(ModuleLoader, AModuleThatCannotBeOpenedIsAnErrorThatNamesTheFileAndTheRemedy) {
    const auto folder = test::freshFolder("lib");
    const auto missing = folder / "libtolvane-media.so";
    const auto text = folder / "libtolvane-text.so";
    FileIO::writeAtomically(text, "not a library");
    // A real shared library, but without the module's entry.
    const std::filesystem::path other = "libm.so.6";
    // Three kinds of failure: a file that is not there, a file that is not a library, and a
    // library that loads but lacks the module's entry.
    for (const auto& file : {missing, text, other}) {
        SCOPED_TRACE(file.string());
        // The media module is asked for even from the file named libtolvane-text.so, so the
        // message names the module wanted, not whatever the file name suggests.
        const auto why = whyNotOpened(MediaModule::module, file);
        EXPECT_EQ(why.rfind("cannot load Tolvane's media module: ", 0), 0u) << why;
        EXPECT_NE(why.find(file.string()), std::string::npos) << why;
        EXPECT_NE(why.find("Reinstall Tolvane to make AAC and Apple Lossless files."), std::string::npos)
            << why;
    }
    // Only the file that really loads reaches the entry check, so only it gets this wording.
    EXPECT_NE(whyNotOpened(MediaModule::module, other).find("is not the media module of this build"),
              std::string::npos);
}

TEST(ModuleLoader, EachModuleAnswersOnlyForItsOwnInterface) {
    const auto net = ModuleLoader::location(test::binaryDir() / "bin/Tolvane", NetModule::module.fileName);
    EXPECT_NE(whyNotOpened(MediaModule::module, net).find("is not the media module of this build"),
              std::string::npos);
    // Lowering interfaceVersion by one makes the network module's own library fail to match, so
    // the open checks the version as well as which module it is.
    auto older = NetModule::module;
    older.interfaceVersion -= 1;
    EXPECT_NE(whyNotOpened(older, net).find("is not the network module of this build"), std::string::npos);
}
