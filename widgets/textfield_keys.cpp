// The text field's frame update and keyboard editing: the chain of key actions, their follow-ups,
// undo grouping, and the cursor moves by word and by line.
#include <algorithm>

#include "runtime/strings.h"
#include "platform/graphics.h"
#include "widgets/textfield_internal.h"

namespace orbivane {

namespace {

struct Outcome {
  int32_t action = textfield::noaction;
  int32_t follow = 0;  // 0 nothing happened, 1 edit or move, 2 vertical move or end, 3 keeps all
};

bool IsBreak(int32_t c) { return c == kLineBreak || c == 10; }

bool IsHigh(int32_t u) { return (u & 0xFC00) == 0xD800; }
bool IsLow(int32_t u) { return (u & 0xFC00) == 0xDC00; }

// True when position p lies between the two halves of a surrogate pair.
bool InsidePair(const FieldText& t, int64_t p) {
  return p > 0 && p < int64_t(t.size()) && IsLow(t[std::size_t(p)]) && IsHigh(t[std::size_t(p - 1)]);
}

// The code point as the text holds it: one code unit, or a surrogate pair.
String Units(int32_t cp) {
  if (cp < 0x10000) return CharToString(cp);
  cp -= 0x10000;
  return String{char16_t(0xD800 + (cp >> 10)), char16_t(0xDC00 + (cp & 1023))};
}

// Whether typing may insert the code point: one allowedchars holds (a pair as its two units), or
// with allowanychar any but the control codes, the field's line break ÿ and a lone surrogate.
bool Allowed(const textfield& tf, int32_t cp) {
  if (cp <= 0) return false;
  if (tf.allowanychar != 0)
    return cp >= 32 && !(cp >= 127 && cp < 160) && cp != kLineBreak && !(cp >= 0xD800 && cp < 0xE000);
  return tf.allowedchars.find(Units(cp)) != String::npos;
}

String Selected(const textfield& tf) {
  const int64_t len = static_cast<int64_t>(tf.text.size());
  const int64_t from = std::clamp<int64_t>(std::min(tf.pos, tf.shiftpos), 0, len);
  const int64_t to = std::clamp<int64_t>(std::max(tf.pos, tf.shiftpos), 0, len);
  return tf.text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

// s inserted before index at, as insertstring does (at the start for at < 1, at the end past it).
void InsertAt(FieldText& t, const String& s, int32_t at) {
  t.insert(at < 1 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(at), t.size()), s);
}

// The count characters from start removed, clamped to the text, as removerange does.
void RemoveRange(FieldText& t, int64_t start, int64_t count) {
  const int64_t len = static_cast<int64_t>(t.size());
  if (start + count < 0 || start >= len) return;
  if (start < 0) count += start, start = 0;
  t.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(std::min(count, len - start)));
}

void Insert(textfield& tf, const String& s) {
  InsertAt(tf.text, s, tf.pos);
  tf.pos = NarrowSat(int64_t{tf.pos} + static_cast<int64_t>(s.size()));
}

// ---- the actions, one per entry of the chain ----

Outcome TypeChar(textfield& tf, int32_t c) {
  tf.deleteshift();
  Insert(tf, Units(c));
  tf.shiftpos = -1;
  return {textfield::typeaction, 1};
}

Outcome NewLine(textfield& tf) {
  tf.deleteshift();
  Insert(tf, CharToString(kLineBreak));
  return {textfield::lineaction, 1};
}

Outcome Backspace(textfield& tf) {
  if (tf.deleteshift() == 0) {
    const int32_t n = InsidePair(tf.text, int64_t{tf.pos} - 1) ? 2 : 1;  // a pair goes whole
    RemoveRange(tf.text, int64_t{tf.pos} - n, n);
    tf.pos = tf.pos - n;
  }
  return {textfield::backaction, 1};
}

Outcome Delete(textfield& tf) {
  if (tf.deleteshift() == 0) RemoveRange(tf.text, tf.pos, InsidePair(tf.text, int64_t{tf.pos} + 1) ? 2 : 1);
  return {textfield::delaction, 1};
}

Outcome Home(textfield& tf, bool shiftheld) {
  if (tf.shiftpos == -1 || shiftheld) {
    tf.postolinehome();
  } else {
    tf.pos = std::min(tf.pos, tf.shiftpos);
    tf.shiftpos = -1;
  }
  return {textfield::moveaction, 1};
}

Outcome End(textfield& tf, bool shiftheld) {
  if (tf.shiftpos == -1 || shiftheld) {
    tf.postolineend();
    tf.updownbase = tf.w;
    return {textfield::moveaction, 2};
  }
  tf.pos = std::max(tf.pos, tf.shiftpos);
  tf.shiftpos = -1;
  return {textfield::moveaction, 1};
}

// Text another program put on the clipboard, as typing would give it: the characters the field
// allows, and line breaks where it takes them.
String Typeable(const textfield& tf, const String& s) {
  String out;
  for (char16_t c : s)
    if (c == kLineBreak ? tf.allownewline != 0 : tf.allowedchars.find(c) != String::npos) out.push_back(c);
  return out;
}

Outcome Paste(textfield& tf) {
  tf.deleteshift();
  const String got = textfield::GetFromClipboard();
  Insert(tf, got == textfieldmodule().clipboardtext ? got : Typeable(tf, got));
  return {textfield::clipaction, 1};
}

// The first entry whose condition holds acts; the bindings after it are not polled this frame.
// Enter, Shift, copy and cut poll their binding before the rest of their condition.
Outcome RunChain(textfield& tf, int32_t c) {
  TextFieldModule& k = textfieldmodule();
  const bool shiftheld = k.shiftkey->down() == 1;
  if (Allowed(tf, c)) return TypeChar(tf, c);
  if (k.enterkey->get() == 1 && tf.allownewline != 0 &&
      (!tf.lines || tf.linelimit <= 0 || tf.lines->Count() < tf.linelimit))
    return NewLine(tf);
  if (k.backkey->get() == 1) return Backspace(tf);
  if (k.deletekey->get() == 1) return Delete(tf);
  if (k.texthomekey->get() == 1) {
    tf.pos = 0;
    return {textfield::moveaction, 1};
  }
  if (k.textendkey->get() == 1) {
    tf.pos = static_cast<int32_t>(tf.text.size());
    tf.updownbase = tf.w;
    return {textfield::moveaction, 2};
  }
  if (k.homekey->get() == 1) return Home(tf, shiftheld);
  if (k.endkey->get() == 1) return End(tf, shiftheld);
  if (k.leftkey->get() == 1) {
    tf.pos = tf.pos - 1;
    return {textfield::moveaction, 1};
  }
  if (k.rightkey->get() == 1) {
    tf.pos = NarrowSat(int64_t{tf.pos} + (InsidePair(tf.text, int64_t{tf.pos} + 1) ? 2 : 1));
    return {textfield::moveaction, 1};
  }
  if (k.upkey->get() == 1) {
    tf.poslineup();
    return {textfield::moveaction, 2};
  }
  if (k.downkey->get() == 1) {
    tf.poslinedown();
    return {textfield::moveaction, 2};
  }
  if (k.pageupkey->get() == 1) {
    tf.pageup();
    return {textfield::moveaction, 2};
  }
  if (k.pagedownkey->get() == 1) {
    tf.pagedown();
    return {textfield::moveaction, 2};
  }
  if (k.wordleftkey->get() == 1) {
    tf.pos = tf.findspace(tf.pos - 1, -1);
    return {textfield::moveaction, 1};
  }
  if (k.wordrightkey->get() == 1) {
    tf.pos = tf.findspace(NarrowSat(int64_t{tf.pos} + 1), 1);
    return {textfield::moveaction, 1};
  }
  if (k.shiftkey->get() == 1 && tf.shiftpos == -1) {
    tf.shiftpos = tf.pos;
    return {textfield::noaction, 0};
  }
  if (k.selectallkey->get() == 1) {
    tf.shiftpos = 0;
    tf.pos = static_cast<int32_t>(tf.text.size());
    tf.updownbase = -1;
    return {textfield::noaction, 3};
  }
  if (k.copykey->get() == 1 && tf.shiftpos > -1) {
    textfield::SendToClipboard(Selected(tf));
    return {textfield::clipaction, 3};
  }
  if (k.cutkey->get() == 1 && tf.shiftpos > -1) {
    textfield::SendToClipboard(Selected(tf));
    tf.deleteshift();
    return {textfield::clipaction, 1};
  }
  if (k.pastekey->get() == 1) return Paste(tf);
  if (k.undokey->get() == 1) {
    tf.undo();
    return {textfield::noaction, 1};
  }
  if (k.redokey->get() == 1) {
    tf.redo();
    return {textfield::noaction, 1};
  }
  return {};
}

}  // namespace

