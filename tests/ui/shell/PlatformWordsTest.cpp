#include "fixtures/TestEnvironment.h"

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tolvane {
namespace {

// The programs as built: a text assembled from pieces, or one in a file nobody thought to grep,
// is in here all the same.

std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

template <typename T>
T at(const std::string& bytes, std::size_t offset) {
    T value{};
    if (offset + sizeof(T) <= bytes.size())
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

/** The read-only data of a 64-bit ELF program, where string literals land; empty when it has none. */
std::string readOnlyData(const std::string& elf) {
    const auto header = at<Elf64_Ehdr>(elf, 0);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return {};
    const auto sectionHeader = [&](std::size_t index) {
        return at<Elf64_Shdr>(elf, header.e_shoff + index * header.e_shentsize);
    };
    const auto names = sectionHeader(header.e_shstrndx);
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const auto section = sectionHeader(i);
        if (section.sh_offset + section.sh_size > elf.size() || section.sh_type != SHT_PROGBITS)
            continue;
        if (std::strcmp(elf.c_str() + names.sh_offset + section.sh_name, ".rodata") == 0)
            return elf.substr(section.sh_offset, section.sh_size);
    }
    return {};
}

/** Text reads mostly as ASCII letters; binary data that happens to decode does not. */
bool readsAsText(const QString& run) {
    qsizetype letters = 0;
    for (const QChar c : run)
        letters += c.isLetter() && c.unicode() < 0x80 ? 1 : 0;
    return run.size() >= 2 && letters * 2 >= run.size();
}

/** The runs of text in `bytes`: UTF-8 ones (C++ literals) and UTF-16 ones at either alignment (Qt's). */
std::vector<QString> textRuns(const std::string& bytes) {
    std::vector<QString> runs;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= bytes.size(); ++i)
        if (i == bytes.size() || (static_cast<unsigned char>(bytes[i]) < 0x20 && bytes[i] != '\n')) {
            const auto run = QString::fromUtf8(bytes.data() + start, qsizetype(i - start));
            if (readsAsText(run))
                runs.push_back(run);
            start = i + 1;
        }
    for (std::size_t alignment = 0; alignment < 2; ++alignment) {
        QString run;
        for (std::size_t i = alignment; i + 1 < bytes.size(); i += 2) {
            const char16_t unit = char16_t(static_cast<unsigned char>(bytes[i]) |
                                           static_cast<unsigned char>(bytes[i + 1]) << 8);
            // Up to the arrows and keyboard symbols; above them lie mostly CJK and surrogates.
            if ((unit >= 0x20 && unit < 0x7f) || unit == '\n' || (unit >= 0xa0 && unit < 0x3000)) {
                run += QChar(unit);
                continue;
            }
            if (readsAsText(run))
                runs.push_back(run);
            run.clear();
        }
    }
    return runs;
}

/** Words of the other platform, as a user would read them. Class and function names do not match:
    the compiler keeps them with a length before them, which ends the word boundary. */
const std::vector<QRegularExpression>& otherPlatformWords() {
    static const auto words = [] {
        const auto caseless = QRegularExpression::CaseInsensitiveOption;
        return std::vector<QRegularExpression>{
            QRegularExpression(R"(\bMac\b)"),
            QRegularExpression(R"(\bmac ?OS\b|\bOS X\b)", caseless),
            QRegularExpression(R"(\bFinder\b)"),
            QRegularExpression(R"(\bDock\b)"),
            // The status item there; the window's own menu bar goes unnamed in the texts.
            QRegularExpression(R"(\bmenu bar\b)", caseless),
            QRegularExpression(R"(\bSystem (Settings|Preferences)\b)", caseless),
            QRegularExpression(R"(\bPrivacy (and|&) Security\b)", caseless),
            QRegularExpression(R"(\bAudio MIDI Setup\b)", caseless),
            QRegularExpression(R"(\bi(Phone|Pad|Cloud)\b)"),
            QRegularExpression(R"(\bMusic app\b)"),
            // The Music app's feature; the music folder is Linux's.
            QRegularExpression(R"(\bAdd to Music\b(?! [Ff]older))"),
            QRegularExpression(R"(\bShortcuts\b)"),
            QRegularExpression(R"(\b(Command|Option|Cmd)\b)"),
            QRegularExpression(QStringLiteral("[⌘⌥⌃]")),
            QRegularExpression(R"(\bdisk image\b)", caseless),
            QRegularExpression(R"(\bbundle (ID|identifier)\b)", caseless),
            // Applications that exist only there.
            QRegularExpression(R"(\b(Logic Pro|GarageBand|MainStage)\b)"),
        };
    }();
    return words;
}

/** Each place a word of the other platform appears, with the text around it. */
std::vector<std::string> otherPlatformWordsIn(const std::vector<QString>& texts) {
    std::vector<std::string> found;
    for (const auto& text : texts)
        for (const auto& word : otherPlatformWords())
            for (auto match = word.globalMatch(text); match.hasNext();) {
                const auto hit = match.next();
                found.push_back(
                    QStringLiteral("%1 in \"%2\"")
                        .arg(hit.captured(), text.mid(std::max<qsizetype>(0, hit.capturedStart() - 60), 160))
                        .toStdString());
            }
    return found;
}

/**
    The string literals of a C++ source, comments left out; literals that only whitespace separates
    count as one. Short texts need this: the compiler writes them into the instructions as numbers,
    so the data section never holds them.
*/
std::vector<QString> literalsOf(const std::string& source) {
    std::vector<QString> literals;
    std::size_t previousEnd = std::string::npos;
    std::size_t i = 0;
    while (i < source.size()) {
        std::size_t begin = i + 1;
        std::size_t end = std::string::npos;
        std::size_t next = std::string::npos;
        if (source.compare(i, 2, "//") == 0) {
            next = source.find('\n', i);
        } else if (source.compare(i, 2, "/*") == 0) {
            next = source.find("*/", i + 2);
            next = next == std::string::npos ? next : next + 2;
        } else if (source[i] == '\'' &&
                   (i == 0 || !std::isdigit(static_cast<unsigned char>(source[i - 1])))) {
            for (next = i + 1; next < source.size() && source[next] != '\''; ++next)
                next += source[next] == '\\' ? 1 : 0;
            ++next;
        } else if (source[i] == '"' && i > 0 && source[i - 1] == 'R') {
            const auto open = source.find('(', i);
            const auto closing = ")" + source.substr(i + 1, open - i - 1) + "\"";
            begin = open + 1;
            end = source.find(closing, begin);
            next = end == std::string::npos ? end : end + closing.size();
        } else if (source[i] == '"') {
            for (end = begin; end < source.size() && source[end] != '"'; ++end)
                end += source[end] == '\\' ? 1 : 0;
            next = end + 1;
        } else {
            ++i;
            continue;
        }
        if (end != std::string::npos && end <= source.size()) {
            const auto text = QString::fromUtf8(source.data() + begin, qsizetype(end - begin));
            const bool continues = previousEnd != std::string::npos &&
                                   source.find_first_not_of(" \t\r\n", previousEnd) == begin - 1;
            if (continues)
                literals.back() += text;
            else
                literals.push_back(text);
            previousEnd = next;
        }
        i = next;
    }
    return literals;
}

/** Every source file of the programs, the tests left out. */
std::vector<std::filesystem::path> programSources() {
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"TolvaneCore", "TolvaneApp", "recorder-tool"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(test::sourceDir() / folder))
            if (entry.path().extension() == ".cpp" || entry.path().extension() == ".h")
                files.push_back(entry.path());
    return files;
}

