// Window classes, windows, the message queue, device and GL contexts (WGL),
// icons and system metrics, with Win32's names and the semantics the panel
// relies on, over SDL2 and Mesa GL. Single-threaded: every call comes from the
// program's one thread.
//
// - Handles (HWND, HDC, HGLRC, HICON) are opaque numbers, never reused; a call
//   with a stale or null handle fails as Windows' does (FALSE, 0 or null).
// - The window procedure runs synchronously inside CreateWindowExA, ShowWindow,
//   SetForegroundWindow, DestroyWindow and DispatchMessageA (see each).
// - PeekMessageA returns posted messages and the window system's events in
//   arrival order. Events become messages: keys (sent to the focus window
//   when theirs is gone) as WM_KEYDOWN/WM_KEYUP with
//   virtual-key codes (auto-repeat as repeated WM_KEYDOWN, where repeats the
//   program has not taken yet are folded into one message whose repeat count,
//   the low word of lParam, says how many; F10 and keys held
//   with Alt as WM_SYSKEYDOWN/WM_SYSKEYUP), a close request as WM_CLOSE,
//   activation changes as WM_ACTIVATE (minimised flag in the high word of
//   wParam), and moves and resizes as WM_MOVE/WM_SIZE with the client area's
//   position and size, only when they differ from what the window procedure
//   was last told. Events of windows already destroyed are dropped.
// - Positions and sizes given to CreateWindowExA are the outer window's, as on
//   Windows: a window with caption is placed so that the frame the window
//   manager draws around it (its _NET_FRAME_EXTENTS; none without a manager)
//   fits inside them. The manager framing a window is no move: WM_MOVE and
//   WM_SIZE tell the client area's place and size, and only their changes.
#pragma once

#include "base_types.h"

// --- Window classes -----------------------------------------------------------

using WNDPROC = LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_OWNDC 0x0020

// Registers a class under its name (compared without regard to case) for an
// instance. Returns its atom, or 0 when a class of that name and instance is
// already registered or the name or procedure is missing.
ATOM RegisterClassA(const WNDCLASSA* windowClass);
// Removes the class; FALSE when no such class is registered for the instance
// or a window of it still exists.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);

#define MAKEINTRESOURCEA(id) (reinterpret_cast<LPSTR>(static_cast<UINT_PTR>(static_cast<WORD>(id))))
#define IDC_ARROW MAKEINTRESOURCEA(32512)
// The system's arrow cursor (the window system's default); null for any
// other cursor or with an instance.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR cursorName);

// --- Icons ---------------------------------------------------------------------

#define IMAGE_ICON 1
#define LR_DEFAULTSIZE 0x00000040
#define LR_LOADFROMFILE 0x00000010
// Loads an icon from an .ico file (type IMAGE_ICON with LR_LOADFROMFILE and no
// instance; nothing else is offered). Null when the file cannot be read or is
// no icon. The caller owns the icon: DestroyIcon releases it.
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
BOOL DestroyIcon(HICON icon);

// --- Windows -------------------------------------------------------------------

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_APPWINDOW 0x00040000L

// Creates a hidden top-level window of a registered class at the outer
// position (x, y) with the outer size width x height. WS_CAPTION gives a
// decorated window, resizable with WS_THICKFRAME; WS_POPUP one without
// decorations. The class icon becomes the window's icon. A window with
// caption under a window manager waits up to 100 ms for the manager's
// estimate of its frame (one round trip with the usual managers); should none
// come, its moves and resizes are held back until the manager publishes the
// frame, and its client area is then fitted to the outer size. A popup
// window is sent WM_SIZE and WM_MOVE with its client area before this
// returns; an overlapped one gets them when first shown, as on Windows. Null
// when the class is unknown or the window system refuses the window (no
// display).
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Sends WM_ACTIVATE (when active) and WM_DESTROY, then removes the window, its
// device context and its posted messages; keys it has not taken yet go to the
// window that has the focus when they are taken. The window system keeps the
// window of the focus on the screen until the next PeekMessageA, so that keys
// pressed while the next window is being made are not lost. FALSE for an
// unknown window.
BOOL DestroyWindow(HWND window);

#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9
// SW_SHOW/SW_SHOWNORMAL: shows and activates the window (WM_ACTIVATE); the
// first showing of an overlapped window also sends WM_SIZE and WM_MOVE.
// SW_MINIMIZE: minimises it at once (IsIconic is true from here), sending
// WM_SIZE (SIZE_MINIMIZED, 0 x 0) and WM_ACTIVATE with the minimised flag.
// SW_RESTORE: undoes that, sending WM_ACTIVATE and WM_SIZE with the client
// size. Returns whether the window was visible before.
BOOL ShowWindow(HWND window, int command);
// Raises and activates the window (WM_ACTIVATE when it was not active).
BOOL SetForegroundWindow(HWND window);
// Gives the window the keyboard focus; returns the window that had it.
HWND SetFocus(HWND window);
BOOL IsIconic(HWND window);
BOOL IsWindow(HWND window);
BOOL SetWindowTextA(HWND window, LPCSTR text);

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

