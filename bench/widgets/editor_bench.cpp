// The text field at editor scale against Dear ImGui's InputTextMultiline (Debian's libimgui-dev,
// run without a renderer: its frame ends with Render building the draw lists), in one process, on
// the same bytes: hard-wrapped prose of 35 KB, 350 KB and 2.8 MB in an 800 x 600 box (ours: a field
// of the window's width in an 800 x 600 window, moved to keep the cursor in view, as notepad's).
//
// Three frames, each measured as a frame's thread CPU time, 20 frames of ours then 20 of ImGui's,
// seven rounds, and the median of the 140 frames of each reported:
//   Idle     nothing happens, the cursor at the end of the text (the view scrolled there)
//   Typing   a character typed, or taken back with Backspace, in the middle of the text
//   CtrlEnd  the frame in which Ctrl+End is pressed (Ctrl+Home frames in between, not counted)
// Ours runs on the headless backend: input sample, Cls, update, the caller's scroll (as notepad
// scrolls: the field moved so that the cursor's line is in the window), draw, Flip.
//
//   build-bench/bench/widgets/widgets_editor_bench                # ours_ms, imgui_ms, ratio
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "backends/headless/headless.h"
#include "font/font.h"
#include "input/modifiers.h"
#include "input/mouse.h"
#include "platform/input.h"
#include "platform/keycodes.h"
#include "widgets/textfield.h"

namespace orbivane {
namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kRounds = 7, kFramesARound = 20;
enum class Kind { Idle, Typing, CtrlEnd };

double ThreadMillis() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Prose of about bytes bytes in lines of at most 72 characters, each ended by a line feed.
std::string Prose(std::size_t bytes) {
  static const char* words[] = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy", "dog,",
                                "again", "and", "again.", "Orbits", "vane", "slowly", "past", "worlds"};
  std::string text, line;
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    const std::string w = words[(i * 7 + i / 13) % 17];
    if (line.size() + w.size() + 1 > 72) {
      text += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + w;
  }
  return text.substr(0, bytes);
}

// ---- ours ----------------------------------------------------------------------------------------

struct Ours {
  HeadlessBackend* h = nullptr;
  Ref<textfield> tf;

  explicit Ours(const std::string& prose) {
    h = &InstallHeadless();
    OpenGraphics(kWidth, kHeight, 0, 60, 0);
    ResetModifiers();
    ResetMouse();
    ResetTextFieldModule();
    ResetFontModule();
    RegisterEmbeddedFont();
    loadfont(u"incbin::vemofont.ift");
    // As notepad makes its field: the window's width, and tall enough for the whole text (the
    // field draws only what falls inside its box and the window).
    tf = textfield::Create(0, 0, kWidth, 1 << 24, nullptr);
    String text(prose.begin(), prose.end());
    std::replace(text.begin(), text.end(), u'\n', char16_t(255));  // the field's line break
    tf->text = text;
    tf->cursorblink = 0;
  }
  // Keeps the cursor's line in the window by moving the field, as notepad does.
  void Scroll() {
    const int line = tf->getfont()->height();
    const int top = tf->y + tf->cursory;
    if (top < 0) tf->y -= top;
    if (top + line > kHeight) tf->y -= top + line - kHeight;
  }
  void Frame() {
    SampleInput();
    Cls();
    tf->update();
    Scroll();
    SetColor(255, 255, 255);
    tf->draw();
    Flip(0);
    h->clock += 16;
  }
  void Key(int code, bool ctrl) {
    if (ctrl) h->SetKey(kKeyLeftCtrl, true);
    h->SetKey(code, true);
    Frame();
    h->SetKey(code, false);
    h->SetKey(kKeyLeftCtrl, false);
  }
};

// ---- ImGui's ---------------------------------------------------------------------------------------

struct Theirs {
  std::string text;
  ImGuiContext* context = nullptr;
  bool focused = false;

