/*
 * Reads what accessibility interfaces (IAccessible and UI Automation) report about a window or a
 * screen point, and can run an object's default action. Start runs the read on a detached thread:
 * ReadNow does the action first, then the object at the point, then the client and window objects,
 * then the automation properties. Each call that returns from the other program stamps the time
 * through Answered. The result travels through the Shared block under its mutex. Wait blocks on
 * its condition variable, and Overdue judges silence from the last stamp. Abandon puts the target
 * thread into a set, so later reads of that thread end unanswered at once until the given-up read
 * finishes. ReadAccessibility combines these into one blocking call.
 */
#include "core/accessible_objects.h"

#include <oleacc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "win/com.h"
#include "win/unicode.h"

namespace quilbo {

// The portable core names roles and states by their numbers.
static_assert(ROLE_SYSTEM_TITLEBAR == 1 && ROLE_SYSTEM_PUSHBUTTON == 43 &&
              ROLE_SYSTEM_OUTLINEBUTTON == 64);
// If the SDK's constants ever differ from the numbers the core uses, the build stops here.
static_assert(STATE_SYSTEM_UNAVAILABLE == 1 && STATE_SYSTEM_FOCUSABLE == 0x100000 &&
              STATE_SYSTEM_HASPOPUP == 0x40000000);

namespace {

// --- UI Automation, reached only through CoCreateInstance ---------------------
// The SDK headers here do not declare the client interfaces, so the two
// methods used are declared by their places: IUIAutomation::ElementFromHandle
// is its fourth method, IUIAutomationElement::GetCurrentPropertyValue its
// eighth. The other places are never called.
struct AutomationElement : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetFocus() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRuntimeId(void*) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindFirst(int, void*, void**) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindAll(int, void*, void**) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindFirstBuildCache(int, void*, void*, void**) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindAllBuildCache(int, void*, void*, void**) = 0;
  virtual HRESULT STDMETHODCALLTYPE BuildUpdatedCache(void*, void**) = 0;
  // The slot is fixed by declaration order after the seven placeholders. Reordering, adding or
  // removing any of them would call a different method.
  virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue(int property, VARIANT* value) = 0;
};

struct Automation : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CompareElements(void*, void*, BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE CompareRuntimeIds(void*, void*, BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRootElement(void**) = 0;
  // This is the fourth slot after IUnknown's three, so the three placeholders above must stay in
  // this order.
  virtual HRESULT STDMETHODCALLTYPE ElementFromHandle(HWND window, AutomationElement** element) = 0;
};

constexpr CLSID kAutomationClass = {
    0xff48dba4, 0x60ef, 0x4201, {0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e}};
constexpr IID kAutomationInterface = {
    0x30cbe57d, 0xd9d0, 0x452a, {0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee}};

// Property identifiers (UIA_*PropertyId).
enum AutomationProperty : int {
  // Each value is passed to GetCurrentPropertyValue in ReadAutomation.
  kBoundingRectangle = 30001,
  kControlType = 30003,
  kLocalizedControlType = 30004,
  kHasKeyboardFocus = 30008,
  kIsEnabled = 30010,
  kAutomationId = 30011,
  kClassName = 30012,
  kIsOffscreen = 30022,
  kFrameworkId = 30024,
  kIsExpandCollapseAvailable = 30028,
  kIsInvokeAvailable = 30031,
  kIsRangeValueAvailable = 30033,
  kIsSelectionAvailable = 30037,
  kIsToggleAvailable = 30041,
  kIsValueAvailable = 30043,
  kValueValue = 30045,
  kToggleState = 30086,
};

using Clock = std::chrono::steady_clock;

// The read's record of its program's last answer, kept by the read's thread.
thread_local std::atomic<int64_t>* t_lastAnswer = nullptr;

// Steady-clock milliseconds: only differences between two readings mean anything.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
      .count();
}

// Called after calls into the other program return, so Overdue measures the time since the last
// return. On a thread that never set t_lastAnswer it does nothing.
void Answered() {
  if (t_lastAnswer) t_lastAnswer->store(NowMs());
}

// --- values from the other program, bounded ------------------------------------

class Variant {
 public:
  Variant() { ::VariantInit(&v_); }
  ~Variant() { ::VariantClear(&v_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  // The old value is cleared first, so reusing one Variant as a second out-parameter frees the
  // first value.
  VARIANT* put() {
    ::VariantClear(&v_);
    return &v_;
  }
  const VARIANT& get() const { return v_; }

 private:
  VARIANT v_;
};

// A string the other program allocated, cut to the length we keep.
std::string TakeText(BSTR text) {
  // A null string gives empty text. Otherwise the string is freed here after only its first
  // kMaxAccessibleText UTF-16 units are converted.
  if (!text) return {};
  const size_t length = std::min<size_t>(::SysStringLen(text), kMaxAccessibleText);
  std::string result = win::Narrow(std::wstring_view(text, length));
  ::SysFreeString(text);
  return result;
}

template <typename Getter>
Fact<std::string> TextFact(Getter get) {
  BSTR text = nullptr;
  const HRESULT result = get(&text);
  // Only S_OK yields a fact; S_FALSE and failures do not. A string handed out alongside a failure
  // is still freed.
  if (result != S_OK) {
    if (text) ::SysFreeString(text);
    return std::nullopt;
  }
  return TakeText(text);
}

Fact<std::string> VariantText(const VARIANT& value) {
  // The BSTR stays owned by the variant. A null bstrVal has length 0 and gives empty text.
  if (value.vt != VT_BSTR) return std::nullopt;
  const size_t length = std::min<size_t>(::SysStringLen(value.bstrVal), kMaxAccessibleText);
  return win::Narrow(std::wstring_view(value.bstrVal ? value.bstrVal : L"", length));
}

// Child ID 0 (CHILDID_SELF) names the object itself, and 1 and up name its simple elements.
VARIANT ChildVariant(LONG childId) {
  VARIANT child;
  ::VariantInit(&child);
  child.vt = VT_I4;
  child.lVal = childId;
  return child;
}

// A negative lVal keeps its bits as an unsigned number, so state masks can be tested.
Fact<uint32_t> NumberFact(HRESULT result, const VARIANT& value) {
  if (result != S_OK || value.vt != VT_I4) return std::nullopt;
  return static_cast<uint32_t>(value.lVal);
}

// Listed reads only name, role, state and default action.
enum class FactSet { All, Listed };

// The facts of an object (childId 0) or of one of its simple elements.
AccessibleFacts ReadFacts(IAccessible* object, LONG childId, bool withChildCount,
                          FactSet set = FactSet::All) {
  AccessibleFacts facts;
  facts.childId = childId;
  const VARIANT child = ChildVariant(childId);
  // Each fact is missing on its own when its call fails, so one failing property does not hide the
  // others.
  facts.name = TextFact([&](BSTR* t) { return object->get_accName(child, t); });
  {
    Variant role;
    facts.role = NumberFact(object->get_accRole(child, role.put()), role.get());
  }
  {
    Variant state;
    facts.state = NumberFact(object->get_accState(child, state.put()), state.get());
  }
  facts.defaultAction = TextFact([&](BSTR* t) { return object->get_accDefaultAction(child, t); });
  // A Listed read returns after four calls, before the slower texts and the location.
  if (set == FactSet::Listed) return facts;
  facts.value = TextFact([&](BSTR* t) { return object->get_accValue(child, t); });
  facts.description = TextFact([&](BSTR* t) { return object->get_accDescription(child, t); });
  facts.help = TextFact([&](BSTR* t) { return object->get_accHelp(child, t); });
  facts.shortcut = TextFact([&](BSTR* t) { return object->get_accKeyboardShortcut(child, t); });
  LONG x = 0, y = 0, width = 0, height = 0;
  if (object->accLocation(&x, &y, &width, &height, child) == S_OK)
    facts.location = AccessibleLocation{x, y, width, height};
  // The child count is read only for the object itself, and a negative count is dropped.
  if (withChildCount && childId == CHILDID_SELF) {
    LONG count = 0;
    if (object->get_accChildCount(&count) == S_OK && count >= 0) facts.childCount = count;
  }
  // The time is stamped only after the last call, so a hang inside any call leaves the earlier
  // stamp standing.
  Answered();
  return facts;
}

// The object's children, up to the limit, as the variants the object gives:
// a child object (VT_DISPATCH) or a simple element's ID (VT_I4).
struct ChildList {
  // Clearing the variants on destruction releases every child object Next handed out, including
  // those the deadline kept from being visited.
  std::vector<VARIANT> items;
  ChildList() = default;
  ChildList(const ChildList&) = delete;
  ChildList& operator=(const ChildList&) = delete;
  ~ChildList() {
    for (VARIANT& item : items) ::VariantClear(&item);
  }
};


// Hands up to `wanted` children to `visit` as the object gives them: a child
// object (VT_DISPATCH) or a simple element's ID (VT_I4). In one call where the
// object enumerates them, else one call each; the time is checked before
// each child, so a slow provider gives what it gave in time.
template <typename Visit>
void ForEachChild(IAccessible* object, LONG wanted, Clock::time_point deadline, Visit visit) {
  // The count is capped at kMaxAccessibleChildren; zero or a negative count visits nothing.
  wanted = std::min<LONG>(wanted, kMaxAccessibleChildren);
  if (wanted <= 0) return;
  win::ComPtr<IEnumVARIANT> enumerator;
  if (SUCCEEDED(object->QueryInterface(__uuidof(IEnumVARIANT), enumerator.put_void())) &&
      enumerator && SUCCEEDED(enumerator->Reset())) {
    ChildList list;
    list.items.resize(static_cast<size_t>(wanted));
    for (VARIANT& item : list.items) ::VariantInit(&item);
    ULONG fetched = 0;
    // A successful Next, even one that gives fewer items, returns here without the one-by-one
    // fallback. A failed QueryInterface, Reset or Next falls through to it.
    if (SUCCEEDED(enumerator->Next(static_cast<ULONG>(wanted), list.items.data(), &fetched))) {
      // An enumerator that claims more than it was asked for is not believed.
      const size_t count = std::min<size_t>(fetched, list.items.size());
      for (size_t i = 0; i < count && Clock::now() < deadline; ++i) visit(list.items[i]);
      return;
    }
  }
  // The fallback asks for child IDs 1 to wanted; for wanted 3, that is IDs 1, 2 and 3. An ID that
  // yields no object is passed on as a simple element's ID.
  for (LONG i = 0; i < wanted && Clock::now() < deadline; ++i) {
    Variant item;
    IDispatch* dispatch = nullptr;
    VARIANT* slot = item.put();
    if (object->get_accChild(ChildVariant(i + 1), &dispatch) == S_OK && dispatch) {
      slot->vt = VT_DISPATCH;
      slot->pdispVal = dispatch;  // the variant releases it
    } else {
      *slot = ChildVariant(i + 1);
    }
    visit(item.get());
  }
}

// Children are read only when the query asks for them, for the object itself (not a simple
// element), and when it reported a child count.
AccessibleNode ReadNode(IAccessible* object, LONG childId, const AccessibleQuery& query,
                        Clock::time_point deadline) {
  AccessibleNode node;
  node.self = ReadFacts(object, childId, true);
  if (!query.children || childId != CHILDID_SELF || !node.self.childCount) return node;
  // Child objects get their own child counts and full facts only with allChildFacts.
  const FactSet set = query.allChildFacts ? FactSet::All : FactSet::Listed;
  ForEachChild(object, *node.self.childCount, deadline, [&](const VARIANT& item) {
    if (item.vt == VT_DISPATCH && item.pdispVal) {
      win::ComPtr<IAccessible> child;
      if (SUCCEEDED(item.pdispVal->QueryInterface(__uuidof(IAccessible), child.put_void())))
        node.children.push_back(ReadFacts(child.get(), CHILDID_SELF, query.allChildFacts, set));
    } else if (item.vt == VT_I4) {
      // A simple element is read through its parent object with its own ID.
      node.children.push_back(ReadFacts(object, item.lVal, false, set));
    }
  });
  // Fewer children read than reported marks the list as cut. For example, a count of 40 with 25
  // read after the cap, the deadline, a short enumeration or skipped items gives true.
  node.childrenCut = static_cast<LONG>(node.children.size()) < *node.self.childCount;
  return node;
}

struct ResolvedObject {
  win::ComPtr<IAccessible> object;
  LONG childId = CHILDID_SELF;
};

ResolvedObject ObjectOfWindow(HWND window, LONG objectId) {
  ResolvedObject resolved;
  // On failure the pointer is reset, so callers test only the object; childId stays CHILDID_SELF.
  if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(objectId),
                                          __uuidof(IAccessible), resolved.object.put_void())))
    resolved.object.reset();
  Answered();
  return resolved;
}

