#include <gtest/gtest.h>

#include <map>

#include "kit/test_support.h"
#include "platform/platform.h"
#include "platform/process_set_test.h"
#include "platform/win32/windows_api.h"

namespace vexor::platform {

namespace process_test {

std::string Own(const ShellText& text) {
  return text.cmd;
}

std::string InShell(const ShellText& text) {
  std::string comspec;
  GetEnvironmentText("COMSPEC", comspec);
  return comspec + " /c  " + text.cmd;
}

}  // namespace process_test

namespace {

using process_test::WaitAll;

std::string Cmd(const std::string& text) {
  return process_test::InShell({"", text});
}

/// A command that waits about three seconds for `flag` to exist: exit 0 once it does, else 1.
std::string WaitForFlag(const std::string& flag) {
  return Cmd("for /l %i in (1,1,3) do @if not exist \"" + flag +
             "\" ping -n 2 127.0.0.1 >nul& if exist \"" + flag + "\" (exit 0) else exit 1");
}

// Under make's semaphore jobserver holding one token two commands run at once: the third
// starts only once one of them has ended, so one of the two waiting for its flag gives up
// (without the jobserver both see it at once); the token is back in the semaphore at the end.
TEST(ProcessSet, UnderAJobserverEachCommandBeyondTheFirstTakesAToken) {
  kit::TempDir dir;
  std::string flag = dir.Path("flag");
  std::wstring name = L"vexor_test_jobs_" + std::to_wstring(::GetCurrentProcessId());
  HANDLE tokens = ::CreateSemaphoreW(nullptr, 1, 1, name.c_str());
  ASSERT_NE(tokens, nullptr);
  std::wstring makeflags = L" -j2 --jobserver-auth=" + name;
  ::SetEnvironmentVariableW(L"MAKEFLAGS", makeflags.c_str());
  std::map<std::uint64_t, std::string> ended;
  std::uint64_t first = 0, second = 0, third = 0;
  {
    ProcessSet set;
    const std::string wait = WaitForFlag(flag);
    first = set.Start(wait);
    second = set.Start(wait);
    third = set.Start(Cmd("echo x>\"" + flag + "\""));
    ended = WaitAll(set);
  }
  ::SetEnvironmentVariableW(L"MAKEFLAGS", nullptr);
  // The one that gave up first let the third start; the other may still have seen its flag.
  EXPECT_TRUE(ended[first] == "1:[][]" || ended[second] == "1:[][]")
      << ended[first] << " " << ended[second];
  EXPECT_EQ(ended[third], "0:[][]");
  EXPECT_EQ(::WaitForSingleObject(tokens, 0), WAIT_OBJECT_0);
  EXPECT_EQ(::WaitForSingleObject(tokens, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ::CloseHandle(tokens);
}

// MAKEFLAGS naming a jobserver the set cannot use: OfferJobs gives the word and why (the OS's
// words for a semaphore that does not open), and offers none of its own: the commands get the
// caller's MAKEFLAGS.
TEST(ProcessSet, AJobserverThatCannotBeUsedIsSaidAndNoneIsOffered) {
  const std::string missing = "vexor_test_no_jobs_" + std::to_string(::GetCurrentProcessId());
  struct {
    std::string makeflags;
    std::string said;  ///< what OfferJobs says, or begins with when `osText` follows
    bool osText = false;
  } cases[] = {
      {"-j2 --jobserver-auth=" + missing,
       "--jobserver-auth=" + missing + ": OpenSemaphore(" + missing + "): ", true},
      {"-j2 --jobserver-auth=fifo:/tmp/f", "--jobserver-auth=fifo:/tmp/f: not a semaphore's name"},
      {"-j2 --jobserver-auth=3,4", "--jobserver-auth=3,4: not a semaphore's name"},
      {"-j2 --jobserver-auth=3,x", "--jobserver-auth=3,x: not a semaphore's name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.makeflags);
    ::SetEnvironmentVariableW(L"MAKEFLAGS", Wide(c.makeflags).c_str());
    std::string said, out;
    {
      ProcessSet set;
      said = set.OfferJobs(2);
      set.Start(Cmd("echo %MAKEFLAGS%"));
      out = WaitAll(set)[1];
      set.EndJobs();
    }
    ::SetEnvironmentVariableW(L"MAKEFLAGS", nullptr);
    if (c.osText) {
      EXPECT_EQ(said.substr(0, c.said.size()), c.said);
      EXPECT_GT(said.size(), c.said.size()) << said;
    } else {
      EXPECT_EQ(said, c.said);
    }
    EXPECT_EQ(out, "0:[" + c.makeflags + "\r\n][]");
  }
}

// Not under a jobserver, the set offers one of `limit` - 1 tokens, named in the commands'
// MAKEFLAGS, and draws from it too; it is gone once the set ends it.
TEST(ProcessSet, OffersAJobserverOfItsOwn) {
  kit::TempDir dir;
  std::string flag = dir.Path("flag");
  std::string name = "vexor_jobs_" + std::to_string(::GetCurrentProcessId());
  std::map<std::uint64_t, std::string> ended;
  std::uint64_t first = 0, second = 0, third = 0;
  {
    ProcessSet set;
    set.OfferJobs(2);
    const std::string wait = WaitForFlag(flag);
    first = set.Start(wait);
    second = set.Start(wait);
    third = set.Start(Cmd("echo %MAKEFLAGS%& echo x>\"" + flag + "\""));
    ended = WaitAll(set);
    set.EndJobs();
  }
  EXPECT_TRUE(ended[first] == "1:[][]" || ended[second] == "1:[][]")
      << ended[first] << " " << ended[second];
  EXPECT_EQ(ended[third], "0:[-j2 --jobserver-auth=" + name + "\r\n][]");
  HANDLE gone = ::OpenSemaphoreW(SYNCHRONIZE, FALSE, Wide(name).c_str());
  EXPECT_EQ(gone, nullptr);
  if (gone != nullptr) ::CloseHandle(gone);
}

}  // namespace
}  // namespace vexor::platform
