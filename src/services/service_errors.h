#pragma once

#include <QString>

#include <exception>

namespace wattmere {

// Base of the failures the web clients raise for transport and status problems.
// Each carries one message; its text form is "{type}: {message}". When the
// failure is a reply with an unexpected HTTP status, httpStatus() gives that
// status (0 otherwise).
class ServiceException : public std::exception
{
public:
    explicit ServiceException(QString message, int httpStatus = 0)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
        , m_httpStatus(httpStatus)
    {
    }

    const QString &message() const noexcept { return m_message; }
    int httpStatus() const noexcept { return m_httpStatus; }
    virtual QString typeName() const = 0;
    QString toString() const { return typeName() + QStringLiteral(": ") + m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
    int m_httpStatus = 0;
};

class BmrsException final : public ServiceException
{
public:
    using ServiceException::ServiceException;
    QString typeName() const override { return QStringLiteral("BmrsException"); }
};

class NesoException final : public ServiceException
{
public:
    using ServiceException::ServiceException;
    QString typeName() const override { return QStringLiteral("NesoException"); }
};

class KestraneException final : public ServiceException
{
public:
    using ServiceException::ServiceException;
    QString typeName() const override { return QStringLiteral("KestraneException"); }
};

// A reply that decoded but does not have the shape a record needs. The text
// names the key and the rule broken, e.g. "settlementPeriod: expected an integer".
class DataFormatError final : public std::exception
{
public:
    explicit DataFormatError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }

    const QString &message() const noexcept { return m_message; }
    QString toString() const { return QStringLiteral("DataFormatError: ") + m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace wattmere