// Objects inside objects a hit test follows before it stops.
constexpr int kMaxHitTestDepth = 16;

// The window under the point asked itself: its client object, then what each
// object reports under the point, down to a simple element or an object that
// names itself.
ResolvedObject HitTestFromWindow(POINT point) {
  // Each step asks the current object what lies under the point. A simple element's ID ends the
  // walk. Any other answer or failure keeps the last object. The depth limit bounds a provider
  // that keeps returning objects.
  ResolvedObject resolved = ObjectOfWindow(::WindowFromPoint(point), OBJID_CLIENT);
  for (int depth = 0; resolved.object && depth < kMaxHitTestDepth; ++depth) {
    Variant hit;
    if (resolved.object->accHitTest(point.x, point.y, hit.put()) != S_OK) break;
    if (hit.get().vt == VT_I4) {
      resolved.childId = hit.get().lVal;
      break;
    }
    if (hit.get().vt != VT_DISPATCH || !hit.get().pdispVal) break;
    win::ComPtr<IAccessible> inner;
    if (FAILED(hit.get().pdispVal->QueryInterface(__uuidof(IAccessible), inner.put_void())))
      break;
    resolved.object = std::move(inner);
  }
  return resolved;
}

ResolvedObject ObjectAtPoint(POINT point) {
  ResolvedObject resolved;
  Variant child;
  // When the direct lookup fails or gives no object, the hit-test walk from the window under the
  // point is tried.
  if (FAILED(::AccessibleObjectFromPoint(point, resolved.object.put(), child.put())) ||
      !resolved.object)
    return HitTestFromWindow(point);
  if (child.get().vt == VT_I4) resolved.childId = child.get().lVal;
  return resolved;
}

