/*
 * Replaces and checks the metadata items of MPEG-4 audio files through TagLib. replaceItems opens
 * the file, requires it to hold audio, removes every existing item, sets the given items under
 * their atom names and saves. It then reopens the file and requires that exactly those items read
 * back, throwing a system_error with EIO otherwise. isMpeg4Audio applies the same audio check. Two
 * items of one kind share an atom name, so the second replaces the first; the count check then
 * fails and the call throws.
 */
#include "platform/media/module/TaglibTags.h"

#include <taglib/mp4coverart.h>
#include <taglib/mp4file.h>
#include <taglib/mp4item.h>
#include <taglib/mp4properties.h>
#include <taglib/mp4tag.h>

#include <cerrno>
#include <system_error>

namespace tolvane::TaglibTags {
namespace {

/** The atom names of the items; TagLib reads them as Latin-1, where \251 is "©". */
const char* atomName(M4aItem::Kind kind) {
    switch (kind) {
    case M4aItem::Kind::songName:
        return "\251nam";
    case M4aItem::Kind::artist:
        return "\251ART";
    case M4aItem::Kind::album:
        return "\251alb";
    case M4aItem::Kind::userGenre:
        return "\251gen";
    case M4aItem::Kind::releaseDate:
        return "\251day";
    case M4aItem::Kind::coverArtPNG:
        return "covr";
    }
    return "";
}

TagLib::ByteVector bytesOf(const std::vector<std::uint8_t>& data) {
    return TagLib::ByteVector(reinterpret_cast<const char*>(data.data()),
                              static_cast<unsigned int>(data.size()));
}

TagLib::MP4::Item itemOf(const M4aItem& item) {
    if (item.kind == M4aItem::Kind::coverArtPNG) {
        TagLib::MP4::CoverArtList pictures;
        // A cover item becomes a list holding exactly one PNG picture.
        pictures.append(TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::PNG, bytesOf(item.png)));
        return TagLib::MP4::Item(pictures);
    }
    return TagLib::MP4::Item(TagLib::StringList(TagLib::String(item.text, TagLib::String::UTF8)));
}

bool holdsAudio(TagLib::MP4::File& mp4) {
    const auto* properties = mp4.audioProperties();
    // A file opens as audio only when TagLib could parse it, found a tag and could name the codec
    // of its audio.
    return mp4.isValid() && mp4.tag() && properties &&
           properties->codec() != TagLib::MP4::Properties::Unknown;
}

bool readsBack(const TagLib::MP4::Tag& tag, const M4aItem& expected) {
    const TagLib::String name(atomName(expected.kind));
    if (!tag.contains(name))
        return false;
    const auto item = tag.item(name);
    if (expected.kind != M4aItem::Kind::coverArtPNG)
        return item.toStringList() == TagLib::StringList(TagLib::String(expected.text, TagLib::String::UTF8));
    const auto pictures = item.toCoverArtList();
    return pictures.size() == 1 && pictures.front().format() == TagLib::MP4::CoverArt::PNG &&
           pictures.front().data() == bytesOf(expected.png);
}

[[noreturn]] void notWritten(const std::filesystem::path& file) {
    throw std::system_error(EIO, std::generic_category(),
                            "the tags of " + file.filename().string() + " were not written whole");
}

} // namespace

bool isMpeg4Audio(const std::filesystem::path& file) {
    std::error_code error;
    // The error_code overload does not throw, so a missing or unreadable path simply gives false.
    if (!std::filesystem::is_regular_file(file, error))
        return false;
    TagLib::MP4::File mp4(file.c_str());
    return holdsAudio(mp4);
}

void replaceItems(const std::filesystem::path& file, const std::vector<M4aItem>& items) {
    {
        TagLib::MP4::File mp4(file.c_str());
        if (!holdsAudio(mp4))
            throw M4aTags::Unreadable(file.filename().string() + " does not open as MPEG-4 audio");
        auto& tag = *mp4.tag();
        // Nothing of what the file carried before is kept.
        std::vector<TagLib::String> names;
        for (const auto& [name, item] : tag.itemMap())
            names.push_back(name);
        for (const auto& name : names)
            tag.removeItem(name);
        for (const auto& item : items)
            tag.setItem(atomName(item.kind), itemOf(item));
        if (!mp4.save())
            notWritten(file);
    }
    TagLib::MP4::File written(file.c_str());
    // The count check catches items left over or lost, including duplicate kinds that collapsed
    // into a single atom.
    if (!holdsAudio(written) || written.tag()->itemMap().size() != items.size())
        notWritten(file);
    for (const auto& item : items)
        if (!readsBack(*written.tag(), item))
            notWritten(file);
}

} // namespace tolvane::TaglibTags
