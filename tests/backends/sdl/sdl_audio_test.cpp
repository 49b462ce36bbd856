// The desktop's sound through SDL's own audio, on SDL's disk driver, which writes every sample the
// device is given to a file: a scripted game on the headless window, its frames kept in step with
// the device's clock, and the game's sounds looked for in the samples written.
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "backends/sdl/sdl_audio.h"
#include "game/settings.h"
#include "tests/game/sound_fixture.h"
#include "tests/run_program.h"

namespace orbivane::testing {
namespace {

namespace fs = std::filesystem;

// One frame of the game, 30 ms, in samples.
constexpr uint64_t kFrameSamples = kMinFrameMillis * kAudioRate / 1000;

class DiskAudio : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ResetSettings();
    dir = ScratchDir("orbivane-disk-audio");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir / "audio.raw").c_str(), 1);
  }
  void TearDown() override {
    SetAudioBackend(nullptr);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    GameTest::TearDown();
  }

  // The game played on SDL's audio, each frame begun once the device has played up to it: the
  // frames with events, and where the device was as each frame began.
  std::vector<EventFrame> Play(std::vector<uint64_t>& at) {
    auto& sdl = static_cast<SdlAudio&>(SetAudioBackend(MakeSdlAudio()));
    StartSound(messages);
    EXPECT_TRUE(AudioIsOpen()) << messages.str();
    std::vector<EventFrame> frames = PlayEveryEvent(*h, [&](int frame) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (sdl.SamplesPlayed() < static_cast<uint64_t>(frame) * kFrameSamples &&
             std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      at.push_back(sdl.SamplesPlayed());
    });
    SetAudioBackend(nullptr);  // the device closes, and so does its file
    return frames;
  }

  std::vector<float> Written() const {
    std::ifstream in(dir / "audio.raw", std::ios::binary);
    std::vector<float> samples;
    float s;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
    return samples;
  }

  fs::path dir;
  std::ostringstream messages;
};

// Where, from `from` on and before `to`, the samples start with the sound at the game's volume;
// SIZE_MAX when nowhere. Its first 512 samples are compared: a sound of the next frame starts
// later than that.
std::size_t FindSound(const std::vector<float>& samples, const Sound& s, std::size_t from, std::size_t to) {
  const std::size_t n = std::min<std::size_t>(s.samples.size(), 512);
  for (std::size_t p = from; p < to && p + n <= samples.size(); ++p) {
    bool same = true;
    for (std::size_t i = 0; i < n && same; ++i) same = std::fabs(samples[p + i] - kSoundVolume * s.samples[i]) < 1e-5f;
    if (same) return p;
  }
  return SIZE_MAX;
}

TEST_F(DiskAudio, EachEventsSoundStartsWithinAFrameOfIt) {
  std::vector<uint64_t> at;
  const std::vector<EventFrame> frames = Play(at);
  ASSERT_EQ(Flatten(frames).size(), 5u);
  std::vector<float> rest = Written();
  ASSERT_GE(rest.size(), at.back());
  // Each sound in turn is found, then taken out, so that the next is found alone even where it
  // overlaps the one before.
  for (const EventFrame& f : frames) {
    for (GameEvent e : f.events) {
      const Sound& s = *CueOf(e).sound;
      const std::size_t begun = at[static_cast<std::size_t>(f.frame)];
      const std::size_t p = FindSound(rest, s, begun, begun + kFrameSamples);
      ASSERT_NE(p, SIZE_MAX) << "event " << static_cast<int>(e) << " of frame " << f.frame << " (sample " << begun
                             << "): its sound is not within a frame of it";
      for (std::size_t i = 0; i < s.samples.size() && p + i < rest.size(); ++i) rest[p + i] -= kSoundVolume * s.samples[i];
    }
  }
  float left = 0;
  for (float v : rest) left = std::max(left, std::fabs(v));
  EXPECT_LT(left, 1e-5f) << "nothing but the game's sounds was played";
}

TEST_F(DiskAudio, MutedWritesSilence) {
  program().muted = true;
  std::vector<uint64_t> at;
  EXPECT_EQ(Flatten(Play(at)).size(), 5u);
  const std::vector<float> written = Written();
  EXPECT_GE(written.size(), at.back()) << "the device ran all along";
  float loudest = 0;
  for (float v : written) loudest = std::max(loudest, std::fabs(v));
  EXPECT_EQ(loudest, 0.0f);
}

TEST_F(DiskAudio, NoDeviceIsOneLineAndTheGamePlaysOn) {
  const fs::path nowhere = dir / "no such folder" / "audio.raw";
  setenv("SDL_DISKAUDIOFILE", nowhere.c_str(), 1);
  SetAudioBackend(MakeSdlAudio());
  StartSound(messages);
  EXPECT_FALSE(AudioIsOpen());
  EXPECT_EQ(messages.str(), "orbivane: no sound: cannot open the audio device: Couldn't open " + nowhere.string() + "\n");
  EXPECT_EQ(Flatten(PlayEveryEvent(*h)).size(), 5u);
  EXPECT_FALSE(fs::exists(nowhere));

  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::ostringstream again;
  SetAudioBackend(MakeSdlAudio());
  StartSound(again);
  EXPECT_EQ(again.str().rfind("orbivane: no sound: ", 0), 0u) << again.str();
  EXPECT_EQ(again.str().find('\n'), again.str().size() - 1) << again.str();
}

}  // namespace
}  // namespace orbivane::testing
