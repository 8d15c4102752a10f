#include <filesystem>
#include <thread>

#include "morvik_format.h"
#include "msg_check.h"
#include "msg_sys.h"
#include "test_support.h"

using MORVIK::fmt_sprintf;

namespace {

constexpr MSG_MODULE MODULE{"ASM2", "comp/asm2/asm2_state"};
enum class COLOUR : std::uint8_t { RED = 7 };

int fail() { msg_fail("no part %s", "x1"); }

TEST(Format, PrintsAsPrintfDoes) {
  EXPECT_EQ(fmt_sprintf("%02x %s %s|%-3s|%%", 10, "a", std::string("b"), std::string_view("cd", 1)), "0a a b|c  |%");
  EXPECT_EQ(fmt_sprintf("%d %u %zu", 0xFFFFFFFFU, 0xFFFFFFFFU, std::size_t{1} << 32), "-1 4294967295 4294967296");
  EXPECT_EQ(fmt_sprintf("%d", COLOUR::RED, "surplus"), "7");
  EXPECT_EQ(fmt_sprintf("%s", static_cast<const char*>(nullptr)), "(null)");
}

TEST(Format, ReportsArgumentsThatDoNotFit) {
  const std::string header = "ERROR: args not compatible with format string\nformat: ";
  EXPECT_EQ(fmt_sprintf("%d\n%d", "a"), header + "%d\n%d\narg[0]: a\n");
  EXPECT_EQ(fmt_sprintf("%s", 5), header + "%s\narg[0]: 5\n");
  EXPECT_EQ(fmt_sprintf("%d"), header + "%d\n");
  EXPECT_EQ(fmt_sprintf("%d %d %d", static_cast<const char*>(nullptr), 2),
            header + "%d %d %d\narg[0]: (unprintable)\narg[1]: 2\n");
}

TEST(Guard, TellsAFailedZeroFromARealOne) {
  EXPECT_EQ(msg_guard(fail), 0);
  EXPECT_EQ(msg_last_error(), "no part x1");
  std::thread([] { EXPECT_EQ(msg_last_error(), ""); }).join();

  EXPECT_EQ(msg_guard([] { return 0; }), 0);
  EXPECT_EQ(msg_last_error(), "");

  EXPECT_EQ(msg_guard(fail, 2), 2);
  EXPECT_TRUE(msg_guard([] {}));
  EXPECT_FALSE(msg_guard([] { throw std::out_of_range("range"); }));
  EXPECT_EQ(msg_last_error(), "range");
}

TEST(Guard, CatchesAtTheOutermostCallUnlessAsked) {
  EXPECT_EQ(msg_guard([] { return msg_guard(fail) + 10; }, -1), -1);
  EXPECT_EQ(msg_guard([] { return msg_guard_at_any_depth(fail) + 10; }, -1), 10);
  const MSG_CALL_SCOPE inside;
  EXPECT_INPUT_ERROR(msg_guard(fail), "no part x1");
}

TEST(Context, GoesInFrontOfAnInputErrorAlone) {
  EXPECT_EQ(msg_with_context([] { return 5; }, "unused %s: ", "x"), 5);
  EXPECT_EQ(input_error_of([] { msg_with_context(fail, "%s %s: ", "block type", "lut"); }),
            "block type lut: no part x1");
  EXPECT_EQ(input_error_of(
                [] { msg_with_context([] { msg_with_context(fail, "instance %s: ", "a"); }, "%s: ", "design.txt"); }),
            "design.txt: instance a: no part x1");
  // Neither the context nor the error's text is taken as a format.
  EXPECT_EQ(input_error_of([] { msg_with_context([] { msg_fail("%s", "100%d"); }, "50% done "); }), "50% done 100%d");
  EXPECT_THROW(msg_with_context([] { throw std::out_of_range("range"); }, "context: "), std::out_of_range);
}

// A numbered message keeps its head and number through the seam; a numbered context makes a plain error that message.
TEST(Context, KeepsTheKindAndNumberOfTheError) {
  const auto numbered = [] { throw MSG_MESSAGE_ERROR({MSG_POST_ERROR, 23732, 0, 0, "Failed to open \"a.sof\"."}); };
  try {
    msg_with_context(numbered, "%s: ", "design.txt");
    ADD_FAILURE() << "no error";
  } catch (const MSG_MESSAGE_ERROR& error) {
    EXPECT_EQ(error.id(), 23732);
    EXPECT_STREQ(error.what(), "Error (23732): design.txt: Failed to open \"a.sof\".");
  }
  const auto as_message = [](const auto& body) {
    return msg_with_context_from(
        body, [] { return std::string("Error (23732): Failed to open \"a.sof\". "); }, 23732);
  };
  try {
    as_message(fail);
    ADD_FAILURE() << "no error";
  } catch (const MSG_MESSAGE_ERROR& error) {
    EXPECT_EQ(error.id(), 23732);
    EXPECT_STREQ(error.what(), "Error (23732): Failed to open \"a.sof\". no part x1");
  }
  // A message already names what it is about.
  const std::string again = input_error_of([&] { as_message(numbered); });
  EXPECT_EQ(again, "Error (23732): Failed to open \"a.sof\".");
}

// A kind of input error of its own, with a field, as a caller tells a failure apart by its type.
class MISSING_TABLE : public MSG_USER_ERROR_KIND<MISSING_TABLE> {
 public:
  MISSING_TABLE(const std::string& text, int row) : MSG_USER_ERROR_KIND(text), m_row(row) {}
  int m_row;
};

class FORGETFUL_ERROR : public MSG_USER_ERROR {
 public:
  using MSG_USER_ERROR::MSG_USER_ERROR;
};

TEST(Context, KeepsEveryKindOfInputErrorAndItsFields) {
  try {
    msg_with_context([] { msg_with_context([] { throw MISSING_TABLE("no table", 7); }, "a.txt: "); }, "run: ");
    ADD_FAILURE() << "no error";
  } catch (const MSG_USER_ERROR& error) {
    const auto* const kept = dynamic_cast<const MISSING_TABLE*>(&error);
    ASSERT_NE(kept, nullptr) << error.what();
    EXPECT_EQ(kept->m_row, 7);
    EXPECT_STREQ(kept->what(), "run: a.txt: no table");
  }
  // A kind that would lose itself at the seam is a fault of the code, told as such.
  EXPECT_INTERNAL_ERROR(msg_with_context([] { throw FORGETFUL_ERROR("lost"); }, "a.txt: "), "MSG_USER_ERROR_KIND");
}

// What a guarded call answered with false is thrown again as it was thrown inside.
TEST(Guard, AFailureIsThrownAgainOfItsOwnKind) {
  const auto numbered = [] { throw MSG_MESSAGE_ERROR({MSG_POST_ERROR, 23734, 0, 0, "Failed to write"}); };
  try {
    msg_require_success(msg_guard(numbered));
    ADD_FAILURE() << "no error";
  } catch (const MSG_MESSAGE_ERROR& error) {
    EXPECT_EQ(error.id(), 23734);
  }
  EXPECT_THROW(msg_require_success(msg_guard([] { throw std::out_of_range("range"); })), std::out_of_range);
  EXPECT_EQ(input_error_of([] { msg_require_success(msg_guard(fail)); }), "no part x1");
  msg_require_success(msg_guard([] {}));
  // A call that failed without a guard, and so left nothing behind.
  EXPECT_TRUE(msg_guard([] {}));
  EXPECT_EQ(input_error_of([] { msg_require_success(false, "The generator failed in do_all"); }),
            "The generator failed in do_all");
}

TEST(Failure, ATextWithoutArgumentsIsNoFormat) {
  EXPECT_EQ(input_error_of([] { msg_require(false, "size % 8 == 0 %s"); }), "size % 8 == 0 %s");
  EXPECT_INTERNAL_ERROR(MSG_ASSERT(MODULE, false, "size % 8 == 0 %n"), "size % 8 == 0 %n");
}

TEST(Failure, AnInternalErrorNamesTheModuleAndTheRealFile) {
  EXPECT_DEATH(MSG_FAIL(MODULE, "bad %d", 3), "ASM2.*comp/asm2/asm2_state.*failure_test.cpp:[0-9]+.*bad 3");
}

// The child of a death test ends without running destructors.
TEST(Failure, AnInternalErrorEndsAChildThatMadeATemporaryFolder) {
  EXPECT_INTERNAL_ERROR(
      [] {
        const TEMP_FOLDER folder;
        folder.write("design/top.design", "");
        MSG_FAIL(MODULE, "after a folder");
      }(),
      "after a folder");
}

// What that child made goes with the test process, which leaves its temporary folder as it found it.
TEST(Failure, ATestProcessLeavesNothingInItsTemporaryFolder) {
  const TEMP_FOLDER given;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  const PROGRAM_RESULT result =
      run_program({"env", "TMPDIR=" + given.path(), self,
                   "--gtest_filter=Failure.AnInternalErrorEndsAChildThatMadeATemporaryFolder"});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_THAT(given.list(), ::testing::IsEmpty());
}

}  // namespace
