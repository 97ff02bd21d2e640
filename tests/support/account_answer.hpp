#pragma once
#include <string>

#include "app/training_store.hpp"
#include "shell/json.hpp"
#include "shell/result.hpp"

namespace test_support {

// An account's answer with its session lines parsed, as the page reads it.
inline shell::Result<shell::json> account_answer(const app::TrainingFiles& files, const std::string& account_id,
                                                 const app::TrainingFiles::LogPage& page = {}) {
  auto read = files.read_account_lines(account_id, page);
  if (!read) return shell::fail(read.error());
  shell::json out = std::move(read->answer);
  for (const auto span : read->sessions) out["sessions"].push_back(app::parse_stored_json(read->line(span)));
  return out;
}

}  // namespace test_support
