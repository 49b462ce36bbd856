// widgets: textfield, an immediate-mode single- or multi-line editable text box drawn with a bitmap
// font: typing, editing keys with auto-repeat, mouse selection (click, drag, double click for a word,
// triple click for a line), page moves, a bounded undo history, redo, and copy, cut and paste
// through the system clipboard where the backend has one (the desktop's, the page's:
// platform/graphics.h), else through a clipboard of the program's own (the system backend, a
// headless one without a clipboard). Copied text goes out with its line breaks as "\n"; text that
// comes back from another program is taken as typing would take it (the characters of
// allowedchars, line breaks where the field takes them), while what a field copied pastes back as
// it was.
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
// set's pages and kerning included. Positions are 0-based gaps. After every update and every
// layout pos lies in [0, length] and shiftpos in [-1, length]. The text is wrapped and measured in the field's own font (fon, else the default
// font), whatever was drawn before. Undo keeps at most max(0, maxundobuffersize) steps (64 by
// default); each step holds what its edit took away (a run of typing: nothing but its place; a cut:
// the cut text); redo is unbounded.
// Performance: a frame costs what is on screen. The layout is kept from frame to frame; a change
// wraps again from the line it touched until the new lines meet the old ones (a typed character:
// a line or two; in a font with kerning pairs, its paragraph; a line limit, or a change of the
// font or of the box width since the last layout: the whole text, about 1 ms for 100 000
// characters). A frame draws and measures only the lines in the window and the box, and the
// cursor's and the anchor's lines, and finds lines by binary search.
// Threads: the field's key bindings and clipboard (TextFieldModule) are module state, and a field
// reads the keyboard, the mouse and the clock and draws to the window: the thread that runs the
// frames only. Each field from one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "../font/font.h"
#include "../font/wrap.h"
#include "../geometry/geometry.h"
#include "../input/keys.h"
#include "../runtime/list.h"
#include "../runtime/strings.h"
#include "fieldtext.h"

namespace orbivane {

// A snapshot of a field's text, cursor and selection anchor (makestate, applystate, addundo).
struct textfieldstate {
  String text;
  int32_t pos = 0;
  int32_t shiftpos = 0;
};

// An undo or redo history of a field: its steps, oldest first (redo: the next one to redo last).
// A step keeps the cursor and anchor it gives back and, of its text, only what differs from the
// step after it (the newest: from the field's present text); the field rebuilds a step's whole
// state on request (textfield::UndoState, RedoState).
class TextFieldHistory {
 public:
  int Count() const { return static_cast<int>(steps_.size()); }
  bool IsEmpty() const { return steps_.empty(); }

 private:
  friend class textfield;
  struct Step {
    int32_t pos = 0, shiftpos = 0;
    FieldText::Diff diff;  // from the next newer step's text; the newest one's is the field's
  };
  std::deque<Step> steps_;
};

class textfield {
 public:
  // ---- constants ----
  static constexpr int32_t xgrace = 2;  // pixels of tolerance when a pixel x becomes a position
  static constexpr int32_t noaction = 0, typeaction = 1, backaction = 2, delaction = 3,
                           moveaction = 4, clipaction = 5, lineaction = 6;

  // ---- fields, with the values a new field has ----
  int32_t maxundobuffersize = 64;
  TextFieldHistory undobuffer;                 // oldest first
  TextFieldHistory redobuffer;                 // the next one to redo last
  int32_t numundo = 0;                         // entries in undobuffer
  int32_t selr = 64, selg = 64, selb = 64;     // selection colour
  float sela = 1.0f;                           // selection alpha
  FieldText text;                              // read and assigned as a String (fieldtext.h)
  Ref<Font> fon;                               // nullptr: the default font
  int32_t align = Font::LALIGN;
  int32_t x = 0, y = 0, w = 0, h = 0;          // the box: draw clips to it, update takes the mouse in it
  int32_t xmargin = 0, ymargin = 0;
  Ref<ObjectList<String>> lines;               // the layout; nullptr until the first one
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
  int32_t updownbase = -1;                     // pixel x that Up/Down aim at; -1 = from the cursor
  int32_t lastaction = noaction;
  int32_t captured = 0;                        // a mouse drag selection is in progress

  textfield();
  textfield(const textfield&) = default;
  // NOTE: not assignable: a field's text remembers its own history (fieldtext.h).
  textfield& operator=(const textfield&) = delete;
  // A new field with the given box; font nullptr means the default font.
  static Ref<textfield> Create(int32_t x, int32_t y, int32_t w, int32_t h, const Ref<Font>& font);

  // ---- layout and drawing (textfield.cpp) ----
  // fon, or the font module's default font (may be nullptr when no font is loaded).
  Ref<Font> getfont() const;
  // Number of lines x the font's line height; 0 without a layout or a font.
  int32_t height() const;
  // Lays out what changed since the last layout (all of it the first time); may cut the text to
  // linelimit lines or take a typed character back.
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
  // Up or Down as many times as whole lines fit in the part of the box inside the window (at
  // least once, and the window only for a box without a height); stops early at the first or the
  // last line.
  void pageup();
  void pagedown();
  // The text position under the mouse; 0 without a layout.
  int32_t getmousepos();

