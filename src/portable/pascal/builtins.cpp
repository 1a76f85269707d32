// Built-in routines of the dialect (string, conversion and math functions).
#include "builtins.h"

#include "heap.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace quilbo::pascal {

namespace {

// Every conversion failure leaves as a ConversionError carrying the text, so callers may treat the
// call as never returning.
[[noreturn]] void convertError(const std::string& text) { throw ConversionError(text); }

// Only ASCII a to z change; bytes of UTF-8 sequences lie outside that range and pass unchanged.
std::string upper(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// Accepts leading spaces or tabs, an optional sign, then decimal digits, or hex digits after '$'
// or "0x". Any other character, including trailing blanks, makes the parse fail.
bool parseInt(std::string_view s, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // An empty text, or a sign or prefix with no digits after it, fails.
    if (i >= s.size()) return false;
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
        int c = static_cast<unsigned char>(s[i]);
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        // Fails before the multiply whenever v * base + d would pass UINT64_MAX.
        if (v > (UINT64_MAX - static_cast<unsigned>(d)) / static_cast<unsigned>(base)) return false;
        v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    }
    // For a 32-bit target (hi == INT32_MAX), a positive hex value of up to eight digits is taken
    // as a bit pattern without checking lo, so "$80000000" gives INT32_MIN.
    if (base == 16 && !neg && v <= 0xFFFFFFFFu && hi == INT32_MAX) {
        out = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));  // $FFFFFFFF reads as -1
        return true;
    }
    // A negative magnitude may be one more than INT64_MAX, so "-9223372036854775808" fits; 0 - v
    // then wraps to exactly that value.
    if (v > static_cast<std::uint64_t>(INT64_MAX) + (neg ? 1 : 0)) return false;
    std::int64_t r = neg ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
    if (r < lo || r > hi) return false;
    out = r;
    return true;
}

// Emits nibbles from the lowest up, pads with zeros to `digits`, then reverses. The do-while makes
// 0 give "0", and nothing is cut: hex(0x1234, 2) is "1234".
std::string hex(std::uint64_t v, int digits) {
    static const char* d = "0123456789ABCDEF";
    std::string r;
    do {
        r.push_back(d[v & 15]);
        v >>= 4;
    } while (v);
    while (static_cast<int>(r.size()) < digits) r.push_back('0');
    std::reverse(r.begin(), r.end());
    return r;
}

// Any byte up to and including space counts as blank, so control characters are trimmed too; an
// all-blank text gives an empty string.
std::string trimmed(std::string_view s, bool left, bool right) {
    std::size_t b = 0, e = s.size();
    if (left)
        while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    if (right)
        while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

// Delphi-style scientific notation: mantissa, 'E', sign, exponent digits.
std::string delphiExp(double v, int precision, int minExpDigits) {
    // NaN and infinities get the general format's text instead of an exponent form.
    if (std::isnan(v) || std::isinf(v)) return floatToStr(v);
    char buf[64];
    // The precision counts significant digits, so printf gets one place fewer after the point;
    // precision 15 becomes "%.14E".
    std::snprintf(buf, sizeof buf, "%.*E", std::max(precision - 1, 0), v);
    std::string s = buf;
    auto e = s.find('E');
    std::string mant = s.substr(0, e);
    char sign = s[e + 1];
    // printf prints at least two exponent digits, so zeros are stripped and then padded back to
    // minExpDigits: 1234.5 at precision 3 becomes "1.23E+03", then "1.23E+003".
    std::string digits = s.substr(e + 2);
    while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
    while (static_cast<int>(digits.size()) < minExpDigits) digits.insert(0, "0");
    return mant + "E" + (sign == '-' ? "-" : "+") + digits;
}

// Expects a fixed text with an optional '-' and an optional fraction, as fixedText returns it;
// "-1234567.50" becomes "-1,234,567.50".
std::string thousands(const std::string& fixed) {
    std::size_t start = fixed[0] == '-' ? 1 : 0;
    std::size_t dot = fixed.find('.');
    if (dot == std::string::npos) dot = fixed.size();
    std::string r = fixed.substr(0, start);
    std::string ip = fixed.substr(start, dot - start);
    for (std::size_t i = 0; i < ip.size(); ++i) {
        // A comma goes before each digit whose count of remaining integer digits is a multiple of
        // three.
        if (i > 0 && (ip.size() - i) % 3 == 0) r.push_back(',');
        r.push_back(ip[i]);
    }
    return r + fixed.substr(dot);
}

}  // namespace

namespace {

// Fifteen significant digits of |v| and the decimal exponent of the first.
void significant(double v, std::string& digits, int& exp10) {
    // "%.14e" prints one digit, a point and 14 more, so digits gets 15 digits without the sign.
    // For example, 123.456 gives "123456000000000" with exp10 2.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    digits.assign(1, buf[0]);
    digits.append(buf + 2, 14);
    exp10 = std::atoi(std::strchr(buf, 'e') + 1);
}

}  // namespace

