// The request text of network mode and the conversion and reassembly of the
// data server's replies, with either decimal separator.
#include "data/reply_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runtime/exceptions.h"

namespace panel {
namespace {

TEST(RequestText, OffsetSizeAndTwo) {
  // The size is text and goes in as it is; the offset is written in decimal, with its sign. The
  // zero byte that ends a request on the wire is not part of this text.
  EXPECT_EQ(RequestText(8232, "8"), "8232,8,2");
  EXPECT_EQ(RequestText(0, "8"), "0,8,2");
  EXPECT_EQ(RequestText(-5, "8"), "-5,8,2");
}

std::string NotAFloat(const std::string& text) { return "'" + text + "' is not a valid floating point value"; }

// Converts a reply written with '.' as the separator, after putting the
// separator under test in its place.
struct ConversionCase {
  const char* reply;  // '.' stands for the separator under test
  double value;
};

// Replaces every full stop, so "8.5.3" becomes "8,5,3" and stays just as wrong with a comma. With
// '.' as the separator the text is unchanged.
std::string WithSeparator(std::string text, char separator) {
  for (char& c : text) {
    if (c == '.') c = separator;
  }
  return text;
}

TEST(ReplyToDouble, AcceptedFormsWithEitherSeparator) {
  // Digits may be missing on one side of the separator, and blanks, tabs and line ends around the
  // number are skipped. 1e-400 is too small for a double and gives 0, while 1e400 in the next test
  // is an error.
  const ConversionCase cases[] = {
      {"85.3", 85.3},       {"0", 0.0},          {"-12.5", -12.5},      {"+7", 7.0},
      {"  85.3  ", 85.3},   {"\t85.3\r\n", 85.3}, {"1.5E3", 1500.0},     {"1.5e+3", 1500.0},
      {"-2.5e-2", -0.025},  {".5", 0.5},         {"5.", 5.0},           {"0.853", 0.853},
      {"1e-400", 0.0},      {"00012", 12.0},     {"2E0", 2.0},          {"96.49999999999999", 96.49999999999999},
  };
  for (const char separator : {'.', ','}) {
    for (const ConversionCase& c : cases) {
      const std::string reply = WithSeparator(c.reply, separator);
      EXPECT_EQ(ReplyToDouble(reply, separator), c.value) << "reply \"" << reply << "\"";
    }
  }
}

TEST(ReplyToDouble, EverythingElseIsAConversionError) {
  // Hexadecimal, "inf" and "nan" are listed because strtod would take them; the conversion must
  // not. "85 3" and "5 e5" show that blanks are allowed only around the number.
  const char* cases[] = {"", "   ", "85.3x", "x85.3", "85 3", "85..3", "8.5.3", "+", "-", ".", "e5", "5e",
                         "5e+", "5 e5", "--5", "+-5", "0x10", "inf", "nan", "1e400", "-1e400", "5%"};
  for (const char separator : {'.', ','}) {
    for (const char* c : cases) {
      const std::string reply = WithSeparator(c, separator);
      try {
        const double value = ReplyToDouble(reply, separator);
        ADD_FAILURE() << "reply \"" << reply << "\" gave " << value;
      } catch (const EConvertError& error) {
        // The message quotes the reply as it came, with its blanks and the separator under test.
        EXPECT_EQ(error.Message(), NotAFloat(reply));
      }
    }
  }
}

TEST(ReplyToDouble, TheOtherSeparatorIsAnExtraCharacter) {
  // A separator that is not the chosen one is never skipped, not even as a thousands mark as in
  // "1,000.5".
  EXPECT_THROW(ReplyToDouble("85.3", ','), EConvertError);
  EXPECT_THROW(ReplyToDouble("85,3", '.'), EConvertError);
  EXPECT_THROW(ReplyToDouble("1,000.5", '.'), EConvertError);
}

class ReplyAssemblerTest : public testing::Test {
 protected:
  // Passes the size along with the bytes, so zero bytes inside the string reach the assembler.
  std::optional<std::string> Add(const std::string& bytes) {
    return assembler_.Add(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::int32_t>(bytes.size()));
  }
  ReplyAssembler assembler_;
};

TEST_F(ReplyAssemblerTest, AReplyCutAnywhereComesOutWhole) {
  EXPECT_EQ(Add("85"), std::nullopt);
  EXPECT_EQ(Add(".3"), std::nullopt);
  EXPECT_EQ(Add(std::string("\0", 1)), "85.3");
  EXPECT_EQ(Add(std::string("41.5\0", 5)), "41.5") << "the next reply starts afresh";
  EXPECT_EQ(Add(std::string("\0", 1)), "") << "an empty reply is a reply";
}

TEST_F(ReplyAssemblerTest, BytesAfterTheZeroByteAreDropped) {
  // The literal is in pieces because a 7 right after \0 would be read as part of the octal escape.
  // It holds 8 bytes: 1.5, zero, 99, zero, 7.
  EXPECT_EQ(Add(std::string("1.5\0" "99\0" "7", 8)), "1.5");
  EXPECT_EQ(Add(std::string("2\0", 2)), "2") << "nothing of the dropped bytes is left over";
}

TEST_F(ReplyAssemblerTest, EmptyAndFailedBlocksAddNothing) {
  EXPECT_EQ(assembler_.Add(nullptr, 0), std::nullopt);
  const std::string zeros(4, '\0');
  // The four zero bytes would end a reply if the negative length were ignored.
  EXPECT_EQ(assembler_.Add(reinterpret_cast<const std::uint8_t*>(zeros.data()), -1), std::nullopt);
  EXPECT_EQ(Add(std::string("3\0", 2)), "3");
}

TEST_F(ReplyAssemblerTest, SixtyFourKiBWithoutAZeroByteIsABadReplyCutShort) {
  const std::string block(4096, '7');
  // Stops one block short of the limit, so the Add in the try block is the one that reaches it.
  // With a limit of 65536 that is fifteen blocks here and the sixteenth below.
  for (std::size_t got = block.size(); got < kReplyLimit; got += block.size()) {
    ASSERT_EQ(Add(block), std::nullopt) << "after " << got << " bytes";
  }
  try {
    Add(block);
    ADD_FAILURE() << "no error after " << kReplyLimit << " bytes";
  } catch (const EConvertError& error) {
    EXPECT_EQ(error.Message(), NotAFloat(std::string(40, '7') + "..."));
  }
  EXPECT_EQ(Add(std::string("1\0", 2)), "1") << "the bad bytes are not kept";
}

TEST_F(ReplyAssemblerTest, AZeroByteJustBeforeTheLimitEndsTheReply) {
  // With its zero byte the reply is exactly kReplyLimit bytes long, so the limit applies only when
  // no zero byte is among them.
  std::string reply(kReplyLimit - 1, '5');
  EXPECT_EQ(Add(reply + std::string("\0", 1)), reply);
}

}  // namespace
}  // namespace panel