  // ---- undo, redo and clipboard (textfield_undo.cpp) ----
  Ref<textfieldstate> makestate() const;
  void applystate(const Ref<textfieldstate>& state);
  // Records state (or the present one when nullptr); clears redo when clearredo is not 0.
  void addundo(const Ref<textfieldstate>& state, int32_t clearredo);
  int32_t undo();
  int32_t redo();
  // The text, cursor and anchor the undo (redo) history's step i gives back, 0 the oldest (redo:
  // the one undone first); nullptr outside the history. Rebuilt from the steps after it: linear in
  // the text and in their number.
  Ref<textfieldstate> UndoState(int32_t i) const;
  Ref<textfieldstate> RedoState(int32_t i) const;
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
  // What the layout keeps of each line besides its string in lines.
  struct LineRecord {
    ObjectList<String>::Link* link = nullptr;  // the line's string in lines
    int32_t a = 0;          // the sum of the stored lengths of the lines before it
    int32_t start = 0;      // its first character's index in the text (the wrap's charstart)
    int32_t width = 0;      // its width as wrapped
    bool plain = false;     // codes 32..255 only, but for a line end at its end (no 13)
  };
  // What a layout was made with: a change of any of it lays the whole text out again. The font
  // counts by its record and widths, its set (its pages and pairs by their number: a set changed
  // in place page for page goes unseen until the whole text changes) and its fallbacks.
  struct WrapParams {
    const Font* font = nullptr;
    std::array<int32_t, 256> widths{};  // the advances of codes 0..255
    const FontSet* set = nullptr;
    std::size_t pages = 0, pairs = 0;
    int32_t usekerning = 0, charh = 0;
    std::vector<const Font*> fallbacks;
    int32_t width = 0;
    bool wrapped = false;  // allownewline was set
    bool operator==(const WrapParams&) const = default;
  };

  // ---- layout (textfield_layout.cpp) ----
  WrapParams CurrentWrapParams() const;
  std::vector<linedata> WrapView(std::u16string_view view) const;
  void LayoutIfNeeded();
  void LayoutWhole();
  bool LayoutChanged(const FieldText::Diff& change);
  int32_t RewrapStart(int32_t from) const;
  void Splice(int32_t first, int32_t end, std::vector<linedata>& fresh, int32_t shift);
  void SetLines(std::vector<linedata>& wrapped);
  LineRecord Record(ObjectList<String>::Link* link, const linedata& l) const;
  void CutToLineLimit(std::vector<linedata>& wrapped);
  // The lines of the layout; none while lines is not the list the layout made.
  int32_t LineCount() const { return lines && lines == laidlist_ ? static_cast<int32_t>(records_.size()) : 0; }
  LineSpan Line(int32_t k) const;
  // The last line whose a is at most p (-1 when there is none); p < a counts with strict.
  int32_t LastLineFrom(int32_t p, bool strict = false) const;
  int32_t LineHolding(int32_t p) const;  // the first line with a <= p < e, or -1
  int32_t CursorLine(int32_t p) const;   // the last line CursorOnLine says holds p, or -1

  // ---- drawing (textfield.cpp) ----
  // Width of the first n characters of s (0 when n is 0), as the text is drawn.
  int32_t PrefixWidth(const String& s, int32_t n, const Ref<Font>& f);
  // Characters of s that fit within aim pixels on its first row (0 when aim is 0 or less).
  int32_t FitCount(const String& s, int32_t aim, int32_t boxh, const Ref<Font>& f);
  int32_t CharAt(int64_t i) const;
  bool CursorOnLine(int32_t p, const LineSpan& l) const;
  struct View;
  View VisibleLines(const Font& f, int32_t lh, int64_t cliptop, int64_t clipbottom) const;
  bool ReachesView(const View& v, int32_t k) const;
  void DrawSelection(int32_t lh, const View& v);
  void DrawLines(const Ref<Font>& f, int32_t lh, const View& v);

  // ---- moves and undo (textfield_keys.cpp, textfield_undo.cpp) ----
  int32_t UpDownBase(const LineSpan& cur);
  void LandOnLine(const LineSpan& target, int32_t base);
  int32_t PageLines() const;
  void RecordPresent();
  void TrimUndo();
  void AddUndoOfBefore(int32_t pos, int32_t shiftpos);
  Ref<textfieldstate> HistoryState(const TextFieldHistory& history, FieldText::Slot top,
                                   int32_t i) const;

  std::vector<LineRecord> records_;  // one a line of lines, in order
  Ref<ObjectList<String>> laidlist_;  // the list records_ describes (lines, unless replaced)
  WrapParams laidwith_;              // what the layout in records_ was made with
  bool inorder_ = false;             // its lines stop looking in order (textfield_layout.cpp)
  uint64_t laidout_ = 0;             // text.changes() when the layout was made
  int32_t longestline_ = 0;          // no line of the layout is longer (stored length)
};

// The module's shared state: the key bindings (the twenty of the design, and PageUp and PageDown)
// and the clipboard.
struct TextFieldModule {
  Ref<Key> backkey, leftkey, rightkey, upkey, downkey, wordleftkey, wordrightkey, homekey, endkey,
      texthomekey, textendkey, deletekey, enterkey, shiftkey, selectallkey, copykey, pastekey,
      cutkey, undokey, redokey, pageupkey, pagedownkey;
  String clipboardtext;
  TextFieldModule();
};
TextFieldModule& textfieldmodule();
// Fresh bindings and an empty clipboard (for tests).
void ResetTextFieldModule();

}  // namespace orbivane
