// orbivane-board with the stand-in verdicts, for the tests of the program itself.
#include "board/program.h"
#include "tests/board/stand_in_verifier.h"

int main(int argc, char** argv) {
  const orbivane::testing::StandInVerifier verifier;
  return orbivane::board::RunBoard(argc, argv, verifier);
}
