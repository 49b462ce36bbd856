// The text field's line layout: the whole text wrapped once, then kept from frame to frame and
// wrapped again only where it changed, and the lookups of lines by position.
//
// How a change is laid out. A line's wrap depends only on the text from its start up to the
// character at which it stopped looking (the one that did not fit, its line end, or the end of the
// text), so a change leaves every line that stopped looking before it as it was. Wrapping starts
// again at the first line that may have looked at the change, and goes on until a new line starts
// where an old one did, past the change (shifted by what the change added): from there the text,
// and so every line, is the old one. Lines stop looking in order (each one looks at least as far
// as the one before it) when no advance is negative and the font has no kerning pairs; otherwise
// wrapping starts again after the line break before the change, past which no line looks back.
#include <algorithm>

#include "../font/wrap.h"
#include "textfield_internal.h"

namespace orbivane {

namespace {

constexpr int32_t kLookback = 12;

bool NoneNegative(const std::vector<int32_t>& widths, int32_t plus) {
  return std::all_of(widths.begin(), widths.end(), [&](int32_t v) { return int64_t{v} + plus >= 0; });
}

// True when every line stops looking at least as far as the line before it (see the top): no
// kerning, and no advance below 0 of any glyph the font draws with.
bool InOrder(const Font* f) {
  if (!f) return true;
  if (f->usekerning != 0 && f->set && !f->set->KerningPairs().empty()) return false;
  const int32_t hs = f->hspacing;
  auto pages = [&](const Font& g) {
    if (!g.set) return true;
    if (int64_t{g.set->replacementw} + hs < 0) return false;
    return std::all_of(g.set->Pages().begin(), g.set->Pages().end(), [&](const FontPage& p) {
      return !p.glyphs || NoneNegative(p.glyphs->charw, hs);
    });
  };
  if (hs < 0 || !NoneNegative(f->charw, hs) || !pages(*f)) return false;
  return std::all_of(f->fallbacks.begin(), f->fallbacks.end(),
                     [&](const Ref<Font>& g) { return !g || (NoneNegative(g->charw, hs) && pages(*g)); });
}

bool IsLineEnd(char16_t c) { return c == 10 || c == kLineBreak; }

}  // namespace

// ---- wrapping ----------------------------------------------------------------------------------

textfield::WrapParams textfield::CurrentWrapParams() const {
  WrapParams p;
  const Ref<Font> f = getfont();
  if (f) {
    p.font = f.get();
    p.widths = AdvanceTable(*f);
    p.set = f->set.get();
    p.pages = f->set ? f->set->Pages().size() : 0;
    p.pairs = f->set ? f->set->KerningPairs().size() : 0;
    p.usekerning = f->usekerning;
    p.charh = f->charh;
    for (const Ref<Font>& g : f->fallbacks) p.fallbacks.push_back(g.get());
  }
  p.width = NarrowSat(int64_t{w} - 2 * int64_t{xmargin});
  p.wrapped = allownewline != 0;
  return p;
}

// The lines of a stretch of the text that starts where a line starts, wrapped to the field in its
// own font (its set's widths and kerning too); their charstart counts from the stretch's start.
std::vector<linedata> textfield::WrapView(std::u16string_view view) const {
  const Ref<Font> f = getfont();
  const int32_t width = NarrowSat(int64_t{w} - 2 * int64_t{xmargin});
  if (f) return WrapLines(view, width, *f, kLookback, 1, u"");
  return WrapLines(view, width, std::array<int32_t, 256>{}, kLookback, 1, u"");
}

textfield::LineRecord textfield::Record(ObjectList<String>::Link* link, const linedata& l) const {
  const String& s = link->Value();
  bool plain = true;
  for (std::size_t i = 0; i < s.size() && plain; ++i) {
    const char16_t c = s[i];
    plain = c < 256 && c != 13 && (!IsLineEnd(c) || i + 1 == s.size());
  }
  return LineRecord{link, 0, l.charstart, l.width, plain};
}

// ---- the whole text ----------------------------------------------------------------------------

void textfield::SetLines(std::vector<linedata>& wrapped) {
  lines = std::make_shared<ObjectList<String>>();
  laidlist_ = lines;
  records_.clear();
  records_.reserve(wrapped.size());
  longestline_ = 0;
  int32_t a = 0;
  for (linedata& l : wrapped) {
    ObjectList<String>::Link* link = lines->AddLast(std::move(l.text));
    records_.push_back(Record(link, l));
    records_.back().a = a;
    const auto len = static_cast<int32_t>(link->Value().size());
    a = AddWrap(a, len);
    longestline_ = std::max(longestline_, len);
  }
}

void textfield::LayoutWhole() {
  if (allownewline == 0) {
    std::vector<linedata> one{linedata{text.str(), 0, 0}};
    SetLines(one);
    return;
  }
  std::vector<linedata> wrapped = WrapView(text.str());
  const auto n = static_cast<int32_t>(wrapped.size());
  // NOTE: without a layout before this one there is no earlier text to take a character back to;
  // the limit then cuts the text as for any other change.
  if (linelimit > 0 && n > linelimit && lastaction == typeaction && text.Remembers(FieldText::kLaidOut)) {
    // The character just typed overflowed the limit: take it back (a surrogate pair typed is two
    // code units).
    const bool pair = pos >= 2 && pos <= static_cast<int32_t>(text.size()) &&
                      (text[std::size_t(pos) - 1] & 0xFC00) == 0xDC00 && (text[std::size_t(pos) - 2] & 0xFC00) == 0xD800;
    pos = pos - (pair ? 2 : 1);
    text.Restore(text.Take(FieldText::kLaidOut));
    wrapped = WrapView(text.str());
  } else if (linelimit > 0 && n > linelimit) {
    CutToLineLimit(wrapped);
  }
  SetLines(wrapped);
}

// Drops the lines past linelimit and the text they hold. NOTE: the cut is made at the start of the
// first removed line as the wrap recorded it; subtracting the stored line lengths instead would also
// remove one real character for every wrap hyphen in the removed lines.
void textfield::CutToLineLimit(std::vector<linedata>& wrapped) {
  const bool atend = pos == static_cast<int32_t>(text.size());
  const int32_t len = static_cast<int32_t>(text.size());
  const int32_t cut = std::clamp(wrapped[static_cast<std::size_t>(linelimit)].charstart, 0, len);
  wrapped.resize(static_cast<std::size_t>(linelimit));
  text.erase(static_cast<std::size_t>(cut));
  // NOTE: a line break left at the end would start one more, empty, line: the field's own break
  // (255) goes as 10 does.
  if (!text.empty() && IsLineEnd(text.back())) text.pop_back();
  if (atend) pos = static_cast<int32_t>(text.size());
}

// ---- what changed ------------------------------------------------------------------------------

void textfield::updatelines() {
  const WrapParams params = CurrentWrapParams();
  const FieldText::Diff* change = text.Remembered(FieldText::kLaidOut);
  // NOTE: a list of lines put in by hand, or one that someone else holds too (a copy of the field,
  // a caller keeping the lines of a frame), is never changed in place: it is laid out afresh.
  const bool kept = lines && lines == laidlist_ && lines.use_count() == 2 && change && params == laidwith_ && params.wrapped &&
                    linelimit <= 0 && static_cast<std::size_t>(lines->Count()) == records_.size() &&
                    !records_.empty();
  if (!kept || !LayoutChanged(*change)) LayoutWhole();
  clamppos();
  text.Remember(FieldText::kLaidOut);
  laidout_ = text.changes();
  if (!kept) inorder_ = InOrder(getfont().get());
  laidwith_ = params;
}

// NOTE: changes that left the text as it was laid out (a character typed over the same one, an
// edit and its undo) leave the layout alone, as an unchanged text does.
void textfield::LayoutIfNeeded() {
  if (lines && lines == laidlist_ && text.changes() != laidout_ && text.Unchanged(FieldText::kLaidOut)) {
    text.Remember(FieldText::kLaidOut);
    laidout_ = text.changes();
  }
  if (!lines || lines != laidlist_ || text.changes() != laidout_) updatelines();
}

// The first line that may have looked at the character at from: the lines before it keep their
// wrap (see the top).
int32_t textfield::RewrapStart(int32_t from) const {
  auto it = std::upper_bound(records_.begin(), records_.end(), from,
                             [](int32_t p, const LineRecord& r) { return p < r.start; });
  int32_t k = static_cast<int32_t>(it - records_.begin()) - 1;
  if (!inorder_) {
    int64_t q = from - 1;
    while (q >= 0 && !IsLineEnd(text[static_cast<std::size_t>(q)])) --q;
    while (k > 0 && records_[static_cast<std::size_t>(k)].start > q + 1) --k;
    return std::max(k, 0);
  }
  const std::u16string_view t = text.str();
  for (; k >= 0; --k) {
    const int32_t start = records_[static_cast<std::size_t>(k)].start;
    // NOTE: wrapped as far as from only, a line that stopped looking before from ends before the
    // end of that stretch, and another line follows it there.
    if (start < from && WrapView(t.substr(std::size_t(start), std::size_t(from - start))).size() >= 2) break;
  }
  return std::clamp(k + 1, 0, LineCount() - 1);
}

// Wraps again from the first line the change may touch until the new lines meet the old ones;
// false when it cannot tell (the whole text is laid out then).
bool textfield::LayoutChanged(const FieldText::Diff& change) {
  if (change.same) return true;
  const std::u16string_view t = text.str();
  const int64_t n = static_cast<int64_t>(t.size());
  const int64_t oldend = int64_t{change.head} + static_cast<int64_t>(change.middle.size());
  const int64_t newend = n - change.tail;
  const int64_t shift = newend - oldend;  // what the change added (negative: took away)
  const int32_t first = RewrapStart(change.head);
  int64_t from = records_[static_cast<std::size_t>(first)].start;
  if (from > change.head) return false;

  std::vector<linedata> fresh;
  std::size_t old = static_cast<std::size_t>(first);  // the next old line that may be met
  int64_t chunk = 256 + 2 * (newend - from);
  for (;;) {
    const int64_t end = std::min(n, from + chunk);
    std::vector<linedata> wrapped = WrapView(t.substr(std::size_t(from), std::size_t(end - from)));
    // NOTE: the stretch's end looks like the end of the text to its last line, so that line is
    // exact only at the text's true end; its start is exact all the same.
    const std::size_t exact = end == n ? wrapped.size() : wrapped.size() - 1;
    for (std::size_t i = 0; i < wrapped.size(); ++i) {
      const int64_t start = from + wrapped[i].charstart;
      if (start >= newend && start - shift >= oldend) {
        while (old < records_.size() && records_[old].start < start - shift) ++old;
        if (old < records_.size() && records_[old].start == start - shift) {
          Splice(first, static_cast<int32_t>(old), fresh, static_cast<int32_t>(shift));
          return true;
        }
      }
      if (i >= exact) break;
      wrapped[i].charstart = static_cast<int32_t>(start);
      fresh.push_back(std::move(wrapped[i]));
    }
    if (end == n) break;
    if (exact == 0) {
      chunk *= 2;  // one line longer than the stretch: a longer one
      continue;
    }
    from += wrapped.back().charstart;
  }
  Splice(first, LineCount(), fresh, static_cast<int32_t>(shift));
  return true;
}

// Replaces the lines [first, end) with fresh ones; the lines after them start shift characters
// later in the text.
void textfield::Splice(int32_t first, int32_t end, std::vector<linedata>& fresh, int32_t shift) {
  const auto f0 = static_cast<std::size_t>(first), e0 = static_cast<std::size_t>(end);
  int64_t removed = 0;
  for (std::size_t k = f0; k < e0; ++k) {
    removed += static_cast<int64_t>(records_[k].link->Value().size());
    lines->RemoveLink(records_[k].link);
  }
  ObjectList<String>::Link* at = f0 > 0 ? records_[f0 - 1].link : nullptr;
  int32_t a = f0 > 0 ? AddWrap(records_[f0 - 1].a, static_cast<int32_t>(records_[f0 - 1].link->Value().size())) : 0;
  std::vector<LineRecord> made;
  made.reserve(fresh.size());
  int64_t added = 0;
  for (linedata& l : fresh) {
    at = lines->InsertAfter(at, std::move(l.text));
    made.push_back(Record(at, l));
    made.back().a = a;
    const auto len = static_cast<int32_t>(at->Value().size());
    a = AddWrap(a, len);
    added += len;
    longestline_ = std::max(longestline_, len);
  }
  records_.erase(records_.begin() + first, records_.begin() + end);
  records_.insert(records_.begin() + first, made.begin(), made.end());
  const auto moved = static_cast<int32_t>(added - removed);
  for (std::size_t k = f0 + made.size(); k < records_.size(); ++k) {
    records_[k].start = AddWrap(records_[k].start, shift);
    records_[k].a = AddWrap(records_[k].a, moved);
  }
}

// ---- finding lines -----------------------------------------------------------------------------

textfield::LineSpan textfield::Line(int32_t k) const {
  const LineRecord& r = records_[static_cast<std::size_t>(k)];
  const String& s = r.link->Value();
  const bool last = k + 1 == LineCount();
  int32_t e = AddWrap(r.a, static_cast<int32_t>(s.size()));
  // NOTE: a space dropped at a wrap leaves the stored lengths short of the text; the end of the
  // text still belongs to the last line, so its end is stretched to the text's length.
  const auto len = static_cast<int32_t>(text.size());
  if (last && e < len && r.a <= e) e = len;
  return LineSpan{&s, r.a, e, k, last};
}

int32_t textfield::LastLineFrom(int32_t p, bool strict) const {
  if (LineCount() == 0) return -1;
  auto it = strict ? std::lower_bound(records_.begin(), records_.end(), p,
                                      [](const LineRecord& r, int32_t v) { return r.a < v; })
                   : std::upper_bound(records_.begin(), records_.end(), p,
                                      [](int32_t v, const LineRecord& r) { return v < r.a; });
  return static_cast<int32_t>(it - records_.begin()) - 1;
}

// NOTE: the lines' starts never decrease and each line but the last ends where the next starts,
// so only the last line starting at or before p can hold it.
int32_t textfield::LineHolding(int32_t p) const {
  const int32_t k = LastLineFrom(p);
  return k >= 0 && p < Line(k).e ? k : -1;
}

// Only the last line starting at or before p, or a line ending exactly at p before it (that is,
// one followed by lines starting at p), can hold p at the end of the text.
int32_t textfield::CursorLine(int32_t p) const {
  for (int32_t k = LastLineFrom(p); k >= 0; --k) {
    if (CursorOnLine(p, Line(k))) return k;
    if (records_[static_cast<std::size_t>(k)].a != p) break;
  }
  return -1;
}

}  // namespace orbivane
