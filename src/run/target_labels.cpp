#include "run/target_labels.h"

namespace vexor {

std::uint32_t TargetLabels::Find(TextBuffer& script, std::string_view label) {
  if (&script != script_ || script.View().data() != storage_ || script.Revision() != revision_) {
    Forget();
    script_ = &script;
    storage_ = script.View().data();
    revision_ = script.Revision();
  }
  auto known = positions_.find(label);
  if (known == positions_.end()) {
    script.MoveToStart();
    std::uint32_t at = script.Find(label);
    positions_.emplace(label, at);
    return at;
  }
  // Where the search itself would leave the cursor.
  if (known->second == kNotFound) {
    script.MoveToEnd();
  } else {
    script.MoveTo(known->second);
  }
  return known->second;
}

void TargetLabels::Forget() {
  positions_.clear();
  script_ = nullptr;
  storage_ = nullptr;
  revision_ = 0;
}

}  // namespace vexor
