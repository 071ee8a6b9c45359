/*
 * Checks how parse_options() turns arguments into settings: the defaults when none are given, both
 * ways of writing a value, and the mistakes it must refuse. A good call returns the options; a bad
 * one returns nothing and leaves a message in the error string.
 */
#include "tools/velmora/src/options.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(Options, DefaultsAndForms) {
  std::string error;
  auto o = parse_options({}, error);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->port, 6401);
  EXPECT_EQ(o->listen, "127.0.0.1");
  EXPECT_EQ(o->sign_in_time, std::chrono::seconds(120));
  EXPECT_EQ(o->unsigned_per_address, 8u);
  EXPECT_FALSE(o->test_hashes);
  EXPECT_EQ(o->io_threads, 4u);
  // Mixes "--name=value" with "--name" and "value" as two arguments. "--no-simulated" and
  // "--test-hashes" take no value, so the argument after them must be read as the next option.
  o = parse_options({"--port=7000",
                     "--seed",
                     "99",
                     "--data",
                     "/srv/v",
                     "--state",
                     "/home/m/v",
                     "--listen",
                     "::1",
                     "--no-simulated",
                     "--queue-limit",
                     "65536",
                     "--sign-in-time",
                     "5",
                     "--unsigned-per-address=3",
                     "--test-hashes",
                     "--port-file",
                     "/tmp/p",
                     "--io-threads",
                     "0"},
                    error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->port, 7000);
  EXPECT_EQ(o->seed, 99u);
  EXPECT_EQ(o->data_dir, "/srv/v");
  EXPECT_EQ(o->state_dir, "/home/m/v");
  EXPECT_EQ(o->listen, "::1");
  EXPECT_FALSE(o->simulated_members);
  EXPECT_EQ(o->queue_limit, 65536u);
  EXPECT_EQ(o->sign_in_time, std::chrono::seconds(5));
  EXPECT_EQ(o->unsigned_per_address, 3u);
  EXPECT_TRUE(o->test_hashes);
  EXPECT_EQ(o->port_file, "/tmp/p");
  // Zero is a valid number of threads, although the sign-in time and the limits for connections
  // and unsigned callers refuse it below.
  EXPECT_EQ(o->io_threads, 0u);
}

TEST(Options, Mistakes) {
  // The type is written out because a nested braced list has none of its own to loop over.
  // "--port" alone lacks its value, while "--data=" has an empty one; both are refused.
  for (std::vector<std::string> args :
       std::vector<std::vector<std::string>>{{"--port", "70000"},
                                             {"--port", "12x"},
                                             {"--port"},
                                             {"--seed", "-1"},
                                             {"--max-connections", "0"},
                                             {"--queue-limit", "10"},
                                             {"--io-threads", "65"},
                                             {"--data="},
                                             {"--sign-in-time", "0"},
                                             {"--unsigned-per-address", "0"},
                                             {"--port-file="},
                                             {"--bogus"}}) {
    // New for each case, so a message left by an earlier mistake cannot satisfy the check below.
    std::string error;
    EXPECT_FALSE(parse_options(args, error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace velmora
