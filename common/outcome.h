#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// The one way the program carries a failure from where it happens to where it is reported: an
// Outcome holds either the work's value or the description of what went wrong, and Attempt runs
// work and turns whatever it throws into such a description.
namespace glyphcaster {

// The text the user reads for an exception: a Failure's own description, "Out of memory", or
// what a standard exception says.
QString DescribeException(const std::exception_ptr& error);

// A failure may carry the label of the statement it happened in, so a report can name where it
// happened without a second value travelling beside it; 0 when it carries none.
template <typename T>
class [[nodiscard]] Outcome {
public:
    Outcome(T value) : value_(std::move(value)) {}  // NOLINT: a value is a success
    static Outcome Failed(QString description, int label = 0) {
        return Outcome(std::move(description), label);
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const QString& failure() const { return failure_; }
    int label() const { return label_; }

private:
    Outcome(QString description, int label) : failure_(std::move(description)), label_(label) {}
    std::optional<T> value_;
    QString failure_;
    int label_ = 0;
};

template <>
class [[nodiscard]] Outcome<void> {
public:
    Outcome() = default;
    static Outcome Failed(QString description, int label = 0) {
        Outcome outcome;
        outcome.failed_ = true;
        outcome.failure_ = std::move(description);
        outcome.label_ = label;
        return outcome;
    }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const QString& failure() const { return failure_; }
    int label() const { return label_; }

private:
    bool failed_ = false;
    QString failure_;
    int label_ = 0;
};

// The failure of one outcome as an outcome of another type (or with another label).
template <typename T, typename U>
Outcome<T> FailedAs(const Outcome<U>& failed, int label) {
    return Outcome<T>::Failed(failed.failure(), label);
}

template <typename T>
struct IsOutcome : std::false_type {};
template <typename T>
struct IsOutcome<Outcome<T>> : std::true_type {};

// Runs work and returns its value, or the description of the exception it threw. Work that
// returns an Outcome of its own gives that Outcome.
template <typename Work>
auto Attempt(Work&& work) {
    using Result = std::invoke_result_t<Work>;
    using Wrapped = std::conditional_t<IsOutcome<Result>::value, Result, Outcome<Result>>;
    try {
        if constexpr (std::is_void_v<Result>) {
            std::forward<Work>(work)();
            return Wrapped();
        } else {
            return Wrapped(std::forward<Work>(work)());
        }
    } catch (...) {
        return Wrapped::Failed(DescribeException(std::current_exception()));
    }
}

}  // namespace glyphcaster
