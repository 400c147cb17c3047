/*
 * Runs MAKEFLAGS values through ParseJobserverAuth and checks what comes back. The table covers
 * the kind, the name and the descriptors of each form, along with order, the lone "--" and
 * malformed values. The second test covers the stored word, which the table leaves out.
 */
#include "platform/jobserver_auth.h"

#include <gtest/gtest.h>

namespace vexor::platform {
namespace {

using Kind = JobserverAuth::Kind;

TEST(JobserverAuthTest, ReadsTheFormsMakeWrites) {
  // The text field is the expected name; it stays empty, and the descriptors -1, where the kind
  // does not use them.
  struct Case {
    const char* name;
    const char* makeflags;
    Kind kind;
    const char* text;
    int read, write;
  } cases[] = {
      {"empty", "", Kind::kNone, "", -1, -1},
      {"no jobserver", "ks -j4 -- CC=gcc", Kind::kNone, "", -1, -1},
      {"fifo (4.4)", " -j4 --jobserver-auth=fifo:/tmp/GMfifo1", Kind::kFifo, "/tmp/GMfifo1", -1,
       -1},
      {"descriptors (4.2, 4.3)", "s -j2 --jobserver-auth=3,4", Kind::kDescriptors, "", 3, 4},
      {"descriptors (older)", "-j --jobserver-fds=5,6 -j", Kind::kDescriptors, "", 5, 6},
      {"semaphore (Windows)", "-j3 --jobserver-auth=gmake_semaphore_12", Kind::kSemaphore,
       "gmake_semaphore_12", -1, -1},
      {"last word counts", "--jobserver-auth=3,4 --jobserver-auth=fifo:/f", Kind::kFifo, "/f", -1,
       -1},
      {"not after --", "-j2 -- X=--jobserver-auth=3,4", Kind::kNone, "", -1, -1},
      {"fifo without path", "--jobserver-auth=fifo:", Kind::kMalformed, "", -1, -1},
      {"bad descriptors", "--jobserver-auth=3,x", Kind::kMalformed, "", -1, -1},
      {"one descriptor", "--jobserver-auth=3,", Kind::kMalformed, "", -1, -1},
      {"empty value", "-j2 --jobserver-auth=", Kind::kMalformed, "", -1, -1},
      {"negative descriptors (make -j without one)", "--jobserver-auth=-2,-2", Kind::kNone, "", -1,
       -1},
      {"fds never name a fifo", "--jobserver-fds=fifo:/f", Kind::kMalformed, "", -1, -1},
      {"fds never name a semaphore", "--jobserver-fds=sem", Kind::kMalformed, "", -1, -1},
      {"a good word after a malformed one", "--jobserver-auth=3,x --jobserver-fds=5,6",
       Kind::kDescriptors, "", 5, 6},
  };
  for (const Case& c : cases) {
    // Puts the row's name into a failure message, since the rows share the same expectations.
    SCOPED_TRACE(c.name);
    JobserverAuth auth = ParseJobserverAuth(c.makeflags);
    EXPECT_EQ(auth.kind, c.kind);
    EXPECT_EQ(auth.name, c.text);
    // In the "last word counts" row these are -1 although "3,4" was read first: the later FIFO
    // word must clear the earlier descriptors.
    EXPECT_EQ(auth.read, c.read);
    EXPECT_EQ(auth.write, c.write);
  }
}

// The word stands whole in what vexor says about a jobserver it cannot use.
TEST(JobserverAuthTest, KeepsTheWordAsWritten) {
  EXPECT_EQ(ParseJobserverAuth("-j2 --jobserver-auth=fifo:/f X").word, "--jobserver-auth=fifo:/f");
  // A malformed value leaves the name and descriptors unset, but its word is still kept.
  EXPECT_EQ(ParseJobserverAuth("--jobserver-fds=3,x -s").word, "--jobserver-fds=3,x");
  // The negative pair comes last and names no jobserver, so the malformed word before it must
  // leave no trace.
  EXPECT_EQ(ParseJobserverAuth("--jobserver-auth=3,x --jobserver-auth=-2,-2").word, "");
}

}  // namespace
}  // namespace vexor::platform
