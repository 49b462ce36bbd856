// graphics: the window, the immediate-mode 2D drawing layer, polled input, the clock and the
// process. Every call goes to the backend installed with SetBackend (backend.h): the SDL2/OpenGL
// window in the game, the headless backend in tests. Code above this layer never knows which.
// Drawing is data: each call appends a DrawCommand (with the state in force) to the frame's list,
// which Flip hands to the backend in one piece.
//
// The platform owns the frame loop. An application is a step that draws one frame (from Cls on) and
// says whether to go on; RunFrames shows each frame and paces the loop, on the desktop, in a test on
// the headless backend (StepFrame, one frame at a time) and in the browser alike:
//
//   SetWindowTitle(u"Orbivane");
//   OpenGraphics(800, 600, 0, 60, 0);
//   RunFrames([] {
//     Cls();
//     SetColor(0, 10, 60);
//     DrawRect(0, 0, 180, 92);
//     return !CloseRequested();
//   });
//
// Drawing state starts as colour (255, 255, 255), alpha 1.0, line width 1.0, scale (1, 1), masked
// blending (a pixel is drawn opaque where its alpha, image alpha x current alpha, is at least 0.5,
// else not at all) and no clip rectangle. SetDrawBlend(DrawBlend::Alpha) mixes every pixel over
// what is there by its alpha instead: anti-aliased text keeps its smooth edges, SetAlpha(0.2) draws
// a fifth of the colour. SetClip keeps drawing inside a rectangle.
//
// The drawing scale: a program draws on a logical screen, and the window shows every logical pixel
// as scale x scale window pixels, crisp (nearest neighbour, no smoothing), so that a program made for
// one screen density is as large on a denser one as everything else on that desktop. Drawing
// coordinates, GraphicsWidth/GraphicsHeight and the mouse position are logical pixels; the window's
// size (and DesktopModes) are window pixels. The frame is drawn at the logical size and enlarged as
// a whole: at scale 1 every pixel is where it always was. The scale in force is, first found:
//   1. the one given to SetGraphicsScale (the game's --scale);
//   2. the environment variable ORBIVANE_SCALE, when it holds a whole number from 1 to 4;
//   3. the desktop's own, as the backend reads it (Backend::DisplayScale; on X: the Xft.dpi resource
//      that desktops set for their scaling, else the screen's size in millimetres; round(dpi / 96));
//   4. 1.
// Threads: the window, the drawing state, the drawing list and the input are module state, on the
// thread that runs the frames (the main thread; SDL wants its window and events there): call
// everything here from that thread only.
#pragma once

#include <cstdint>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../runtime/list.h"
#include "../image/pixmap.h"
#include "../runtime/strings.h"
#include "input.h"

