#include "ui/platform/SingleInstance.h"

#include "platform/net/LinkHandover.h"

#include <iostream>
#include <system_error>

namespace tolvane {

std::unique_ptr<SingleInstance> SingleInstance::claim(std::string_view message, Executor& executor,
                                                      OnMessage onMessage) {
    std::unique_ptr<SingleInstance> instance(new SingleInstance);
    auto shared = std::make_shared<OnMessage>(std::move(onMessage));
    // A lost race for the listener means another start has just begun listening: hand over to it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (LinkHandover::send(message) == LinkHandover::Delivery::taken)
            return nullptr;
        try {
            instance->handover_ = std::make_unique<LinkHandover>([&executor, shared](std::string received) {
                executor.post([shared, received = std::move(received)] { (*shared)(received); });
            });
            return instance;
        } catch (const LinkHandover::Busy&) {
            continue;
        } catch (const std::system_error& error) {
            std::cerr << "Tolvane: links and a second start cannot reach this run: " << error.what() << "\n";
            return instance;
        }
    }
    return instance;
}

SingleInstance::~SingleInstance() = default;

} // namespace tolvane
