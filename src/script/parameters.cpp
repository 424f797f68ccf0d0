/*
 * Diagnostic output and the number reading behind script values. typeScriptValue picks a type from
 * the word's first character and hands the text to parseInt or parseFloat. These read a
 * string_view by hand, so no NUL terminator or locale is involved, and they settle overflow
 * themselves.
 */
#include "script/parameters.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace kelpa {

// The length is given, so no terminator is needed; text that already ends in a line feed gets a
// second one.
void printDiagnostic(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
}

void reportMissing(std::string_view name) {
  std::string text = "Could not find value for parameter ";
  text.append(name);
  text.push_back('\n');
  printDiagnostic(text);
}

namespace {

// White space as the C locale's isspace sees it.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

size_t skipSpace(std::string_view text, size_t i) {
  while (i < text.size() && isSpace(text[i])) ++i;
  return i;
}

size_t skipDigits(std::string_view text, size_t i) {
  while (i < text.size() && isDigit(text[i])) ++i;
  return i;
}

}  // namespace

int parseInt(std::string_view text) {
  size_t i = skipSpace(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Kept one past the int range, so the limit is reached exactly on both sides.
  constexpr std::int64_t kLimit = std::int64_t{INT_MAX} + 1;
  std::int64_t magnitude = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    // Clamping at each digit keeps magnitude far from int64 overflow however many digits follow.
    if (magnitude > kLimit) magnitude = kLimit;
  }
  // magnitude is at most INT_MAX + 1, so "-2147483648" gives INT_MIN exactly, while "2147483648"
  // or longer saturates to INT_MAX.
  if (negative) return static_cast<int>(-magnitude);
  return static_cast<int>(magnitude > INT_MAX ? INT_MAX : magnitude);
}

double parseFloat(std::string_view text) {
  size_t i = skipSpace(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const size_t mantissa = i;
  const size_t intEnd = skipDigits(text, i);
  size_t end = intEnd;
  size_t fracEnd = intEnd;
  if (intEnd < text.size() && text[intEnd] == '.') fracEnd = skipDigits(text, intEnd + 1);
  const bool hasIntDigits = intEnd > mantissa;
  const bool hasFracDigits = fracEnd > intEnd + 1;
  // Text with no digit, such as "", "." or "-e5", gives 0. "5." keeps its dot inside the range
  // handed to from_chars.
  if (!hasIntDigits && !hasFracDigits) return 0.0;
  end = fracEnd > intEnd ? fracEnd : intEnd;

  // The exponent counts only when at least one digit follows its letter.
  std::int64_t exponent = 0;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    size_t k = end + 1;
    bool negativeExponent = false;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) {
      negativeExponent = text[k] == '-';
      ++k;
    }
    // "2e" or "2e+" stop before the letter and read as 2.
    if (k < text.size() && isDigit(text[k])) {
      for (; k < text.size() && isDigit(text[k]); ++k) {
        // The exponent stops growing once it reaches 100000; it only feeds the sign test below.
        if (exponent < 100000) exponent = exponent * 10 + (text[k] - '0');
      }
      if (negativeExponent) exponent = -exponent;
      end = k;
    }
  }

  double value = 0.0;
  const auto [ptr, error] =
      std::from_chars(text.data() + mantissa, text.data() + end, value, std::chars_format::general);
  (void)ptr;
  if (error == std::errc::result_out_of_range) {
    // Too large or too small for a double: infinity or zero, as atof gives.
    // The decimal magnitude is the position of the first non-zero digit.
    std::int64_t magnitude = 0;
    size_t first = mantissa;
    while (first < intEnd && text[first] == '0') ++first;
    if (first < intEnd) {
      magnitude = static_cast<std::int64_t>(intEnd - first);
    } else {
      size_t f = intEnd + 1;
      while (f < fracEnd && text[f] == '0') ++f;
      magnitude = -static_cast<std::int64_t>(f - intEnd - 1);
    }
    // "1e400" has magnitude 1, and 1 + 400 > 0 gives infinity. In "0.001e-400" two zeros follow
    // the point, so magnitude is -2, and -2 - 400 gives 0.
    value = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (error != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

// A word starting with a sign or "." stays a String: "-1" and ".5" are not numbers here, while "%"
// alone is Int 0.
ScriptValue typeScriptValue(std::string_view word) {
  ScriptValue result;
  result.text = word;
  if (!word.empty() && word[0] == '%') {
    result.type = ScriptValue::Type::Int;
    result.intValue = parseInt(word.substr(1));
  } else if (!word.empty() && isDigit(word[0])) {
    result.type = ScriptValue::Type::Float;
    result.floatValue = static_cast<float>(parseFloat(word));
  }
  return result;
}

}  // namespace kelpa
