#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

/**
    Which applications are DJ or music programs, by the start of their identifier. An identifier is
    the application's `application.id`, or its binary name when it sets none, so the list holds both
    reverse-domain prefixes (as Flatpak and desktop ids read) and the binary names of the programs
    that run natively on Linux. The user may add prefixes in "dj-apps.json" in the support folder, a
    JSON array of texts; the system only reads that file. Any thread may call these; `prefixes()`
    reads the file at each call.
*/
namespace KnownDJApps {

inline constexpr std::array<std::string_view, 24> builtInPrefixes{
    "com.algoriddim.",
    "com.serato.",
    "com.pioneer.rekordbox",
    "com.native-instruments.Traktor",
    "com.atomixproductions.",
    "org.mixxx.",
    "com.air-music-technology.EnginePrime",
    "com.Guillemot.DJUCED",
    "com.ableton.",
    "com.apple.logic10",
    "com.apple.garageband10",
    "com.apple.mainstage",
    "com.image-line.",
    "com.bitwig.",
    "com.cockos.reaper",
    "com.presonus.studioone",
    "com.steinberg.cubase",
    "com.avid.ProTools",
    "com.propellerheads.reason",
    "com.reasonstudios.reason",
    // Binary names of the native Linux builds, which set no application.id of their own. Bitwig
    // plays through a separate engine process (BitwigAudioEngine-…), Ardour's binary carries its
    // version (ardour8, ardour-8.x.y), hence the short prefixes.
    "mixxx",
    "reaper",
    "bitwig",
    "ardour",
};

/** "dj-apps.json" in the support folder. */
std::filesystem::path userFile();

/**
    The built-in prefixes followed by those of the user file; the built-in ones alone when the file
    is missing, unreadable (also when it is no plain file or over 1 MiB) or not a JSON array of texts.
*/
std::vector<std::string> prefixes();

/** The identifier starts with one of the prefixes, ignoring letter case; false for no prefixes. */
bool contains(std::string_view bundleID, const std::vector<std::string>& prefixes);

} // namespace KnownDJApps
} // namespace tolvane
