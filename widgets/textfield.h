// widgets: textfield, an immediate-mode single- or multi-line editable text box drawn with a bitmap
// font: typing, editing keys with auto-repeat, mouse selection (click, drag, double click for a word,
// triple click for a line), a bounded undo history, redo, and copy, cut and paste through the
// system clipboard where the backend has one (the desktop's, the page's: platform/graphics.h), else
// through a clipboard of the program's own (the system backend, a headless one without a
// clipboard). Copied text goes out with its line breaks as "\n"; text that comes back from another
// program is taken as typing would take it (the characters of allowedchars, line breaks where the
// field takes them), while what a field copied pastes back as it was.
// Not here: key bindings and the mouse state themselves (input/), text layout (font/).
//
//   Ref<textfield> f = textfield::Create(x, y, 120, 40, nullptr);   // nullptr: the default font
//   f->text = previous;  f->pos = int32_t(previous.size());  f->linelimit = 1;
//   each frame: f->update(); SetColor(...); f->draw();   // on the frame's input (platform/input.h)
//
// Text is UTF-16 code units; character 255 is the field's line break (Enter inserts it), so ÿ
// (U+00FF) is the one character the field cannot hold. Any other code point can be typed (those
// allowedchars holds, or every printable one with allowanychar), a surrogate pair as one character
// that the cursor, Backspace and Delete move over whole; lines wrap with the font's widths, its
// set's pages and kerning included. Positions are 0-based gaps. After every update and every layout pos lies in [0, length] and shiftpos in
// [-1, length]. The text is wrapped and measured in the field's own font (fon, else the default
// font), whatever was drawn before. Undo keeps at most max(0, maxundobuffersize) steps (64 by
// default; each step holds a copy of the text); redo is unbounded.
// Performance: a changed text is wrapped again in full (linear in its length: about 1 ms for 100 000
// characters); every frame draws the lines that start above the window's bottom and measures only
// the cursor's, the anchor's and the selected lines.
// Threads: the field's key bindings and clipboard (TextFieldModule) are module state, and a field
// reads the keyboard, the mouse and the clock and draws to the window: the thread that runs the
// frames only. Each field from one thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "../font/font.h"
#include "../font/wrap.h"
#include "../geometry/geometry.h"
#include "../input/keys.h"
#include "../runtime/list.h"
#include "../runtime/strings.h"

namespace orbivane {

// A snapshot of a field's text, cursor and selection anchor (undo and redo entries).
struct textfieldstate {
  String text;
  int32_t pos = 0;
  int32_t shiftpos = 0;
};

class textfield {
 public:
  // ---- constants ----
  static constexpr int32_t xgrace = 2;  // pixels of tolerance when a pixel x becomes a position
  static constexpr int32_t noaction = 0, typeaction = 1, backaction = 2, delaction = 3,
                           moveaction = 4, clipaction = 5, lineaction = 6;

  // ---- fields, with the values a new field has ----
  int32_t maxundobuffersize = 64;
  ObjectList<Ref<textfieldstate>> undobuffer;  // oldest first
  ObjectList<Ref<textfieldstate>> redobuffer;  // the next one to redo last
  int32_t numundo = 0;                         // entries in undobuffer
  int32_t selr = 64, selg = 64, selb = 64;     // selection colour
  float sela = 1.0f;                           // selection alpha
  String text;
  Ref<Font> fon;                               // nullptr: the default font
  int32_t align = Font::LALIGN;
  int32_t x = 0, y = 0, w = 0, h = 0;          // the box: draw clips to it, update takes the mouse in it
  int32_t xmargin = 0, ymargin = 0;
  Ref<ObjectList<String>> lines;               // the layout; nullptr until the first one
  String ltext;                                // the text of the last layout made by draw
  int32_t pos = 0;
  int32_t shiftpos = -1;                       // selection anchor; -1 = none
  String allowedchars;                         // what typing may insert (printable ASCII)
  int32_t allowanychar = 0;                    // 1: any printable code point but ÿ (255) instead
  int32_t allowmouse = 1;
  int32_t allownewline = 1;                    // 0: one unwrapped line, Enter inserts nothing
  int32_t cursorblink = 1;
  int32_t cursorblinkperiod = 1000;            // ms; 0 or less: the cursor does not blink
  int32_t cursorblinkstart = 0;                // ClockMillis at creation, reset by key actions
  int32_t cursorx = 0, cursory = 0, cursorline = 0;  // set by draw
  int32_t shiftx = 0, shifty = 0, shiftline = 0;     // set by draw
  int32_t linelimit = 0;                       // maximum number of lines; 0 or less = no limit
  String lasttext;                             // the text at the last layout
  int32_t updownbase = -1;                     // pixel x that Up/Down aim at; -1 = from the cursor
  int32_t lastaction = noaction;
  int32_t captured = 0;                        // a mouse drag selection is in progress

