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

namespace {

int64_t UtcMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The login name, or empty (the page has none).
std::string LoginName() {
#ifdef __EMSCRIPTEN__
  return "";
#else
  const passwd* pw = getpwuid(getuid());
  return pw && pw->pw_name ? pw->pw_name : "";
#endif
}

}  // namespace

void OpenBoard(Messages& messages) {
  ProgramState& st = program();
  st.board = nullptr;
  std::optional<std::string> url = st.boardurl ? st.boardurl : Setting(kBoardUrlSetting);
#ifdef __EMSCRIPTEN__
  // NOTE: the page asks its own origin when no board is named: a board serving the page answers,
  // any other server does not (and nothing is said).
  if (!url) {
    st.board = std::make_shared<board::BoardClient>("", Setting(kBoardNameSetting).value_or(""), nullptr);
    return;
  }
#endif
  if (!url || url->empty()) return;
  const std::string name = st.boardname ? *st.boardname : Setting(kBoardNameSetting).value_or(LoginName());
  // NOTE: the client says its problems from its own thread, a line at a time.
  st.board = std::make_shared<board::BoardClient>(*url, name, [&messages](const std::string& line) { messages << line; });
}

void AskToday() {
  if (program().board) program().board->AskTop(board::DailySeed(UtcMillis()), kTodayShown);
}

void SubmitWin(const std::string& replay) {
  if (program().board) program().board->Submit(replay);
}

void PollBoard() {
  if (program().board) program().board->Poll();
}

std::vector<String> TodayLines() {
  std::vector<String> lines;
  const auto& b = program().board;
  const std::string today = board::DailySeed(UtcMillis());
  if (!b || !b->top() || b->top()->seed != today || b->top()->lines.empty()) return lines;
  lines.push_back(u"Today on the board:");
  for (const board::Top::Line& line : b->top()->lines)
    lines.push_back(FromUtf8(board::Ordinal(line.rank) + " " + line.name + " ") + elapsedtext(line.ms) + u" s");
  return lines;
}

}  // namespace orbivane
