#include "options.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(Options, DefaultsAndForms) {
  std::string error;
  auto o = parse_options({}, error);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->port, 6401);
  EXPECT_EQ(o->listen, "127.0.0.1");
  o = parse_options({"--port=7000", "--seed", "99", "--data", "/srv/v", "--listen", "::1",
                     "--no-simulated", "--queue-limit", "65536"},
                    error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->port, 7000);
  EXPECT_EQ(o->seed, 99u);
  EXPECT_EQ(o->data_dir, "/srv/v");
  EXPECT_EQ(o->listen, "::1");
  EXPECT_FALSE(o->simulated_members);
  EXPECT_EQ(o->queue_limit, 65536u);
}

TEST(Options, Mistakes) {
  for (std::vector<std::string> args :
       std::vector<std::vector<std::string>>{{"--port", "70000"},
                                             {"--port", "12x"},
                                             {"--port"},
                                             {"--seed", "-1"},
                                             {"--max-connections", "0"},
                                             {"--queue-limit", "10"},
                                             {"--data="},
                                             {"--bogus"}}) {
    std::string error;
    EXPECT_FALSE(parse_options(args, error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace velmora
