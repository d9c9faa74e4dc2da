/*
 * Carries either a value or an Error out of a call that can fail. Callers test ok() before
 * reading, because value() and error() each require the matching state. VARNIK_TRY returns the
 * error early and drops a successful value, so it suits calls whose value isn't needed.
 */
#pragma once

#include "Shared/Error.h"

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

namespace varnik {

// The outcome of an operation that can fail: a value or an Error.
template <class T> class [[nodiscard]] Result {
public:
    // Implicit, so a function returning Result<T> can simply return a T or an Error.
    Result(T value)
        : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error)
        : m_state(std::in_place_index<1>, std::move(error)) {}
    // Lets a bare error enum be returned directly; C++ won't chain two user-defined conversions,
    // enum to Error to Result, by itself.
    template <ErrorEnum E>
    Result(E e)
        : m_state(std::in_place_index<1>, Error(e)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & {
        // Without asserts, std::get still throws std::bad_variant_access on a failed result.
        assert(ok());
        return std::get<0>(m_state);
    }
    const T& value() const& {
        assert(ok());
        return std::get<0>(m_state);
    }
    // By value, so that `for (x : f().value())` never iterates a destroyed temporary.
    T value() && {
        assert(ok());
        return std::get<0>(std::move(m_state));
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Error& error() const {
        assert(!ok());
        return std::get<1>(m_state);
    }

private:
    std::variant<T, Error> m_state;
};

// With no value to hold, success is just the absence of an error, so a default-constructed Status
// is ok().
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error)
        : m_error(std::move(error)) {}
    template <ErrorEnum E>
    Result(E e)
        : m_error(Error(e)) {}

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const {
        // Dereferencing an empty optional is undefined, so call this only after ok() returned
        // false.
        assert(!ok());
        return *m_error;
    }

private:
    std::optional<Error> m_error;
};

using Status = Result<void>;

} // namespace varnik

// Propagates a failed Result out of the calling function.
#define VARNIK_TRY(expr)                                                                                     \
    do {                                                                                                     \
        if (auto varnik_try_result_ = (expr); !varnik_try_result_.ok())                                      \
            return varnik_try_result_.error();                                                               \
    } while (false)
