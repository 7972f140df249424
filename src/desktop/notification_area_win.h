#pragma once

// The application's icon in the Windows notification area (Windows): the
// TrayIcon's part there and the place of DesktopNotifier's balloons.
//
// One icon (Shell_NotifyIconW, NOTIFYICON_VERSION_4) owned by a hidden
// window of its own. The icon is in the area while the tray asks for it or a
// balloon is up; it is put back when Explorer starts again ("TaskbarCreated")
// and removed on destruction. The window is a hidden top-level one rather
// than a message-only window, which would never hear that broadcast.

#include <QObject>
#include <QString>

#include <qt_windows.h>

namespace wattmere::desktop {

class NotificationAreaIcon : public QObject
{
    Q_OBJECT

public:
    // The icon's message to its window, and the commands of its menu.
    static constexpr UINT kCallbackMessage = WM_APP + 1;
    static constexpr UINT kIconId = 1;
    enum Command : UINT { ShowCommand = 1, QuitCommand = 2 };

    explicit NotificationAreaIcon(QObject *parent = nullptr);
    ~NotificationAreaIcon() override;

    // Whether the desktop has a notification area (Explorer's taskbar).
    static bool areaExists();

    // The tray's wish: the icon shown or not. Returns false when
    // Shell_NotifyIconW refused to add or remove it.
    bool setShown(bool shown);
    bool isShown() const { return m_shown; }
    // Whether the icon is in the area now.
    bool isAdded() const { return m_added; }

    // The tip (cut to the 127 characters it holds); false when the icon is
    // shown and could not be changed.
    bool setToolTip(const QString &toolTip);

    // Shows a balloon (a toast on Windows 10 and later) of the icon, adding
    // the icon for as long as it is up when the tray does not show it.
    // Returns false when it could not be shown.
    bool showBalloon(const QString &title, const QString &text);

    HWND window() const { return m_window; }
    // The popup menu: "Show" and "Quit" (DestroyMenu is the caller's).
    static HMENU createMenu();

    // What the window does with a message (its window procedure calls this).
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

Q_SIGNALS:
    // A click on the icon, Enter on it, or "Show" in its menu.
    void showRequested();
    void quitRequested();
    void balloonClicked();
    // Explorer started again: the area may have come or gone.
    void areaChanged();

private:
    NOTIFYICONDATAW iconData(UINT flags) const;
    bool add();
    bool remove();
    bool sync();
    void showMenu(int x, int y);
    void balloonEnded();

    HWND m_window = nullptr;
    HICON m_icon = nullptr;
    HICON m_balloonIcon = nullptr;
    QString m_toolTip;
    bool m_shown = false;
    bool m_balloonUp = false;
    bool m_added = false;
};

} // namespace wattmere::desktop
