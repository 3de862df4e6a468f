// engine-sim's data server as pure code: its options, requests cut out of the
// incoming bytes and checked, and the reply texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/reply_text.h"
#include "data/sim_offsets.h"
#include "engine_sim/common/value_request.h"
#include "engine_sim/options.h"

namespace engine_sim {
namespace {

TEST(DataServerOptions, TcpAndItsSettings) {
  EXPECT_FALSE(ParseOptions({}).options.tcp.has_value());
  const ParsedOptions plain = ParseOptions({"--tcp", "0"});
  ASSERT_TRUE(plain.options.tcp.has_value()) << plain.error;
  EXPECT_EQ(plain.options.tcp->port, 0);
  EXPECT_EQ(plain.options.tcp->listen, "127.0.0.1");
  EXPECT_FALSE(plain.options.tcp->separator.has_value());
  EXPECT_FALSE(plain.options.tcp->splitMs.has_value());
  EXPECT_EQ(plain.options.tcp->delayMs, 0);
  EXPECT_FALSE(plain.options.tcp->closeAfter.has_value());

  const ParsedOptions all = ParseOptions({"--close-after", "0", "--tcp", "8000", "--listen", "0.0.0.0", "--separator",
                                          ",", "--split-ms", "50", "--delay-ms", "6000"});
  ASSERT_TRUE(all.options.tcp.has_value()) << all.error;
  EXPECT_EQ(all.options.tcp->port, 8000);
  EXPECT_EQ(all.options.tcp->listen, "0.0.0.0");
  EXPECT_EQ(all.options.tcp->separator, ',');
  EXPECT_EQ(all.options.tcp->splitMs, 50);
  EXPECT_EQ(all.options.tcp->delayMs, 6000);
  EXPECT_EQ(all.options.tcp->closeAfter, 0u);
}

TEST(DataServerOptions, BadArgumentsSayWhat) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--tcp"}, "--tcp needs a value"},
      {{"--tcp", "65536"}, "--tcp: \"65536\" is not a port number (0 to 65535)"},
      {{"--tcp", "-1"}, "--tcp: \"-1\" is not a port number (0 to 65535)"},
      {{"--tcp", "http"}, "--tcp: \"http\" is not a port number (0 to 65535)"},
      {{"--tcp", "0", "--separator", ".."}, "--separator: \"..\" is not one character"},
      {{"--tcp", "0", "--separator", ""}, "--separator: \"\" is not one character"},
      {{"--tcp", "0", "--delay-ms", "-5"}, "--delay-ms: \"-5\" is not a whole number in range"},
      {{"--tcp", "0", "--split-ms", "3600001"}, "--split-ms: \"3600001\" is not a whole number in range"},
      {{"--tcp", "0", "--close-after", "x"}, "--close-after: \"x\" is not a whole number in range"},
      {{"--split-ms", "50"}, "--split-ms needs --tcp"},
      {{"--listen", "0.0.0.0"}, "--listen needs --tcp or --web"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseOptions(c.args).error, c.error) << c.args.front() << " " << c.args.back();
  }
}

TEST(ValueRequest, ThreeUnsignedNumbersAndNothingElse) {
  const auto good = ParseValueRequest("8232,8,2");
  ASSERT_TRUE(good.has_value());
  EXPECT_EQ(good->offset, 8232u);
  EXPECT_EQ(good->size, 8u);
  EXPECT_EQ(good->type, 2u);
  EXPECT_TRUE(ParseValueRequest("4294967295,0,0").has_value());
  for (const char* bad : {"", "8232", "8232,8", "8232,8,2,", "8232,8,2,1", " 8232,8,2", "8232,8,2 ", "8232;8;2",
                          "-1,8,2", "+1,8,2", ",8,2", "8232,,2", "4294967296,8,2", "0x2028,8,2", "8232,8,x"}) {
    EXPECT_FALSE(ParseValueRequest(bad).has_value()) << "\"" << bad << "\"";
  }
}

