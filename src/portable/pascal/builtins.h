// Built-in routines that run as one VM call (CALLB); the compiler inlines
// the rest (Length, Ord, Inc, ...).
#pragma once

#include "engine.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quilbo::pascal {

enum class Builtin : int {
    IntToStr, StrToInt, StrToIntDef, IntToHex, Format, FloatToStr, StrToFloat,
    Copy, Pos, Delete, Insert, UpperCase, LowerCase, Trim, TrimLeft, TrimRight,
    Sleep, GetTickCount, SetLengthStr, SetLengthArr, Round, Trunc, Sqrt, Sin, Cos, Exp, Ln,
    StringOfChar, CompareText, SameText, CompareStr, QuotedStr, BoolToStr, IntPower, Frac, Int,
    // inlined by the compiler
    Length, High, Low, Ord, Chr, Succ, Pred, Inc, Dec, Abs, Sqr, Odd, Exit, Break, Continue,
    Assigned,
};

// Argument tags of Format's array of const.
enum class FormatTag : int { Int = 0, Float = 1, String = 2, Char = 3, Bool = 4, Object = 5, Int64 = 6 };

// A conversion failed (EConvertError in the script).
struct ConversionError : ScriptError {
    explicit ConversionError(const std::string& text) : ScriptError(text, ErrorCode::ConvertError) {}
};

union Value;
// Fails with "Out of memory" before the text would exceed `maxLength` bytes.
std::string formatText(std::string_view fmt, const Value* regs, const std::vector<int>& args, std::size_t first,
                       std::size_t maxLength);
std::string floatToStr(double v);
bool parseInteger(std::string_view s, std::int64_t lo, std::int64_t hi, std::int64_t& out);
std::string hexDigits(std::uint64_t v, int digits);
std::string trimmedText(std::string_view s, bool left, bool right);
std::string upperAscii(std::string_view s);

}  // namespace quilbo::pascal
