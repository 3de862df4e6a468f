// Replies in a locale whose decimal separator is a comma, for the panel and
// for engine-sim. The Linux layer reads the locale of the environment at
// every call; Wine fixes it when the program starts, so this runs natively.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "runtime/exceptions.h"
#include "tests/data/net_query_fixture.h"
#include "tests/support/comma_locale.h"

namespace panel::test {
namespace {

class CommaReplyTest : public NetQueryTest {
 protected:
  void SetUp() override {
    NetQueryTest::SetUp();
    ASSERT_TRUE(LocaleInstalled(kCommaLocale));
    setenv("LC_ALL", kCommaLocale, 1);
  }
  void TearDown() override {
    unsetenv("LC_ALL");
    NetQueryTest::TearDown();
  }
};

TEST_F(CommaReplyTest, ACommaConvertsAndAFullStopIsAConversionError) {
  ServerPeer peer = ConnectToListener();
  std::jthread server([&] {
    peer.ReadExactly(9);
    peer.SendAll(Reply("85,3"));
    peer.ReadExactly(9);
    peer.SendAll(Reply("85.3"));
  });
  EXPECT_EQ(QueryRemoteValue(8232, "8"), 85.3);
  EXPECT_EQ(QueryErrorMessage<EConvertError>(), "'85.3' is not a valid floating point value");
}

TEST_F(CommaReplyTest, EngineSimAnswersWithTheSeparatorOfItsLocale) {
  EngineSimServer sim({"--fixed", "Torque1=0.853"}, {{"LC_ALL", kCommaLocale}});
  ConnectNetClient(sim.Port());
  EXPECT_EQ(QueryRemoteValue(8232, "8"), 0.853);
  unsetenv("LC_ALL");
  EXPECT_THROW(QueryRemoteValue(8232, "8"), EConvertError) << "\"0,853\" in a full-stop locale";
}

}  // namespace
}  // namespace panel::test
