// The records in the browser build: there is no SQLite for WebAssembly here and no file a page
// keeps, so records are off there. Open and OpenToRead give no store, so the game plays without
// records, as with --no-records; the store's own operations are never reached.
#include <chrono>

#include "game/records.h"

namespace orbivane {

std::filesystem::path RecordsPath() { return {}; }

int64_t NowUtcMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::unique_ptr<RecordStore> RecordStore::Open(const std::filesystem::path&, std::ostream&) { return nullptr; }

std::unique_ptr<RecordStore> RecordStore::OpenToRead(const std::filesystem::path&, std::string* why) {
  if (why) *why = "the browser build keeps no records";
  return nullptr;
}

RecordStore::~RecordStore() = default;
bool RecordStore::Record(const Win&) { return false; }
bool RecordStore::Flush(int) { return true; }
std::optional<SeedBest> RecordStore::Best(const std::string&) { return std::nullopt; }
std::optional<std::vector<SeedBest>> RecordStore::Bests() { return std::nullopt; }
std::optional<std::vector<Win>> RecordStore::Wins(const std::string&) { return std::nullopt; }

}  // namespace orbivane
