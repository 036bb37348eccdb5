#include "platform/desktop/DesktopEntry.h"

#include "support/Utf8.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tolvane {
namespace {

constexpr std::string_view group = "[Desktop Entry]";

/** The key file's escapes of string values, as (character, letter after the backslash). */
constexpr std::array<std::pair<char, char>, 4> valueEscapes{
    {{'\\', '\\'}, {'\n', 'n'}, {'\t', 't'}, {'\r', 'r'}}};

/** Characters that a backslash protects inside a quoted Exec argument. */
constexpr std::string_view quotedEscapes = "\"`$\\";

std::optional<std::string> unescaped(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        if (++i == value.size())
            return std::nullopt;
        const char letter = value[i];
        if (letter == 's') {
            out += ' ';
            continue;
        }
        bool known = false;
        for (const auto& [character, escape] : valueEscapes)
            if (letter == escape) {
                out += character;
                known = true;
            }
        if (!known)
            return std::nullopt;
    }
    return out;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view withoutLeadingBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

/** Blanks after a value belong to it; only those around the key and a header go. */
std::string_view trimmed(std::string_view text) {
    text = withoutLeadingBlanks(text);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

/**
    Reads one Exec argument from `exec` at `at`, moving `at` past it. `present` tells whether there
    was one: "" is an empty argument, while a lone field code stands for none.
*/
std::optional<std::string> nextArgument(std::string_view exec, std::size_t& at, bool& present) {
    std::string argument;
    bool inQuotes = false;
    present = false;
    for (; at < exec.size(); ++at) {
        const char c = exec[at];
        if (!inQuotes && c == ' ')
            break;
        if (c == '"') {
            inQuotes = !inQuotes;
            present = true;
        } else if (c == '%' && at + 1 < exec.size()) {
            // "%%" is a percent sign; any other field code expands to nothing without files.
            if (exec[++at] == '%') {
                argument += '%';
                present = true;
            }
        } else if (c == '\\' && at + 1 < exec.size() &&
                   (!inQuotes || quotedEscapes.find(exec[at + 1]) != std::string_view::npos)) {
            argument += exec[++at];
            present = true;
        } else {
            argument += c;
            present = true;
        }
    }
    if (inQuotes)
        return std::nullopt;
    return argument;
}

bool hasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

/** Refuses a path that an entry cannot name so that the desktop starts exactly that file. */
void checkStartable(const std::filesystem::path& program) {
    const std::string& path = program.native();
    if (!program.is_absolute())
        throw DesktopEntry::Unstartable("the desktop needs the full path of Tolvane, not " + path);
    if (hasControlCharacter(path))
        throw DesktopEntry::Unstartable(
            "the path of Tolvane holds a line break or another control character");
    if (!Utf8::isValid(path))
        throw DesktopEntry::Unstartable("the path of Tolvane is not UTF-8 text: " + Utf8::repaired(path));
}

/**
    The Exec value that starts `program`. GLib looks for the program an Exec names before it reads
    "%%" in it as "%", finds no such file and drops the whole entry without a word; so a path with
    "%" is started by /bin/sh instead, which gets it as an argument and never reads it as script.
*/
std::string execFor(const std::string& program, std::string_view fieldCodes) {
    std::string exec;
    if (program.find('%') != std::string::npos)
        for (const char* argument : {"/bin/sh", "-c", R"(exec "$0" "$@")"})
            exec += DesktopEntry::quoted(argument) + ' ';
    exec += DesktopEntry::quoted(program);
    if (!fieldCodes.empty()) {
        exec += ' ';
        exec += fieldCodes;
    }
    return exec;
}

} // namespace

std::string
DesktopEntry::application(const std::filesystem::path& program, std::string_view fieldCodes,
                          const std::vector<std::pair<std::string_view, std::string_view>>& keys) {
    checkStartable(program);
    std::string text = std::string(group) + "\nType=Application\n";
    for (const auto& [key, value] : keys)
        text += std::string(key) + '=' + escaped(value) + '\n';
    text += "TryExec=" + escaped(program.native()) + '\n';
    text += "Exec=" + escaped(execFor(program.native(), fieldCodes)) + '\n';
    return text;
}

std::optional<std::string> DesktopEntry::program(const std::map<std::string, std::string>& keys) {
    if (const auto tryExec = keys.find("TryExec"); tryExec != keys.end() && !tryExec->second.empty())
        return tryExec->second;
    const auto exec = keys.find("Exec");
    const auto arguments = exec != keys.end() ? DesktopEntry::arguments(exec->second) : std::nullopt;
    if (!arguments || arguments->empty())
        return std::nullopt;
    return arguments->front();
}

std::optional<std::map<std::string, std::string>> DesktopEntry::read(std::string_view text) {
    std::map<std::string, std::string> keys;
    bool inGroup = false;
    bool found = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = withoutLeadingBlanks(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            inGroup = trimmed(line) == group;
            found = found || inGroup;
            continue;
        }
        const auto equals = line.find('=');
        if (!inGroup || equals == std::string_view::npos)
            continue;
        const std::string key(trimmed(line.substr(0, equals)));
        if (const auto value = unescaped(withoutLeadingBlanks(line.substr(equals + 1))))
            keys.insert_or_assign(key, *value);
        else
            keys.erase(key);
    }
    if (!found)
        return std::nullopt;
    return keys;
}

std::string DesktopEntry::escaped(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (i == 0 && c == ' ') {
            out += "\\s";
            continue;
        }
        bool replaced = false;
        for (const auto& [character, letter] : valueEscapes)
            if (c == character) {
                out += '\\';
                out += letter;
                replaced = true;
            }
        if (!replaced)
            out += c;
    }
    return out;
}

std::string DesktopEntry::quoted(std::string_view argument) {
    std::string out = "\"";
    for (const char c : argument) {
        if (quotedEscapes.find(c) != std::string_view::npos)
            out += '\\';
        else if (c == '%')
            out += '%';
        out += c;
    }
    out += '"';
    return out;
}

std::optional<std::vector<std::string>> DesktopEntry::arguments(std::string_view exec) {
    std::vector<std::string> list;
    std::size_t at = 0;
    while (at < exec.size()) {
        if (exec[at] == ' ') {
            ++at;
            continue;
        }
        bool present = false;
        auto argument = nextArgument(exec, at, present);
        if (!argument)
            return std::nullopt;
        if (present)
            list.push_back(std::move(*argument));
    }
    return list;
}

} // namespace tolvane
