#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace wattmere {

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
