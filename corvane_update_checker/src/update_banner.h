#pragma once

#include "update_service.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace corvane {

// "{n}%" with n = fraction × 100 rounded to the nearest integer.
QString percentText(double fraction);
// "Downloading… {n}%".
QString downloadingText(double fraction);

// What UpdateBanner.qml shows, computed from an UpdateService (by default the
// process-wide one): the strip, its texts and colours, and whether the forced
// dialog should be open. It also guards the dialog against being opened twice.
class UpdateBannerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(corvane::UpdateService *service READ service WRITE setService NOTIFY serviceChanged)
    // The strip: shown when a newer build exists, the update is not forced and
    // there is a message.
    Q_PROPERTY(bool stripVisible READ stripVisible NOTIFY changed)
    Q_PROPERTY(bool errorMode READ errorMode NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY changed)
    Q_PROPERTY(QString stripColor READ stripColor NOTIFY changed)
    Q_PROPERTY(QString stripIcon READ stripIcon NOTIFY changed)
    // A download runs: the action is replaced by the spinner, the percentage
    // and "Cancel" (in the forced dialog too, beside its progress).
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    Q_PROPERTY(QString percent READ percent NOTIFY changed)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    // The forced dialog.
    Q_PROPERTY(bool dialogWanted READ dialogWanted NOTIFY changed)
    Q_PROPERTY(bool dialogShowing READ dialogShowing NOTIFY dialogShowingChanged)
    Q_PROPERTY(QString dialogTitle READ dialogTitle CONSTANT)
    Q_PROPERTY(QString dialogText READ dialogText NOTIFY changed)
    // Why the last attempt failed, or what it did; "" when there is nothing to say.
    Q_PROPERTY(QString dialogOutcome READ dialogOutcome NOTIFY changed)
    Q_PROPERTY(bool dialogOutcomeIsError READ errorMode NOTIFY changed)
    Q_PROPERTY(QString dialogActionLabel READ dialogActionLabel NOTIFY changed)
    Q_PROPERTY(QString dialogProgressText READ dialogProgressText NOTIFY changed)

public:
    explicit UpdateBannerState(QObject *parent = nullptr);

    UpdateService *service() const { return m_service; }
    void setService(UpdateService *service);

    bool stripVisible() const;
    bool errorMode() const;
    QString message() const;
    QString actionLabel() const;
    QString stripColor() const { return errorMode() ? QStringLiteral("#c62828") : QStringLiteral("#1565c0"); }
    QString stripIcon() const
    {
        return errorMode() ? QStringLiteral("error_outline") : QStringLiteral("system_update");
    }
    bool downloading() const;
    QString percent() const;
    static QString cancelLabel() { return QStringLiteral("Cancel"); }
    // The strip's message and action when the release cannot be verified here.
    static QString manualMessage()
    {
        return QStringLiteral(
            "A new version is available. This build cannot verify it, so Download opens it in your browser.");
    }
    static QString manualActionLabel() { return QStringLiteral("Download"); }

    bool dialogWanted() const;
    bool dialogShowing() const { return m_dialogShowing; }
    static QString dialogTitle() { return QStringLiteral("Update required"); }
    static QString forcedText()
    {
        return QStringLiteral("This version is no longer supported. Please update to continue.");
    }
    // forcedText(), and when the release cannot be verified here, that
    // Download opens it in the browser.
    QString dialogText() const;
    QString dialogOutcome() const;
    // "Retry" after a failure or a cancelled download, "Download" for a
    // release opened in the browser, else the status's label.
    QString dialogActionLabel() const;
    QString dialogProgressText() const;

    // Called by the view when it may open the forced dialog (after a frame,
    // while on screen). Returns true when the view should open it now: the
    // update is forced and no dialog is showing. Marks it showing.
    Q_INVOKABLE bool beginForcedDialog();
    // The dialog was closed.
    Q_INVOKABLE void forcedDialogClosed();
    // Runs the service's update without waiting for it.
    Q_INVOKABLE void update();
    // Stops the running download.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void serviceChanged();
    void changed();
    void dialogShowingChanged();

private:
    QPointer<UpdateService> m_service;
    bool m_dialogShowing = false;
    UpdateStatus m_dialogStatus = UpdateStatus::upToDate;
};

} // namespace corvane
