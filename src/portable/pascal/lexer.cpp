/*
 * Turns Pascal source into tokens on demand, one per next() call. Input is read from a stack of
 * sources: the main text sits at the bottom, and each {$I} or {$INCLUDE} directive pushes the
 * included file's text on top. When an included source runs out it is popped, and tokens continue
 * in the file that included it; only the bottom source yields End. Each file name is appended to
 * the shared files list, and tokens carry its index. Errors are appended to the shared messages
 * and abort lexing with CompileFailure. Include depth, count and total size are bounded.
 */
#include "lexer.h"

#include "program.h"

#include <cctype>
#include <cmath>
#include <unordered_map>

namespace quilbo::pascal {

namespace {

// Compared with the stack size before a push, so the main file plus at most 16 nested includes can
// be open at once.
constexpr int kMaxIncludeDepth = 16;

// Keys are lowercase and are looked up by a token's lowercased text, so keywords match in any
// case.
const std::unordered_map<std::string, Tok>& keywords() {
    static const std::unordered_map<std::string, Tok> table = {
        {"and", Tok::KwAnd},         {"array", Tok::KwArray},
        {"as", Tok::KwAs},           {"begin", Tok::KwBegin},
        {"case", Tok::KwCase},       {"class", Tok::KwClass},
        {"const", Tok::KwConst},     {"div", Tok::KwDiv},
        {"do", Tok::KwDo},           {"downto", Tok::KwDownto},
        {"else", Tok::KwElse},       {"end", Tok::KwEnd},
        {"except", Tok::KwExcept},   {"finally", Tok::KwFinally},
        {"for", Tok::KwFor},         {"function", Tok::KwFunction},
        {"goto", Tok::KwGoto},       {"if", Tok::KwIf},
        {"in", Tok::KwIn},           {"is", Tok::KwIs},
        {"mod", Tok::KwMod},         {"nil", Tok::KwNil},
        {"not", Tok::KwNot},         {"of", Tok::KwOf},
        {"or", Tok::KwOr},           {"procedure", Tok::KwProcedure},
        {"program", Tok::KwProgram}, {"raise", Tok::KwRaise},
        {"record", Tok::KwRecord},   {"repeat", Tok::KwRepeat},
        {"set", Tok::KwSet},         {"shl", Tok::KwShl},
        {"shr", Tok::KwShr},         {"then", Tok::KwThen},
        {"to", Tok::KwTo},           {"try", Tok::KwTry},
        {"type", Tok::KwType},       {"until", Tok::KwUntil},
        {"uses", Tok::KwUses},       {"var", Tok::KwVar},
        {"while", Tok::KwWhile},     {"with", Tok::KwWith},
        {"xor", Tok::KwXor},         {"unit", Tok::KwUnit},
        {"interface", Tok::KwInterface}, {"implementation", Tok::KwImplementation},
        {"out", Tok::KwOut},         {"packed", Tok::KwPacked},
        {"label", Tok::KwLabel},
    };
    return table;
}

// Callers pass peekc's -1 at the end of input; that is EOF for the ctype functions, so identifier
// loops stop there.
bool isIdentStart(int c) { return std::isalpha(c) || c == '_'; }
bool isIdentChar(int c) { return std::isalnum(c) || c == '_'; }

}  // namespace

// Only ASCII A-Z change; every other byte, including bytes of multibyte characters, is copied, so
// the result has the same length as the input.
std::string lowerAscii(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// The main file's name is appended to files, and its source records its position there as the file
// index that tokens and messages use.
Lexer::Lexer(std::string text, std::string fileName, IncludeCallback include,
             std::vector<std::string>& files, std::vector<Message>& messages)
    : include_(std::move(include)), files_(files), messages_(messages) {
    files_.push_back(std::move(fileName));
    stack_.push_back(Source{std::move(text), static_cast<int>(files_.size() - 1)});
}

// Never returns normally: it records the message with the file name looked up by index, then
// throws CompileFailure.
void Lexer::error(int file, int line, int col, const std::string& text) {
    messages_.push_back(Message{MessageKind::Error, {files_[file], line, col}, text});
    throw CompileFailure();
}

// Looks only into the current source, so past its end it gives -1 even when an includer still has
// text; skipSpaceAndComments pops that source before the next token is read.
int Lexer::peekc(std::size_t ahead) const {
    const auto& s = stack_.back();
    std::size_t p = s.pos + ahead;
    return p < s.text.size() ? static_cast<unsigned char>(s.text[p]) : -1;
}

// A newline raises the line and resets the column to 1, so after reading "ab\n" the column is 1 on
// the next line.
int Lexer::getc() {
    auto& s = stack_.back();
    if (s.pos >= s.text.size()) return -1;
    int c = static_cast<unsigned char>(s.text[s.pos++]);
    if (c == '\n') {
        ++s.line;
        s.col = 1;
    } else {
        ++s.col;
    }
    return c;
}

// The name is read up to the first non-identifier character, so "{$I 'lib.inc'}" gives the name
// "i" and the argument " 'lib.inc'".
void Lexer::directive(const std::string& body, int line, int col) {
    // body is the text after "{$"
    std::size_t i = 0;
    while (i < body.size() && isIdentChar(static_cast<unsigned char>(body[i]))) ++i;
    std::string name = lowerAscii(body.substr(0, i));
    if (name != "i" && name != "include") return;  // other directives carry no meaning here
    std::string arg = body.substr(i);
    auto trim = [](std::string s) {
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
        std::size_t b = 0;
        while (b < s.size() && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
        return s.substr(b);
    };
    arg = trim(arg);
    // Quotes are removed only when both ends have one: 'a b.inc' becomes a b.inc, and a lone quote
    // stays part of the name.
    if (arg.size() >= 2 && arg.front() == '\'' && arg.back() == '\'') arg = arg.substr(1, arg.size() - 2);
    int file = stack_.back().file;
    if (arg.empty()) error(file, line, col, "Include file name expected");
    // The depth check runs before the callback is asked, so a self-including file fails here
    // instead of recursing; the error is placed at the directive in the including file.
    if (static_cast<int>(stack_.size()) > kMaxIncludeDepth)
        error(file, line, col, "Too many nested include files at '" + arg + "'");
    std::optional<std::string> text;
    if (include_) text = include_(files_[file], arg);
    if (!text) error(file, line, col, "Cannot find include file '" + arg + "'");
    // The counter spans the whole compile rather than the current nesting, so the 257th include
    // fails even if every file is shallow.
    if (++includedFiles_ > kMaxIncludedFiles)
        error(file, line, col, "Too many include files at '" + arg + "'");
    // Sizes add up across all included files, and the check runs after adding, so the file that
    // pushes the total past kMaxIncludedBytes is the one reported.
    includedBytes_ += text->size();
    if (includedBytes_ > kMaxIncludedBytes) error(file, line, col, "Include files too large at '" + arg + "'");
    // The included file is known by its name joined to the including file's
    // folder, so that messages and nested includes refer to where it is.
    std::string path = arg;
    const std::string& including = files_[file];
    bool absolute = arg[0] == '/' || arg[0] == '\\' || (arg.size() > 1 && arg[1] == ':');
    auto cut = including.find_last_of("/\\");
    // For example, if the including file is scripts/main.pas, lib/a.inc becomes scripts/lib/a.inc;
    // if the including file is main, which has no separator, the name stays lib/a.inc.
    if (!absolute && cut != std::string::npos) path = including.substr(0, cut + 1) + arg;
    files_.push_back(path);
    // The pushed source becomes current, so the next token comes from the included file; its
    // includer resumes after the directive's closing brace once the included file is popped.
    stack_.push_back(Source{std::move(*text), static_cast<int>(files_.size() - 1)});
}

// Returns true when positioned at a token's first character, and false only when the bottom (main)
// source is exhausted.
bool Lexer::skipSpaceAndComments() {
    for (;;) {
        int c = peekc();
        if (c == -1) {
            // An exhausted included source is discarded and scanning continues in its includer. A
            // comment cannot continue into the includer, because getc reads only the current
            // source.
            if (stack_.size() > 1) {
                stack_.pop_back();
                continue;
            }
            return false;
        }
        if (std::isspace(c)) {
            getc();
            continue;
        }
        auto& s = stack_.back();
        // The start position is captured before anything is consumed, so an unterminated-comment
        // error and any include directive are reported at the comment's opening.
        int line = s.line, col = s.col, file = s.file;
        if (c == '/' && peekc(1) == '/') {
            while (peekc() != -1 && peekc() != '\n') getc();
            continue;
        }
        // Comments do not nest: a { comment ends at the first }, and a (* comment ends at the
        // first *).
        if (c == '{' || (c == '(' && peekc(1) == '*')) {
            bool brace = c == '{';
            getc();
            if (!brace) getc();
            std::string body;
            for (;;) {
                int d = getc();
                if (d == -1) error(file, line, col, "Unterminated comment");
                if (brace && d == '}') break;
                if (!brace && d == '*' && peekc() == ')') {
                    getc();
                    break;
                }
                body.push_back(static_cast<char>(d));
            }
            if (!body.empty() && body[0] == '$') directive(body.substr(1), line, col);
            continue;
        }
        return true;
    }
}

Token Lexer::next() {
    Token t;
    // Only the bottom source remains at this point, so End carries the main file's index and its
    // final line and column.
    if (!skipSpaceAndComments()) {
        auto& s = stack_.back();
        t.kind = Tok::End;
        t.file = s.file;
        t.line = s.line;
        t.col = s.col;
        return t;
    }
    auto& s = stack_.back();
    t.file = s.file;
    t.line = s.line;
    t.col = s.col;
    int c = peekc();
    // text keeps the original spelling, and lower is used for the keyword lookup.
    if (isIdentStart(c)) {
        while (isIdentChar(peekc())) t.text.push_back(static_cast<char>(getc()));
        t.lower = lowerAscii(t.text);
        auto it = keywords().find(t.lower);
        t.kind = it != keywords().end() ? it->second : Tok::Ident;
        return t;
    }
    if (std::isdigit(c) || c == '$') {
        std::uint64_t v = 0;
        bool overflow = false;
        if (c == '$') {
            getc();
            if (!std::isxdigit(peekc())) error(t.file, t.line, t.col, "Hexadecimal digits expected");
            while (std::isxdigit(peekc())) {
                int d = getc();
                int dv = std::isdigit(d) ? d - '0' : (std::tolower(d) - 'a' + 10);
                // Any bits in the top nibble mean the next multiply by 16 would exceed 64 bits;
                // all sixteen hex digits fit, while a decimal literal must fit INT64_MAX.
                if (v >> 60) overflow = true;
                v = v * 16 + static_cast<unsigned>(dv);
            }
            if (overflow) error(t.file, t.line, t.col, "Integer constant too large");
            t.kind = Tok::IntLit;
            t.ival = static_cast<std::int64_t>(v);
            return t;
        }
        std::string digits;
        while (std::isdigit(peekc())) digits.push_back(static_cast<char>(getc()));
        bool isFloat = false;
        // A dot counts as a decimal point only when a digit follows, so 1..5 lexes as 1, DotDot,
        // 5, and "1." stays an integer followed by a dot.
        if (peekc() == '.' && std::isdigit(peekc(1))) {
            isFloat = true;
            digits.push_back(static_cast<char>(getc()));
            while (std::isdigit(peekc())) digits.push_back(static_cast<char>(getc()));
        }
        if (peekc() == 'e' || peekc() == 'E') {
            int sign = peekc(1);
            // An exponent needs a digit, or a sign and then a digit, after the e; otherwise "2e"
            // lexes as 2 followed by the identifier e.
            if (std::isdigit(sign) || ((sign == '+' || sign == '-') && std::isdigit(peekc(2)))) {
                isFloat = true;
                digits.push_back(static_cast<char>(getc()));
                // This copies the exponent's sign when one is present.
                if (!std::isdigit(peekc())) digits.push_back(static_cast<char>(getc()));
                while (std::isdigit(peekc())) digits.push_back(static_cast<char>(getc()));
            }
        }
        if (isFloat) {
            t.kind = Tok::FloatLit;
            t.fval = std::strtod(digits.c_str(), nullptr);
            return t;
        }
        for (char d : digits) {
            // The bound keeps v * 10 + 9 from wrapping. A value above INT64_MAX is then rejected;
            // since a minus sign is a separate token, -9223372036854775808 fails here.
            if (v > (UINT64_MAX - 9) / 10) overflow = true;
            v = v * 10 + static_cast<unsigned>(d - '0');
        }
        if (overflow || v > static_cast<std::uint64_t>(INT64_MAX))
            error(t.file, t.line, t.col, "Integer constant too large");
        t.kind = Tok::IntLit;
        t.ival = static_cast<std::int64_t>(v);
        return t;
    }
    // Quoted pieces and # character codes are joined while they follow one another directly, with
    // no space between them.
    if (c == '\'' || c == '#') {
        // 'abc'#13#10'def' forms one literal
        t.kind = Tok::StrLit;
        for (;;) {
            if (peekc() == '\'') {
                getc();
                for (;;) {
                    int d = getc();
                    // A quoted piece cannot cross a line end.
                    if (d == -1 || d == '\n') error(t.file, t.line, t.col, "Unterminated string");
                    if (d == '\'') {
                        // A doubled quote inside a piece gives one quote, so 'it''s' yields it's.
                        if (peekc() == '\'') {
                            getc();
                            t.text.push_back('\'');
                            continue;
                        }
                        break;
                    }
                    t.text.push_back(static_cast<char>(d));
                }
            } else if (peekc() == '#') {
                getc();
                std::int64_t v = 0;
                if (peekc() == '$') {
                    getc();
                    if (!std::isxdigit(peekc())) error(t.file, t.line, t.col, "Illegal character constant");
                    while (std::isxdigit(peekc())) {
                        int d = getc();
                        v = v * 16 + (std::isdigit(d) ? d - '0' : std::tolower(d) - 'a' + 10);
                        // Reading stops as soon as the value passes 255, so a long run of digits
                        // cannot overflow before the range error below; #13 and #$0D give the same
                        // byte.
                        if (v > 255) break;
                    }
                } else {
                    if (!std::isdigit(peekc())) error(t.file, t.line, t.col, "Illegal character constant");
                    while (std::isdigit(peekc())) {
                        v = v * 10 + (getc() - '0');
                        if (v > 255) break;
                    }
                }
                if (v > 255) error(t.file, t.line, t.col, "Character constant out of range");
                t.text.push_back(static_cast<char>(v));
            } else {
                break;
            }
        }
        return t;
    }
    // The first character is consumed here; two() then looks at the following one to choose
    // between a one-character and a two-character symbol.
    getc();
    auto two = [&](int second, Tok yes, Tok no) {
        if (peekc() == second) {
            getc();
            return yes;
        }
        return no;
    };
    switch (c) {
    case '+': t.kind = Tok::Plus; break;
    case '-': t.kind = Tok::Minus; break;
    case '*': t.kind = Tok::Star; break;
    case '/': t.kind = Tok::Slash; break;
    case '=': t.kind = Tok::Eq; break;
    case '<':
        // <> is checked first, then <= and then <.
        if (peekc() == '>') {
            getc();
            t.kind = Tok::Ne;
        } else {
            t.kind = two('=', Tok::Le, Tok::Lt);
        }
        break;
    case '>': t.kind = two('=', Tok::Ge, Tok::Gt); break;
    case '(': t.kind = Tok::LParen; break;
    case ')': t.kind = Tok::RParen; break;
    case '[': t.kind = Tok::LBracket; break;
    case ']': t.kind = Tok::RBracket; break;
    case ',': t.kind = Tok::Comma; break;
    case ';': t.kind = Tok::Semi; break;
    case ':': t.kind = two('=', Tok::Assign, Tok::Colon); break;
    // This is where the range dots arrive, because the number lexer leaves "..".
    case '.': t.kind = two('.', Tok::DotDot, Tok::Dot); break;
    case '^': t.kind = Tok::Caret; break;
    case '@': t.kind = Tok::At; break;
    default: {
        // A printable character is shown as itself, and any other byte as # followed by its code.
        std::string shown = (c >= 32 && c < 127) ? std::string(1, static_cast<char>(c))
                                                 : "#" + std::to_string(c);
        error(t.file, t.line, t.col, "Illegal character in input file: '" + shown + "'");
    }
    }
    return t;
}

}  // namespace quilbo::pascal