// ---- the frame -------------------------------------------------------------------------------

void textfield::update() {
  // NOTE: a field that has never been drawn is laid out here first, so that its first frame's
  // line-limit checks see the real text rather than an empty layout.
  if (!lines) updatelines();
  updatemouse();
  if (captured == 0) updatekeys();
  clamppos();
  UpdateClipboard();
}

// The next typed character: a surrogate pair arrives as two code units and is taken as one code
// point; a lone half is dropped (a high half takes the unit after it along).
int32_t NextChar() {
  int32_t c = GetChar();
  if (IsHigh(c)) {
    const int32_t low = GetChar();
    if (IsLow(low)) return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    c = low;
  }
  return IsHigh(c) || IsLow(c) ? 0 : c;
}

void textfield::updatekeys() {
  const int32_t c = NextChar();
  // The state before the action, should it become an undo step: its text is remembered as what
  // the action changes, not copied.
  const int32_t beforepos = pos, beforeshiftpos = shiftpos;
  text.Remember(FieldText::kBefore);
  const int32_t from = pos;
  const Outcome o = RunChain(*this, c);
  // NOTE: the Shift binding sets the anchor only when Shift goes down on its own; a move made with
  // Shift held (after Ctrl, or in the same frame as Shift) selects from where it began too.
  if (o.action == moveaction && shiftpos == -1 && textfieldmodule().shiftkey->down() == 1) shiftpos = from;

  if (o.follow > 0) cursorblinkstart = ClockMillis();
  if (o.follow == 1) updownbase = -1;
  if ((o.follow == 1 || o.follow == 2) && textfieldmodule().shiftkey->down() != 1) shiftpos = -1;

  // A run of edits of one kind is one undo step; moves end a run without recording one.
  if (o.action != lastaction || o.action == clipaction) {
    if (o.action != moveaction && o.action != noaction) AddUndoOfBefore(beforepos, beforeshiftpos);
    if (o.action != noaction) lastaction = o.action;
  }
  text.Forget(FieldText::kBefore);
}