ResolvedObject Resolve(const AccessibleQuery& query, AccessibleSource source) {
  switch (source) {
    case AccessibleSource::Point:
      // A Point source without a point resolves to nothing; any source other than Point and Window
      // reads the client object.
      return query.point ? ObjectAtPoint(*query.point) : ResolvedObject{};
    case AccessibleSource::Window:
      return ObjectOfWindow(query.window, OBJID_WINDOW);
    default:
      return ObjectOfWindow(query.window, OBJID_CLIENT);
  }
}

bool DoDefaultAction(const AccessibleQuery& query, const AccessibleTarget& target) {
  ResolvedObject resolved = Resolve(query, target.source);
  if (!resolved.object) return false;
  // A negative child index runs the action on the resolved object or element itself.
  if (target.child < 0)
    return SUCCEEDED(resolved.object->accDoDefaultAction(ChildVariant(resolved.childId)));
  // A child index requires the resolved target to be an object, not a simple element, and below
  // the children limit.
  if (resolved.childId != CHILDID_SELF || target.child >= kMaxAccessibleChildren) return false;
  LONG count = 0;
  if (resolved.object->get_accChildCount(&count) != S_OK) return false;
  bool done = false;
  int index = 0;
  // Only child + 1 children are asked for. For child 2 that is three, and the third one visited is
  // acted on, in the order the enumerator gives.
  ForEachChild(resolved.object.get(), std::min<LONG>(count, target.child + 1),
               Clock::now() + std::chrono::milliseconds(kAccessibleTimeoutMs),
               [&](const VARIANT& item) {
                 if (index++ != target.child) return;
                 if (item.vt == VT_I4) {
                   done = SUCCEEDED(resolved.object->accDoDefaultAction(item));
                 } else if (item.vt == VT_DISPATCH && item.pdispVal) {
                   win::ComPtr<IAccessible> child;
                   if (SUCCEEDED(item.pdispVal->QueryInterface(__uuidof(IAccessible),
                                                               child.put_void())))
                     done = SUCCEEDED(child->accDoDefaultAction(ChildVariant(CHILDID_SELF)));
                 }
               });
  return done;
}

