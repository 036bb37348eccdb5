// The recorder tool: records one source into one take file, apart from the application, so the
// take survives the window closing and the application quitting or crashing.

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* usage =
    "usage: tolvane (--app BUNDLE_ID | --device UID) [--channels N,N] [--format caf|wav] --out PATH\n"
    "Records one source into a take file until SIGINT or SIGTERM.\n";

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
    }
    std::fputs(usage, argc > 1 ? stderr : stdout);
    std::fputs(argc > 1 ? "tolvane: recording is not built yet\n" : "", stderr);
    return argc > 1 ? 2 : 0;
}
