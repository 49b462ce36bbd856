// boardplay: the game and a shared board (boardlink/client.h). Which board and which name (the
// command line's --board and --name, else the settings board.url and board.name, else the login
// name), today's three fastest for the seed prompt, and the answers picked up once a frame. A board
// that does not answer is said once, and the game plays on; without a board nothing here does
// anything.
// Not here: the board's own rules (board/), the client's requests (boardlink/client.h).
//
//   OpenBoard(std::cerr);               // after OpenSettings
//   AskToday();                         // each time the seed prompt comes up
//   SubmitWin(g.replay());              // the frame that sees a win
//   PollBoard();                        // once a frame
//   for (const String& line : TodayLines()) ...draw it...
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/records.h"
#include "runtime/strings.h"

namespace orbivane {

// Settings keys of the board.
constexpr const char* kBoardUrlSetting = "board.url";
constexpr const char* kBoardNameSetting = "board.name";
// How many of today's fastest the prompt shows.
constexpr int kTodayShown = 3;

// Opens program().board when a board is named; its messages go to messages, which must outlive it.
// A name the board would refuse sends no win (said once, at the first).
void OpenBoard(Messages& messages);
// Asks the board for today's fastest (the seed of the UTC date now).
void AskToday();
// Sends a won game's replay to the board, which keeps it once it has re-played it; its standing
// comes back through program().board->standing() (RankText: "3rd of 41 today").
void SubmitWin(const std::string& replay);
// Takes up the board's answers; once a frame.
void PollBoard();
// Today's fastest as the prompt shows them: a heading ("Today on the board:"), then
// "1st ada 50.00 s" and so on, once the board has answered; none without a
// board, before its answer, or when today has no win yet.
std::vector<String> TodayLines();

}  // namespace orbivane
