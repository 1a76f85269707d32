// Messages, unit declarations and the compile entry point.
#include "engine.h"

#include "program.h"

namespace quilbo::pascal {

// Appends its diagnostics to messages; the pointer it returns is stored unchanged as
// CompileResult::program, so ok() is true exactly when that pointer is non-null.
std::shared_ptr<Program> compileProgram(std::string_view source, const CompileOptions& options,
                                        std::vector<Message>& messages);

std::string Message::format() const {
    // Any kind other than Error or Warning prints as Hint.
    const char* kind = this->kind == MessageKind::Error ? "Error" : this->kind == MessageKind::Warning ? "Warning" : "Hint";
    return "[" + std::string(kind) + "] " + where.file + "(" + std::to_string(where.line) + ":" +
           std::to_string(where.col) + "): " + text;
}

std::string RuntimeError::format() const {
    // With no file name the location part is dropped, giving e.g. "[Runtime Error]: Division by
    // zero (routine 0, position 12)".
    std::string at = where.file.empty() ? std::string()
                                        : " " + where.file + "(" + std::to_string(where.line) + ":" +
                                              std::to_string(where.col) + ")";
    return "[Runtime Error]" + at + ": " + text + " (routine " + std::to_string(procedure) + ", position " +
           std::to_string(position) + ")";
}

void UnitBuilder::addDeclarations(std::string text) {
    entries_.push_back(Entry{Entry::Kind::Declarations, std::move(text), {}});
}

void UnitBuilder::addFunction(std::string header, NativeFunction implementation) {
    entries_.push_back(Entry{Entry::Kind::Function, std::move(header), std::move(implementation)});
}

void UnitBuilder::addConstant(std::string name, std::int64_t value, std::string typeName) {
    // a typecast keeps it a true constant (usable in case labels) of that type
    addDeclarations("const " + name + " = " + typeName + "(" + std::to_string(value) + ");");
}

void UnitBuilder::addConstant(std::string name, std::string value) {
    std::string quoted = "'";
    // Each single quote is doubled, the Pascal escape inside a quoted literal, so the value it's
    // becomes the declaration const X = 'it''s';.
    for (char c : value) {
        quoted.push_back(c);
        if (c == '\'') quoted.push_back(c);
    }
    addDeclarations("const " + name + " = " + quoted + "';");
}

const ClassMember* ClassDesc::find(const std::string& lowerName) const {
    // Walks from this class up through each parent and returns the first member whose lowercased
    // name matches, so a derived class's member hides an ancestor's member of the same name;
    // lowerName must already be lowercase.
    for (auto* c = this; c; c = c->parent)
        for (auto& m : c->members)
            if (lowerAscii(m.name) == lowerName) return &m;
    return nullptr;
}

CompileResult compile(std::string_view source, const CompileOptions& options) {
    CompileResult r;
    auto prog = compileProgram(source, options, r.messages);
    r.program = std::move(prog);
    return r;
}

}  // namespace quilbo::pascal
