/*
 * Keeps one icon in the Windows notification area, with its tool tip, balloons and menu. A hidden
 * window receives the shell's messages; windowProcedure() finds the object through the window's
 * user data and handleMessage() turns the messages into signals. Whether the icon is in the area
 * follows from two flags, shown and balloon up, which sync() compares with m_added. Code that
 * changes either flag must call sync() afterwards. When Explorer restarts, the icon is added again
 * by the same route.
 */
#include "notification_area_win.h"
#include "desktop_icon.h"
#include "desktop_identity.h"
#include "fixed_text.h"

#include <QDebug>

#include <shellapi.h>
#include <windowsx.h>

#include <iterator>

namespace wattmere::desktop {

namespace {

constexpr wchar_t kWindowClass[] = L"WattmereNotificationArea";

UINT taskbarCreatedMessage()
{
    // Windows gives the same number to every process registering this name, which is how
    // Explorer's broadcast is recognised. The value is known at run time only.
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto *create = reinterpret_cast<const CREATESTRUCTW *>(lParam);
        // The object passed as the last argument of CreateWindowExW is stored as early as
        // possible, so later messages can find it. This message still goes on to DefWindowProcW,
        // whose result lets the creation continue.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (auto *icon = reinterpret_cast<NotificationAreaIcon *>(GetWindowLongPtrW(window, GWLP_USERDATA));
               icon && icon->window() == window) {
        // (Once made: the messages of its making go to the default.)
        return icon->handleMessage(message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void registerWindowClass()
{
    // A window class can be registered once per process under a name, and all icon objects share
    // this one.
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = windowProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassW(&windowClass) != 0;
    }();
    Q_UNUSED(registered);
}

template<std::size_t N>
void copyInto(wchar_t (&buffer)[N], const QString &text)
{
    const QString fitted = fitToBuffer(text, qsizetype(N));
    const qsizetype written = fitted.toWCharArray(buffer);
    // toWCharArray() writes no terminator. fitToBuffer() has left room for it: a buffer of 128
    // gets at most 127 units of text.
    buffer[written] = L'\0';
}

HICON makeIcon(int size)
{
    const QImage image = appIconImage(size);
    if (image.isNull())
        return LoadIconW(nullptr, IDI_APPLICATION);
    // The image chosen is at least as wide as asked where there is one, so it is normally scaled
    // down: a size of 20 starts from the 24 pixel image.
    return image.scaledToWidth(size, Qt::SmoothTransformation).toHICON(); // square
}

} // namespace

NotificationAreaIcon::NotificationAreaIcon(QObject *parent)
    : QObject(parent)
{
    registerWindowClass();
    // Never shown; a tool window has no taskbar button.
    m_window = CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, reinterpret_cast<LPCWSTR>(appName().utf16()), WS_POPUP,
                               0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    // Where no top-level window can be made (Wine without a display, which
    // has no notification area either), the messages still reach a
    // message-only window.
    if (!m_window)
        m_window = CreateWindowExW(0, kWindowClass, reinterpret_cast<LPCWSTR>(appName().utf16()), 0, 0, 0, 0, 0,
                                   HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), this);
    // Without a window the object still exists, but add() returns false. The message filter lets
    // Explorer's broadcast through even when this process runs elevated.
    if (!m_window)
        qWarning() << "The notification area's window could not be made:" << GetLastError();
    else
        ChangeWindowMessageFilterEx(m_window, taskbarCreatedMessage(), MSGFLT_ALLOW, nullptr);
    m_icon = makeIcon(GetSystemMetrics(SM_CXSMICON));
    m_balloonIcon = makeIcon(GetSystemMetrics(SM_CXICON));
}

NotificationAreaIcon::~NotificationAreaIcon()
{
    // The icon goes before the window, because the shell identifies it by window handle and id.
    remove();
    if (m_window) {
        // DestroyWindow sends messages before it returns; with the pointer cleared they no longer
        // reach this half-destroyed object.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
    if (m_icon)
        DestroyIcon(m_icon);
    if (m_balloonIcon)
        DestroyIcon(m_balloonIcon);
}

bool NotificationAreaIcon::areaExists()
{
    // This is the class name of the taskbar's window, which holds the notification area.
    return FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr;
}

NOTIFYICONDATAW NotificationAreaIcon::iconData(UINT flags) const
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = m_window;
    data.uID = kIconId;
    data.uFlags = flags;
    data.uCallbackMessage = kCallbackMessage;
    data.hIcon = m_icon;
    // The application's name is the first line, and a tool tip of its own follows on the second.
    const QString tip = m_toolTip.isEmpty() ? appName() : appName() + QLatin1Char('\n') + m_toolTip;
    copyInto(data.szTip, tip);
    return data;
}

bool NotificationAreaIcon::add()
{
    if (!m_window)
        return false;
    NOTIFYICONDATAW data = iconData(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP);
    if (!Shell_NotifyIconW(NIM_ADD, &data))
        return false;
    m_added = true;
    // The version has to be set after each add, since handleMessage() unpacks events in the
    // version 4 layout.
    data.uVersion = NOTIFYICON_VERSION_4;
    Shell_NotifyIconW(NIM_SETVERSION, &data);
    return true;
}

bool NotificationAreaIcon::remove()
{
    if (!m_added)
        return true;
    // Cleared whatever the shell answers, so a failed removal is not tried again.
    m_added = false;
    NOTIFYICONDATAW data = iconData(0);
    return Shell_NotifyIconW(NIM_DELETE, &data) != FALSE;
}

bool NotificationAreaIcon::sync()
{
    // A balloon needs an icon to hang on. With a hidden icon, it is added for the balloon and
    // removed when the balloon ends.
    const bool wanted = m_shown || m_balloonUp;
    if (wanted && !m_added)
        return add();
    if (!wanted && m_added)
        return remove();
    return true;
}

bool NotificationAreaIcon::setShown(bool shown)
{
    m_shown = shown;
    return sync();
}

bool NotificationAreaIcon::setToolTip(const QString &toolTip)
{
    // Kept even while the icon is absent; add() then picks it up through iconData().
    m_toolTip = toolTip;
    if (!m_added)
        return true;
    NOTIFYICONDATAW data = iconData(NIF_TIP | NIF_SHOWTIP);
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

bool NotificationAreaIcon::showBalloon(const QString &title, const QString &text)
{
    const bool wasUp = m_balloonUp;
    m_balloonUp = true;
    // The icon must be in the area before NIM_MODIFY can give it a balloon. If it cannot be added,
    // the flag returns to its earlier value.
    if (!sync()) {
        m_balloonUp = wasUp;
        return false;
    }
    NOTIFYICONDATAW data = iconData(NIF_INFO);
    copyInto(data.szInfoTitle, title);
    copyInto(data.szInfo, text);
    data.dwInfoFlags = NIIF_USER | NIIF_LARGE_ICON;
    data.hBalloonIcon = m_balloonIcon;
    if (Shell_NotifyIconW(NIM_MODIFY, &data))
        return true;
    // Takes away an icon that was added just for this balloon.
    balloonEnded();
    return false;
}

void NotificationAreaIcon::balloonEnded()
{
    m_balloonUp = false;
    sync();
}

HMENU NotificationAreaIcon::createMenu()
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return nullptr;
    const QString show = showText();
    const QString quit = quitText();
    AppendMenuW(menu, MF_STRING, ShowCommand, reinterpret_cast<LPCWSTR>(show.utf16()));
    AppendMenuW(menu, MF_STRING, QuitCommand, reinterpret_cast<LPCWSTR>(quit.utf16()));
    // FALSE makes the second argument a command id rather than a position.
    SetMenuDefaultItem(menu, ShowCommand, FALSE);
    return menu;
}

void NotificationAreaIcon::showMenu(int x, int y)
{
    HMENU menu = createMenu();
    if (!menu)
        return;
    // The menu closes when the user clicks elsewhere only if its window is
    // in the foreground; the empty message afterwards lets it close for good.
    SetForegroundWindow(m_window);
    // Follows the user's setting for which side menus open on.
    const UINT align = GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    // The chosen command arrives as WM_COMMAND.
    TrackPopupMenuEx(menu, align | TPM_BOTTOMALIGN | TPM_RIGHTBUTTON, x, y, m_window, nullptr);
    PostMessageW(m_window, WM_NULL, 0, 0);
    // The call above returns when the menu has closed, and the WM_COMMAND carries the command id
    // alone, so the menu is no longer needed.
    DestroyMenu(menu);
}

LRESULT NotificationAreaIcon::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kCallbackMessage) {
        // NOTIFYICON_VERSION_4: the event in the low word, the anchor's
        // screen position in wParam.
        switch (LOWORD(lParam)) {
        // Chosen with the mouse or with the keyboard; both ask for the window.
        case NIN_SELECT:
        case NIN_KEYSELECT:
            Q_EMIT showRequested();
            break;
        case WM_CONTEXTMENU:
            showMenu(GET_X_LPARAM(wParam), GET_Y_LPARAM(wParam));
            break;
        case NIN_BALLOONUSERCLICK:
            // Ended before the signal: a slot that shows a new balloon would otherwise have its
            // flag cleared straight afterwards.
            balloonEnded();
            Q_EMIT balloonClicked();
            break;
        // Timed out or withdrawn, the balloon is gone without a click, so there is nothing to
        // emit.
        case NIN_BALLOONTIMEOUT:
        case NIN_BALLOONHIDE:
            balloonEnded();
            break;
        default:
            break;
        }
        return 0;
    }
    // A high word of zero marks a command from a menu.
    if (message == WM_COMMAND && HIWORD(wParam) == 0) {
        switch (LOWORD(wParam)) {
        case ShowCommand:
            Q_EMIT showRequested();
            return 0;
        case QuitCommand:
            Q_EMIT quitRequested();
            return 0;
        default:
            break;
        }
    }
    if (message == taskbarCreatedMessage()) {
        // A new Explorer has an empty area.
        m_added = false;
        // With m_added reset, this adds the icon again if it is shown or has a balloon; otherwise
        // sync() would take it as present and do nothing. It runs before the signal, so listeners
        // find the icon restored where that worked.
        sync();
        Q_EMIT areaChanged();
        return 0;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

} // namespace wattmere::desktop