// The outer rectangle in screen pixels, as the window system has placed the
// window (a window system that refuses an empty size gives it 1 pixel):
// a window with caption includes the frame its window manager draws.
// FALSE for an unknown window.
BOOL GetWindowRect(HWND window, RECT* rect);

#define GWL_STYLE (-16)
#define WS_VISIBLE 0x10000000L
// GWL_STYLE: the style the window was created with, and WS_VISIBLE while it
// is shown. 0 for an unknown window or any other index.
LONG GetWindowLongA(HWND window, int index);

// --- Messages ------------------------------------------------------------------

struct POINT {
  LONG x;
  LONG y;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

#define WM_NULL 0x0000
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCOMMAND 0x0112
#define WM_USER 0x0400

// WM_ACTIVATE, low word of wParam.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
// WM_SIZE, wParam.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
// WM_SYSCOMMAND, wParam.
#define SC_CLOSE 0xF060
#define SC_SCREENSAVE 0xF140
#define SC_MONITORPOWER 0xF170

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Takes the oldest message (posted, or translated from the window system's
// events, which are fetched first) into *message; FALSE when there is none.
// Only the whole queue is offered: window null, filters 0 and 0.
BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Generates no character messages (the panel reads no text); returns FALSE.
BOOL TranslateMessage(const MSG* message);
// Calls the window procedure of message->hwnd and returns its result; 0 for a
// thread message or an unknown window.
LRESULT DispatchMessageA(const MSG* message);
// Default processing: WM_CLOSE destroys the window, WM_SYSCOMMAND SC_CLOSE
// sends WM_CLOSE; everything else returns 0 without effect (the screen saver
// stays off while the layer's video runs).
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Appends a message for a window (or the thread, window null) to the queue.
// FALSE for an unknown window.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Posts WM_QUIT with exitCode as wParam.
void PostQuitMessage(int exitCode);

// Virtual-key codes.
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_NUMPAD0 0x60
#define VK_DECIMAL 0x6E
#define VK_F1 0x70
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B

// --- Device contexts and WGL ----------------------------------------------------

// The window's own device context (one per window, as with CS_OWNDC); null
// for an unknown window.
HDC GetDC(HWND window);
// 1 when dc is the window's own context, else 0.
int ReleaseDC(HWND window, HDC dc);

struct PIXELFORMATDESCRIPTOR {
  WORD nSize;
  WORD nVersion;
  DWORD dwFlags;
  BYTE iPixelType;
  BYTE cColorBits;
  BYTE cRedBits;
  BYTE cRedShift;
  BYTE cGreenBits;
  BYTE cGreenShift;
  BYTE cBlueBits;
  BYTE cBlueShift;
  BYTE cAlphaBits;
  BYTE cAlphaShift;
  BYTE cAccumBits;
  BYTE cAccumRedBits;
  BYTE cAccumGreenBits;
  BYTE cAccumBlueBits;
  BYTE cAccumAlphaBits;
  BYTE cDepthBits;
  BYTE cStencilBits;
  BYTE cAuxBuffers;
  BYTE iLayerType;
  BYTE bReserved;
  DWORD dwLayerMask;
  DWORD dwVisibleMask;
  DWORD dwDamageMask;
};

#define PFD_DOUBLEBUFFER 0x00000001
#define PFD_DRAW_TO_WINDOW 0x00000004
#define PFD_SUPPORT_OPENGL 0x00000020
#define PFD_TYPE_RGBA 0
#define PFD_MAIN_PLANE 0

// Every window offers one pixel format, number 1: double-buffered RGBA with
// 8 bits per colour channel and a depth buffer of at least 24 bits.
// ChoosePixelFormat returns 1 for a request this format satisfies (RGBA,
// OpenGL, drawing to a window, main plane), else 0. SetPixelFormat accepts
// format 1 once per window (again only the same); FALSE otherwise.
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* request);
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* request);

// A GL context for a device context whose pixel format is set; it is not
// made current. Null on failure.
HGLRC wglCreateContext(HDC dc);
// Makes the context current on dc (vsync asked for where the display offers
// it), or with context null makes none current. FALSE for unknown handles.
BOOL wglMakeCurrent(HDC dc, HGLRC context);
// Deletes the context (made not current first when it is). FALSE when unknown.
BOOL wglDeleteContext(HGLRC context);
// Shows the back buffer of the window of dc; waits for the display's vertical
// blank where vsync is on, returns at once where there is none.
BOOL SwapBuffers(HDC dc);

// --- System metrics --------------------------------------------------------------

// The frame width and the caption height of a window with caption, from the
// frame the window manager publishes (0 where it draws none, and without a
// manager). While a window procedure handles WM_MOVE or WM_SIZE they are the
// ones that turn that notification's client area into the window's outer
// rectangle: left - frame and top - frame - caption for a move; width + frame
// and height + frame + caption for a size, the frame then holding both sides
// (a manager's frame need not be the same on every side). For a window
// without caption both are 0 then. Otherwise: the left frame and the top
// frame less it, of the window with caption seen last.
#define SM_CYCAPTION 4
#define SM_CXFRAME 32
int GetSystemMetrics(int index);
