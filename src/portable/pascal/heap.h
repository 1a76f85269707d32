// Run-time values. A Value is one untyped 8-byte slot; the compiler knows
// each slot's type. Strings, arrays, records and objects live on the heap
// with a reference count.
#pragma once

#include "program.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace quilbo::pascal {

struct HeapObj;
struct StrObj;
struct AggObj;
struct ObjInst;

union Value {
    std::int64_t i;
    double d;
    HeapObj* o;
    StrObj* s;
    AggObj* g;
    ObjInst* obj;
    Value* ref;
};
static_assert(sizeof(Value) == 8);

enum class HeapKind : std::uint8_t { String, Aggregate, Object };

struct HeapObj {
    std::int32_t refs = 1;
    HeapKind kind;
    explicit HeapObj(HeapKind k) : kind(k) {}
};

// Empty strings are null pointers, as in Delphi. A PChar slot holds the same
// object or null for nil; an empty PChar that is not nil is an empty StrObj.
struct StrObj : HeapObj {
    std::string s;
    explicit StrObj(std::string v) : HeapObj(HeapKind::String), s(std::move(v)) {}
};

// Records, static arrays and dynamic arrays: `count` slots after the header.
// Element i of an array with low bound lo is elems[i - lo].
struct AggObj : HeapObj {
    const Type* type;  // record or array type, for release and copy
    std::int64_t lo;
    std::uint32_t count;
    AggObj(const Type* t, std::int64_t low, std::uint32_t n)
        : HeapObj(HeapKind::Aggregate), type(t), lo(low), count(n) {}
    Value* elems() { return reinterpret_cast<Value*>(this + 1); }
    const Value* elems() const { return reinterpret_cast<const Value*>(this + 1); }
    const Type* elemType(std::size_t i) const {
        return type->kind == Kind::Record ? type->fields[i].type : type->elem;
    }
};
static_assert(sizeof(AggObj) % sizeof(Value) == 0);

struct ObjInst : HeapObj {
    const ClassDesc* cls;
    std::string message;  // Exception
    std::string name;     // TComponent
    std::int64_t tag = 0;
    std::int64_t designInfo = 0;
    ObjInst* owner = nullptr;              // weak
    std::vector<ObjInst*> components;      // strong
    void* host = nullptr;                  // HostObject handle
    bool destroying = false;
    ErrorCode errorCode = ErrorCode::Exception;
    explicit ObjInst(const ClassDesc* c) : HeapObj(HeapKind::Object), cls(c) {}
};

// Slots held by records and arrays during a run; allocation beyond the limit
// throws std::bad_alloc, which the VM turns into EOutOfMemory.
struct CellBudget {
    std::size_t used = 0;
    std::size_t limit = SIZE_MAX;
};
extern thread_local CellBudget* cellBudget;

void releaseObject(HeapObj* o);

inline void addRef(Value v) {
    if (v.o) ++v.o->refs;
}
inline void release(Value v) {
    if (v.o && --v.o->refs == 0) releaseObject(v.o);
}

AggObj* newAggregate(const Type* t, std::size_t dynamicCount = 0);
AggObj* copyAggregate(const AggObj* src);  // deep copy for value semantics
Value copyValue(Value v, const Type* t);    // owned copy of a managed value

inline std::string_view strOf(Value v) {
    return v.s ? std::string_view(v.s->s) : std::string_view();
}
inline Value makeStr(std::string s) {
    Value v;
    v.s = s.empty() ? nullptr : new StrObj(std::move(s));
    return v;
}

}  // namespace quilbo::pascal
