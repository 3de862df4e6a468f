/*
 * Maps one SDL key to a Windows virtual-key code by trying four sources in turn, the first match
 * winning. The keypad table comes first because its answer also depends on NumLock. Letters and
 * digits follow, computed from the symbol, then F1 to F12, computed from the scancode, and last a
 * table of the remaining keys. The tables are constants and no state is kept, so the result
 * depends on the three arguments alone.
 */
#include "key_codes.h"

#include "win32/window.h"

namespace {

struct KeyCode {
  SDL_Scancode scancode;
  int virtualKey;
};

// Several scancodes share a code: left and right Shift, Ctrl and Alt, and the two Enter keys. The
// code returned therefore doesn't tell which of them was used.
constexpr KeyCode kKeys[] = {
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE},  {SDL_SCANCODE_RETURN, VK_RETURN},     {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_BACKSPACE, VK_BACK}, {SDL_SCANCODE_TAB, VK_TAB},           {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_LEFT, VK_LEFT},      {SDL_SCANCODE_UP, VK_UP},             {SDL_SCANCODE_RIGHT, VK_RIGHT},
    {SDL_SCANCODE_DOWN, VK_DOWN},      {SDL_SCANCODE_INSERT, VK_INSERT},     {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_HOME, VK_HOME},      {SDL_SCANCODE_END, VK_END},           {SDL_SCANCODE_PAGEUP, VK_PRIOR},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT},  {SDL_SCANCODE_PAUSE, VK_PAUSE},       {SDL_SCANCODE_LSHIFT, VK_SHIFT},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT},   {SDL_SCANCODE_LCTRL, VK_CONTROL},     {SDL_SCANCODE_RCTRL, VK_CONTROL},
    {SDL_SCANCODE_LALT, VK_MENU},      {SDL_SCANCODE_RALT, VK_MENU},
};

struct KeypadKey {
  SDL_Scancode scancode;
  int numLockOff;
  int numLockOn;
};

constexpr KeypadKey kKeypad[] = {
    {SDL_SCANCODE_KP_0, VK_INSERT, VK_NUMPAD0},     {SDL_SCANCODE_KP_1, VK_END, VK_NUMPAD0 + 1},
    {SDL_SCANCODE_KP_2, VK_DOWN, VK_NUMPAD0 + 2},   {SDL_SCANCODE_KP_3, VK_NEXT, VK_NUMPAD0 + 3},
    {SDL_SCANCODE_KP_4, VK_LEFT, VK_NUMPAD0 + 4},   {SDL_SCANCODE_KP_5, VK_CLEAR, VK_NUMPAD0 + 5},
    {SDL_SCANCODE_KP_6, VK_RIGHT, VK_NUMPAD0 + 6},  {SDL_SCANCODE_KP_7, VK_HOME, VK_NUMPAD0 + 7},
    {SDL_SCANCODE_KP_8, VK_UP, VK_NUMPAD0 + 8},     {SDL_SCANCODE_KP_9, VK_PRIOR, VK_NUMPAD0 + 9},
    {SDL_SCANCODE_KP_PERIOD, VK_DELETE, VK_DECIMAL},
};

}  // namespace

int VirtualKeyFor(SDL_Keycode symbol, SDL_Scancode scancode, Uint16 modifiers) {
  // For example, SDL_SCANCODE_KP_7 gives VK_NUMPAD0 + 7 with KMOD_NUM set and VK_HOME without it.
  for (const KeypadKey& key : kKeypad) {
    if (key.scancode == scancode) return (modifiers & KMOD_NUM) != 0 ? key.numLockOn : key.numLockOff;
  }
  // SDL's letter symbols are the lower-case characters, while the virtual-key codes are the
  // capitals: SDLK_c gives 'A' + 2, which is 'C'.
  if (symbol >= SDLK_a && symbol <= SDLK_z) return 'A' + (symbol - SDLK_a);
  if (symbol >= SDLK_0 && symbol <= SDLK_9) return '0' + (symbol - SDLK_0);
  // Relies on both ranges being consecutive: F5 gives VK_F1 + 4.
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return VK_F1 + (scancode - SDL_SCANCODE_F1);
  for (const KeyCode& key : kKeys) {
    if (key.scancode == scancode) return key.virtualKey;
  }
  return 0;
}
