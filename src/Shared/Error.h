#pragma once

#include <QString>

#include <type_traits>
#include <utility>

namespace varnik {

// Every typed error enumeration specialises this: its domain (for log lines) and its sentence for people.
template <class E> struct ErrorTraits;

template <class E>
concept ErrorEnum = std::is_enum_v<E> && requires(E e) {
    { ErrorTraits<E>::domain() } -> std::convertible_to<QString>;
    { ErrorTraits<E>::description(e) } -> std::convertible_to<QString>;
};

// A failure as a value: the domain and numeric code go into log lines, the description is shown to people.
class Error {
public:
    Error() = default;
    Error(QString domain, qint64 code, QString description)
        : m_domain(std::move(domain))
        , m_code(code)
        , m_description(std::move(description)) {}

    template <ErrorEnum E>
    Error(E e) // NOLINT: implicit on purpose, so that `return SomeError::someCase;` works.
        : m_domain(ErrorTraits<E>::domain())
        , m_code(static_cast<qint64>(e))
        , m_description(ErrorTraits<E>::description(e)) {}

    const QString& domain() const { return m_domain; }
    qint64 code() const { return m_code; }
    const QString& errorDescription() const { return m_description; }

    template <ErrorEnum E> bool is(E e) const {
        return m_domain == ErrorTraits<E>::domain() && m_code == static_cast<qint64>(e);
    }
    template <ErrorEnum E> bool isDomain() const { return m_domain == ErrorTraits<E>::domain(); }

    friend bool operator==(const Error& a, const Error& b) {
        return a.m_domain == b.m_domain && a.m_code == b.m_code;
    }

private:
    QString m_domain;
    qint64 m_code = 0;
    QString m_description;
};

} // namespace varnik
