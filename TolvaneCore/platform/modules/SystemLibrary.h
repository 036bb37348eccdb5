#pragma once

#include <span>
#include <vector>

namespace tolvane {

/**
    The libraries of the system that the program opens with dlopen on their first call instead
    of at its start: libpulse and libsndfile, with the ten libraries they bring, added about 7 ms
    to every start, and a window needs neither to show itself. The program calls
    them as ever; forwarding functions of the same names (PulseFunctions.cpp,
    SndfileFunctions.cpp) look all the real ones up together on the first call of any, so that a
    call on a real-time thread later takes no lock. A library is opened once and never closed.
    Any thread.
*/
namespace SystemLibrary {

inline constexpr const char* pulse = "libpulse.so.0";
inline constexpr const char* sndfile = "libsndfile.so.1";

/**
    The functions `names` of `library`, opened as needed, in the order named. Throws ModuleError
    naming the library, the loader's reason and the remedy when the library or a function cannot
    be found.
*/
std::vector<void*> functions(const char* library, std::span<const char* const> names);

/** Opens `library` now, so that its first call finds it loaded; a failure waits for that call. */
void preload(const char* library);

} // namespace SystemLibrary
} // namespace tolvane

/**
    Defines a forwarding function for each X(result, name, parameters, arguments) of the list
    macro `list`, all of them looked up in `library` on the first call of any. A signature that
    differs from the library's own declaration does not compile. Hidden: a library loaded beside
    them keeps calling its own functions, never these. Once per source file.
*/
#define TOLVANE_FORWARD_TO(library, list)                                                                    \
    namespace {                                                                                              \
    enum Slot { list(TOLVANE_SYSTEM_SLOT) };                                                                 \
    constexpr const char* names[] = {list(TOLVANE_SYSTEM_NAME)};                                             \
    const std::vector<void*>& forwarded() {                                                                  \
        static const auto all = ::tolvane::SystemLibrary::functions(library, names);                         \
        return all;                                                                                          \
    }                                                                                                        \
    }                                                                                                        \
    list(TOLVANE_SYSTEM_FORWARD)

#define TOLVANE_SYSTEM_SLOT(result, name, parameters, arguments) slot_##name,
#define TOLVANE_SYSTEM_NAME(result, name, parameters, arguments) #name,
#define TOLVANE_SYSTEM_FORWARD(result, name, parameters, arguments)                                          \
    extern "C" [[gnu::visibility("hidden")]] result name parameters {                                        \
        return reinterpret_cast<decltype(&name)>(forwarded()[slot_##name]) arguments;                        \
    }
