#pragma once

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace tolvane {

/**
    What a piece of work left behind: its value, or the exception it threw, so that a result made on
    another thread can be handed back and looked at on the executor. Work without a value gives an
    Outcome<std::monostate>. A plain value.
*/
template <class T>
class Outcome {
public:
    static Outcome success(T value) { return Outcome(std::move(value), nullptr); }
    static Outcome failure(std::exception_ptr error) { return Outcome(std::nullopt, std::move(error)); }

    /** Runs `work` and keeps what it returns or throws. */
    template <class Work>
    static Outcome of(Work& work) {
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
                work();
                return success(T{});
            } else {
                return success(work());
            }
        } catch (...) {
            return failure(std::current_exception());
        }
    }

    bool succeeded() const { return value_.has_value(); }
    /** Only after success. */
    const T& value() const { return *value_; }
    T& value() { return *value_; }
    /** Null after success. */
    const std::exception_ptr& error() const { return error_; }

private:
    Outcome(std::optional<T> value, std::exception_ptr error)
        : value_(std::move(value)), error_(std::move(error)) {}

    std::optional<T> value_;
    std::exception_ptr error_;
};

/** The Outcome type of a callable's result: void results become std::monostate. */
template <class Work>
using OutcomeOf = Outcome<std::conditional_t<std::is_void_v<std::invoke_result_t<Work&>>, std::monostate,
                                             std::invoke_result_t<Work&>>>;

} // namespace tolvane
