// The game's side of a shared board: opening the client, today's fastest.
#include "game/boardplay.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include "boardlink/client.h"
#include "boardlink/names.h"
#include "game/program.h"
#include "game/settings.h"

namespace orbivane {

// NOTE: the page has no board client yet; program().board stays null there.
#ifdef __EMSCRIPTEN__
void OpenBoard(Messages&) {}
void AskToday() {}
void PollBoard() {}
std::vector<String> TodayLines() { return {}; }
#else
namespace {

int64_t UtcMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The login name, or empty.
std::string LoginName() {
  const passwd* pw = getpwuid(getuid());
  return pw && pw->pw_name ? pw->pw_name : "";
}

}  // namespace

void OpenBoard(Messages& messages) {
  ProgramState& st = program();
  st.board = nullptr;
  const std::optional<std::string> url = st.boardurl ? st.boardurl : Setting(kBoardUrlSetting);
  if (!url || url->empty()) return;
  std::string name = st.boardname ? *st.boardname : Setting(kBoardNameSetting).value_or(LoginName());
  if (const std::string why = board::CheckName(name); !why.empty()) {
    messages << "orbivane: no name for the board (" << why << "; --name NAME gives one); wins are not sent\n";
    return;
  }
  // NOTE: the client says its problems from its own thread, a line at a time.
  st.board = std::make_shared<board::BoardClient>(*url, name, [&messages](const std::string& line) { messages << line; });
}

void AskToday() {
  if (program().board) program().board->AskTop(board::DailySeed(UtcMillis()), kTodayShown);
}

void PollBoard() {
  if (program().board) program().board->Poll();
}

std::vector<String> TodayLines() {
  std::vector<String> lines;
  const auto& b = program().board;
  const std::string today = board::DailySeed(UtcMillis());
  if (!b || !b->top() || b->top()->seed != today || b->top()->lines.empty()) return lines;
  lines.push_back(FromUtf8("Today's galaxy, " + today + ":"));
  for (const board::Top::Line& line : b->top()->lines)
    lines.push_back(FromUtf8(board::Ordinal(line.rank) + " " + line.name + " ") + elapsedtext(line.ms) + u" s");
  return lines;
}
#endif

}  // namespace orbivane
