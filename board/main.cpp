// orbivane-board: the shared board (program.h for its options, board.h for its API).
#include "board/program.h"
#include "board/replay_check.h"

int main(int argc, char** argv) {
  const auto check = orbivane::board::MakeReplayCheck();
  return orbivane::board::RunBoard(argc, argv, *check);
}
