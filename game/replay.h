// replay: a game kept as what its rules read, frame by frame, in a small file of its own format;
// its reader and its writer. Every game records itself (program.h); a win keeps its replay in the
// records, `orbivane --replay` watches one, `orbivane --verify` and a shared board check one
// (replay_check.h). Reading and writing need no window, no records and no module state: any
// thread, each reader or writer from one thread at a time.
// Not here: playing the frames again on the galaxy (replay_check.h), watching (replay_watch.h).
//
//   ReplayWriter rec(header);              // as the game begins
//   rec.Add(frame);                        // once a frame, what the frame read
//   std::string bytes = rec.Finish(true, 83456);
//
//   ReplayReader in;
//   if (!in.Open(bytes)) ...in.error()...  // "not a replay file", "the replay is cut off", ...
//   for (ReplayFrame f; in.Next(f);) ...
//   if (!in.error().empty()) ...           // damage found among the frames
//
// ---- the file format, version 1 ------------------------------------------------------------------
// Numbers are little-endian; text is printable ASCII (32..126) without a terminator.
//
//   size  field
//   4     magic "OVRP"
//   2     format version: 1. A reader refuses a later version, naming it.
//   1     seed text length n, 1..255
//   n     seed text as played (lower case, as the seed prompt took it)
//   4     seed value, int32: what the seed text seeded the generator with
//   1     program version length m, 0..64
//   m     program version that recorded it ("1.0.0")
//   2     logical screen width at the first frame, 1..65535
//   2     logical screen height, 1..65535
//   1     drawing scale, 1..4 (window pixels per logical pixel; for the eye only)
//   4     start clock, int32: the clock (ClockMillis) when the game began
//   4     frame count, uint32
//   1     outcome: 0 not won (ended by Escape), 1 won: the frame after the last one sees every
//         world owned
//   4     time, int32: when won, the elapsed ms as the display froze it; else 0
//   4     frame data length L in bytes
//   L     frame data: the frames, a bit stream (below)
//   4     CRC-32 of every byte before it (the CRC of zlib, PNG and gzip)
// Nothing may follow. Clocks are 32-bit and wrap around; differences are taken modulo 2^32.
//
// Frame data: bits are taken from each byte lowest first; a number of n plain bits comes lowest bit
// first. g is an Exp-Golomb code (k zero bits, a one bit, then k bits highest first: 2^k - 1 plus
// their value; at most 32 zero bits; a field of 32 bits refuses values past 2^32 - 1), s the signed
// form of a g (0, -1, 1, -2, 2, ... for 0, 1, 2, 3, 4, ...). Each frame is coded against the frame
// before it; before the first one, the clock delta and the pointer's movement are 0, the pointer is
// at (0, 0), no button or key is down, the marks are off and the screen is the header's.
//   clock:   0 = the start clock moved on by as much as at the frame before (first frame: from
//            the header's start clock); 1 s = by that much plus s
//   tick:    0 = no game tick; 1 g = a tick ran, and the clock read after it is the start plus g
//   pointer: 0 = did not move; 1 s s = moved by the movement of the frame before plus (s, s)
//   rest:    0 = no button or key changed, pressed or let go, the wheel did not turn, nothing was
//            bought, the marks and the screen stayed, the view was not sent home nor the screen
//            laid out; 1 then:
//            3 bits buttons down, 3 bits pressed in this frame, 3 bits let go in this frame (bit
//            b - 1 for button b: 1 left, 2 right, 3 middle), s the wheel's turn, 3 bits keys down
//            (1 Escape, 2 M, 4 S), 1 bit marks on, g the world bought plus 1 (0: none; at most
//            65535), 1 bit screen changed, and when it did, g g its width and height (1..65535);
//            1 bit view sent home, 1 bit laid out, and when it was, g the number of covered boxes
//            (at most 16), each 4 times 32 bits: x, y, width, height as IEEE single floats
// The bits after the last frame, fewer than 8, are 0. An idle frame takes 4 bits: a typical
// three-minute game with the pointer busy a third of the time takes a few KB.
//
// Limits: the reader keeps the bytes it was given (the caller's) and one frame: its memory does not
// grow with the replay. The frame count cannot exceed what the data could hold (4 bits a frame).
// Errors: every problem is one line (error()); nothing throws and nothing is read past the bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/look.h"

