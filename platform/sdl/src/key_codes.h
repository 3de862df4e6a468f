// Windows virtual-key codes for SDL's keys.
#pragma once

#include <SDL.h>

// The virtual-key code of a key: letters and digits by the symbol the keyboard
// layout gives them ('A'..'Z', '0'..'9'), other keys by position. The
// keypad's keys give the digits (VK_NUMPAD0..9, VK_DECIMAL) while NumLock is
// on in modifiers, else the arrows and the keys printed beside them, as on
// Windows. 0 for keys the panel has no code for.
int VirtualKeyFor(SDL_Keycode symbol, SDL_Scancode scancode, Uint16 modifiers);
