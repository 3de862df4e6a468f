// The text of the "Application Error" box.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "app/error_report.h"
#include "runtime/exceptions.h"

namespace panel {
namespace {

TEST(ErrorReport, TextNamesKindModuleOffsetAndEndsMessageWithFullStop) {
  EXPECT_EQ(FormatErrorReport("EConvertError", "engine-panel.exe", 0x1A2B, "'12a' is not a valid integer value"),
            "Exception EConvertError in module engine-panel.exe at 0000000000001A2B.\r\n"
            "'12a' is not a valid integer value.\r\n");
  EXPECT_EQ(FormatErrorReport("EIniFileException", "engine-panel", 0, "Unable to write to C:\\p\\ZANTO.INI."),
            "Exception EIniFileException in module engine-panel at 0000000000000000.\r\n"
            "Unable to write to C:\\p\\ZANTO.INI.\r\n")
      << "a message that ends with a full stop gets no second one";
}

TEST(ErrorReport, ForeignErrorsAreNamedReadably) {
  EXPECT_EQ(ForeignErrorKind(std::bad_alloc()), "EOutOfMemory");
  EXPECT_EQ(ForeignErrorKind(std::bad_array_new_length()), "EOutOfMemory") << "a kind of running out of memory";
  EXPECT_EQ(ForeignErrorKind(std::runtime_error("x")), "std::runtime_error");
  EXPECT_EQ(ForeignErrorKind(std::out_of_range("x")), "std::out_of_range");
}

[[gnu::noinline]] void RaiseConversion() { throw EConvertError("bad"); }

TEST(ErrorReport, ErrorsRecordAnAddressInTheRaisingFunction) {
  try {
    RaiseConversion();
  } catch (const Exception& e) {
    const auto where = reinterpret_cast<std::uintptr_t>(e.RaiseAddress());
    const auto start = reinterpret_cast<std::uintptr_t>(&RaiseConversion);
    EXPECT_GT(where, start);
    EXPECT_LT(where, start + 256) << "raise address lies within the raising function";
  }
}

}  // namespace
}  // namespace panel
