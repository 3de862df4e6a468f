// Address and port text checks, the WinSock error texts and WinSock's start.
#include <gtest/gtest.h>

#include <string>

#include "net/NxTcpIpcUdp_0.h"
#include "tests/net/net_fixture.h"

namespace panel::test {
namespace {

TEST(IsAllDigits, AcceptsOnlyNonEmptyDecimalDigits) {
  const struct {
    const char* text;
    bool expected;
  } cases[] = {
      {"8080", true}, {"0", true},     {"", false},   {" 80", false}, {"80 ", false},
      {"+80", false}, {"-1", false},   {"8o", false}, {"http", false}, {"1.5", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsAllDigits(c.text), c.expected) << "text \"" << c.text << "\"";
  }
}

using CheckAddressTest = NetTest;

TEST_F(CheckAddressTest, GivesTheAddressTextOrRaisesInvalidAddress) {
  const struct {
    const char* text;
    const char* expected;  // the result, or the message raised
    bool raises;
  } cases[] = {
      {"  10.1.2.3  ", "10.1.2.3", false},
      {"\t127.0.0.1\r\n", "127.0.0.1", false},
      {"localhost", "127.0.0.1", false},           // a host name: its first address
      {"", "", false},
      {"   ", "", false},
      {"3232235777", "Invalid address: 3232235777", true},  // a whole address as one number
      {" 42 ", "Invalid address: 42", true},
      {"no-such-host.invalid", "Invalid address: no-such-host.invalid", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    try {
      const std::string result = CheckAddress(c.text);
      EXPECT_FALSE(c.raises) << "returned \"" << result << "\" instead of raising";
      EXPECT_EQ(result, c.expected);
    } catch (const ENxSocketError& e) {
      EXPECT_TRUE(c.raises) << "raised \"" << e.what() << "\"";
      EXPECT_EQ(std::string(e.what()), c.expected);
    }
  }
}

TEST(WinSockErrorText, MapsCodesThroughTheTable) {
  const struct {
    int code;
    const char* expected;
  } cases[] = {
      {0, "No Error"},
      {10004, "Interrupted system call"},
      {10047, "Address family not supported by protocol family"},
      {10057, "Socket is not connected"},
      {10058, "Can't send after socket shutdown"},
      {10061, "Connection refused"},
      {10067, "Too many processes"},
      {10093, "WinSock not initialized"},
      {11001, "Host not found"},
      {11003, "Non-recoverable error"},
      {11004, ""},
      {1, "Not a WinSock error"},
      {-1, "Not a WinSock error"},
      {10000, "Not a WinSock error"},
      {11005, "Not a WinSock error"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WinSockErrorText(c.code), c.expected) << "code " << c.code;
  }
}

TEST(StartWinSock, RaisesTheStartupResultWhenRefused) {
  EXPECT_NO_THROW(StartWinSock());
  try {
    StartWinSock(0x0000);
    ADD_FAILURE() << "WinSock 0.0 was accepted";
  } catch (const ENxSocketError& e) {
    EXPECT_EQ(std::string(e.what()), "WSAStartup error #10092");
    EXPECT_EQ(std::string(e.KindName()), "ENxSocketError");
  }
}

}  // namespace
}  // namespace panel::test