// Fixed notation with `decimals` places, rounding the 15-digit value half
// away from zero as Delphi does.
std::string fixedText(double v, int decimals) {
    // Rounding works on the 15-digit decimal string rather than on the binary value, so 0.125 with
    // 2 decimals has digits "125…", exp10 -1, intLen 0 and keep 2. Since d[2] is '5' it rounds up
    // to "13", giving "0.13".
    std::string d;
    int exp10;
    significant(v, d, exp10);
    int intLen = exp10 + 1;
    int keep = intLen + decimals;
    bool neg = std::signbit(v);
    // The value lies entirely below the last place shown, so only zeros are printed.
    if (keep < 0) {
        d.clear();
    } else {
        bool up = keep < 15 && d[static_cast<std::size_t>(keep)] >= '5';
        if (keep < 15) d.resize(static_cast<std::size_t>(keep));
        else d.append(static_cast<std::size_t>(keep - 15), '0');
        if (up) {
            int i = static_cast<int>(d.size()) - 1;
            while (i >= 0 && d[static_cast<std::size_t>(i)] == '9') d[static_cast<std::size_t>(i--)] = '0';
            // All kept digits were nines, or none were kept: 0.6 with 0 decimals has keep 0, d
            // becomes empty, the carry inserts "1" and intLen grows to 1, giving "1".
            if (i < 0) {
                d.insert(0, "1");
                ++intLen;
            } else {
                ++d[static_cast<std::size_t>(i)];
            }
        }
    }
    std::string ip, fp;
    if (keep < 0) {
        ip = "0";
        fp.assign(static_cast<std::size_t>(decimals), '0');
    } else if (intLen <= 0) {
        ip = "0";
        fp = std::string(static_cast<std::size_t>(-intLen), '0') + d;
        fp.resize(static_cast<std::size_t>(decimals), '0');
    } else {
        ip = d.substr(0, static_cast<std::size_t>(intLen));
        fp = d.substr(static_cast<std::size_t>(intLen));
    }
    // The sign comes from signbit, so -0.001 with 2 decimals gives "-0.00".
    std::string r = (neg ? "-" : "") + ip;
    if (decimals > 0) r += "." + fp;
    return r;
}

// Delphi's general format with 15 digits: fixed notation unless the
// exponent reaches 15 or the value is below 0.00001.
std::string floatToStr(double v) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    if (v == 0) return "0";
    std::string d;
    int e;
    significant(v, d, e);
    while (d.size() > 1 && d.back() == '0') d.pop_back();
    std::string sign = v < 0 ? "-" : "";
    // Exponent form has no padding or plus sign: 1e20 gives "1E20" and 1.5e-6 gives "1.5E-6".
    if (e >= 15 || std::fabs(v) < 0.00001) {
        std::string m = d.substr(0, 1);
        if (d.size() > 1) m += "." + d.substr(1);
        return sign + m + "E" + std::to_string(e);
    }
    // For example, 0.00123 has e -3 and d "123", giving "0." + "00" + "123".
    if (e < 0) return sign + "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + d;
    std::size_t intLen = static_cast<std::size_t>(e) + 1;
    // A whole number is padded with zeros: 1200 has d "12" and intLen 4, giving "1200".
    if (d.size() <= intLen) return sign + d + std::string(intLen - d.size(), '0');
    return sign + d.substr(0, intLen) + "." + d.substr(intLen);
}