// An OBJID_WINDOW object counts where it says what it is.
bool Answers(const AccessibleNode& node) { return node.self.role || node.self.name; }

std::optional<AutomationFacts> ReadAutomation(HWND window) {
  // A fresh in-process automation object is made for each read.
  win::ComPtr<Automation> automation;
  if (FAILED(::CoCreateInstance(kAutomationClass, nullptr, CLSCTX_INPROC_SERVER,
                                kAutomationInterface, automation.put_void())) ||
      !automation)
    return std::nullopt;
  win::ComPtr<AutomationElement> element;
  if (FAILED(automation->ElementFromHandle(window, element.put())) || !element) return std::nullopt;
  Answered();
  AutomationFacts facts;
  // Each helper gives no fact when the read fails or the value has an unexpected variant type.
  auto read = [&element](int property, Variant& value) {
    return SUCCEEDED(element->GetCurrentPropertyValue(property, value.put()));
  };
  auto text = [&](int property) -> Fact<std::string> {
    Variant value;
    return read(property, value) ? VariantText(value.get()) : std::nullopt;
  };
  auto flag = [&](int property) -> Fact<bool> {
    Variant value;
    if (!read(property, value) || value.get().vt != VT_BOOL) return std::nullopt;
    return value.get().boolVal != VARIANT_FALSE;
  };
  auto number = [&](int property) -> Fact<int32_t> {
    Variant value;
    if (!read(property, value) || value.get().vt != VT_I4) return std::nullopt;
    return static_cast<int32_t>(value.get().lVal);
  };
  facts.controlType = number(kControlType);
  facts.localizedControlType = text(kLocalizedControlType);
  facts.automationId = text(kAutomationId);
  facts.frameworkId = text(kFrameworkId);
  facts.className = text(kClassName);
  {
    // Four doubles: left, top, width, height.
    Variant value;
    // Only a one-dimensional array of doubles with exactly four elements is taken. If a bound call
    // fails, low 0 and high -1 give a count of 0, and the rectangle is skipped.
    if (read(kBoundingRectangle, value) && value.get().vt == (VT_ARRAY | VT_R8) &&
        value.get().parray && ::SafeArrayGetDim(value.get().parray) == 1) {
      LONG low = 0, high = -1;
      ::SafeArrayGetLBound(value.get().parray, 1, &low);
      ::SafeArrayGetUBound(value.get().parray, 1, &high);
      double* numbers = nullptr;
      if (high - low + 1 == 4 && SUCCEEDED(::SafeArrayAccessData(
                                     value.get().parray, reinterpret_cast<void**>(&numbers)))) {
        // Values are clamped into the int32 range and then truncated, so 12.7 gives 12 and 3e10
        // gives 2147483647.
        auto whole = [](double d) {
          return static_cast<int32_t>(std::clamp(d, -2147483648.0, 2147483647.0));
        };
        facts.boundingRectangle = AccessibleLocation{whole(numbers[0]), whole(numbers[1]),
                                                     whole(numbers[2]), whole(numbers[3])};
        ::SafeArrayUnaccessData(value.get().parray);
      }
    }
  }
  facts.isEnabled = flag(kIsEnabled);
  facts.isOffscreen = flag(kIsOffscreen);
  facts.hasKeyboardFocus = flag(kHasKeyboardFocus);
  // An availability flag that cannot be read counts as false. The value text and toggle state are
  // read only when available.
  facts.invoke = flag(kIsInvokeAvailable).value_or(false);
  facts.value = flag(kIsValueAvailable).value_or(false);
  if (facts.value) facts.valueValue = text(kValueValue);
  facts.toggle = flag(kIsToggleAvailable).value_or(false);
  if (facts.toggle) facts.toggleState = number(kToggleState);
  facts.selection = flag(kIsSelectionAvailable).value_or(false);
  facts.expandCollapse = flag(kIsExpandCollapseAvailable).value_or(false);
  facts.rangeValue = flag(kIsRangeValueAvailable).value_or(false);
  Answered();
  return facts;
}