namespace orbivane {

struct GraphicsMode {
  int width = 0, height = 0, depth = 0, hertz = 0;
};

// ---- clock and process -----------------------------------------------------------------------
// Milliseconds since a fixed point; wraps around in 32 bits. Compare times by subtraction.
int32_t ClockMillis();
// Sleeps ms milliseconds (1 ms resolution); a negative ms returns at once. In the browser, where a
// page must not block, it returns at once too: RunFrames paces the frames there.
void SleepMillis(int32_t ms);
// Closes the window (the backend is put away first) and ends the process with exit status 0. An
// application that runs on RunFrames ends by its step answering false instead.
[[noreturn]] void EndProgram();

// ---- the frame loop --------------------------------------------------------------------------
// One frame of an application: read the input, update, draw (from Cls on); true to go on, false
// once the application is done (nothing more is shown then).
using FrameStep = std::function<bool()>;
// The frame time the game and its examples are paced to: at most about 33 frames a second.
constexpr int32_t kMinFrameMillis = 30;
// One frame: SampleInput() (the frame's input, platform/input.h), step(); when it goes on,
// Flip(-1), then a sleep for what is left of minms since the frame began (its last Cls, or the call
// when the step clears nothing), by the clock: ClockMillis has moved on by minms before the next
// frame. Returns what step answered.
// Tests step frames one at a time with it on the headless backend's virtual clock.
bool StepFrame(const FrameStep& step, int32_t minms = kMinFrameMillis);
// Runs frames until the step answers false. The desktop and the headless backend loop here, with
// StepFrame, and return then. The browser runs them from the page's animation frames, at least minms
// apart: there RunFrames does not return, and what main holds on its stack stays for the step.
void RunFrames(FrameStep step, int32_t minms = kMinFrameMillis);

// ---- window and frame ------------------------------------------------------------------------
void SetWindowTitle(const String& title);
const String& WindowTitle();
// The window's icon (any size; RGBA or any other format), before or after the window opens. A
// backend without icons ignores it.
void SetWindowIcon(const Ref<Pixmap>& icon);
// The display modes in the order the driver reports them (may be empty).
std::vector<GraphicsMode> DesktopModes();
// Opens the window with a logical client area of width x height, that is width x scale by
// height x scale window pixels at the drawing scale in force (depth 0 = windowed; hertz paces
// Flip(-1)); false when no window can be opened.
bool OpenGraphics(int width, int height, int depth = 0, int hertz = 60, int flags = 0);
// The logical screen: the window's size in window pixels divided by the drawing scale (integer
// division; a scale changed after the window opened leaves a strip of less than scale pixels
// unused at the right and bottom edges). 0 before a window is open.
int GraphicsWidth();
int GraphicsHeight();

// ---- the drawing scale (see the top of this file) ------------------------------------------------
constexpr int kMaxGraphicsScale = 4;
// Sets the drawing scale, clamped to 1..kMaxGraphicsScale; 0 (or less) returns to the automatic
// choice (ORBIVANE_SCALE, then the desktop's). Before OpenGraphics it sizes the window; on an open
// window the window keeps its size and the logical screen changes, from the next frame on.
void SetGraphicsScale(int scale);
// The drawing scale in force, 1..kMaxGraphicsScale. The automatic choice is made once per backend
// (SetBackend), the first time it is needed.
int GraphicsScale();
// The scale for a screen of dpi dots per inch: round(dpi / 96) within 1..kMaxGraphicsScale; 1 for
// a dpi that is not a positive number.
int ScaleForDpi(double dpi);
// How many times the logical screen may have changed: it counts every OpenGraphics, every
// SetGraphicsScale and every change of the window a backend reports (a browser page resized or
// turned). A program that lays itself out once compares it from frame to frame and lays itself out
// again when it moved.
uint32_t ScreenGeneration();
// The scale ORBIVANE_SCALE asks for: its value when it is a whole number from 1 to
// kMaxGraphicsScale (spaces around it allowed), else 0 (unset, empty or anything else).
int EnvironmentScale();
// Clears the back buffer to black: starts the frame's drawing list afresh, and the frame's time (the
// frame loop paces from it).
void Cls();
// The frame's time: the clock read at its Cls (at the platform's sample before the frame's first
// Cls). The frame loop paces from it, so two frames' times lie at least the frame time apart.
int32_t FrameMillis();
// sync -1: waits for the next tick of the hertz schedule (ticks 16 or 17 ms apart at 60 Hz; a late
// caller does not wait and the schedule restarts from now); 0: no wait. Then presents the frame.
void Flip(int sync = -1);
// Modal message box titled with the window title; information icon when serious is 0.
void Notify(const String& text, int serious = 0);

// ---- the kind of screen and the system clipboard -------------------------------------------------
// True where a finger is the primary pointer (a phone's or a tablet's page): there a program shows
// the controls that keys give elsewhere, sized for a fingertip.
bool TouchScreen();
// Whether there is a system clipboard: the desktop's (once the window is open), the page's; none
// on the system backend, and on the headless one only while a test gives it one. Without it a
// program keeps a clipboard of its own, as the text field does. Text crosses it as UTF-16, its line
// ends as they are ("\n" between lines).
bool HasClipboard();
// Puts text on the system clipboard (the desktop's; in a page the browser's); false when there is
// none or it refused.
bool SetClipboardText(const String& text);
// The text on the system clipboard; empty when it holds none. In a page: the text last pasted into
// it (the browser hands a page the clipboard only with a paste: its paste event, which the paste
// key fires before the frame that sees the key) or copied from it.
String ClipboardText();
// Offers text for the player to send on: a phone's share sheet where the page has one, else the
// clipboard. False when neither took it.
bool ShareText(const String& text);

// ---- files the player hands over or takes (the page) ---------------------------------------------
// A program on the desktop reads and writes its files itself; a page cannot, and asks the player
// instead: its file picker and files dropped on it bring one in, a download takes one out.
// The largest file handed over: a bigger one is cut to kMaxFileBytes + 1 bytes, so that a reader
// can tell it was bigger without the page holding all of it.
constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;
// Whether files come and go this way (the page; the headless backend while a test says so).
bool HasFilePicker();
// Offers bytes to the player as a file named name (the page: a download). False where there is no
// file picker.
bool OfferFile(const String& name, const std::string& bytes);
// Opens the file picker, showing first the files whose names end in ending (".replay"); call it in
// the frame of the key press or click that asked, as browsers allow a picker only then. What the
// player picks arrives later through TakeFile. False where there is no file picker.
bool AskForFile(const String& ending);
// The file the player handed over (picked, or dropped on the page) since the last call, once; the
// latest one only. None when there was none.
std::optional<std::string> TakeFile();

// ---- drawing state ---------------------------------------------------------------------------
void SetColor(int r, int g, int b);  // each clamped to 0..255
void GetColor(int& r, int& g, int& b);
void SetAlpha(float a);  // clamped to 0..1
float GetAlpha();
void SetScale(float sx, float sy);
void GetScale(float& sx, float& sy);
void SetLineWidth(float w);
float GetLineWidth();
// How a drawn pixel meets the screen, by its alpha a (image alpha x current alpha).
enum class DrawBlend : uint8_t {
  Masked,  // drawn opaque where a >= 0.5, else not at all (the default)
  Alpha,   // source over: the colour times a, plus what is there times 1 - a
};
void SetDrawBlend(DrawBlend blend);
DrawBlend GetDrawBlend();
// Keeps everything drawn from now on inside the rectangle of logical pixels from (x, y), w wide and
// h high: outside it the screen stays as it is. w or h of 0 or less draws nothing. A new SetClip
// replaces the one before (it does not nest: save GetClip's and set it back). Like the colour, it
// lasts until changed, from frame to frame; Cls clears the whole screen whatever the clip.
void SetClip(int x, int y, int w, int h);
// Drawing reaches the whole screen again.
void ClearClip();
// true, with the rectangle, while a clip is set; false (the outputs left alone) when none is.
bool GetClip(int& x, int& y, int& w, int& h);

// ---- shapes and images (current colour, alpha, scale) ----------------------------------------
void DrawRect(float x, float y, float w, float h);
void DrawOval(float x, float y, float w, float h);  // filled ellipse inside the box
void DrawLine(float x1, float y1, float x2, float y2, int lastpixel = 1);
void DrawImage(const Ref<Image>& image, float x, float y, int frame = 0);

// ---- polled input ------------------------------------------------------------------------------
// Every query reads the frame's sample (CurrentInput, platform/input.h), which the platform takes
// once before each frame (SampleInput; a loop of its own calls it at the top of every frame). A
// query never takes in new events, so within one frame every rule sees the same input. A key or
// button pressed and released between two samples reads as held in one frame and as released in
// the next. Losing or regaining the focus lets go of every key and button (read as no release by
// the mouse state) and empties the character queue; the wheel position and the pointer stay.
// 1 while the key with that Windows virtual-key code (1..255) is held; 160..165 are the left/right
// Shift, Ctrl and Alt keys.
int KeyDown(int code);
// The next typed UTF-16 code unit from a queue of 256, or 0 when empty.
int GetChar();
// 1 once after the user asked to close the window, then 0 until asked again.
int CloseRequested();
// The cursor in logical pixels: the window pixel divided by the drawing scale, rounded down (a
// cursor left of or above the window, during a drag, stays negative).
int MouseX();
int MouseY();
// Wheel position: +1 per notch turned away from the user.
int MouseZ();
// 1 while button b is held: 1 left, 2 right, 3 middle.
int MouseDown(int button);

}  // namespace orbivane
