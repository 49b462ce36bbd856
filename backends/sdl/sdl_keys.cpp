// SDL key codes to Windows virtual-key codes, the codes KeyDown speaks.
//
// Letters follow the keyboard layout (the key labelled Z gives 90 on a QWERTZ keyboard too), as
// virtual-key codes do. The digit row always gives 48..57, whatever it types (AZERTY). Keys whose
// character has no virtual-key code of its own (an accented letter, a Cyrillic one, a punctuation
// mark off its US place) fall back to the code of the key at that position on a US keyboard.
#include <SDL.h>

#include "backends/sdl/sdl_backend.h"
#include "platform/keycodes.h"

namespace orbivane {

namespace {

// Keys that type nothing, by SDL key code.
int NamedKey(SDL_Keycode k) {
  if (k >= SDLK_F1 && k <= SDLK_F12) return kKeyF1 + (k - SDLK_F1);
  if (k >= SDLK_F13 && k <= SDLK_F24) return kKeyF13 + (k - SDLK_F13);
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return kKeyNumpad1 + (k - SDLK_KP_1);
  switch (k) {
    case SDLK_BACKSPACE: return kKeyBackspace;
    case SDLK_TAB: return kKeyTab;
    case SDLK_CLEAR: return kKeyClear;
    case SDLK_RETURN: case SDLK_RETURN2: case SDLK_KP_ENTER: return kKeyEnter;
    case SDLK_PAUSE: return kKeyPause;
    case SDLK_CAPSLOCK: return kKeyCapsLock;
    case SDLK_ESCAPE: return kKeyEscape;
    case SDLK_SPACE: return kKeySpace;
    case SDLK_PAGEUP: return kKeyPageUp;
    case SDLK_PAGEDOWN: return kKeyPageDown;
    case SDLK_END: return kKeyEnd;
    case SDLK_HOME: return kKeyHome;
    case SDLK_LEFT: return kKeyLeft;
    case SDLK_UP: return kKeyUp;
    case SDLK_RIGHT: return kKeyRight;
    case SDLK_DOWN: return kKeyDown;
    case SDLK_SELECT: return kKeySelect;
    case SDLK_EXECUTE: return kKeyExecute;
    case SDLK_PRINTSCREEN: return kKeyPrintScreen;
    case SDLK_INSERT: return kKeyInsert;
    case SDLK_DELETE: return kKeyDelete;
    case SDLK_HELP: return kKeyHelp;
    case SDLK_LGUI: return kKeyLeftMeta;
    case SDLK_RGUI: return kKeyRightMeta;
    case SDLK_APPLICATION: case SDLK_MENU: return kKeyMenu;
    case SDLK_SLEEP: return kKeySleep;
    case SDLK_KP_0: return kKeyNumpad0;
    case SDLK_KP_MULTIPLY: return kKeyMultiply;
    case SDLK_KP_PLUS: return kKeyAdd;
    case SDLK_KP_COMMA: return kKeySeparator;
    case SDLK_KP_MINUS: return kKeySubtract;
    case SDLK_KP_PERIOD: case SDLK_KP_DECIMAL: return kKeyDecimal;
    case SDLK_KP_DIVIDE: return kKeyDivide;
    case SDLK_NUMLOCKCLEAR: return kKeyNumLock;
    case SDLK_SCROLLLOCK: return kKeyScrollLock;
    case SDLK_LSHIFT: return kKeyLeftShift;
    case SDLK_RSHIFT: return kKeyRightShift;
    case SDLK_LCTRL: return kKeyLeftCtrl;
    case SDLK_RCTRL: return kKeyRightCtrl;
    case SDLK_LALT: return kKeyLeftAlt;
    case SDLK_RALT: case SDLK_MODE: return kKeyRightAlt;
    case SDLK_AC_BACK: return kKeyBrowserBack;
    case SDLK_AC_FORWARD: return kKeyBrowserForward;
    case SDLK_AC_REFRESH: return kKeyBrowserRefresh;
    case SDLK_AC_STOP: return kKeyBrowserStop;
    case SDLK_AC_SEARCH: return kKeyBrowserSearch;
    case SDLK_AC_BOOKMARKS: return kKeyBrowserFavorites;
    case SDLK_AC_HOME: return kKeyBrowserHome;
    case SDLK_AUDIOMUTE: return kKeyVolumeMute;
    case SDLK_VOLUMEDOWN: return kKeyVolumeDown;
    case SDLK_VOLUMEUP: return kKeyVolumeUp;
    case SDLK_AUDIONEXT: return kKeyMediaNext;
    case SDLK_AUDIOPREV: return kKeyMediaPrevious;
    case SDLK_AUDIOSTOP: return kKeyMediaStop;
    case SDLK_AUDIOPLAY: return kKeyMediaPlayPause;
    case SDLK_MAIL: return kKeyLaunchMail;
    case SDLK_MEDIASELECT: return kKeyLaunchMedia;
    case SDLK_APP1: return kKeyLaunchApp1;
    case SDLK_APP2: return kKeyLaunchApp2;
    default: return 0;
  }
}

// The code of the key at this position on a US keyboard.
int KeyAtPosition(int s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return 'A' + (s - SDL_SCANCODE_A);
  switch (s) {
    case SDL_SCANCODE_SEMICOLON: return kKeySemicolon;
    case SDL_SCANCODE_EQUALS: return kKeyEquals;
    case SDL_SCANCODE_COMMA: return kKeyComma;
    case SDL_SCANCODE_MINUS: return kKeyMinus;
    case SDL_SCANCODE_PERIOD: return kKeyPeriod;
    case SDL_SCANCODE_SLASH: return kKeySlash;
    case SDL_SCANCODE_GRAVE: return kKeyBackquote;
    case SDL_SCANCODE_LEFTBRACKET: return kKeyLeftBracket;
    case SDL_SCANCODE_BACKSLASH: case SDL_SCANCODE_NONUSHASH: return kKeyBackslash;
    case SDL_SCANCODE_RIGHTBRACKET: return kKeyRightBracket;
    case SDL_SCANCODE_APOSTROPHE: return kKeyQuote;
    case SDL_SCANCODE_NONUSBACKSLASH: return kKeyIntlBackslash;
    default: return 0;
  }
}

}  // namespace

int VirtualKeyFromSdl(int sdl_keycode, int sdl_scancode) {
  const SDL_Keycode k = sdl_keycode;
  if (sdl_scancode >= SDL_SCANCODE_1 && sdl_scancode <= SDL_SCANCODE_0)
    return sdl_scancode == SDL_SCANCODE_0 ? '0' : '1' + (sdl_scancode - SDL_SCANCODE_1);
  if (k >= 'a' && k <= 'z') return 'A' + (k - 'a');
  if (k >= '0' && k <= '9') return k;  // a layout that types digits elsewhere
  if (int code = NamedKey(k)) return code;
  if (int code = k >= 0 && k < 128 ? UsPunctuationKey(static_cast<char32_t>(k)) : 0) return code;
  return KeyAtPosition(sdl_scancode);
}

}  // namespace orbivane
