// The audio service and its mixer: sounds summed, the volume, the limiter that keeps the mix from
// clipping, the voice limit, and the service's calls with and without a device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "backends/headless/recording_audio.h"
#include "platform/audio.h"
#include "platform/mixer.h"

namespace orbivane {
namespace {

Ref<const Sound> Tone(double hz, int samples, float level) {
  auto s = std::make_shared<Sound>();
  for (int i = 0; i < samples; ++i)
    s->samples.push_back(level * static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / kAudioRate)));
  return s;
}

Ref<const Sound> Constant(float level, int samples) {
  return std::make_shared<const Sound>(Sound{std::vector<float>(static_cast<std::size_t>(samples), level)});
}

std::vector<float> MixOut(Mixer& m, int n, int chunk = 512) {
  std::vector<float> out(static_cast<std::size_t>(n));
  for (int at = 0; at < n; at += chunk) m.Mix(out.data() + at, std::min(chunk, n - at));
  return out;
}

float Peak(const std::vector<float>& v, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  float p = 0;
  for (std::size_t i = from; i < std::min(to, v.size()); ++i) p = std::max(p, std::fabs(v[i]));
  return p;
}

TEST(Mixer, SumsTheSoundsAtTheirGainsFromTheNextSample) {
  Mixer m;
  EXPECT_EQ(MixOut(m, 10), std::vector<float>(10, 0.0f)) << "silence before any sound";
  m.Start(Constant(0.25f, 100), 0.5f);
  m.Start(Constant(-0.1f, 50), 1.0f);
  const std::vector<float> out = MixOut(m, 200, 37);  // buffers that cut across everything
  for (int i = 0; i < 200; ++i) {
    const float want = (i < 100 ? 0.125f : 0.0f) + (i < 50 ? -0.1f : 0.0f);
    EXPECT_NEAR(out[static_cast<std::size_t>(i)], want, 1e-7) << "sample " << i;
  }
  EXPECT_EQ(m.Playing(), 0);
  EXPECT_EQ(m.Mixed(), 210u);
  EXPECT_EQ(m.LimiterGain(), 1.0f);
}

// Many loud sounds started at once: the mix stays within the ceiling all the way, and once they
// are over the limiter lets go, so a quiet sound after them plays as it is.
TEST(Mixer, LoudSoundsTogetherNeverClipAndTheLimiterLetsGoAfterwards) {
  Mixer m;
  for (int i = 0; i < Mixer::kMaxVoices; ++i) m.Start(Tone(300 + 37 * i, 4800, 0.9f), 1.0f);
  m.Start(Constant(1.0f, 4800), 1.0f);  // one more than fits: the first one gives way
  EXPECT_EQ(m.Playing(), Mixer::kMaxVoices);
  const std::vector<float> loud = MixOut(m, 4800, 480);
  EXPECT_LE(Peak(loud), kMixCeiling);
  EXPECT_GT(Peak(loud), 0.9f * kMixCeiling) << "limited, not silenced";
  EXPECT_LT(m.LimiterGain(), 0.5f);

  MixOut(m, kAudioRate / 10);  // 100 ms of silence
  EXPECT_EQ(m.LimiterGain(), 1.0f);
  m.Start(Constant(0.2f, 100), 1.0f);
  const std::vector<float> quiet = MixOut(m, 100);
  EXPECT_EQ(Peak(quiet), 0.2f);
  EXPECT_EQ(quiet.front(), 0.2f);
}

// A sound that is too loud on its own, with the gain, even NaN: never past the ceiling.
TEST(Mixer, GainsAreClampedAndNaNIsSilence) {
  const struct {
    float level, gain, want;
  } rows[] = {
      {0.5f, 2.0f, 0.5f}, {0.5f, -1.0f, 0.0f}, {0.5f, std::numeric_limits<float>::quiet_NaN(), 0.0f},
      {0.5f, std::numeric_limits<float>::infinity(), 0.5f}, {3.0f, 1.0f, kMixCeiling},
  };
  for (const auto& row : rows) {
    Mixer m;
    m.Start(Constant(row.level, 64), row.gain);
    EXPECT_EQ(Peak(MixOut(m, 64)), row.want) << row.level << " at gain " << row.gain;
  }
}

