#include "shell/core/held_texts.h"

namespace shell {

std::uint64_t HeldTexts::hold(std::uint64_t page, const std::string& text) {
  if (text.size() < kMinLength || text.size() > kMaxBytes) return 0;
  return hold(page, std::make_shared<const std::string>(text));
}

std::uint64_t HeldTexts::hold(std::uint64_t page, std::shared_ptr<const std::string> text) {
  if (!text || text->size() < kMinLength) return 0;
  if (!held_.keep({page, next_ + 1}, std::move(text))) return 0;
  return ++next_;
}

std::shared_ptr<const std::string> HeldTexts::find(std::uint64_t page, std::uint64_t number) const {
  return held_.find({page, number});
}

void HeldTexts::clear() { held_.clear(); }

bool held_text_name(const Json& name) {
  if (name.is_number_unsigned()) return true;
  return name.is_array() && name.size() == 2 && name[0].is_string() && name[1].is_number_unsigned();
}

bool restore_held_texts(Json& args, const Json& refs,
                        const std::function<std::shared_ptr<const std::string>(const Json& name)>& find) {
  if (!refs.is_array()) return false;
  for (const auto& ref : refs) {
    if (!ref.is_array() || ref.size() != 2 || !ref[0].is_array() || ref[0].empty() || !held_text_name(ref[1]))
      return false;
    auto text = find(ref[1]);
    if (!text) return false;
    Json* place = &args;
    for (const auto& step : ref[0]) {
      if (step.is_string() && place->is_object()) {
        auto it = place->find(step.get<std::string>());
        if (it == place->end()) return false;
        place = &*it;
      } else if (step.is_number_unsigned() && place->is_array() && step.get<std::uint64_t>() < place->size()) {
        place = &(*place)[step.get<std::size_t>()];
      } else {
        return false;
      }
    }
    // The page leaves null where the text goes.
    if (!place->is_null()) return false;
    *place = *text;
  }
  return true;
}

}  // namespace shell