AccessibilityReport ReadNow(const AccessibleQuery& query, Clock::time_point deadline) {
  AccessibilityReport report;
  // The action runs first, so the reads after it see its effect.
  if (query.defaultAction) {
    report.actionDone = DoDefaultAction(query, *query.defaultAction);
    Answered();
  }
  if (query.point) {
    ResolvedObject resolved = ObjectAtPoint(*query.point);
    if (resolved.object)
      report.atPoint = ReadNode(resolved.object.get(), resolved.childId, query, deadline);
  }
  if (query.clientAndWindow && query.window) {
    for (LONG objectId : {OBJID_CLIENT, OBJID_WINDOW}) {
      ResolvedObject resolved = ObjectOfWindow(query.window, objectId);
      if (!resolved.object) continue;
      AccessibleNode node = ReadNode(resolved.object.get(), CHILDID_SELF, query, deadline);
      // The client object is kept whenever it exists; the window object is kept only when it
      // reports a role or name.
      if (objectId == OBJID_CLIENT)
        report.client = std::move(node);
      else if (Answers(node))
        report.window = std::move(node);
    }
  }
  HWND automationWindow = query.window;
  // Automation is read for the query's window or, without one, for the window under the point.
  if (!automationWindow && query.point) automationWindow = ::WindowFromPoint(*query.point);
  if (query.automation && automationWindow) report.automation = ReadAutomation(automationWindow);
  return report;
}

