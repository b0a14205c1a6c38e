// Result<T>: a value or an Error, for every reader of bytes (images, packages, streams).
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace rova {

struct Error {
    std::string message;
    int code = 0; // a result code where the caller maps errors to script-visible numbers
};

template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Error error) : m_value(std::move(error)) {}

    bool is_error() const { return std::holds_alternative<Error>(m_value); }
    explicit operator bool() const { return !is_error(); }
    T& value() { return std::get<T>(m_value); }
    const T& value() const { return std::get<T>(m_value); }
    T release_value() { return std::move(std::get<T>(m_value)); }
    const Error& error() const { return std::get<Error>(m_value); }

  private:
    std::variant<T, Error> m_value;
};

struct Unit {};
using Status = Result<Unit>;
inline Status ok() {
    return Unit{};
}

} // namespace rova

// Propagates an error out of the enclosing function that returns a Result.
#define ROVA_TRY(expression)                                                                                 \
    ({                                                                                                       \
        auto _rova_result = (expression);                                                                    \
        if (_rova_result.is_error()) return _rova_result.error();                                            \
        _rova_result.release_value();                                                                        \
    })
