/*
 * Checks how script words become typed values, how numbers are read, and how the bounded parameter
 * tables of an effect store, overwrite and look up names. A word's first character picks its type:
 * '%' gives an int, a digit gives a float, and anything else stays text. Number reading is held to
 * the C locale even when the process locale uses a comma. Each table keeps 128 names, reports
 * failures on standard error and returns the first of duplicate names.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

#include "framework/effect.h"
#include "script/parameters.h"
#include "support/temp_dir.h"

namespace kelpa {
namespace {

using Type = ScriptValue::Type;

TEST(ScriptValue, TypedByFirstCharacter) {
  struct Case {
    const char* word;
    Type type;
    int intValue;
    float floatValue;
  };
  // '%' with no digits reads as 0, and digits past the int range clamp to its limits. After a
  // leading digit, reading stops at the first character that cannot continue a decimal number, so
  // '0x10' gives 0 and '2e+' gives 2. A leading sign or point leaves the word as text.
  const Case cases[] = {
      {"%7", Type::Int, 7, 0},
      {"%", Type::Int, 0, 0},
      {"%x", Type::Int, 0, 0},
      {"%-3", Type::Int, -3, 0},
      {"%+12abc", Type::Int, 12, 0},
      {"% 5", Type::Int, 5, 0},
      {"%99999999999", Type::Int, 2147483647, 0},
      {"%-99999999999", Type::Int, -2147483647 - 1, 0},
      {"7%", Type::Float, 0, 7.0f},
      {"3.5abc", Type::Float, 0, 3.5f},
      {"1e2", Type::Float, 0, 100.0f},
      {"0x10", Type::Float, 0, 0.0f},
      {"0.75", Type::Float, 0, 0.75f},
      {"12", Type::Float, 0, 12.0f},
      {"5.", Type::Float, 0, 5.0f},
      {"2e", Type::Float, 0, 2.0f},
      {"2e+", Type::Float, 0, 2.0f},
      {"2E-1x", Type::Float, 0, 0.2f},
      {"1e999", Type::Float, 0, INFINITY},
      {"1e-999", Type::Float, 0, 0.0f},
      {"0.1", Type::Float, 0, 0.1f},
      {"-2", Type::String, 0, 0},
      {".5", Type::String, 0, 0},
      {"off", Type::String, 0, 0},
      {"+1", Type::String, 0, 0},
      {"\xE4r", Type::String, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const ScriptValue value = typeScriptValue(c.word);
    EXPECT_EQ(value.type, c.type);
    if (c.type == Type::Int) {
      EXPECT_EQ(value.intValue, c.intValue);
    } else if (c.type == Type::Float) {
      EXPECT_EQ(value.floatValue, c.floatValue);
    } else {
      EXPECT_EQ(value.text, c.word);
    }
  }
}

TEST(ScriptValue, NumbersReadLikeAtofAndAtoi) {
  struct Case {
    const char* text;
    double value;
  };
  // Node times accept a sign and leading white space; nan and inf are words.
  const Case floats[] = {{"-5", -5.0},   {"1e1", 10.0}, {" \t+2.5", 2.5}, {"-.5", -0.5},
                         {".", 0.0},     {"-", 0.0},    {"nan", 0.0},     {"inf", 0.0},
                         {"0x1p3", 0.0}, {"", 0.0},     {"1.5e", 1.5},    {"-1e999", -INFINITY}};
  // Hex, nan and inf all read as 0 here, and a dangling exponent is ignored, so '1.5e' gives 1.5.
  for (const Case& c : floats) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseFloat(c.text), c.value);
  }
  EXPECT_EQ(parseInt("  -42z"), -42);
  EXPECT_EQ(parseInt("2147483647"), 2147483647);
  // Past the int range parseInt clamps, so 2147483648 gives 2147483647.
  EXPECT_EQ(parseInt("2147483648"), 2147483647);
}

TEST(ScriptValue, DecimalPointDoesNotFollowTheLocale) {
  // A locale whose decimal separator is a comma, built for this test when the
  // machine has none installed.
  test::TempDir dir;
  const std::string build = "localedef -i de_DE -f UTF-8 '" +
                            (dir.path() / "de_DE.UTF-8").string() + "' > /dev/null 2>&1";
  // LOCPATH is pointed at the temporary directory only when localedef succeeded there; otherwise
  // the system's own locales are tried.
  if (std::system(build.c_str()) == 0) setenv("LOCPATH", dir.path().c_str(), 1);
  // The strtod check confirms the C library really reads '0,5' as 0.5, so the assertions run only
  // when the locale would change how numbers are read.
  const bool comma =
      std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr && std::strtod("0,5", nullptr) == 0.5;
  if (comma) {
    EXPECT_EQ(typeScriptValue("0.75").floatValue, 0.75f);
    // Under that locale the comma still ends the number, so '2,5' reads as 2.
    EXPECT_EQ(typeScriptValue("2,5").floatValue, 2.0f);
    EXPECT_EQ(parseFloat("-1.5e1"), -15.0);
  }
  // The locale and LOCPATH are restored before GTEST_SKIP, which returns from the test body and
  // would otherwise leave them set for later tests.
  std::setlocale(LC_NUMERIC, "C");
  unsetenv("LOCPATH");
  if (!comma) GTEST_SKIP() << "no de_DE.UTF-8 locale could be made";
}

TEST(ParameterTable, SetOverwritesAndTheTableHoldsExactly128) {
  Effect effect;
  effect.setIntParameter("a", 1);
  effect.setIntParameter("a", 2);
  EXPECT_EQ(effect.intParameters().count(), 1);
  EXPECT_EQ(*effect.intParameters().find("a"), 2);
  // With 'a' at index 0, each name pi lands at index i, so the table is full at 128.
  for (int i = 1; i < 128; ++i) effect.setIntParameter("p" + std::to_string(i), i);
  ASSERT_EQ(effect.intParameters().count(), 128);

  testing::internal::CaptureStderr();
  // A new name on a full table is rejected with the message, while overwriting a name already
  // present still succeeds.
  effect.setIntParameter("extra", 129);
  effect.setIntParameter("a", 3);  // existing names can still be overwritten
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "parameter could not be set!\n\n");
  EXPECT_EQ(effect.intParameters().count(), 128);
  EXPECT_EQ(effect.intParameters().find("extra"), nullptr);
  EXPECT_EQ(*effect.intParameters().find("a"), 3);
  for (int i = 1; i < 128; ++i) {
    EXPECT_EQ(effect.intParameters().indexOf("p" + std::to_string(i)), i);
  }
  // The other tables are independent.
  effect.setStringParameter("extra", "x");
  EXPECT_EQ(*effect.stringParameters().find("extra"), "x");
}

TEST(ParameterTable, GettersReportAMissingNameWholeAndCaseMatters) {
  Effect effect;
  effect.setIntParameter("textureFilename", 3);
  effect.setStringParameter("Blending", "x");
  const std::string longName(300, 'n');
  testing::internal::CaptureStderr();
  // A name held only in the int table is not found by the string getter. Lookup is case sensitive,
  // and each miss prints the name whole, even at 300 characters.
  EXPECT_EQ(effect.getStringParameter("textureFilename"), nullptr);
  EXPECT_EQ(effect.getStringParameter("blending"), nullptr);
  EXPECT_EQ(effect.getIntParameter(longName), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Could not find value for parameter textureFilename\n\n"
            "Could not find value for parameter blending\n\n"
            "Could not find value for parameter " +
                longName + "\n\n");
  ASSERT_NE(effect.getIntParameter("textureFilename"), nullptr);
  EXPECT_EQ(*effect.getIntParameter("textureFilename"), 3);
}

TEST(ParameterTable, FirstOfDuplicateNamesWins) {
  ParameterTable<int> table;
  table.append("x", 1);
  table.append("x", 2);
  // append does not merge duplicates; lookups return the earliest entry, and an absent name gives
  // index -1.
  EXPECT_EQ(table.indexOf("x"), 0);
  EXPECT_EQ(*table.find("x"), 1);
  EXPECT_EQ(table.indexOf("y"), -1);
}

}  // namespace
}  // namespace kelpa
