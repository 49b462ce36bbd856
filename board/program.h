// program: orbivane-board as a program: its options, the store and the board on them, serving
// until SIGTERM or SIGINT. main.cpp gives it the game's replay check; the tests give it theirs.
//
//   orbivane-board [--db FILE|postgresql://...] [--listen HOST:PORT] [--origin URL]...
//                  [--trust-proxy ADDRESS]... [--threads N] [--submits-per-minute N]
//                  [--reads-per-minute N] [--max-replay BYTES] [--max-frames N]
//
// The database is --db, else the environment's ORBIVANE_BOARD_DB (which keeps a password off the
// command line), else board.sqlite. Exit status: 0 after a stop by signal, 1 when the database
// cannot be opened or the address not bound, 2 for a usage mistake (with the usage text). One line
// on standard error per request and per problem; the database's password never appears.
#pragma once

#include "verifier.h"

namespace orbivane::board {

int RunBoard(int argc, char** argv, const Verifier& verifier);

}  // namespace orbivane::board
