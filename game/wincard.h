// wincard: the card over a won game. It tells the time the clock stopped at, the best for the seed
// and whether this is a new best, how many wins the seed has and, with a shared board, the win's
// rank there once the board has re-played it ("Board: 3rd of 41 today"), over the galaxy, which
// stays in view; and what next: Enter (or its button, a tap) plays the same galaxy again, Escape (or "New
// seed") goes to the seed prompt, C (or "Copy", "Share" on a phone) puts one line with the result
// and the way to play that galaxy on the system clipboard, or a phone's share sheet.
// Not here: noticing the win and keeping it (program.h), the screen it sits on (gamescreen.h).
//
//   WinCard card(*g->result, g->seedtext);
//   switch (card.Frame()) { ... }       // once a frame, after the game's frame has drawn
//   view->covered.push_back(card.box());
//
// Threads: the thread that runs the frames only.
#pragma once

#include <string>
#include <vector>

#include "game/look.h"
#include "game/program.h"

namespace orbivane {

class WinCard {
 public:
  enum class Choice { Stay, Again, NewSeed };

  // The card of a win of seed (lower case, as played). With the game's replay, where files come
  // through the player (the page), D or "Download replay" offers it as SEED.replay (cli.h
  // ReplayFileName).
  WinCard(const WinResult& result, String seed, std::string replay = {})
      : result_(result), seed_(std::move(seed)), replay_(std::move(replay)) {}
  // Lays the card out in the middle of the logical screen now, draws it, and acts on the frame's
  // input: C copies (or shares) the result line; what the player chose to do next, if anything.
  Choice Frame();
  // Where the card was drawn last: the pointer there never reaches the galaxy.
  const Box& box() const { return box_; }
  // Its buttons, as drawn last: play again, new seed, copy (share), and download the replay.
  const std::vector<Button>& buttons() const { return buttons_; }
  // The lines the card shows, in order ("You own the whole galaxy!", "Time: 83.45 s", ...).
  std::vector<CardLine> Lines() const;

 private:
  void Layout();
  bool Downloads() const;  // the replay can be offered as a download

  WinResult result_;
  String seed_;
  std::string replay_;
  Box box_;
  std::vector<Button> buttons_;  // play again, new seed, copy
  String said_;                  // what copying did, shown under the lines
};

// The line a player shares after winning the galaxy of seed (lower case, as played):
// "Orbivane: I won the galaxy atlas2 in 83.45 s (a new best). Play it: orbivane --seed atlas2".
String ShareLine(const String& seed, const WinResult& result);
// How someone else opens the galaxy of seed: program().seedlink when the platform gives one (the
// page: its own address with ?seed=), else the command, the seed quoted for a shell when it holds
// more than letters, digits and ". _ -".
std::string SeedLink(const String& seed);

}  // namespace orbivane