  textfield();
  // A new field with the given box; font nullptr means the default font.
  static Ref<textfield> Create(int32_t x, int32_t y, int32_t w, int32_t h, const Ref<Font>& font);

  // ---- layout and drawing (textfield.cpp) ----
  // fon, or the font module's default font (may be nullptr when no font is loaded).
  Ref<Font> getfont() const;
  // Number of lines x the font's line height; 0 without a layout or a font.
  int32_t height() const;
  // Lays the text out again; may cut the text to linelimit lines or take a typed character back.
  void updatelines();
  // Fills one selection rectangle in the selection colour, then restores colour and alpha.
  void drawselrect(int32_t x, int32_t y, int32_t w, int32_t h);
  // Lays out if needed, then paints selection, text (current colour) and the blinking cursor,
  // clipped to the box (within a clip already set, which is set back after): nothing it draws
  // leaves x..x+w, y..y+h. A w or h of 0 or less clips nothing in that direction.
  void draw();
  // DrawOld of s at the text origin + (x, y) with the box (boxw, boxh, count); boxw -1 means w;
  // measure 1 lays out without drawing. Returns (widest line, height, characters laid out).
  Vector draw_line(const String& s, int32_t x, int32_t y, const Ref<Font>& f, int32_t boxw,
                   int32_t boxh, int32_t count, int32_t measure);

  // ---- input (textfield_keys.cpp, textfield_mouse.cpp) ----
  // One frame: mouse, at most one keyboard action, clamping; before draw. A move with Shift held
  // selects from where it began, whatever order Shift and the other modifiers went down in.
  void update();
  void updatekeys();
  void updatemouse();
  // pos into [0, length], shiftpos into [-1, length].
  void clamppos();
  // Removes the selection (when not empty) and puts pos at its start; 1 when something was removed.
  int32_t deleteshift();
  // From start, steps until a space, 10 or 255 or the end of the text; start itself when outside.
  int32_t findspace(int32_t start, int32_t step) const;
  void postolinehome();
  void postolineend();
  void poslineup();
  void poslinedown();
  // The text position under the mouse; 0 without a layout.
  int32_t getmousepos();

  // ---- undo, redo and clipboard (textfield_undo.cpp) ----
  Ref<textfieldstate> makestate() const;
  void applystate(const Ref<textfieldstate>& state);
  // Records state (or the present one when nullptr); clears redo when clearredo is not 0.
  void addundo(const Ref<textfieldstate>& state, int32_t clearredo);
  int32_t undo();
  int32_t redo();
  // The clipboard of every field: the system's (line breaks as "\n") and the program's own.
  static void SendToClipboard(const String& s);
  // The system clipboard's text with its line ends as line breaks, or what a field put there as it
  // was; the program's own without a system clipboard.
  static String GetFromClipboard();
  static void UpdateClipboard();  // does nothing; update calls it last

  // ---- the shared key bindings ----
  // repeatkey(code, kind, 600, 0.975f).
  static Ref<Key> makekey(int32_t code, int32_t kind);
  // makekey plus the same key with Shift added, keydelay 210.
  static Ref<Key> makeselkey(int32_t code, int32_t kind);
  // Either Shift key, exactly Shift held, no repeat.
  static Ref<Key> makeshiftkey();

 private:
  // One line of the layout: its string and its start and end as the sum of stored lengths; the
  // last line reaches at least to the end of the text.
  struct LineSpan {
    const String* s;
    int32_t a, e, index;
    bool last = false;
  };
  template <class F>
  void ForEachLine(F&& f) const;
  // Width of the first n characters of s (0 when n is 0), as the text is drawn.
  int32_t PrefixWidth(const String& s, int32_t n, const Ref<Font>& f);
  // Characters of s that fit within aim pixels on its first row (0 when aim is 0 or less).
  int32_t FitCount(const String& s, int32_t aim, int32_t boxh, const Ref<Font>& f);
  int32_t CharAt(int64_t i) const;
  int32_t UpDownBase(const LineSpan& cur);
  void LandOnLine(const LineSpan& target, int32_t base);
  void LayoutIfNeeded();
  std::vector<linedata> WrapToField() const;
  void CutToLineLimit(std::vector<linedata>& wrapped);
  bool CursorOnLine(int32_t p, const LineSpan& l) const;
  void DrawSelection(int32_t lh);
};

// The module's shared state: the twenty key bindings and the clipboard.
struct TextFieldModule {
  Ref<Key> backkey, leftkey, rightkey, upkey, downkey, wordleftkey, wordrightkey, homekey, endkey,
      texthomekey, textendkey, deletekey, enterkey, shiftkey, selectallkey, copykey, pastekey,
      cutkey, undokey, redokey;
  String clipboardtext;
  TextFieldModule();
};
TextFieldModule& textfieldmodule();
// Fresh bindings and an empty clipboard (for tests).
void ResetTextFieldModule();

}  // namespace orbivane
