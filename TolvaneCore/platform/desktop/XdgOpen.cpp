/*
 * Checks an address before it reaches xdg-open. isOpenable() rejects any address that has no colon
 * or holds a control byte anywhere. It then compares the text before the first colon, with only
 * ASCII letter case folded, against four allowed schemes. open() and openAndWait() both call
 * refuseUnopenable() first, so a refused address never reaches DetachedProcess.
 */
#include "platform/desktop/XdgOpen.h"

#include "platform/desktop/DetachedProcess.h"

#include <algorithm>
#include <array>
#include <string>

namespace tolvane {
namespace {

constexpr std::array<std::string_view, 4> openableSchemes{"http", "https", "mailto", "file"};

bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

/** Schemes are ASCII; a Unicode case mapping would let other letters pass for theirs. */
bool sameLetters(std::string_view text, std::string_view lowercase) {
    return text.size() == lowercase.size() &&
           std::equal(text.begin(), text.end(), lowercase.begin(), [](char c, char lower) {
               // Only A to Z are lowered, so the second string must already be lowercase; any byte
               // from 0x80 up must match exactly.
               return (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == lower;
           });
}

void refuseUnopenable(std::string_view url) {
    if (!XdgOpen::isOpenable(url))
        throw XdgOpen::Refused("Tolvane opens only web, mail and file addresses: " + std::string(url));
}

} // namespace

bool XdgOpen::isOpenable(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || std::any_of(url.begin(), url.end(), isControl))
        return false;
    const auto scheme = url.substr(0, colon);
    return std::any_of(openableSchemes.begin(), openableSchemes.end(),
                       [scheme](std::string_view openable) { return sameLetters(scheme, openable); });
}

void XdgOpen::open(std::string_view url) {
    refuseUnopenable(url);
    DetachedProcess::start("xdg-open", {std::string(url)});
}

std::optional<int> XdgOpen::openAndWait(std::string_view url, double seconds) {
    refuseUnopenable(url);
    return DetachedProcess::run("xdg-open", {std::string(url)}, seconds);
}

} // namespace tolvane