// The threads whose windows a read given up on still waits for.
std::mutex g_silentMutex;
// Thread IDs of programs that an abandoned read is still waiting on. Abandon inserts them, and the
// worker erases its own when it finishes.
std::set<DWORD> g_silentThreads;

DWORD TargetThread(const AccessibleQuery& query) {
  HWND window = query.window;
  if (!window && query.point) window = ::WindowFromPoint(*query.point);
  // With neither a window nor a point the target is 0, and the silent set is never consulted.
  return window ? ::GetWindowThreadProcessId(window, nullptr) : 0;
}

}  // namespace

// Owned jointly by the returned read and the worker lambda, so the worker can finish after the
// caller lets go. lastAnswer is atomic because the worker stamps it without the mutex.
struct AccessibleRead::Shared {
  std::mutex mutex;
  std::condition_variable ended;
  std::atomic<int64_t> lastAnswer{0};
  int64_t started = 0;
  bool done = false;
  bool abandoned = false;
  DWORD targetThread = 0;
  AccessibilityReport report;
};

bool AccessibleThreadSilent(DWORD threadId) {
  std::lock_guard lock(g_silentMutex);
  return g_silentThreads.count(threadId) != 0;
}

std::shared_ptr<AccessibleRead> AccessibleRead::Start(const AccessibleQuery& query, HWND notify,
                                                      UINT message) {
  auto shared = std::make_shared<Shared>();
  auto read = std::make_shared<AccessibleRead>(shared);
  shared->targetThread = TargetThread(query);
  shared->started = NowMs();
  // The silence clock starts at the start time, not at 0.
  shared->lastAnswer.store(shared->started);
  // The read's address goes out in lParam, so the notified window can tell which read ended.
  const LPARAM tag = reinterpret_cast<LPARAM>(read.get());
  if (shared->targetThread && AccessibleThreadSilent(shared->targetThread)) {
    // Still waiting for this program from an earlier read: no second thread.
    shared->report.answered = false;
    shared->done = true;
    if (notify) ::PostMessageW(notify, message, 0, tag);
    return read;
  }
  auto work = [shared, query, notify, message, tag] {
    // The deadline bounds only the walks over children; single calls into the other program are
    // not cut off.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kAccessibleListBudgetMs);
    t_lastAnswer = &shared->lastAnswer;
    AccessibilityReport report;
    {
      // Initialization is counted as paired whenever it succeeded, including S_FALSE, and only
      // then uninitialized. The library stays loaded for the whole read.
      const HRESULT apartment = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
      // Our own start (the apartment, the library's first load) is not the
      // other program's silence: its clock starts after them.
      const HMODULE library = ::LoadLibraryW(L"oleacc.dll");
      Answered();
      report = ReadNow(query, deadline);
      if (library) ::FreeLibrary(library);
      if (SUCCEEDED(apartment)) ::CoUninitialize();
    }
    {
      std::lock_guard lock(shared->mutex);
      shared->report = std::move(report);
      shared->done = true;
      // Erasing the target under the read's mutex means an Abandon that lost the race has already
      // inserted it. The program's thread is then read again by later reads.
      if (shared->abandoned) {
        std::lock_guard silent(g_silentMutex);
        g_silentThreads.erase(shared->targetThread);
      }
    }
    // Waiters are woken after the lock is released, and the window is notified last.
    shared->ended.notify_all();
    if (notify) ::PostMessageW(notify, message, 0, tag);
  };
  try {
    // The detached thread holds its own copy of the Shared block and the query.
    std::thread(std::move(work)).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the read ends unanswered rather than on this thread.
    shared->report.answered = false;
    shared->done = true;
    if (notify) ::PostMessageW(notify, message, 0, tag);
  }
  return read;
}

