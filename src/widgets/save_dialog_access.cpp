#include "save_dialog_access.h"

#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace wattmere {

namespace {

// Of the class or made in QML from it.
bool isA(const QObject *object, const char *className)
{
    return object && object->inherits(className);
}

// Sets an attached property ("Accessible.name", "Layout.columnSpan") of an
// item made by QML, in the context it was made in.
void setAttached(QObject *object, const char *name, const QVariant &value)
{
    if (!object)
        return;
    QQmlProperty property(object, QString::fromLatin1(name), qmlContext(object));
    if (property.isValid())
        property.write(value);
}

// The first item below `scope` (itself included) that is a `className`.
QQuickItem *findByClass(QQuickItem *scope, const char *className)
{
    if (!scope)
        return nullptr;
    if (isA(scope, className))
        return scope;
    for (QQuickItem *child : scope->childItems()) {
        if (QQuickItem *found = findByClass(child, className))
            return found;
    }
    return nullptr;
}

QQuickItem *findByName(QQuickItem *scope, const QString &name)
{
    if (!scope)
        return nullptr;
    if (scope->objectName() == name)
        return scope;
    for (QQuickItem *child : scope->childItems()) {
        if (QQuickItem *found = findByName(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

bool SaveDialogAccess::adapt(QQuickWindow *window) const
{
    if (!window)
        return false;
    // Qt's fallback dialog is a popup whose object parent is the window.
    QObject *dialog = nullptr;
    for (QObject *child : window->children()) {
        if (isA(child, "QQuickFileDialogImpl") && child->property("visible").toBool())
            dialog = child;
    }
    if (!dialog)
        return false;

    // As wide as the window allows: the name's field takes what the columns
    // beside it leave.
    const double width = std::min(kMaxWidth, window->width() - kWindowMargin);
    if (width > dialog->property("implicitWidth").toDouble())
        dialog->setProperty("width", width);

    auto *footer = dialog->property("footer").value<QQuickItem *>();
    if (QQuickItem *name = findByName(footer, QStringLiteral("fileNameTextField"))) {
        setAttached(name, "Accessible.name", tr("File name"));
        // Over the buttons' column too (the filter row holds them).
        setAttached(name, "Layout.columnSpan", 2);
        // Read from its start when it is longer than the field.
        name->setProperty("cursorPosition", 0);
    }
    auto *header = dialog->property("header").value<QQuickItem *>();
    if (QQuickItem *breadcrumbs = findByClass(header, "QQuickFolderBreadcrumbBar")) {
        setAttached(breadcrumbs->property("upButton").value<QObject *>(), "Accessible.name", tr("Parent folder"));
        setAttached(breadcrumbs->property("textField").value<QObject *>(), "Accessible.name", tr("Folder"));
    }
    return true;
}

} // namespace wattmere