bool anyContains(const std::vector<QString>& texts, const QString& part) {
    return std::any_of(texts.begin(), texts.end(), [&](const QString& text) { return text.contains(part); });
}

TEST(PlatformWords, NoneInTheBuiltPrograms) {
    const struct {
        const char* program;
        QString utf8Text;  ///< a text known to be a C++ literal, proving these are read
        QString utf16Text; ///< one known to be a Qt literal; none in the recorder tool
    } programs[] = {
        {"Tolvane", "Linux needs no permission for audio inputs", "Show in File Manager"},
        {"tolvane", "pactl list short sources", {}},
    };
    for (const auto& [program, utf8Text, utf16Text] : programs) {
        SCOPED_TRACE(program);
        const auto texts = textRuns(readOnlyData(contentsOf(test::binaryDir() / "bin" / program)));
        EXPECT_TRUE(anyContains(texts, utf8Text));
        EXPECT_TRUE(utf16Text.isEmpty() || anyContains(texts, utf16Text));
        EXPECT_EQ(otherPlatformWordsIn(texts), std::vector<std::string>{});
    }
}

TEST(PlatformWords, NoneInTheProgramsShortLiterals) {
    std::vector<QString> all;
    for (const auto& file : programSources()) {
        const auto literals = literalsOf(contentsOf(file));
        EXPECT_EQ(otherPlatformWordsIn(literals), std::vector<std::string>{}) << file;
        all.insert(all.end(), literals.begin(), literals.end());
    }
    EXPECT_TRUE(anyContains(all, "Play on the Deck")) << "the sources were read";
}

TEST(PlatformWords, LiteralsComeWithoutCommentsOrCode) {
    const std::string source = "// \"Finder\" in a comment\n"
                               "auto a = 4'000 + '\"'; /* \"Dock\" */ f(\"Show in \"\n"
                               "    \"File Manager\", \"a \\\"quote\\\"\");\n"
                               "auto b = R\"x(raw \"text\")x\";\n";
    EXPECT_EQ(literalsOf(source),
              (std::vector<QString>{"Show in File Manager", "a \\\"quote\\\"", "raw \"text\""}));
}

TEST(PlatformWords, NoneInTheDesktopEntry) {
    const auto entry = QString::fromStdString(contentsOf(test::sourceDir() / "App" / "tolvane.desktop"));
    ASSERT_TRUE(entry.contains("Comment="));
    EXPECT_EQ(otherPlatformWordsIn({entry}), std::vector<std::string>{});
}

TEST(PlatformWords, MatchAsUsersReadThem) {
    const struct {
        const char* text;
        bool matches;
    } cases[] = {
        {"Show in Finder", true},
        {"Keep it in the menu bar", true},
        {"Press \u2303\u2325\u2318R", true},
        {"For Shortcuts, a Stream Deck or a script", true},
        {"Use Add to Music in the takes list", true},
        {"this Mac", true},
        {"no audio process with bundle ID com.example", true},
        {"Add to Music Folder", false},
        {"12FinderReveal", false},
        {"N7tolvane12MenuBarPanelE", false},
        {"org.freedesktop.portal.GlobalShortcuts", false},
        {"controller-mac", false},
        {"every music app", false},
        {"Apple Lossless", false},
        {"com.apple.logic10", false},
    };
    for (const auto& [text, matches] : cases)
        EXPECT_EQ(otherPlatformWordsIn({QString::fromUtf8(text)}).empty(), !matches) << text;
}

} // namespace
} // namespace tolvane
