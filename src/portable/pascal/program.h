// Compiled form of a script: types, routines with their bytecode, constants,
// debug positions. Shared by the compiler (which builds it) and the VM.
#pragma once

#include "engine.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quilbo::pascal {

enum class Kind : std::uint8_t {
    Integer, Cardinal, Int64, Byte, Word, ShortInt, SmallInt,
    Boolean, LongBool, Char, Enum,
    Double,
    String, PChar,
    Record, StaticArray, DynArray,
    Set, Class, Nil, Pointer, Void,
};

struct ClassDesc;
struct Type;

struct Field {
    std::string name;
    Type* type = nullptr;
};

struct Type {
    Kind kind = Kind::Void;
    std::string name;
    std::vector<std::string> enumNames;  // Enum
    std::int64_t lo = 0, hi = 0;         // StaticArray bounds, Enum/Set range
    Type* elem = nullptr;                // arrays; Set: base type
    Type* index = nullptr;               // StaticArray index type
    std::vector<Field> fields;           // Record
    const ClassDesc* cls = nullptr;      // Class
    bool single = false;                 // Double kind stored with Single precision

    std::size_t count() const { return static_cast<std::size_t>(hi - lo + 1); }
};

inline bool isIntegerKind(Kind k) {
    return k <= Kind::SmallInt;
}
inline bool isOrdinalKind(Kind k) { return k <= Kind::Enum; }
inline bool isBoolKind(Kind k) { return k == Kind::Boolean || k == Kind::LongBool; }
// Values that own heap memory and need reference counting.
inline bool isManagedKind(Kind k) {
    return k == Kind::String || k == Kind::PChar || k == Kind::Record || k == Kind::StaticArray ||
           k == Kind::DynArray || k == Kind::Class;
}
inline bool isAggregateKind(Kind k) { return k == Kind::Record || k == Kind::StaticArray; }

// Built-in class members are implemented natively, selected by id.
enum class MemberId : int {
    ObjCreate, ObjFree, ObjClassName,
    PersAssign,
    CompCreate, CompFindComponent, CompOwner, CompDestroyComponents, CompDestroying,
    CompFreeNotification, CompInsertComponent, CompRemoveComponent, CompComponents,
    CompComponentCount, CompComponentIndex, CompComponentState, CompDesignInfo, CompName, CompTag,
    ExcCreate, ExcCreateFmt, ExcMessage,
};

struct ClassMember {
    std::string name;
    enum class Form { Method, Constructor, Property } form = ClassMember::Form::Method;
    MemberId id{};
    std::vector<Type*> params;
    Type* result = nullptr;   // Property: its type
    bool writable = false;    // Property
    bool indexed = false;     // Property with one Integer index
    bool varargsFmt = false;  // CreateFmt(fmt, [..])
};

struct ClassDesc {
    std::string name;
    const ClassDesc* parent = nullptr;
    std::vector<ClassMember> members;
    bool inheritsFrom(const ClassDesc* other) const {
        for (auto* c = this; c; c = c->parent)
            if (c == other) return true;
        return false;
    }
    const ClassMember* find(const std::string& lowerName) const;
};

enum class Op : std::uint8_t {
#define QP_OP(name) name,
#include "opcodes.inc"
#undef QP_OP
};

struct Instr {
    Op op;
    std::uint8_t x = 0;  // small extra operand
    std::int32_t a = 0, b = 0, c = 0;
};

struct ParamInfo {
    Type* type = nullptr;
    bool byRef = false;  // var parameter: the slot holds a Value*
};

enum class ProcKind { Script, Native, External };

struct Proc {
    std::string name;
    ProcKind kind = ProcKind::Script;
    int level = 0;               // nesting level; 0 is the main program
    std::vector<ParamInfo> params;
    Type* result = nullptr;
    // Script routines
    std::vector<Instr> code;
    std::vector<int> debug;      // per instruction: index into Program::positions
    int frameSize = 0;
    int resultSlot = -1;
    std::vector<int> managedSlots;                    // released on exit
    std::vector<std::pair<int, Type*>> aggregateSlots;  // allocated on entry
    std::vector<std::vector<int>> argLists;           // operands of calls
    bool defined = false;
    // Natives
    NativeFunction implementation;
    // Externals
    ExternalImport import;
};

struct ConstantPool {
    std::vector<std::string> strings;
    std::vector<double> floats;
    std::vector<std::int64_t> ints;
    std::vector<std::vector<std::uint64_t>> sets;  // 256-bit bitmaps
    std::vector<Type*> types;
    std::vector<const ClassDesc*> classes;
};

struct Position {
    int file = 0;
    int line = 0;
    int col = 0;
};

struct GlobalVar {
    std::string name;
    int slot = 0;
    Type* type = nullptr;
};

class Program {
public:
    std::deque<Type> types;  // stable addresses
    std::deque<ClassDesc> classes;
    std::vector<std::unique_ptr<Proc>> procs;  // procs[0] is the main program
    ConstantPool k;
    std::vector<std::string> files;
    std::vector<Position> positions;
    std::vector<GlobalVar> globals;
    std::vector<int> lineRecords;  // LINE operand -> position index

    SourceLocation locate(int positionIndex) const {
        if (positionIndex < 0 || positionIndex >= static_cast<int>(positions.size())) return {};
        const auto& p = positions[positionIndex];
        return {files[p.file], p.line, p.col};
    }
};

std::string lowerAscii(std::string_view s);

}  // namespace quilbo::pascal
