// The Tcl commands. Each parses its words, calls one scripting operation and sets the result.

#include <string_view>
#include <tuple>
#include <type_traits>

#include "asm2_iscripting0.h"
#include "gen_string.h"
#include "proj_sys.h"
#include "scripting/asm2_state.h"
#include "scripting/asm2_tcl_args_auto.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_state");

namespace {

// A name as a word of a call, which keeps the symbol that it was found as and the place that it led to.
class TCL_NAME final : public ASM2_NAME {
 public:
  explicit TCL_NAME(Tcl_Obj* word) : m_word(word) {}

  const char* text() const override { return Tcl_GetString(m_word); }

  ASMMDB_SYMBOL find_in(const ASMMDB_ISYMBOLS& symbols) const override {
    if (const std::optional<ATCL_KEPT> kept = kept_in(symbols)) {
      return ASMMDB_SYMBOL(static_cast<std::uint32_t>((*kept)[0]));
    }
    const ASMMDB_SYMBOL symbol = symbols.find(text());
    // A name that is absent may be added later; one that is there stays.
    if (symbol.is_not_null()) {
      atcl_keep_numbers(m_word, {std::uint64_t{symbols.get_serial()} << HALF | symbol.get_value(), 0});
    }
    return symbol;
  }

  std::uint64_t kept_place(const ASMMDB_ISYMBOLS& symbols) const override {
    const std::optional<ATCL_KEPT> kept = kept_in(symbols);
    return kept ? (*kept)[1] : 0;
  }

  void keep_place(const ASMMDB_ISYMBOLS& symbols, std::uint64_t place) const override {
    if (std::optional<ATCL_KEPT> kept = kept_in(symbols)) {
      (*kept)[1] = place;
      atcl_keep_numbers(m_word, *kept);
    }
  }

 private:
  static constexpr int HALF = 32;

  // When the word keeps a symbol of the table: the table's serial is the high half of the first number, and the
  // symbol the low one.
  std::optional<ATCL_KEPT> kept_in(const ASMMDB_ISYMBOLS& symbols) const {
    std::optional<ATCL_KEPT> kept = atcl_kept_numbers(m_word);
    return kept && (*kept)[0] >> HALF == symbols.get_serial() ? kept : std::nullopt;
  }

  Tcl_Obj* m_word;
};

// The state itself rather than its interface, as that has no form of NAME.
ASM2_STATE& s_state = ASM2_STATE::s_instance;

// The handle of an image, read as any number is. A word without a number, as "abc", is no handle, and is refused by
// its own text rather than read as 0, which may be the handle of another image.
class HANDLE {
 public:
  explicit HANDLE(const char* word) : m_handle(gen_atoi(word)) {
    if (!begins_with_number(word)) {
      s_state.fail_on_handle(word);
    }
  }

  operator int() const { return m_handle; }  // NOLINT(google-explicit-constructor): the operations take an int

 private:
  // As strtol reads one: blanks, a sign, then a digit.
  static bool begins_with_number(std::string_view word) {
    const std::size_t start = word.find_first_not_of(" \f\n\r\t\v");
    std::string_view number = start == std::string_view::npos ? std::string_view() : word.substr(start);
    if (number.starts_with('+') || number.starts_with('-')) {
      number.remove_prefix(1);
    }
    return !number.empty() && number.front() >= '0' && number.front() <= '9';
  }

  int m_handle;
};

// With int, unsigned, bool and void, the forms in the signatures of the list of commands.
using TEXT = const char*;
using NAME = TCL_NAME;
using LIST = ASM2_ISCRIPTING0::NAMES;

// The parsed words of one call.
class ASM2_TCL_ARGS {
 public:
  ASM2_TCL_ARGS(ASM2_AUTO_ARGUMENT_TRANSLATOR translator, int objc, Tcl_Obj* const* objv)
      : m_code(translator(&m_parser, &m_help, objc, objv)) {}

  // False when the parser has refused the words, or answered a request for help.
  bool asks_for_work() const { return m_code == TCL_OK && !m_help; }
  int code() const { return m_code; }