// The volume moves in a straight line over one block, so muting mid-sound does not click.
TEST(Mixer, TheVolumeGlidesOverOneBlockThenHolds) {
  Mixer m;
  m.Start(Constant(0.5f, 4 * Mixer::kBlock), 1.0f);
  MixOut(m, Mixer::kBlock);
  m.SetVolume(0);
  const std::vector<float> out = MixOut(m, 2 * Mixer::kBlock);
  for (int i = 1; i < Mixer::kBlock; ++i)
    EXPECT_LE(std::fabs(out[static_cast<std::size_t>(i)] - out[static_cast<std::size_t>(i - 1)]), 0.5f / Mixer::kBlock + 1e-6)
        << "sample " << i;
  EXPECT_GT(out[0], 0.49f);
  EXPECT_EQ(Peak(out, Mixer::kBlock - 1), 0.0f);
  m.SetVolume(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(Peak(MixOut(m, Mixer::kBlock)), 0.0f);
}

class AudioService : public ::testing::Test {
 protected:
  void TearDown() override {
    SetAudioBackend(nullptr);
    SetAudioVolume(1);
  }
};

TEST_F(AudioService, WithoutABackendThereIsNoDeviceAndNothingHappens) {
  SetAudioBackend(nullptr);
  std::string why;
  EXPECT_FALSE(OpenAudio(&why));
  EXPECT_EQ(why, "no audio backend");
  EXPECT_FALSE(AudioIsOpen());
  PlaySound(Constant(0.5f, 10));
  Vibrate({20});
}

TEST_F(AudioService, PlaysOnlyOnceOpenAndPassesTheVolumeOn) {
  SetAudioVolume(0.25f);
  RecordingAudio& a = InstallRecordingAudio();
  EXPECT_EQ(a.volume, 0.25f) << "the volume in force reaches a new backend";
  const Ref<const Sound> beep = Constant(0.5f, 10);
  PlaySound(beep);
  EXPECT_TRUE(a.played.empty()) << "not open yet";
  ASSERT_TRUE(OpenAudio());
  EXPECT_TRUE(OpenAudio());
  EXPECT_EQ(a.opens, 1) << "opened once";
  PlaySound(beep, 2.0f);
  PlaySound(beep, std::numeric_limits<float>::quiet_NaN());
  PlaySound(nullptr);
  PlaySound(std::make_shared<const Sound>());
  ASSERT_EQ(a.played.size(), 2u);
  EXPECT_EQ(a.played[0].sound, beep);
  EXPECT_EQ(a.played[0].gain, 1.0f);
  EXPECT_EQ(a.played[1].gain, 0.0f);
  SetAudioVolume(-3);
  EXPECT_EQ(AudioVolume(), 0.0f);
  EXPECT_EQ(a.volume, 0.0f);
}

TEST_F(AudioService, ADeviceThatWillNotOpenSaysWhyEachTimeAsked) {
  RecordingAudio& a = InstallRecordingAudio();
  a.canopen = false;
  a.whynot = "cannot open the audio device: busy";
  std::string why;
  EXPECT_FALSE(OpenAudio(&why));
  EXPECT_EQ(why, "cannot open the audio device: busy");
  why.clear();
  EXPECT_FALSE(OpenAudio(&why));
  EXPECT_EQ(why, "cannot open the audio device: busy");
  EXPECT_EQ(a.opens, 1);
  PlaySound(Constant(0.5f, 10));
  EXPECT_TRUE(a.played.empty());
}

TEST_F(AudioService, BuzzPatternsOutOfBoundsAreNotSent) {
  RecordingAudio& a = InstallRecordingAudio();
  Vibrate({25});
  Vibrate({60, 50, 160});
  Vibrate({});
  Vibrate({0});
  Vibrate({-5});
  Vibrate({10001});
  Vibrate(std::vector<int>(17, 10));
  Vibrate(std::vector<int>(16, 10000));
  ASSERT_EQ(a.buzzes.size(), 3u);
  EXPECT_EQ(a.buzzes[1], (std::vector<int>{60, 50, 160}));
}

}  // namespace
}  // namespace orbivane