  explicit Theirs(const std::string& prose) : text(prose) {
    context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(kWidth, kHeight);
    io.DeltaTime = 1.0f / 60;
    io.IniFilename = nullptr;
    io.ConfigInputTextCursorBlink = false;
    for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~Theirs() { ImGui::DestroyContext(context); }
  void Frame() {
    ImGui::SetCurrentContext(context);
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(kWidth, kHeight));
    ImGui::Begin("editor", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    if (!focused) ImGui::SetKeyboardFocusHere();
    focused = true;
    ImGui::InputTextMultiline("##text", &text, ImVec2(kWidth, kHeight));
    ImGui::End();
    ImGui::Render();
  }
  void Key(ImGuiKey key, bool ctrl) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyCtrl = ctrl;
    io.KeysDown[key] = true;
    Frame();
    io.KeysDown[key] = false;
    io.KeyCtrl = false;
  }
  void Type(char c) {
    ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(c));
    Frame();
  }
  // Puts the cursor at byte i (the prose is ASCII: bytes are characters).
  void CursorAt(int i) {
    ImGuiInputTextState* s = ImGui::GetInputTextState(ImGui::GetActiveID());
    if (!s) return;
    s->Stb.cursor = s->Stb.select_start = s->Stb.select_end = i;
    s->CursorFollow = true;
    Frame();
  }
};

// ---- the frames ----------------------------------------------------------------------------------

// One frame of the kind, its k-th in the run; returns its CPU time, or a negative one for a frame
// that does not count.
template <class Side>
double TimedFrame(Side& side, Kind kind, int k);

template <>
double TimedFrame(Ours& o, Kind kind, int k) {
  const double t0 = ThreadMillis();
  if (kind == Kind::Idle) {
    o.Frame();
  } else if (kind == Kind::Typing) {
    if (k % 2 == 0) {
      o.h->Type(u"q");
      o.Frame();
    } else {
      o.Key(kKeyBackspace, false);
    }
  } else {
    o.Key(k % 2 == 0 ? kKeyEnd : kKeyHome, true);
    if (k % 2 != 0) return -1;
  }
  return ThreadMillis() - t0;
}

template <>
double TimedFrame(Theirs& t, Kind kind, int k) {
  const double t0 = ThreadMillis();
  if (kind == Kind::Idle) {
    t.Frame();
  } else if (kind == Kind::Typing) {
    if (k % 2 == 0) t.Type('q');
    else t.Key(ImGuiKey_Backspace, false);
  } else {
    t.Key(k % 2 == 0 ? ImGuiKey_End : ImGuiKey_Home, true);
    if (k % 2 != 0) return -1;
  }
  return ThreadMillis() - t0;
}

// Where a run starts: the cursor at the end (idle) or in the middle (typing), the view there.
void Start(Ours& o, Theirs& t, Kind kind) {
  o.Frame();
  t.Frame();
  if (kind == Kind::Typing) {
    o.tf->pos = static_cast<int32_t>(o.tf->text.size() / 2);
    t.CursorAt(static_cast<int>(t.text.size() / 2));
  } else {
    o.Key(kKeyEnd, true);
    t.Key(ImGuiKey_End, true);
  }
  for (int i = 0; i < 3; ++i) o.Frame(), t.Frame();  // settled: laid out, scrolled
}

void BM_Editor(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0));
  const auto kind = static_cast<Kind>(state.range(1));
  const std::string prose = Prose(bytes);
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    Ours o(prose);
    Theirs t(prose);
    Start(o, t, kind);
    int k = 0;
    for (int round = 0; round < kRounds; ++round) {
      for (int i = 0; i < kFramesARound; ++i)
        if (double ms = TimedFrame(o, kind, k + i); ms >= 0) ours.push_back(ms);
      for (int i = 0; i < kFramesARound; ++i)
        if (double ms = TimedFrame(t, kind, k + i); ms >= 0) theirs.push_back(ms);
      k += kFramesARound;
    }
    state.SetIterationTime(Median(ours) / 1e3);
  }
  state.counters["ours_ms"] = Median(ours);
  state.counters["imgui_ms"] = Median(theirs);
  state.counters["ratio"] = Median(ours) / Median(theirs);
  const char* kinds[] = {"idle, cursor at the end", "type a character in the middle", "Ctrl+End"};
  state.SetLabel(std::to_string(bytes / 1000) + " KB, " + kinds[state.range(1)]);
}
BENCHMARK(BM_Editor)
    ->ArgsProduct({{35'000, 350'000, 2'800'000}, {0, 1, 2}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orbivane
