#include <algorithm>
#include <cstring>

#include "atcl_call.h"
#include "atcl_sys.h"
#include "msg_check.h"

namespace {

// Tcl needs nothing else of the type, since the text stays.
const Tcl_ObjType KEPT_NUMBERS_TYPE{"corvane_kept_numbers", nullptr, nullptr, nullptr, nullptr};

std::string usage_of(const ATCL_CMD_DEFINITION& definition) {
  const auto name = definition.name_of_number;
  std::string usage = fmt::format("Usage: {}::{} [-{} | -{}] [-{}]", definition.package, definition.name,
                                  name(ATCL_OPTION_H), name(ATCL_OPTION_HELP), name(ATCL_OPTION_LONG_HELP));
  const auto [number, kind] = definition.argument;
  if (kind != ATCL_ARG_KIND::NONE) {
    usage += fmt::format(" <{}>{}", name(number), kind == ATCL_ARG_KIND::MANY_VALUES ? "..." : "");
  }
  return usage;
}

// A word that keeps numbers is not read: in a loop over many names, its text is the one memory read of the call that
// nothing else needs.
bool is_help_option(const ATCL_CMD_DEFINITION& definition, Tcl_Obj* word) {
  if (word->typePtr == &KEPT_NUMBERS_TYPE) {
    return false;
  }
  const char* const text = Tcl_GetString(word);
  if (text[0] != '-') {
    return false;
  }
  const int number = definition.number_of_option(text + 1);
  return number == ATCL_OPTION_H || number == ATCL_OPTION_HELP || number == ATCL_OPTION_LONG_HELP;
}

bool takes(ATCL_ARG_KIND kind, std::size_t values) {
  return values == 0 || kind == ATCL_ARG_KIND::MANY_VALUES || (kind == ATCL_ARG_KIND::ONE_VALUE && values == 1);
}

}  // namespace

void atcl_keep_numbers(Tcl_Obj* word, const ATCL_KEPT& numbers) {
  static_assert(sizeof(numbers) <= sizeof(word->internalRep));
  if (Tcl_GetString(word)[0] == '-') {
    return;
  }
  if (word->typePtr != nullptr && word->typePtr->freeIntRepProc != nullptr) {
    word->typePtr->freeIntRepProc(word);
  }
  std::memcpy(&word->internalRep, numbers.data(), sizeof(numbers));
  word->typePtr = &KEPT_NUMBERS_TYPE;
}

std::optional<ATCL_KEPT> atcl_kept_numbers(const Tcl_Obj* word) {
  if (word->typePtr != &KEPT_NUMBERS_TYPE) {
    return std::nullopt;
  }
  ATCL_KEPT numbers{};
  std::memcpy(numbers.data(), &word->internalRep, sizeof(numbers));
  return numbers;
}

ATCL_CMD::ATCL_CMD(const ATCL_CMD_DEFINITION& definition) : m_definition(definition), m_usage(usage_of(definition)) {}

int ATCL_ARGS::process_tcl_command_arguments(const ATCL_CMD* command, bool* help, int objc, Tcl_Obj* const* objv) {
  const ATCL_CMD_DEFINITION& definition = command->definition();
  m_command = command;
  m_values = std::span(objv, objc).subspan(1);
  if (std::ranges::any_of(m_values, [&](Tcl_Obj* word) { return is_help_option(definition, word); })) {
    *help = true;
    Tcl_SetObjResult(atcl_calling_interpreter(), Tcl_NewStringObj(command->usage().c_str(), -1));
  } else if (!takes(definition.argument.kind, m_values.size())) {
    atcl_error_msg_impl(atcl_calling_interpreter(), "Too many values. %s", command->usage().c_str());
    return TCL_ERROR;
  }
  return TCL_OK;
}

const char* ATCL_ARGS::get_one_arg_pos_option(int index) const { return Tcl_GetString(get_one_word(index)); }

Tcl_Obj* ATCL_ARGS::get_one_word(int index) const {
  msg_require(index >= 0 && index < std::ssize(m_values), "Value %d is missing. %s", index + 1, m_command->usage());
  return m_values[index];
}

std::vector<std::string> ATCL_ARGS::get_mult_arg_pos_option() const {
  std::vector<std::string> values(m_values.size());
  std::ranges::transform(m_values, values.begin(), Tcl_GetString);
  return values;
}
