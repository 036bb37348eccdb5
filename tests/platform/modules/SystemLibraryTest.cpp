/*
 * Checks SystemLibrary::functions, which opens a system library by its file name and returns the
 * addresses of the named functions in the order they were asked for. A missing library or function
 * throws a ModuleError whose text names it and the remedy. whyNotFound turns that throw into a
 * string, empty on success.
 */
#include "platform/modules/SystemLibrary.h"

#include "platform/modules/ModuleError.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>

using namespace tolvane;

namespace {

/** What looking `names` up in `library` throws; empty when all were found. */
std::string whyNotFound(const char* library, std::initializer_list<const char*> names) {
    try {
        // The initializer_list is viewed as a span, which is the form functions() takes.
        SystemLibrary::functions(library, std::span(names.begin(), names.size()));
        return {};
    } catch (const ModuleError& error) {
        return error.what();
    }
}

} // namespace

TEST(SystemLibrary, FindsTheFunctionsInTheLibraryItself) {
    const char* const names[] = {"sf_error_number", "sf_close"};
    const auto found = SystemLibrary::functions(SystemLibrary::sndfile, names);
    ASSERT_EQ(found.size(), 2u);
    // RTLD_NOLOAD returns a handle only for a library already loaded, so a non-null handle shows
    // that the lookup opened the library and kept it open; the dlclose below drops only the
    // reference this call added.
    void* library = ::dlopen(SystemLibrary::sndfile, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << "opened by the lookup";
    EXPECT_EQ(found[0], ::dlsym(library, "sf_error_number"));
    EXPECT_EQ(found[1], ::dlsym(library, "sf_close"));
    ::dlclose(library);
    // Cast back to the function's real type and called, to show the address is usable and not just
    // non-null.
    const auto errorNumber = reinterpret_cast<const char* (*)(int)>(found[0]);
    EXPECT_STREQ(errorNumber(0), "No Error.");
    EXPECT_EQ(whyNotFound(SystemLibrary::pulse, {"pa_context_new", "pa_stream_peek"}), "");
}

TEST(SystemLibrary, AMissingLibraryOrFunctionIsNamedWithTheRemedy) {
    const std::string noLibrary = whyNotFound("libtolvane-nowhere.so.9", {"anything"});
    EXPECT_NE(noLibrary.find("cannot load the system library libtolvane-nowhere.so.9: "), std::string::npos)
        << noLibrary;
    EXPECT_NE(noLibrary.find("Install it with the system's package manager."), std::string::npos)
        << noLibrary;
    // Asking again for the same missing library gives exactly the same text.
    EXPECT_EQ(whyNotFound("libtolvane-nowhere.so.9", {"anything"}), noLibrary) << "the failure is kept";

    const std::string noFunction = whyNotFound(SystemLibrary::sndfile, {"sf_close", "sf_no_such_function"});
    // sf_close is found, so the message names only the first function that is missing.
    EXPECT_EQ(noFunction,
              "the system library libsndfile.so.1 has no sf_no_such_function: it is older than Tolvane "
              "needs. Update it with the system's package manager.");
}
