/*
 * Posts messages through the library and checks the text, order and prefix of what reaches a
 * capture. The local helper builds a message from an entry and its arguments; a test then gives it
 * submessages, a number or a level before it posts it. Captures and holds work by scope, so each
 * has to be alive before the posting that it should see.
 */
#include "mem_sys.h"
#include "msg_sys.h"
#include "test_support.h"

using testing::ElementsAre;

namespace {

template <class MESSAGE, class... ARGS>
std::unique_ptr<MESSAGE> make(const char* entry, ARGS... args) {
  auto message = std::make_unique<MESSAGE>(nullptr);
  message->fill_args(entry, args...);
  return message;
}

TEST(Messages, ExpandPlaceholdersOnceAndDropTheKey) {
  // The first argument itself contains %2!s!, which comes out unchanged: text that was put in is
  // not searched again. Of the slashes, only the one before KEY cuts the entry.
  EXPECT_EQ(make<MSG_I>("%2!s! in a/b %1!s!, %2!s!./KEY", "/tmp/%2!s!", "r")->text(), "r in a/b /tmp/%2!s!, r.");
  // Argument 1 exists, yet %1!x! stays as written, as do %s and a lone %.
  EXPECT_EQ(make<MSG_I>("%1!d!% critical, %s %1!x! %/KEY", -4)->text(), "-4% critical, %s %1!x! %");
}

TEST(Messages, ShowSubMessagesInOrderAndRememberAnError) {
  const MESSAGE_CAPTURE capture;
  MSG_I_NULL suppressed;
  suppressed.add_submessage(make<MSG_E>("hidden/KEY").release());
  suppressed.post();
  make<MSG_W>("warning/KEY")->post();
  EXPECT_FALSE(msg_was_error_posted());

  const auto error = make<MSG_E>("top/KEY");
  error->set_id(12);
  error->add_submessage(make<MSG_E>("first/KEY").release());
  error->add_submessage(make<MSG_I>("second/KEY").release());
  error->add_submessage(new MSG_REASON("100% of it/KEY"));
  error->post();
  EXPECT_TRUE(msg_was_error_posted());
  // The suppressed message and its submessage left nothing, so the warning is record 0 and "top"
  // is record 1. MSG_REASON takes its text literally, which is why its "/KEY" survives.
  ASSERT_THAT(capture.texts(), ElementsAre("warning", "top", "first", "second", "100% of it/KEY"));
  EXPECT_EQ(msg_to_string(capture.records()[1]), "Error (12): top");
  // A message outside every catalogue has no number to show.
  EXPECT_EQ(msg_to_string(capture.records()[0]), "Warning: warning");
  EXPECT_EQ(msg_to_string(capture.records()[3]), "    Info: second");
  EXPECT_EQ(msg_to_string(capture.records()[4]), "    100% of it/KEY");
}

// What a hold keeps goes on when it ends, in the order posted, to the hold around it or the sink; an error taken out of
// it, with its reasons, is posted by nobody.
TEST(Messages, AHoldSendsWhatItKeepsWhenItEndsButNotATakenError) {
  const MESSAGE_CAPTURE capture;
  {
    const MSG_POST_HOLD outer;
    make<MSG_W>("before/KEY")->post();
    {
      MSG_POST_HOLD inner;
      const auto error = make<MSG_E>("failed/KEY");
      error->set_id(7);
      error->add_submessage(new MSG_REASON("why"));
      error->post();
      make<MSG_I>("after/KEY")->post();
      const std::optional<MSG_RECORD> taken = inner.take_error();
      ASSERT_TRUE(taken);
      EXPECT_EQ(msg_to_string(*taken), "Error (7): failed");
      EXPECT_FALSE(inner.take_error());
    }
    // The inner hold has ended by now, but "after" went only as far as the outer one.
    EXPECT_TRUE(capture.texts().empty());
  }
  EXPECT_THAT(capture.texts(), ElementsAre("before", "after"));
  EXPECT_FALSE(msg_was_error_posted());
}

TEST(DebugChannel, ShowsLinesUpToItsLevel) {
  EXPECT_FALSE(msg_is_debug_on(MSG_D_MIN));
  const DEBUG_CAPTURE capture(2);
  // Level 2 equals the capture's limit and is shown, level 3 is dropped.
  for (const MSG_D_LEVEL level : {0, 2, 3}) {
    const auto message = make<MSG_D>("a/b %1!d!%\n", level);
    message->set_level(level);
    message->post();
  }
  EXPECT_THAT(capture.lines(), ElementsAre("a/b 0%", "a/b 2%"));
}

TEST(Memory, FormatsTextsOfAnyLength) {
  const std::string text(100'000, 'x');
  EXPECT_EQ(MEM_DETAIL::stl_raw_sprintf("%s%02d", text.c_str(), 7), text + "07");
}

}  // namespace