// Overdue when the program has been silent longer than quietMs, or when the whole read has run
// past the budget plus quietMs. For example, with quietMs 2000, a last answer 2500 ms ago is
// overdue even if the read started recently.
bool AccessibleRead::Overdue(DWORD quietMs) const {
  const int64_t now = NowMs();
  return now - shared_->lastAnswer.load() > quietMs ||
         now - shared_->started > static_cast<int64_t>(kAccessibleListBudgetMs) + quietMs;
}

std::optional<AccessibilityReport> AccessibleRead::Wait(DWORD timeoutMs) {
  std::unique_lock lock(shared_->mutex);
  // No report on timeout; otherwise a copy of the finished report.
  if (!shared_->ended.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [this] { return shared_->done; }))
    return std::nullopt;
  return shared_->report;
}

bool AccessibleRead::Abandon() {
  std::lock_guard lock(shared_->mutex);
  // A finished read cannot be abandoned. Otherwise the target thread enters the silent set once.
  if (shared_->done) return false;
  if (!shared_->abandoned && shared_->targetThread) {
    std::lock_guard silent(g_silentMutex);
    g_silentThreads.insert(shared_->targetThread);
  }
  shared_->abandoned = true;
  return true;
}

AccessibilityReport ReadAccessibility(const AccessibleQuery& query, DWORD timeoutMs) {
  std::shared_ptr<AccessibleRead> read = AccessibleRead::Start(query);
  // The loop polls in 50 ms steps, and timeoutMs serves as the quiet time. A program that keeps
  // answering can take up to the budget plus timeoutMs.
  for (;;) {
    if (std::optional<AccessibilityReport> report = read->Wait(50)) return *report;
    if (read->Overdue(timeoutMs)) break;
  }
  // It may have ended between the two.
  if (!read->Abandon()) return *read->Wait(0);
  AccessibilityReport silent;
  silent.answered = false;
  return silent;
}

}  // namespace quilbo
