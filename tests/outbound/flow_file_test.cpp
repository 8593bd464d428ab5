// The flow file's name, the attach line, the name on disk and the busy flag.
#include "outbound/flow_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "fakes/fakes.h"
#include "fakes/memory_file_system.h"
#include "host/path.h"

namespace quorvane::testing {
namespace {

// Net and node each become four upper-case hex digits, padded with zeros: 250 is 00FA and 1 is
// 0001, so the name is 00FA0001; node 12345 is 3039. Negative values keep their low sixteen bits,
// so -1 gives FFFF and -32768 gives 8000. The outbound path already ends in a backslash and is put
// in front as it stands.
TEST(FlowFileNameTest, NetAndNodeAsFourHexDigitsEach) {
  struct Case {
    const char* description;
    const char* outbound;
    long long net;
    long long node;
    const char* extension;
    const char* expected;
  } cases[] = {
      {"normal mail", "C:\\BT\\OUT\\", 250, 1, "FLO", "C:\\BT\\OUT\\00FA0001.FLO"},
      {"crash", "C:\\BT\\OUT\\", 250, 1, "CLO", "C:\\BT\\OUT\\00FA0001.CLO"},
      {"hold", "C:\\BT\\OUT\\", 250, 1, "HLO", "C:\\BT\\OUT\\00FA0001.HLO"},
      {"five-digit node", "\\", 1, 12345, "FLO", "\\00013039.FLO"},
      {"zero", "OUT\\", 0, 0, "FLO", "OUT\\00000000.FLO"},
      {"largest unsigned", "OUT\\", 65535, 65535, "FLO", "OUT\\FFFFFFFF.FLO"},
      {"negative taken unsigned", "OUT\\", -1, -32768, "FLO", "OUT\\FFFF8000.FLO"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FlowFilePath(c.outbound, c.net, c.node, c.extension), c.expected) << c.description;
  }
}

// Case matters here: on a host that tells letter cases apart, 00FA0001.BSY would be a different
// file. 0xEF is padded to 00ef, as in the flow file's name.
TEST(FlowFileNameTest, BusyFlagIsLowerCase) {
  EXPECT_EQ(BusyFlagName(250, 1), "00fa0001.bsy");
  EXPECT_EQ(BusyFlagName(0xABCD, 0xEF), "abcd00ef.bsy");
}

// The accepted range joins signed and unsigned sixteen-bit values, -32768 to 65535. One step
// beyond either end no longer fits the four hex digits that the flow file's name gives each
// number.
TEST(FlowFileNameTest, ValidNetNodeIsSixteenBitsEitherWay) {
  struct Case {
    long long value;
    bool valid;
  } cases[] = {{-32769, false}, {-32768, true}, {0, true}, {65535, true}, {65536, false}, {1000000, false}};
  for (const Case& c : cases) EXPECT_EQ(ValidNetNode(c.value), c.valid) << c.value;
}

TEST(FlowFileNameTest, AttachLineJoinsDriveDirectoryAndName) {
  EXPECT_EQ(AttachLine("C:", "HUB", "250-1.QVL"), "C:\\HUB\\250-1.QVL");
  // The separators on both sides of the directory stay even when it is empty, hence two
  // backslashes after the drive. An empty name likewise leaves the line ending in a backslash.
  EXPECT_EQ(AttachLine("C:", "", "250-1.QVL"), "C:\\\\250-1.QVL");
  EXPECT_EQ(AttachLine("C:", "HUB\\FIDO", ""), "C:\\HUB\\FIDO\\");
}

// The mailer opens the attached file by the line's DOS path: the file where
// it stands, below the hub directory or anywhere else.
TEST(FlowFileNameTest, AttachLineNamesTheFileWhereItStands) {
  // Nothing is ever written into this file system, so the expected lines have to come from the
  // paths alone.
  MemoryFileSystem memory;
  const std::string root = host::RootPath();
  // Builds host paths from the host's own root, one component at a time, so the cases carry no
  // fixed root or separator.
  const auto at = [&root](std::initializer_list<const char*> components) {
    std::string path = root;
    for (const char* component : components) path = host::JoinPath(path, component);
    return path;
  };
  const std::string drive = host::DriveOf(root);
  // The cases to watch are "hubs", which a plain comparison of leading characters would take for
  // something below "hub", and a hub in the root, whose empty directory part gives the doubled
  // backslash seen in AttachLine.
  struct Case {
    const char* description;
    std::string hub;
    std::string file;
    std::string expected;
  } cases[] = {
      {"in the hub directory", at({"home", "hub"}), at({"home", "hub", "250-1.qvl"}), drive + "\\home\\hub\\250-1.qvl"},
      {"in a directory below it", at({"home", "hub"}), at({"home", "hub", "Up", "250-1.QVL"}),
       drive + "\\home\\hub\\Up\\250-1.QVL"},
      {"two directories below it", at({"home", "hub"}), at({"home", "hub", "a", "b", "250-1.QVL"}),
       drive + "\\home\\hub\\a\\b\\250-1.QVL"},
      {"beside it", at({"home", "hub"}), at({"home", "other", "250-1.QVL"}), drive + "\\home\\other\\250-1.QVL"},
      {"a directory whose name begins alike", at({"home", "hub"}), at({"home", "hubs", "250-1.QVL"}),
       drive + "\\home\\hubs\\250-1.QVL"},
      {"the hub in the root", root, at({"250-1.QVL"}), drive + "\\\\250-1.QVL"},
      {"below the hub in the root", root, at({"up", "250-1.QVL"}), drive + "\\\\up\\250-1.QVL"},
  };
  for (const Case& c : cases) {
    const DosFiles files(memory, c.hub);
    EXPECT_EQ(AttachLineFor(files, c.file), c.expected) << c.description;
  }
}

// A clock whose Sleep runs a callback, so a test can act while the step waits.
class ActingClock : public FakeClock {
 public:
  // The count goes up before the callback runs, so the callback sees 1 for the first sleep. The
  // fake clock is advanced first, and an unset callback is skipped.
  void Sleep(double seconds) override {
    ++sleeps;
    FakeClock::Sleep(seconds);
    if (on_sleep) on_sleep(sleeps);
  }
  int sleeps = 0;
  std::function<void(int)> on_sleep;
};

TEST(BusyFlagTest, HeldFlagHoldsOurPidAndGoesAway) {
  ScratchDirectory scratch;
  DosFiles files(scratch.path());
  // Made as "Out" but asked for as "OUT\\" below: the directory is found whatever its letter case,
  // and host_path() gives the spelling on disk.
  scratch.MakeDirectory("Out");
  FakeClock clock;
  {
    // The inner scope ends the flag's life before the check that its file has gone; releasing the
    // flag is the destructor's work.
    BusyFlag flag(files, clock, "OUT\\", "00fa0001.bsy", kBusyWaitSeconds);
    ASSERT_EQ(flag.state(), BusyFlagState::kHeld);
    EXPECT_EQ(flag.host_path(), scratch.PathOf("Out/00fa0001.bsy"));
    EXPECT_EQ(scratch.Read("Out/00fa0001.bsy"), std::to_string(getpid()) + "\nquorvane\n");
  }
  EXPECT_FALSE(scratch.Exists("Out/00fa0001.bsy"));
  EXPECT_EQ(clock.slept(), 0);
}

TEST(BusyFlagTest, ForeignFlagMakesItWaitAMinuteAndGiveUp) {
  ScratchDirectory scratch;
  DosFiles files(scratch.path());
  scratch.Write("out/00fa0001.bsy", "4711\n");
  FakeClock clock;
  {
    BusyFlag flag(files, clock, "OUT\\", "00fa0001.bsy", kBusyWaitSeconds);
    EXPECT_EQ(flag.state(), BusyFlagState::kBusy);
  }
  // The whole wait was used up, but on the fake clock, so the test itself does not take a minute.
  EXPECT_EQ(clock.slept(), 60);
  // Checked after the scope has closed, because the destructor of a flag that was never held must
  // not delete the file either.
  EXPECT_EQ(scratch.Read("out/00fa0001.bsy"), "4711\n") << "the mailer's flag is left alone";
}

TEST(BusyFlagTest, FlagRemovedDuringTheWaitIsTaken) {
  ScratchDirectory scratch;
  DosFiles files(scratch.path());
  scratch.Write("out/00fa0001.bsy", "4711\n");
  ActingClock clock;
  // The foreign flag vanishes during the third sleep. The next try takes it, so the count stays at
  // 3 and the rest of the minute is not waited out.
  clock.on_sleep = [&](int sleeps) {
    if (sleeps == 3) unlink(scratch.PathOf("out/00fa0001.bsy").c_str());
  };
  BusyFlag flag(files, clock, "OUT\\", "00fa0001.bsy", kBusyWaitSeconds);
  EXPECT_EQ(flag.state(), BusyFlagState::kHeld);
  EXPECT_EQ(clock.sleeps, 3);
  EXPECT_EQ(scratch.Read("out/00fa0001.bsy"), std::to_string(getpid()) + "\nquorvane\n");
}

// A flag is ours only if its first line is a positive number and its second is exactly "quorvane",
// in that letter case and without blanks; a CR before the line end and further lines are allowed.
// Zero and negative numbers must be refused, since kill() takes them for process groups rather
// than one process.
TEST(BusyFlagTest, OwnerLineTellsOurFlagsFromTheMailers) {
  struct Case {
    const char* contents;
    std::optional<long long> process;
  } cases[] = {
      {"1234\nquorvane\n", 1234},
      {"1234\r\nquorvane\r\n", 1234},
      {"1234\nquorvane", 1234},
      {"1234\nquorvane\nmore\n", 1234},
      {"1234\n", std::nullopt},  // the mailer's: a number alone
      {"1234", std::nullopt},
      {"", std::nullopt},
      {"1234\nbinkd\n", std::nullopt},  // another program's
      {"1234\nQUORVANE\n", std::nullopt},
      {"1234\n quorvane\n", std::nullopt},
      {"\nquorvane\n", std::nullopt},  // no number
      {"12a4\nquorvane\n", std::nullopt},
      {"-5\nquorvane\n", std::nullopt},
      {"0\nquorvane\n", std::nullopt},
      {"99999999999\nquorvane\n", std::nullopt},  // too long for a process number
  };
  for (const Case& c : cases) EXPECT_EQ(OurBusyFlagProcess(c.contents), c.process) << c.contents;
  // Writer and reader must agree: if the contents change on one side only, a run no longer knows
  // its own stale flags.
  EXPECT_EQ(OurBusyFlagProcess(BusyFlagContents("4711")), 4711);
}

TEST(BusyFlagTest, StaleFlagOfOursIsRemovedAndTaken) {
  ScratchDirectory scratch;
  DosFiles files(scratch.path());
  // A number with no live process behind it; together with the owner line, that is what makes the
  // flag stale.
  const long long gone = DeadProcessId();
  scratch.Write("out/00fa0001.bsy", std::to_string(gone) + "\nquorvane\n");
  FakeClock clock;
  {
    BusyFlag flag(files, clock, "OUT\\", "00fa0001.bsy", kBusyWaitSeconds);
    EXPECT_EQ(flag.state(), BusyFlagState::kHeld);
    EXPECT_EQ(flag.stale_process(), gone);
    EXPECT_EQ(scratch.Read("out/00fa0001.bsy"), std::to_string(getpid()) + "\nquorvane\n");
  }
  EXPECT_EQ(clock.slept(), 0);
  // The directory must be empty once the scope has closed: our own flag was released, and taking
  // over the stale one left no other name behind.
  EXPECT_EQ(host::RealFileSystem().ListDirectory(scratch.PathOf("out")), std::vector<std::string>{})
      << "nothing moved aside is left";
}

// Each of the contents lacks one condition for removal: the first names a live process, the other
// two a dead one but without our owner line. A dead process number alone is never enough.
TEST(BusyFlagTest, FlagsOfLiveProcessesAndOfTheMailerAreHonoured) {
  // Process 1 always lives (kill may answer EPERM when we are not root:
  // alive all the same); the mailer's flag has no owner line.
  for (const std::string& contents : {std::string("1\nquorvane\n"), std::to_string(DeadProcessId()) + "\n",
                                      std::to_string(DeadProcessId()) + "\nbinkd\n"}) {
    // A new directory for each round keeps one round's flag from deciding the next.
    ScratchDirectory scratch;
    DosFiles files(scratch.path());
    scratch.Write("out/00fa0001.bsy", contents);
    FakeClock clock;
    {
      BusyFlag flag(files, clock, "OUT\\", "00fa0001.bsy", kBusyWaitSeconds);
      EXPECT_EQ(flag.state(), BusyFlagState::kBusy) << contents;
      EXPECT_EQ(flag.stale_process(), std::nullopt) << contents;
    }
    EXPECT_EQ(clock.slept(), 60) << contents;
    EXPECT_EQ(scratch.Read("out/00fa0001.bsy"), contents);
  }
}

TEST(BusyFlagTest, UpperCaseFlagDoesNotCount) {
  // The mailer ignores it, so it must not hold us up either.
  ScratchDirectory scratch;
  DosFiles files(scratch.path());
  scratch.Write("out/00FA0001.BSY", "4711\n");
  FakeClock clock;
  BusyFlag flag(files, clock, "OUT\\", "00fa0001.bsy", kBusyWaitSeconds);
  // Unlike the directory, the flag's name is matched by exact case, so the lower-case flag is made
  // beside the upper-case file without any wait.
  EXPECT_EQ(flag.state(), BusyFlagState::kHeld);
  EXPECT_EQ(clock.slept(), 0);
}

TEST(BusyFlagTest, MissingDirectoryHoldsNothing) {
  ScratchDirectory scratch;
  DosFiles files(scratch.path());
  FakeClock clock;
  BusyFlag flag(files, clock, "NOWHERE\\", "00fa0001.bsy", kBusyWaitSeconds);
  // A missing outbound directory has a state of its own, so a caller can tell it from a flag held
  // by someone else.
  EXPECT_EQ(flag.state(), BusyFlagState::kNoDirectory);
}

}  // namespace
}  // namespace quorvane::testing
