#pragma once

#include "model/ports/UpdateService.h"
#include "platform/net/HttpClient.h"

#include <memory>

namespace tolvane {

/** The product server's signed feed, fetched through the HTTP client and checked with the trusted keys. */
class FeedUpdateService final : public UpdateService {
public:
    explicit FeedUpdateService(std::shared_ptr<HttpClient> http) : http_(std::move(http)) {}

    UpdateCheck run(const std::string& currentVersion, const std::string& currentBuild) override;

private:
    std::shared_ptr<HttpClient> http_;
};

} // namespace tolvane