TEST(ValueRequest, EachFieldAtItsOffsetAndZeroElsewhere) {
  const panel::EngineReadings readings{0.5, 0.625, 0.75, 0.875, 2000.5, 2100.25, 61.5, 40.25, 62.75, 41.5};
  for (const panel::EngineField& field : panel::kEngineFields) {
    EXPECT_EQ(ServedValue(readings, field.offset), readings.*field.field) << field.name;
    EXPECT_EQ(ServedValue(readings, field.offset + 1), 0.0) << "inside " << field.name;
  }
  EXPECT_EQ(ServedValue(readings, 0), 0.0);
}

TEST(ReplyBytes, ShortestTextThatReadsBackExactlyWithTheSeparator) {
  EXPECT_EQ(ReplyBytes(85.3, '.'), std::string("85.3\0", 5));
  EXPECT_EQ(ReplyBytes(85.3, ','), std::string("85,3\0", 5));
  EXPECT_EQ(ReplyBytes(0.0, ','), std::string("0\0", 2));
  EXPECT_EQ(ReplyBytes(-2.5, '.'), std::string("-2.5\0", 5));
  const double hard[] = {0.1 + 0.2, 1.0 / 3.0, 1e-7, 6.02214076e23, -std::numeric_limits<double>::denorm_min(),
                         std::numeric_limits<double>::max()};
  for (const char separator : {'.', ','}) {
    for (const double value : hard) {
      const std::string bytes = ReplyBytes(value, separator);
      ASSERT_EQ(bytes.back(), '\0');
      EXPECT_EQ(panel::ReplyToDouble(bytes.substr(0, bytes.size() - 1), separator), value) << bytes;
    }
  }
}

// A simulator may hold a value that is not a number; the panel reads no text
// for it and would end at such a reply.
TEST(ReplyBytes, ValuesThatAreNotNumbersAreServedAsZero) {
  const double odd[] = {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (const double value : odd) {
    EXPECT_EQ(ReplyBytes(value, '.'), std::string("0\0", 2)) << value;
    EXPECT_EQ(ReplyBytes(value, ','), std::string("0\0", 2)) << value;
  }
}

TEST(RequestSplitter, RequestsComeOutWholeAndInOrder) {
  RequestSplitter splitter;
  bool overlong = true;
  splitter.Add("8232,");
  EXPECT_EQ(splitter.Take(overlong), std::nullopt);
  EXPECT_FALSE(overlong);
  splitter.Add(std::string("8,2\0" "8488,8,2\0" "92", 15));
  EXPECT_EQ(splitter.Take(overlong), "8232,8,2");
  EXPECT_EQ(splitter.Take(overlong), "8488,8,2");
  EXPECT_EQ(splitter.Take(overlong), std::nullopt);
  EXPECT_FALSE(overlong);
  splitter.Add(std::string("24,8,2\0", 7));
  EXPECT_EQ(splitter.Take(overlong), "9224,8,2");
}

TEST(RequestSplitter, SixtyFourBytesWithoutAZeroByteAreOverlong) {
  RequestSplitter fits;
  bool overlong = true;
  fits.Add(std::string(kRequestLimit - 1, '1'));
  EXPECT_EQ(fits.Take(overlong), std::nullopt);
  EXPECT_FALSE(overlong) << "its zero byte may still come";
  fits.Add(std::string(1, '\0'));
  EXPECT_EQ(fits.Take(overlong), std::string(kRequestLimit - 1, '1'));

  RequestSplitter tooLong;
  tooLong.Add(std::string(kRequestLimit, '1'));
  EXPECT_EQ(tooLong.Take(overlong), std::nullopt);
  EXPECT_TRUE(overlong);

  RequestSplitter lateZero;
  lateZero.Add(std::string(kRequestLimit, '1') + std::string(1, '\0'));
  EXPECT_EQ(lateZero.Take(overlong), std::nullopt);
  EXPECT_TRUE(overlong);
}

}  // namespace
}  // namespace engine_sim