void textfield::clamppos() {
  const int32_t len = static_cast<int32_t>(text.size());
  pos = std::min(len, std::max(0, pos));
  shiftpos = std::min(len, std::max(-1, shiftpos));
  // Never between the halves of a surrogate pair: back to the pair's start.
  if (InsidePair(text, pos)) --pos;
  if (InsidePair(text, shiftpos)) --shiftpos;
}

int32_t textfield::deleteshift() {
  if (shiftpos == -1 || shiftpos == pos) return 0;
  const int32_t from = std::min(pos, shiftpos);
  const int64_t count = int64_t{std::max(pos, shiftpos)} - from;
  RemoveRange(text, from, count);
  pos = from;
  return 1;
}

int32_t textfield::findspace(int32_t start, int32_t step) const {
  int64_t i = start;
  const int64_t len = static_cast<int64_t>(text.size());
  while (i >= 0 && i < len && !IsBreak(text[static_cast<std::size_t>(i)]) &&
         text[static_cast<std::size_t>(i)] != 32)
    i += step;
  return NarrowSat(i);
}

// ---- moves by line -----------------------------------------------------------------------------

// NOTE: the lines' starts never decrease and each line but the last ends where the next starts,
// so the first line with a < pos <= e is the last line starting before pos, or none.
void textfield::postolinehome() {
  const int32_t k = LastLineFrom(pos, true);
  if (k < 0) return;
  const LineSpan l = Line(k);
  if (pos <= l.e && l.s->size() > 1) pos = l.a;
}

