#include "asm2_tcl_package.h"
#include "atcl_sys.h"
#include "proj_sys.h"
#include "scripting/asm2_tcl_args_auto.h"
#include "test_support.h"

using testing::HasSubstr;

namespace {

TEST(Shell, HandsAScriptTheWordsThatAreNoOptionsOfItsOwn) {
  const TEMP_FOLDER folder;
  const std::string script = folder.write("script.tcl", "puts -nonewline \"$argc: $argv\"");
  const PROGRAM_RESULT result =
      run_host("corvane_asm", {"--script", script, "a b", "--set", "asm_conflict_debug=off", "-help", "--", "--debug"});
  EXPECT_EQ(result.out, "3: {a b} -help --debug");
  EXPECT_EQ(result.status, 0);
}

TEST(Shell, PrintsACommandsResultAndTakesItsWordsAsTheyStand) {
  EXPECT_EQ(run_host("corvane_asm", {"--run", "string", "length", "[exit 3]"}).out, "8\n");
  EXPECT_THAT(run_host("corvane_asm", {"--run", "print", "/parts"}).out, HasSubstr("ov7a1 (ov7,FINAL)\n"));
}

// A single command cannot read the design before itself, so --project with --run reads it first.
TEST(Shell, RunsACommandOnTheProjectsDesign) {
  const std::string design = source_path("examples/orvik.design");
  EXPECT_EQ(run_host("corvane_asm", {"--project", design, "--run", "assemble_project"}).out, "0\n");
  const PROGRAM_RESULT read_once = run_host("corvane_asm", {"--project", design, "--run", "open_project_data"});
  EXPECT_EQ(read_once.status, 0);
  EXPECT_EQ(read_once.err, "");
}

TEST(Shell, TheExampleScriptSaysItsUsageWithoutItsFiles) {
  const std::string script = source_path("examples/change_attribute.tcl");
  for (const std::vector<std::string>& files : {std::vector<std::string>{}, {"in.sof"}}) {
    std::vector<std::string> arguments{"--script", script};
    arguments.insert(arguments.end(), files.begin(), files.end());
    const PROGRAM_RESULT result = run_host("corvane_asm", arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "usage: corvane_asm --script " + script + " IN.sof OUT.sof\n");
    EXPECT_EQ(result.out, "");
  }
}

TEST(Shell, GivesALargePofidAsANegativeNumber) {
  const TEMP_FOLDER folder;
  const std::string design = folder.write("top.design", "part: 'VS4A1' project { pof_id: 0xFFFFFFFE }");
  ASSERT_EQ(run_host("corvane_asm", {design, "-o", folder.path("top.sof")}).status, 0);
  EXPECT_EQ(run_host("corvane_asm", {"--run", "get_pofid", folder.path("top.sof")}).out, "-2\n");
}

TEST(Shell, FailsWithTheErrorsText) {
  const TEMP_FOLDER folder;
  // A SOF given as a script or as the project's design.
  const std::string sof = folder.path("top.sof");
  ASSERT_EQ(run_host("corvane_asm", {source_path("examples/orvik.design"), "-o", sof}).status, 0);
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"--run", "get_block_types", "nothing"}, "Unknown device name: nothing"},
      {{"--script", folder.write("bad.tcl", "\nget_bit")}, "bad.tcl\" line 2"},
      {{"--script", folder.path("missing.tcl")}, "missing.tcl"},
      {{"--project", folder.path("missing.design"), "--run", "open_project_data"}, "missing.design"},
      {{"--project", folder.path("missing.design"), "--run", "get_devices"}, "missing.design"},
      {{"--run", "assemble_project"}, "Run open_project_data first, with a design given by corvane_asm --project"},
      {{"--script", sof}, "Error: " + sof + " is a SOF, not a Tcl script\n"},
      {{"--project", sof, "--run", "open_project_data"}, "Error: " + sof + " is a SOF, not a design file\n"},
      {{"--run", "open_project_data"},
       "ERROR: You must open a project before you can use this command. A project is the design that corvane_asm "
       "reads for its script or command: corvane_asm --project DESIGN."},
      {{"--run", "open_part", "KG1A1"},
       "Unknown device_name = kg1: part KG1A1 is not supported: the catalogue lists it, but nothing can be assembled "
       "for it"},
  };
  for (const auto& [arguments, text] : cases) {
    const PROGRAM_RESULT result = run_host("corvane_asm", arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.err, HasSubstr(text));
  }
  EXPECT_EQ(run_host("corvane_asm", {"--run"}).status, 2);
  EXPECT_EQ(run_host("corvane_asm", {"--run", "list", "--script", "a.tcl"}).status, 2);
}

TEST(Package, NeedsAnInterpreterAnActiveRevisionAndAnAccessor) {
  EXPECT_INTERNAL_ERROR(Asm2_Init(nullptr), "A Tcl interpreter must exist before registering ::corvane::asm2!");

  const std::unique_ptr<Tcl_Interp, void (*)(Tcl_Interp*)> interpreter(Tcl_CreateInterp(), Tcl_DeleteInterp);
  atcl_set_interpreter(interpreter.get());
  Tcl_PkgProvide(interpreter.get(), "::corvane::asm2", "0.9");
  EXPECT_EQ(asm2_asm2_register_tcl(), TCL_ERROR);
  EXPECT_EQ(Asm2_Init(nullptr), TCL_OK);

  PROJ_PROJECT project("top", false);
  PROJ_PROJECT::m_current = &project;
  EXPECT_EQ(Tcl_Eval(interpreter.get(), "::corvane::asm2::open_project_data"), TCL_ERROR);
  EXPECT_STREQ(Tcl_GetStringResult(interpreter.get()),
               "ERROR: Unable to find active revision. Specify an active revision name using "
               "\"set_current_revision <revision name>\".");
  EXPECT_INTERNAL_ERROR(Tcl_Eval(interpreter.get(), "::corvane::asm2::dump_re_network"), "asm2_accessor != NULL");
  PROJ_PROJECT::m_current = nullptr;
  atcl_set_interpreter(nullptr);
}

TEST(Package, KnowsTheHelpOptionsByEveryAbbreviation) {
  const ASM2_AUTO_TRANSLATOR& translator = ASM2_AUTO_TRANSLATOR::get_instance();
  const std::vector<std::pair<const char*, int>> cases{
      {"h", 1},     {"he", 2},       {"hel", 2},       {"help", 2},       {"l", 3},
      {"long_", 3}, {"long_hel", 3}, {"long_help", 3}, {"long_help_", 0}, {"helps", 0},
      {"Name", 0},  {"str list", 0}, {"H", 0},         {"", 7},           {nullptr, 7},
  };
  for (const auto& [name, number] : cases) {
    EXPECT_EQ(translator.get_option_enum_by_string(name), number) << (name != nullptr ? name : "null");
  }
  EXPECT_EQ(translator.get_argument_enum_by_string("Device_handle"), 4);
  EXPECT_EQ(translator.get_argument_enum_by_string("he"), 0);
  EXPECT_STREQ(translator.get_string_by_argument_enum(ASM2_AUTO_ARGUMENT_STR_LIST), "str list");
  EXPECT_INTERNAL_ERROR(translator.get_string_by_argument_enum(ASM2_AUTO_ARGUMENT_EMPTY),
                        "The calling function has passed an illegal ASM2_AUTO_ARGUMENT_ENUM");
  EXPECT_INTERNAL_ERROR(translator.get_string_by_argument_enum(ASM2_AUTO_ARGUMENT_UNKNOWN),
                        "The calling function has passed an illegal ASM2_AUTO_ARGUMENT_ENUM");
}

}  // namespace