// Format with Delphi's specifiers: %[index:][-][width][.prec]type, types
// d u x s f e g n m c p; "%%" is a percent sign.
std::string formatText(std::string_view fmt, const Value* regs, const std::vector<int>& args, std::size_t first,
                       std::size_t maxLength) {
    std::string out;
    // Checked before each piece is built, so a wide padding never builds a
    // text bigger than the script may hold.
    auto reserve = [&](std::size_t more) {
        if (more > maxLength || out.size() > maxLength - more) throw ScriptError("Out of memory", ErrorCode::OutOfMemory);
    };
    // args[first] holds the argument count; argument i then has its register index at first+1+2i
    // and its FormatTag at first+2+2i.
    std::size_t count = static_cast<std::size_t>(args[first]);
    auto argAt = [&](std::size_t i, FormatTag& tag) -> Value {
        tag = static_cast<FormatTag>(args[first + 2 + 2 * i]);
        return regs[args[first + 1 + 2 * i]];
    };
    std::size_t next = 0;
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c != '%') {
            reserve(1);
            out.push_back(c);
            continue;
        }
        std::size_t start = i;
        // A lone '%' at the end of the format is an error.
        if (++i >= fmt.size()) convertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
        if (fmt[i] == '%') {
            reserve(1);
            out.push_back('%');
            continue;
        }
        // Reads a width or precision either as '*', which takes the next argument (it must be an
        // integer and is clamped to 0..65536), or as digits capped at 65536. It returns whether
        // one was given.
        auto number = [&](int& n) {
            bool any = false;
            n = 0;
            if (i < fmt.size() && fmt[i] == '*') {
                FormatTag tag;
                if (next >= count) convertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
                Value v = argAt(next++, tag);
                if (tag != FormatTag::Int && tag != FormatTag::Int64)
                    convertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
                n = static_cast<int>(std::clamp<std::int64_t>(v.i, 0, 1 << 16));
                ++i;
                return true;
            }
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
                n = std::min(n * 10 + (fmt[i] - '0'), 1 << 16);
                ++i;
                any = true;
            }
            return any;
        };
        int width = 0, prec = -1, index = 0;
        bool left = false;
        // Digits followed by ':' choose the argument; without ':' they are rewound and read again
        // as the width. The index carries on, so after "%1:s" a plain "%s" takes argument 2.
        std::size_t save = i;
        while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') index = std::min(index * 10 + (fmt[i++] - '0'), 1 << 16);
        if (i > save && i < fmt.size() && fmt[i] == ':') {
            next = static_cast<std::size_t>(index);
            ++i;
        } else {
            i = save;
        }
        if (i < fmt.size() && fmt[i] == '-') {
            left = true;
            ++i;
        }
        number(width);
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            number(prec);
        }
        if (i >= fmt.size()) convertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
        char type = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[i])));
        std::string directive(fmt.substr(start, i - start + 1));
        auto bad = [&]() { convertError("Format '" + directive + "' invalid or incompatible with argument"); };
        // A directive with no argument left fails.
        if (next >= count) bad();
        FormatTag tag;
        Value v = argAt(next++, tag);
        bool isInt = tag == FormatTag::Int || tag == FormatTag::Int64;
        std::string s;
        switch (type) {
        case 'd':
            if (!isInt) bad();
            // The magnitude is taken as unsigned so INT64_MIN needs no signed negation; precision
            // zeros go in before the minus, so "%.5d" of -42 gives "-00042".
            s = std::to_string(v.i < 0 ? -static_cast<std::uint64_t>(v.i) : static_cast<std::uint64_t>(v.i));
            if (static_cast<int>(s.size()) < prec) {
                reserve(static_cast<std::size_t>(prec) + 1);
                s.insert(0, static_cast<std::size_t>(prec) - s.size(), '0');
            }
            if (v.i < 0) s.insert(0, "-");
            break;
        case 'u':
            if (!isInt) bad();
            // An Int-tagged value is read as 32-bit unsigned, so -1 gives "4294967295".
            s = std::to_string(tag == FormatTag::Int ? static_cast<std::uint64_t>(static_cast<std::uint32_t>(v.i))
                                                     : static_cast<std::uint64_t>(v.i));
            break;
        case 'x':
            if (!isInt) bad();
            // The precision is the minimum digit count, and Int values use their 32-bit pattern,
            // so "%x" of -1 gives "FFFFFFFF".
            s = hex(tag == FormatTag::Int ? static_cast<std::uint32_t>(v.i) : static_cast<std::uint64_t>(v.i),
                    std::max(prec, 0));
            break;
        case 's':
            if (tag == FormatTag::String) s = std::string(strOf(v));
            else if (tag == FormatTag::Char) s = std::string(1, static_cast<char>(v.i));
            else bad();
            // The precision cuts the text: "%.3s" of "abcdef" gives "abc".
            if (prec >= 0 && static_cast<int>(s.size()) > prec) s.resize(static_cast<std::size_t>(prec));
            break;
        case 'c':
            if (tag != FormatTag::Char) bad();
            s = std::string(1, static_cast<char>(v.i));
            break;
        case 'f': case 'n': case 'm': case 'e': case 'g': {
            double d;
            if (tag == FormatTag::Float) d = v.d;
            else bad();
            if (type == 'e') {
                s = delphiExp(d, prec < 0 ? 15 : std::min(prec, 18), 3);
            } else if (type == 'g') {
                s = floatToStr(d);
            } else {
                // f, n and m default to 2 decimals, capped at 18, and magnitudes of 1e18 or more
                // use the general format; "%m" of 1234.5 gives "$1,234.50".
                int p = prec < 0 ? 2 : std::min(prec, 18);
                if (std::isnan(d) || std::isinf(d) || std::fabs(d) >= 1e18) s = floatToStr(d);
                else s = fixedText(d, p);
                if (type != 'f') s = thousands(s);
                if (type == 'm') s = "$" + s;
            }
            break;
        }
        case 'p':
            if (tag != FormatTag::Object && !isInt) bad();
            s = hex(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(v.o)), 8);
            break;
        default: bad();
        }
        // Spaces pad to the width on the left, or on the right after '-': "%-5d" of 42 gives "42"
        // and three spaces.
        const std::size_t padding = static_cast<int>(s.size()) < width ? static_cast<std::size_t>(width) - s.size() : 0;
        reserve(s.size() + padding);
        if (!left) out.append(padding, ' ');
        out += s;
        if (left) out.append(padding, ' ');
    }
    return out;
}

}  // namespace quilbo::pascal

namespace quilbo::pascal {
// These named entry points expose the file's internal helpers unchanged.
bool parseInteger(std::string_view s, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    return parseInt(s, lo, hi, out);
}
std::string hexDigits(std::uint64_t v, int digits) { return hex(v, digits); }
std::string trimmedText(std::string_view s, bool left, bool right) { return trimmed(s, left, right); }
std::string upperAscii(std::string_view s) { return upper(s); }
}  // namespace quilbo::pascal