void textfield::postolineend() {
  const int32_t len = static_cast<int32_t>(text.size());
  const int32_t k = LineHolding(pos);
  if (k < 0) return;
  const LineSpan l = Line(k);
  if (l.s->size() <= 1) return;
  // NOTE: every line but the last ends in a break character or at a wrap, and the cursor goes
  // before that last character; only the last line's end is the end of the text.
  pos = l.e < len ? l.e - 1 : l.e;
  if (pos > 0 && pos < len && CharAt(pos) == kLineBreak && CharAt(pos - 1) == kLineBreak) --pos;
}

int32_t textfield::UpDownBase(const LineSpan& cur) {
  if (updownbase == -1)
    updownbase = pos == cur.a ? 0 : PrefixWidth(*cur.s, pos - cur.a, getfont());
  return updownbase;
}

// Puts the cursor in the target line at the column aimed at by base.
void textfield::LandOnLine(const LineSpan& target, int32_t base) {
  // NOTE: an empty last line holds one position, the end of the text, even where a space dropped
  // at a wrap makes its stored start fall before it.
  if (target.last && target.s->empty()) {
    pos = target.e;
    return;
  }
  if (base == 0) {
    pos = target.a;
    return;
  }
  const Ref<Font> f = getfont();
  const int32_t z = FitCount(*target.s, NarrowSat(int64_t{base} + xgrace), f ? f->charh : 0, f);
  const bool pastend = z >= static_cast<int32_t>(target.s->size());
  if (pastend && target.last) {  // the last line's end is the end of the text
    pos = target.e;
    return;
  }
  pos = AddWrap(target.a, z);
  // NOTE: only an aim past the end of the target line steps back off the line's end (onto its
  // last character rather than the next line); an aim inside the line lands in its column.
  if (pastend && pos < static_cast<int32_t>(text.size()) - 1 && !IsBreak(CharAt(pos))) --pos;
}

void textfield::poslineup() {
  const int32_t len = static_cast<int32_t>(text.size());
  if (!text.empty() && pos == len && text.back() == kLineBreak) {
    --pos;
    return;
  }
  // The cursor's line: the first with a <= pos and (pos < e or e = length). Before the last line
  // starting at or before pos only a line ending exactly at the text's length can be it (the
  // stored lengths count wrap hyphens, so a line before the last may end there).
  const int32_t last = LastLineFrom(pos);
  if (last < 0) return;
  auto it = std::lower_bound(records_.begin() + 1, records_.begin() + last + 1, len,
                             [](const LineRecord& r, int32_t v) { return r.a < v; });
  int32_t k = static_cast<int32_t>(it - records_.begin()) - 1;
  if (k >= last || records_[static_cast<std::size_t>(k + 1)].a != len) {
    const LineSpan l = Line(last);
    if (!(pos < l.e || l.e == len)) return;
    k = last;
  }
  if (k == 0) return;
  LandOnLine(Line(k - 1), UpDownBase(Line(k)));
}

void textfield::poslinedown() {
  const int32_t k = LineHolding(pos);
  if (k < 0 || k + 1 >= LineCount()) return;
  LandOnLine(Line(k + 1), UpDownBase(Line(k)));
}

// ---- moves by page -----------------------------------------------------------------------------

// The whole lines that fit in the part of the box inside the window, at least one.
int32_t textfield::PageLines() const {
  const Ref<Font> f = getfont();
  const int32_t lh = f ? f->height() : 0;
  int64_t top = y, bottom = int64_t{y} + std::max(h, 0);
  if (GraphicsHeight() > 0) {
    top = std::max<int64_t>(top, 0);
    bottom = std::min<int64_t>(bottom, GraphicsHeight());
  }
  if (lh <= 0 || bottom - top < lh) return 1;
  return NarrowSat((bottom - top) / lh);
}

void textfield::pageup() {
  for (int32_t n = PageLines(); n > 0; --n) {
    const int32_t before = pos;
    poslineup();
    if (pos == before) break;
  }
}

void textfield::pagedown() {
  for (int32_t n = PageLines(); n > 0; --n) {
    const int32_t before = pos;
    poslinedown();
    if (pos == before) break;
  }
}

}  // namespace orbivane
