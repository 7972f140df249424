#pragma once

#include <QObject>
#include <QQuickWindow>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace wattmere {

// Qt's own save dialog (QML FileDialog's fallback, shown where the desktop
// offers no dialog of its own: no XDG desktop portal and no platform theme
// with one) made usable by everyone:
// - the file-name field spans the dialog's width and the dialog is as wide
//   as the window allows (up to 720 px), so that a suggested name such as
//   "wattmere-generation-four-week-chart-2026-12-15.csv" shows whole, read
//   from its start;
// - the file-name field, the folder field and the parent-folder button have
//   accessible names ("File name", "Folder", "Parent folder"), which Qt 6.4
//   leaves out.
// The accept button's "Save" is the FileDialog's own acceptLabel.
//
// QML: `SaveDialogAccess { id: access }`, then `access.adapt(Window.window)`
// right after the FileDialog's open(). A native or portal dialog is left
// alone (adapt() then finds nothing and returns false).
class SaveDialogAccess : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    static constexpr double kMaxWidth = 720.0;
    static constexpr double kWindowMargin = 32.0;

    // Adapts the fallback file dialog open in `window`; false when none is.
    Q_INVOKABLE bool adapt(QQuickWindow *window) const;
};

} // namespace wattmere
