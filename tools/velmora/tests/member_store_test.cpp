/*
 * Checks that enrolled members survive a restart, that passwords are not stored in the clear, and
 * that a damaged, unreadable or unwritable file costs nobody their entry. The fixture gives a test
 * its own folder, and its helpers turn the store's callbacks into return values. That works
 * because a store built without a job runner calls back before enrol() or check() returns; the
 * test of overlapping saves passes its own runner and steps through the jobs by hand.
 */
#include "tools/velmora/src/member_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace velmora {
namespace {

namespace fs = std::filesystem;

class MemberStoreTest : public ::testing::Test {
 protected:
  MemberStoreTest() {
    // Process id and test name together keep test programs running at the same time out of each
    // other's folders. The folder is emptied first, since an earlier run may have had the same id,
    // and members.txt is not made, so a store starts without a file.
    dir_ = fs::temp_directory_path() /
           ("velmora-members-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "members.txt";
  }
  ~MemberStoreTest() override { fs::remove_all(dir_); }

  static MemberStore::Enrolled enrol(MemberStore& m, const std::string& name,
                                     const std::string& password) {
    // Starts as a failure, so a callback that never came cannot pass for ok. The lambda writes to
    // this local, so it must run before the helper returns.
    MemberStore::Enrolled result = MemberStore::Enrolled::not_saved;
    m.enrol(name, password, [&](MemberStore::Enrolled r) { result = r; });
    return result;
  }
  static std::optional<std::string> check(MemberStore& m, const std::string& name,
                                          const std::string& password) {
    // This text is neither nullopt nor a member's name, so a missing callback shows up as a wrong
    // answer.
    std::optional<std::string> result = "not called";
    m.check(name, password, [&](std::optional<std::string> r) { result = r; });
    return result;
  }
  std::string text() const {
    std::stringstream s;
    s << std::ifstream(file_).rdbuf();
    return s.str();
  }

  fs::path dir_;
  fs::path file_;
  std::ostringstream log_text_;
  // Declared after log_text_, whose address it is given.
  Logger log_{&log_text_};
};

TEST_F(MemberStoreTest, MembersAreKeptHashedAcrossARestart) {
  {
    MemberStore m(file_, HashCost::test, log_);
    EXPECT_EQ(enrol(m, "Ann", "tide-42x"), MemberStore::Enrolled::ok);
    EXPECT_EQ(enrol(m, "Bob Ray", "harbour!"), MemberStore::Enrolled::ok);
    // Names are compared without regard to case, so "ANN" is already taken by "Ann".
    EXPECT_EQ(enrol(m, "ANN", "other-pw"), MemberStore::Enrolled::name_taken);
  }
  // Only the owner may read or write the file, as it holds the password hashes.
  EXPECT_EQ(fs::status(file_).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(fs::exists(file_.string() + ".new"));
  EXPECT_EQ(text().find("tide-42x"), std::string::npos);
  EXPECT_EQ(text().find("harbour!"), std::string::npos);

  // The first store is gone by now, so what this one knows comes from the file alone.
  MemberStore again(file_, HashCost::test, log_);
  EXPECT_EQ(again.size(), 2u);
  // The name may be typed in any case and comes back as it was enrolled; the password below must
  // match in case too.
  EXPECT_EQ(check(again, "ann", "tide-42x"), std::optional<std::string>("Ann"));
  EXPECT_EQ(check(again, "Bob Ray", "harbour!"), std::optional<std::string>("Bob Ray"));
  EXPECT_EQ(check(again, "Ann", "Tide-42x"), std::nullopt);
  EXPECT_EQ(check(again, "Nobody", "tide-42x"), std::nullopt);
  EXPECT_EQ(check(again, "", ""), std::nullopt);
}

// Every hash is salted: the same password twice gives two different hashes.
TEST_F(MemberStoreTest, HashesAreSalted) {
  MemberStore m(file_, HashCost::test, log_);
  enrol(m, "Ann", "same-password");
  enrol(m, "Bob", "same-password");
  std::istringstream lines(text());
  std::string line;
  std::vector<std::string> hashes;
  while (std::getline(lines, line)) {
    // A member's line is the name, a tab and the hash; lines without a tab are passed over.
    if (auto tab = line.find('\t'); tab != std::string::npos)
      hashes.push_back(line.substr(tab + 1));
  }
  ASSERT_EQ(hashes.size(), 2u);
  EXPECT_NE(hashes[0], hashes[1]);
}

TEST_F(MemberStoreTest, DamagedLinesAreSkippedAndKept) {
  std::ofstream(file_, std::ios::binary) << "# velmora members\n"
                                         << "no tab here\n"
                                         << "Bad*Name\t$argon2id$v=19$m=8,t=1,p=1$abc$def\n"
                                         << "Cleo\tnot a hash\n"
                                         << std::string("\x00\xff\x01garbage", 10) << "\n"
                                         << std::string(100000, 'x') << "\n";
  {
    MemberStore m(file_, HashCost::test, log_);
    EXPECT_EQ(m.size(), 0u);
    // Bad lines do not block enrolment, unlike a file that cannot be read at all.
    EXPECT_TRUE(m.can_enrol());
    EXPECT_EQ(enrol(m, "Ann", "tide-42x"), MemberStore::Enrolled::ok);
  }
  EXPECT_NE(log_text_.str().find("line 2 cannot be read"), std::string::npos);
  const std::string after = text();
  // Enrolling Ann wrote the file again, and lines the store could not use had to be carried over.
  for (const char* kept : {"no tab here\n", "Cleo\tnot a hash\n", "Bad*Name\t"})
    EXPECT_NE(after.find(kept), std::string::npos) << kept;
  EXPECT_NE(after.find(std::string(100000, 'x')), std::string::npos);
  MemberStore again(file_, HashCost::test, log_);
  EXPECT_EQ(check(again, "Ann", "tide-42x"), std::optional<std::string>("Ann"));
}

TEST_F(MemberStoreTest, AFileThatCannotBeReadIsNeverOverwritten) {
  fs::create_directories(file_);  // a folder where the file should be
  MemberStore m(file_, HashCost::test, log_);
  EXPECT_FALSE(m.can_enrol());
  EXPECT_EQ(enrol(m, "Ann", "tide-42x"), MemberStore::Enrolled::not_saved);
  EXPECT_TRUE(fs::is_directory(file_));
  EXPECT_NE(log_text_.str().find("cannot be read"), std::string::npos);
}

TEST_F(MemberStoreTest, AFailedSaveEnrolsNobody) {
  // Nothing stands at plain-file yet, so the store merely finds no members; the obstacle made next
  // is met by the save.
  MemberStore m(dir_ / "plain-file" / "members.txt", HashCost::test, log_);
  std::ofstream(dir_ / "plain-file") << "in the way";  // the folder cannot be made
  EXPECT_EQ(enrol(m, "Ann", "tide-42x"), MemberStore::Enrolled::not_saved);
  // The failed member is not left in memory either, so the name is still free.
  EXPECT_FALSE(m.exists("Ann"));
  EXPECT_EQ(check(m, "Ann", "tide-42x"), std::nullopt);
}

// Many members enrolling at once: while one save of the file is under way, the members
// enrolled meanwhile wait for the next, which holds them all; each hears "enrolled" only once
// the file holding it is written.
TEST_F(MemberStoreTest, EnrolmentsDuringASaveGoIntoTheNextOne) {
  std::deque<std::pair<std::function<void()>, std::function<void()>>> jobs;
  auto run_one = [&] {
    auto job = std::move(jobs.front());
    // Taken off before it runs, so jobs.size() afterwards counts only what still waits, including
    // anything done() has added.
    jobs.pop_front();
    job.first();
    job.second();
  };
  MemberStore m(file_, HashCost::test, log_,
                [&](std::function<void()> work, std::function<void()> done) {
                  jobs.emplace_back(std::move(work), std::move(done));
                });
  std::vector<std::string> told;
  for (const char* name : {"Ann", "Bob", "Cy"})
    m.enrol(name, "tide-42x", [&told, name](MemberStore::Enrolled r) {
      told.push_back(std::string(name) + (r == MemberStore::Enrolled::ok ? " ok" : " not"));
    });
  run_one();  // Ann's hash: her save starts
  run_one();  // Bob's and Cy's hashes: they wait for it
  run_one();
  // Not even Ann has been told, though her hash is ready: her save is queued but has not run.
  EXPECT_TRUE(told.empty());
  ASSERT_EQ(jobs.size(), 1u);
  run_one();  // Ann's save; the next, of Bob and Cy, starts
  EXPECT_EQ(told, std::vector<std::string>{"Ann ok"});
  EXPECT_EQ(text().find("Bob"), std::string::npos);
  // One save for Bob and Cy together, not one for each.
  ASSERT_EQ(jobs.size(), 1u);
  run_one();
  EXPECT_EQ(told, (std::vector<std::string>{"Ann ok", "Bob ok", "Cy ok"}));
  EXPECT_NE(text().find("Bob\t"), std::string::npos);
  EXPECT_NE(text().find("Cy\t"), std::string::npos);
  EXPECT_TRUE(jobs.empty());
}

TEST(MemberName, Rules) {
  // The last name has 20 characters, the longest allowed; the same with a "u" added is refused
  // below. A tab is refused too, which matters because it ends the name in the file.
  for (const char* ok : {"A", "Ann", "Bob Ray", "o'Neill", "x-y_z.1", "abcdefghijklmnopqrst"})
    EXPECT_TRUE(valid_member_name(ok)) << ok;
  for (const char* bad :
       {"", " Ann", "Ann ", "abcdefghijklmnopqrstu", "A*B", "tab\there", "caf\xe9", "semi;colon"})
    EXPECT_FALSE(valid_member_name(bad)) << bad;
}

}  // namespace
}  // namespace velmora
