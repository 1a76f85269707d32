// Tokens of the dialect, read from the main text and the files it includes.
#pragma once

#include "engine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quilbo::pascal {

enum class Tok {
    End, Ident, IntLit, FloatLit, StrLit,
    // symbols
    Plus, Minus, Star, Slash, Eq, Ne, Lt, Le, Gt, Ge, LParen, RParen, LBracket, RBracket,
    Comma, Semi, Colon, Assign, Dot, DotDot, Caret, At,
    // keywords
    KwAnd, KwArray, KwAs, KwBegin, KwCase, KwClass, KwConst, KwDiv, KwDo, KwDownto, KwElse,
    KwEnd, KwExcept, KwFinally, KwFor, KwFunction, KwGoto, KwIf, KwIn, KwIs, KwMod, KwNil,
    KwNot, KwOf, KwOr, KwProcedure, KwProgram, KwRaise, KwRecord, KwRepeat, KwSet, KwShl,
    KwShr, KwThen, KwTo, KwTry, KwType, KwUntil, KwUses, KwVar, KwWhile, KwWith, KwXor,
    KwUnit, KwInterface, KwImplementation, KwOut, KwPacked, KwLabel,
};

struct Token {
    Tok kind = Tok::End;
    std::string text;   // identifier as written, or string literal value
    std::string lower;  // identifier lower-cased
    std::int64_t ival = 0;
    double fval = 0;
    int file = 0, line = 1, col = 1;
};

class CompileFailure : public std::exception {
public:
    const char* what() const noexcept override { return "compile error"; }
};

// Splits source text into tokens; {$I name} / {$INCLUDE name} splice in the
// text the include callback returns. Errors go to `messages` and throw
// CompileFailure.
class Lexer {
public:
    Lexer(std::string text, std::string fileName, IncludeCallback include,
          std::vector<std::string>& files, std::vector<Message>& messages);
    Token next();

    [[noreturn]] void error(int file, int line, int col, const std::string& text);

private:
    struct Source {
        std::string text;
        int file = 0;
        std::size_t pos = 0;
        int line = 1, col = 1;
    };
    std::vector<Source> stack_;
    IncludeCallback include_;
    std::vector<std::string>& files_;
    std::vector<Message>& messages_;
    std::size_t includedFiles_ = 0;
    std::size_t includedBytes_ = 0;

    int peekc(std::size_t ahead = 0) const;
    int getc();
    bool skipSpaceAndComments();  // returns true when a directive spliced a file
    void directive(const std::string& body, int line, int col);
};

}  // namespace quilbo::pascal
