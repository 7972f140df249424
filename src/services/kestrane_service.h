#pragma once

#include "models/bmu_status_record.h"
#include "models/sip_model_record.h"
#include "services/service_errors.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace wattmere {

// Client of the Kestrane proxy, which serves two XML tables ("/sip-model" and
// "/bmu-status") whose rows are ROW elements.
//
// Failures thrown when a task is awaited:
//   - KestraneException "HTTP {status}" for any status but 200 (even 204);
//   - KestraneException "Request failed: {error}" for connection and TLS
//     failures, the 90-second time-out, an undecodable body or malformed XML;
//   - DataFormatError (not wrapped) when a SIP row's "STLMNT_PRD_ID_DATE" is not
//     "dd/MM/yyyy HH:mm:ss"; no partial list is returned.
// Records come back in document order, neither sorted nor filtered.
//
// A body is decoded by the charset its Content-Type names; without one, by the
// document's own: its byte order mark, else its XML declaration's encoding,
// else UTF-8.
//
// The service owns one QNetworkAccessManager for its whole life and must live on
// the thread that awaits it. Do not destroy it while an operation is pending.
class KestraneService
{
public:
    explicit KestraneService(const QString &origin);
    explicit KestraneService(const QUrl &origin);
    ~KestraneService();
    KestraneService(const KestraneService &) = delete;
    KestraneService &operator=(const KestraneService &) = delete;

    // GET /sip-model?startDate=..&endDate=.. with the texts as given (the screen
    // writes them "dd-MMM-yyyy", e.g. 05-Jun-2024); without endDate, startDate is
    // sent for both.
    QCoro::Task<QList<SipModelRecord>> getSipModel(QString startDate, std::optional<QString> endDate = std::nullopt);
    // GET /bmu-status.
    QCoro::Task<QList<BmuStatusRecord>> getBmuStatus();

    // For tests: replace the 90-second limit.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

private:
    // The rows of the document at `url`, whose body may be at most maxBytes.
    QCoro::Task<QList<XmlRow>> getXml(QUrl url, qint64 maxBytes);

    std::unique_ptr<QNetworkAccessManager> m_manager;
    QUrl m_origin;
    std::chrono::milliseconds m_timeout{90'000};
};

} // namespace wattmere
