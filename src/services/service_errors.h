#pragma once

// DataFormatError, the failure of a reply that decoded but does not fit its
// record, belongs to the records; it is raised through these clients too.
#include "models/data_format_error.h"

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

// The text form of a failure a load or a check ended with: "{type}: {message}"
// for the clients' failures and DataFormatError, the what() of any other
// exception, "unknown failure" for anything else; "" without a failure.
inline QString failureText(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const ServiceException &e) {
        return e.toString();
    } catch (const DataFormatError &e) {
        return e.toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

} // namespace wattmere