namespace orbivane {

// The format this program writes, and the latest it reads.
constexpr int kReplayFormat = 1;
// The largest replay file the game reads (a replay of days of play is far smaller).
constexpr std::size_t kMaxReplayBytes = 16u << 20;

// ---- what a replay holds -------------------------------------------------------------------------
struct ReplayHeader {
  int format = kReplayFormat;
  std::string seedtext;     // as played: lower case, printable ASCII, 1..255 bytes
  int32_t seedvalue = 0;    // what seeded the generator
  std::string version;      // the program version that recorded it, 0..64 bytes
  int32_t screenw = 0, screenh = 0;  // the logical screen at the first frame, 1..65535 each
  int32_t scale = 1;        // the drawing scale, 1..4
  int32_t starttime = 0;    // the clock when the game began
  uint32_t frames = 0;      // frames in the file
  bool won = false;         // the frame after the last one sees the victory
  int32_t ms = 0;           // the time of the win (elapsed ms, as the display froze it); 0 if not won
  bool operator==(const ReplayHeader&) const = default;
};

// Game keys held in a frame (ReplayFrame::keys).
constexpr uint8_t kReplayKeyEscape = 1, kReplayKeyMarks = 2, kReplayKeySound = 4;

// What one frame of a game read, in the order it read it.
struct ReplayFrame {
  int32_t start = 0;        // the clock at the frame's start
  bool ticked = false;      // a game tick ran in the frame
  int32_t aftertick = 0;    // the clock read after that tick; the start when none ran
  int32_t screenw = 0, screenh = 0;  // the logical screen the frame was laid out on
  int32_t mousex = 0, mousey = 0;    // the cursor, logical pixels
  uint8_t held = 0;         // buttons down: bit b - 1 for button b (1 left, 2 right, 3 middle)
  uint8_t hit = 0;          // buttons pressed in this frame
  uint8_t released = 0;     // buttons let go by the player in this frame
  int32_t wheel = 0;        // the wheel's turn (input/mouse.h mousewheel: > 0 towards the user)
  uint8_t keys = 0;         // kReplayKey* held
  bool marks = false;       // the marks were on (drawing only)
  int32_t bought = -1;      // the world a click bought, by its place in the galaxy's list; -1: none
  bool home = false;        // the view went back to the opening view before the rules (a control)
  // The screen was laid out before the rules: the opening view and the zoom limits fitted to the
  // whole logical screen clear of the boxes drawn over the galaxy (camera.h FitWhole), where the
  // pointer hovers and buys nothing from now on. covered is empty unless layout is set.
  bool layout = false;
  std::vector<Box> covered;
  bool operator==(const ReplayFrame&) const = default;
};
// Boxes a frame's layout holds at most.
constexpr std::size_t kReplayMaxCovered = 16;

// ---- writing -------------------------------------------------------------------------------------
class ReplayWriter {
 public:
  // Frames a writer takes at most (about a week at 33 frames a second); later ones are dropped.
  static constexpr uint32_t kMaxFrames = 1u << 24;

  // A replay of a game with header's seed, version, screen, scale and start clock (its frame count
  // and outcome are the writer's). Fields out of the format's range are clamped or cut.
  explicit ReplayWriter(ReplayHeader header);
  // Appends a frame; false once kMaxFrames are kept (the frame is dropped).
  bool Add(const ReplayFrame& f);
  // The file: the header with the frames so far and the outcome, the frames, the checksum.
  std::string Finish(bool won, int32_t ms) const;
  uint32_t frames() const { return frames_; }
  const ReplayHeader& header() const { return header_; }

 private:
  void Bits(uint32_t value, int n);
  void Golomb(uint32_t value);
  void Signed(int32_t value);

  ReplayHeader header_;
  std::vector<uint8_t> data_;
  int bit_ = 8;  // bits used of data_'s last byte
  uint32_t frames_ = 0;
  ReplayFrame last_;
  int32_t delta_ = 0, movex_ = 0, movey_ = 0;
};

// ---- reading -------------------------------------------------------------------------------------
class ReplayReader {
 public:
  // Reads the header and checks the file whole (its size and checksum). False with error() when
  // bytes are no replay this program reads. The bytes must outlive the reader.
  bool Open(std::string_view bytes);
  const ReplayHeader& header() const { return header_; }
  // The next frame into f. False after the last frame, or at damage in the frames (error() then
  // says so; f is left as it was).
  bool Next(ReplayFrame& f);
  // Frames read so far.
  uint32_t read() const { return read_; }
  // Empty, or what is wrong, one line: "not a replay file", "a replay of format 2, which is newer
  // than this program reads (1)", "the replay is cut off", "the replay is damaged".
  const std::string& error() const { return error_; }

 private:
  bool Fail(std::string why);
  bool Bits(int n, uint32_t* value);
  bool Golomb(uint32_t* value);
  bool Signed(int32_t* value);
  bool Rest(ReplayFrame& f);

  std::string_view data_;  // the frame data
  std::size_t bit_ = 0;    // bits of it read
  ReplayHeader header_;
  uint32_t read_ = 0;
  ReplayFrame last_;
  int32_t delta_ = 0, movex_ = 0, movey_ = 0;
  std::string error_;
};

// ---- whole replays, for tools and tests --------------------------------------------------------
struct Replay {
  ReplayHeader header;
  std::vector<ReplayFrame> frames;
};
// Every frame of bytes; none with *why (one line) when they are no replay or are damaged.
std::optional<Replay> ReadReplay(std::string_view bytes, std::string* why);
// The file of replay: its header's outcome and time, its frames (the frame count follows them).
std::string WriteReplay(const Replay& replay);

// CRC-32 (zlib's, reflected, polynomial 0xEDB88320) of bytes.
uint32_t Crc32(std::string_view bytes);

}  // namespace orbivane
