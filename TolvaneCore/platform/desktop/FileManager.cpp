#include "platform/desktop/FileManager.h"

#include "platform/desktop/FileUri.h"
#include "platform/system/SdBus.h"
#include "support/ErrnoText.h"

#include <string>

namespace tolvane {
namespace {

constexpr const char* service = "org.freedesktop.FileManager1";
constexpr const char* path = "/org/freedesktop/FileManager1";
constexpr const char* interface = "org.freedesktop.FileManager1";
// Long enough for the bus to start a file manager that is not running; a hung one is given up.
constexpr std::uint64_t callTimeoutMicroseconds = 10'000'000;

/** The bus's own answers for a name that nobody owns and no service file offers. */
bool nobodyAnswers(const sd_bus_error& error) {
    return sd_bus_error_has_names(&error, SD_BUS_ERROR_SERVICE_UNKNOWN, SD_BUS_ERROR_NAME_HAS_NO_OWNER);
}

void call(const char* method, const std::vector<std::filesystem::path>& items, const char* failed) {
    sd_bus* rawBus = nullptr;
    if (const int result = sd_bus_open_user(&rawBus); result < 0)
        throw FileManager::Unavailable("cannot reach the session bus: " + errnoText(-result), true);
    const SdBus::Bus bus(rawBus);

    sd_bus_message* rawCall = nullptr;
    if (sd_bus_message_new_method_call(bus.get(), &rawCall, service, path, interface, method) < 0)
        throw FileManager::Unavailable("cannot make the call to the file manager", false);
    const SdBus::Message call(rawCall);
    std::vector<std::string> uris;
    for (const auto& item : items)
        uris.push_back(FileUri::of(item));
    std::vector<char*> list;
    for (auto& uri : uris)
        list.push_back(uri.data());
    list.push_back(nullptr);
    // No startup notification: the window is the file manager's to raise.
    if (sd_bus_message_append_strv(call.get(), list.data()) < 0 ||
        sd_bus_message_append(call.get(), "s", "") < 0)
        throw FileManager::Unavailable("cannot make the call to the file manager", false);

    SdBus::CallError error;
    sd_bus_message* rawReply = nullptr;
    const int result = sd_bus_call(bus.get(), call.get(), callTimeoutMicroseconds, &error.error, &rawReply);
    const SdBus::Message reply(rawReply);
    if (result < 0)
        throw FileManager::Unavailable(std::string(failed) + error.reason(result),
                                       nobodyAnswers(error.error));
}

} // namespace

void FileManager::showItems(const std::vector<std::filesystem::path>& files) {
    call("ShowItems", files, "the file manager did not show the files: ");
}

void FileManager::showFolders(const std::vector<std::filesystem::path>& folders) {
    call("ShowFolders", folders, "the file manager did not show the folders: ");
}

} // namespace tolvane