  // Scripts rely on a number being read as far as its decimal digits go, and on no word being refused.
  template <class VALUE>
  VALUE next() {
    const int index = m_cursor++;
    if constexpr (std::is_same_v<VALUE, NAME>) {
      return NAME(m_parser.get_one_word(index));
    } else if constexpr (std::is_same_v<VALUE, HANDLE>) {
      return HANDLE(m_parser.get_one_arg_pos_option(index));
    } else if constexpr (std::is_same_v<VALUE, TEXT>) {
      return m_parser.get_one_arg_pos_option(index);
    } else {
      return static_cast<VALUE>(gen_atoi(m_parser.get_one_arg_pos_option(index)));
    }
  }

  std::vector<std::string> all() const { return m_parser.get_mult_arg_pos_option(); }

 private:
  ATCL_ARGS m_parser;
  bool m_help = false;
  int m_code;
  int m_cursor = 0;
};

Tcl_Obj* to_tcl(int number) { return Tcl_NewIntObj(number); }

Tcl_Obj* to_tcl(const std::string& text) { return Tcl_NewStringObj(text.c_str(), -1); }

Tcl_Obj* to_tcl(const LIST& texts) {
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  for (const std::string& text : texts) {
    Tcl_ListObjAppendElement(nullptr, list, to_tcl(text));
  }
  return list;
}

// A number goes into the result object that the interpreter holds, unless something else holds it too: a loop of
// quick calls would otherwise make one object and free another at every call.
template <class RESULT>
void set_result(Tcl_Interp* interpreter, const RESULT& result) {
  if constexpr (std::is_arithmetic_v<RESULT>) {
    Tcl_Obj* const held = Tcl_GetObjResult(interpreter);
    if (!Tcl_IsShared(held)) {
      Tcl_SetIntObj(held, static_cast<int>(result));
      return;
    }
  }
  Tcl_SetObjResult(interpreter, to_tcl(result));
}

template <class SIGNATURE>
struct COMMAND;

template <class RESULT, class... VALUES>
struct COMMAND<RESULT(VALUES...)> {
  template <class OPERATION>
  static int run(Tcl_Interp* interpreter, ASM2_TCL_ARGS args, OPERATION operation) {
    if (args.asks_for_work()) {
      // Braces read the values from left to right.
      const std::tuple<VALUES...> values{args.next<VALUES>()...};
      if constexpr (std::is_void_v<RESULT>) {
        std::apply(operation, values);
      } else {
        set_result(interpreter, std::apply(operation, values));
      }
    }
    return args.code();
  }
};

int open_project_data(Tcl_Interp* interpreter, const ASM2_TCL_ARGS& /*args*/) {
  const PROJ_PROJECT* project = PROJ_PROJECT::m_current;
  if (project == nullptr) {
    atcl_error_msg_impl(interpreter,
                        "ERROR: You must open a project before you can use this command. A project is the design "
                        "that corvane_asm reads for its script or command: corvane_asm --project DESIGN.");
    return TCL_ERROR;
  }
  if (!project->has_active_revision()) {
    atcl_error_msg_impl(interpreter,
                        "ERROR: Unable to find active revision. Specify an active revision name using "
                        "\"set_current_revision <revision name>\".");
    return TCL_ERROR;
  }
  const std::string name = project->name();  // the host may replace the project during the call
  s_state.initiate_project(name.c_str());
  return TCL_OK;
}

int dump_re_network(Tcl_Interp* /*interpreter*/, const ASM2_TCL_ARGS& args) {
  asm2_get_accessor().dump_re_network(args.all());
  return TCL_OK;
}

// Accepted so that scripts which call it keep running.
int get_schematic_path(Tcl_Interp* /*interpreter*/, const ASM2_TCL_ARGS& /*args*/) { return TCL_OK; }

}  // namespace

#define ASM2_TCL_CALL(name, argument, signature)                                             \
  int asm2_##name(ClientData, Tcl_Interp* interpreter, int objc, Tcl_Obj* const* objv) {     \
    return COMMAND<signature>::run(interpreter, ASM2_TCL_ARGS(asm2_init_##name, objc, objv), \
                                   [](auto... values) { return s_state.name(values...); });  \
  }

#define ASM2_TCL_OWN(name, argument)                                                     \
  int asm2_##name(ClientData, Tcl_Interp* interpreter, int objc, Tcl_Obj* const* objv) { \
    const ASM2_TCL_ARGS args(asm2_init_##name, objc, objv);                              \
    return args.asks_for_work() ? name(interpreter, args) : args.code();                 \
  }

ASM2_TCL_COMMANDS(ASM2_TCL_CALL, ASM2_TCL_OWN)
