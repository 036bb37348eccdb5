#pragma once

#include <functional>
#include <utility>

namespace tolvane {

/**
    Owns one observation: destroying it, or calling end(), stops the calls; an observer may end its
    own subscription while it is being called. Move-only.
*/
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> end) : end_(std::move(end)) {}
    ~Subscription() { end(); }

    Subscription(Subscription&& other) noexcept : end_(std::exchange(other.end_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            end();
            end_ = std::exchange(other.end_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    void end() {
        if (auto end = std::exchange(end_, nullptr))
            end();
    }
    bool active() const { return end_ != nullptr; }

private:
    std::function<void()> end_;
};

} // namespace tolvane
