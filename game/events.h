// events: what a game frame did that a player notices, in the order it happened. The game notes
// them as it plays (game::events, program.h) and changes nothing for them; sounds and buzzes
// (feedback.h) follow them, and a test reads them.
#pragma once

namespace orbivane {

enum class GameEvent {
  Bought,   // a click bought a world
  Refused,  // a click on a world for sale that the player cannot afford
  Joined,   // one or more worlds joined by themselves in the tick
  Won,      // the frame that first saw every world owned
};

}  // namespace orbivane
