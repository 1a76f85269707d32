// One-pass compiler: parses the dialect and emits register bytecode as it
// goes, folding constant expressions on the way. This file drives a compile
// and reads tokens; the other compiler_*.cpp files hold one concern each.
#include "compiler.h"

namespace quilbo::pascal::compiling {

// Gives the text that "X expected but Y found" messages use for a token kind. Punctuation comes
// back quoted, the literal kinds come back as a word, and any other kind is treated as a keyword
// and looked up in the table below.
std::string Compiler::tokenName(Tok kind) {
  switch (kind) {
    case Tok::End:
      return "end of file";
    case Tok::Ident:
      return "identifier";
    case Tok::IntLit:
    case Tok::FloatLit:
      return "number";
    case Tok::StrLit:
      return "string constant";
    case Tok::Plus:
      return "'+'";
    case Tok::Minus:
      return "'-'";
    case Tok::Star:
      return "'*'";
    case Tok::Slash:
      return "'/'";
    case Tok::Eq:
      return "'='";
    case Tok::Ne:
      return "'<>'";
    case Tok::Lt:
      return "'<'";
    case Tok::Le:
      return "'<='";
    case Tok::Gt:
      return "'>'";
    case Tok::Ge:
      return "'>='";
    case Tok::LParen:
      return "'('";
    case Tok::RParen:
      return "')'";
    case Tok::LBracket:
      return "'['";
    case Tok::RBracket:
      return "']'";
    case Tok::Comma:
      return "','";
    case Tok::Semi:
      return "';'";
    case Tok::Colon:
      return "':'";
    case Tok::Assign:
      return "':='";
    case Tok::Dot:
      return "'.'";
    case Tok::DotDot:
      return "'..'";
    case Tok::Caret:
      return "'^'";
    case Tok::At:
      return "'@'";
    default:
      break;
  }
  // Indexed by a kind's offset from Tok::KwAnd, so the order of these words must match the order
  // of the keyword kinds in Tok, starting at KwAnd.
  static const char* keywords[] = {"and",       "array",
                                   "as",        "begin",
                                   "case",      "class",
                                   "const",     "div",
                                   "do",        "downto",
                                   "else",      "end",
                                   "except",    "finally",
                                   "for",       "function",
                                   "goto",      "if",
                                   "in",        "is",
                                   "mod",       "nil",
                                   "not",       "of",
                                   "or",        "procedure",
                                   "program",   "raise",
                                   "record",    "repeat",
                                   "set",       "shl",
                                   "shr",       "then",
                                   "to",        "try",
                                   "type",      "until",
                                   "uses",      "var",
                                   "while",     "with",
                                   "xor",       "unit",
                                   "interface", "implementation",
                                   "out",       "packed",
                                   "label"};
  // For example, Tok::KwAnd gives offset 0, which yields "'and'". The next keyword kind gives
  // offset 1, which yields "'array'".
  int keyword = static_cast<int>(kind) - static_cast<int>(Tok::KwAnd);
  return "'" + std::string(keywords[keyword]) + "'";
}

// Reports an error unless the current token is an identifier. Otherwise it returns the
// identifier's text as written and moves to the next token.
std::string Compiler::ident() {
  if (token_.kind != Tok::Ident) error("Identifier expected but " + foundText() + " found");
  std::string name = token_.text;
  next();
  return name;
}

// name, name, ...: the tokens of the names
std::vector<Token> Compiler::identifierList() {
  std::vector<Token> names;
  do {
    // The token is saved before ident() advances past it, so each name keeps its position. At
    // least one name is required, and the list ends at the first token that is not a comma.
    names.push_back(token_);
    ident();
  } while (accept(Tok::Comma));
  return names;
}

// The order of steps matters. The main routine is created first as procs[0] at level 0, then
// SYSTEM's declarations fill the outer scope. The first token is read before loadUnit so that it
// has a position to report at.
std::shared_ptr<Program> Compiler::compileAll(std::string_view source) {
  lexer_ = std::make_unique<Lexer>(std::string(source), options_.mainFileName, options_.include,
                                   program_->files, messages_);
  auto mainProc = std::make_unique<Proc>();
  mainProc->name = "main";
  mainProc->defined = true;
  program_->procs.push_back(std::move(mainProc));
  // This is a local, so routine_ and routines_ point at it only while this call runs.
  RoutineState mainProgram;
  mainProgram.proc = program_->procs[0].get();
  mainProgram.level = 0;
  routine_ = &mainProgram;
  routines_.push_back(&mainProgram);
  scopes_.push_back(Scope{{}, 0, ""});
  systemUnit();
  next();
  Token unitAt = token_;
  loadUnit("SYSTEM", unitAt);
  scopes_.push_back(Scope{{}, 0, ""});  // the program's own scope may shadow SYSTEM
  if (accept(Tok::KwProgram)) {
    ident();
    if (accept(Tok::LParen)) {
      // The program's name and its parameter list are read only to skip them.
      do ident();
      while (accept(Tok::Comma));
      expect(Tok::RParen);
    }
    expect(Tok::Semi);
  }
  if (accept(Tok::KwUses)) {
    do {
      Token at = token_;
      std::string unit = ident();
      // The unit name is compared case-insensitively, so listing System again does not load it
      // twice.
      if (lowerAscii(unit) != "system") loadUnit(unit, at);
    } while (accept(Tok::Comma));
    expect(Tok::Semi);
  }
  block();
  // Only the final '.' is checked, and nothing after it is read.
  if (token_.kind != Tok::Dot) error("'.' expected but " + foundText() + " found");
  return program_;
}

}  // namespace quilbo::pascal::compiling

namespace quilbo::pascal {

// A CompileFailure raised during the compile is turned into a nullptr result, while any other
// exception passes through to the caller. Messages already added to `messages` stay there in both
// cases.
std::shared_ptr<Program> compileProgram(std::string_view source, const CompileOptions& options,
                                        std::vector<Message>& messages) {
  compiling::Compiler compiler(options, messages);
  try {
    return compiler.compileAll(source);
  } catch (const CompileFailure&) {
    return nullptr;
  }
}

}  // namespace quilbo::pascal
