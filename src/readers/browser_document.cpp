/*
 * Reaches an embedded browser's document through the registered HTML-object message and oleacc's
 * ObjectFromLresult, then reads it by member name through IDispatch. GetBrowserFromWindow turns a
 * window into the browser object. ReadDocumentSource saves the document into a memory stream and
 * decodes the bytes. ReadElementAt asks the document for the element at a point and reads a fixed
 * list of its properties. Object reads answer an empty pointer on failure, while text and number
 * reads throw EOSError.
 */
#include "readers/browser_document.h"

#include <objbase.h>
#include <ocidl.h>
#include <oleacc.h>
#include <servprov.h>

#include <cstring>
#include <stdexcept>

#include "core/window_system.h"
#include "portable/control_classes.h"
#include "readers/process_memory.h"
#include "win/handles.h"
#include "win/unicode.h"

namespace quilbo::readers {

namespace {

// {332C4425-26CB-11D0-B483-00C04FD90119}: the HTML document's interface.
constexpr GUID kHtmlDocument2 = {
    0x332c4425, 0x26cb, 0x11d0, {0xb4, 0x83, 0x00, 0xc0, 0x4f, 0xd9, 0x01, 0x19}};
// The browser application service and the browser's interface.
constexpr GUID kWebBrowserApp = {
    0x0002df05, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kWebBrowser2 = {
    0xd30c1661, 0xcdaf, 0x11d0, {0x8a, 0x3e, 0x00, 0xc0, 0x4f, 0xc9, 0xe2, 0x6e}};

// Owns one VARIANT, initialized on construction and cleared on destruction, so a BSTR or interface
// a call put there is released once. Copying is deleted for that reason, and operator& hands the
// raw VARIANT to Win32 calls.
class Variant {
 public:
  Variant() { VariantInit(&value_); }
  ~Variant() { VariantClear(&value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  VARIANT* operator&() { return &value_; }
  const VARIANT& get() const { return value_; }

 private:
  VARIANT value_;
};

// A member of an automation object by name: a property read or a method
// call with integer arguments (given in their natural order).
HRESULT Call(IDispatch* object, const wchar_t* name, WORD kind, Variant& result,
             std::initializer_list<long> arguments = {}) {
  // GetIDsOfNames takes a non-const name array, so the name is first copied into a buffer of our
  // own.
  std::wstring member = name;
  LPOLESTR names[] = {member.data()};
  DISPID id = 0;
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  std::vector<VARIANTARG> args(arguments.size());
  size_t k = args.size();
  // DISPPARAMS lists arguments in reverse: for {x, y}, x goes to args[1] and y to args[0]. VT_I4
  // values hold nothing to free, so no VariantClear is needed.
  for (long argument : arguments) {  // automation takes them last first
    VariantInit(&args[--k]);
    args[k].vt = VT_I4;
    args[k].lVal = argument;
  }
  DISPPARAMS parameters{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &parameters, &result, nullptr,
                        nullptr);
}

[[noreturn]] void Raise(const wchar_t* member, HRESULT hr) {
  throw EOSError(("IDispatch " + win::Narrow(member)).c_str(), static_cast<DWORD>(hr));
}

win::ComPtr<IDispatch> ObjectMember(IDispatch* object, const wchar_t* name,
                                    std::initializer_list<long> arguments = {}) {
  Variant result;
  // Any argument makes it a method call; none makes it a property read. A failed call answers an
  // empty pointer instead of throwing.
  const WORD kind = arguments.size() ? DISPATCH_METHOD : DISPATCH_PROPERTYGET;
  win::ComPtr<IDispatch> member;
  if (FAILED(Call(object, name, kind, result, arguments))) return member;
  const VARIANT& value = result.get();
  // Only a non-null object result is kept, through its IDispatch. The Variant releases the
  // result's own reference; `member` holds the one QueryInterface added.
  if ((value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) && value.punkVal)
    value.punkVal->QueryInterface(IID_IDispatch, member.put_void());
  return member;
}

// A property (or a method without arguments) as text; a failing read throws.
std::wstring TextMember(IDispatch* object, const wchar_t* name, WORD kind = DISPATCH_PROPERTYGET) {
  Variant result;
  const HRESULT hr = Call(object, name, kind, result);
  if (FAILED(hr)) Raise(name, hr);
  Variant text;
  // A failing Invoke throws. An empty or null value, or one that does not convert to a string,
  // reads as an empty text.
  if (result.get().vt == VT_EMPTY || result.get().vt == VT_NULL) return {};
  if (FAILED(VariantChangeType(&text, &result, 0, VT_BSTR))) return {};
  const BSTR value = text.get().bstrVal;
  return value ? std::wstring(value, SysStringLen(value)) : std::wstring();
}

long NumberMember(IDispatch* object, const wchar_t* name) {
  Variant result;
  const HRESULT hr = Call(object, name, DISPATCH_PROPERTYGET, result);
  if (FAILED(hr)) Raise(name, hr);
  Variant number;
  if (FAILED(VariantChangeType(&number, &result, 0, VT_I4))) return 0;
  return number.get().lVal;
}

win::ComPtr<IDispatch> DocumentOf(IDispatch* browser) { return ObjectMember(browser, L"Document"); }

std::wstring DecodeSource(const std::string& bytes) {
  // Bytes that start with FF FE, the UTF-16 little-endian byte order mark, are copied as wide
  // characters after the mark. An odd last byte is dropped: 7 bytes give (7 - 2) / 2 = 2
  // characters.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::wstring text((bytes.size() - 2) / 2, L'\0');
    std::memcpy(text.data(), bytes.data() + 2, text.size() * 2);
    return text;
  }
  // With MB_ERR_INVALID_CHARS the size query returns 0 for any invalid UTF-8 sequence. Only valid
  // UTF-8, or no bytes at all, go through win::Widen; the rest go through win::FromAnsi.
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                         static_cast<int>(bytes.size()), nullptr, 0);
  if (length > 0 || bytes.empty()) return win::Widen(bytes);
  return win::FromAnsi(bytes);
}

}  // namespace

HRESULT GetBrowserFromWindow(HWND window, win::ComPtr<IDispatch>& browser) {
  browser.reset();
  // oleacc.dll is loaded on demand and ObjectFromLresult is looked up in it. If either is missing,
  // the call answers E_NOINTERFACE before any message is sent.
  win::UniqueModule library(LoadLibraryW(L"oleacc.dll"));
  using ObjectFromLresultFunction = HRESULT(WINAPI*)(LRESULT, REFIID, WPARAM, void**);
  auto objectFromLresult =
      library ? reinterpret_cast<ObjectFromLresultFunction>(
                    reinterpret_cast<void*>(GetProcAddress(library.get(), "ObjectFromLresult")))
              : nullptr;
  if (!objectFromLresult) return E_NOINTERFACE;
  const UINT message = RegisterWindowMessageW(L"WM_HTML_GETOBJECT");
  DWORD_PTR answer = 0;
  // The window's answer to the registered message is what ObjectFromLresult turns into the
  // document. The send is bounded by kCloseTimeoutMs.
  SendWithTimeout(window, message, 0, 0, kCloseTimeoutMs, &answer);
  win::ComPtr<IDispatch> document;
  const HRESULT hr =
      objectFromLresult(static_cast<LRESULT>(answer), kHtmlDocument2, 0, document.put_void());
  if (FAILED(hr) || !document) return FAILED(hr) ? hr : E_NOINTERFACE;
  // The browser is reached from the document's parentWindow through its service provider. A
  // failing step leaves `browser` empty while hr still reports the document's success, so callers
  // check both.
  win::ComPtr<IDispatch> parentWindow = ObjectMember(document.get(), L"parentWindow");
  win::ComPtr<IServiceProvider> services;
  if (parentWindow) parentWindow->QueryInterface(IID_IServiceProvider, services.put_void());
  if (services) services->QueryService(kWebBrowserApp, kWebBrowser2, browser.put_void());
  return hr;
}

std::wstring ReadDocumentSource(IDispatch* browser) {
  win::ComPtr<IDispatch> document = DocumentOf(browser);
  win::ComPtr<IPersistStreamInit> persist;
  if (!document || FAILED(document->QueryInterface(IID_IPersistStreamInit, persist.put_void())))
    return {};
  win::ComPtr<IStream> stream;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put())) ||
      FAILED(persist->Save(stream.get(), TRUE)))
    return {};
  HGLOBAL memory = nullptr;
  STATSTG stat{};
  // Stat gives the number of bytes Save wrote. The global block alone does not tell this, since it
  // can be larger.
  if (FAILED(GetHGlobalFromStream(stream.get(), &memory)) ||
      FAILED(stream->Stat(&stat, STATFLAG_NONAME)))
    return {};
  std::string bytes;
  if (const char* data = static_cast<const char*>(GlobalLock(memory))) {
    bytes.assign(data, static_cast<size_t>(stat.cbSize.QuadPart));
    GlobalUnlock(memory);
  }
  return win::Widen(DocumentSourceLineBreaks(win::Narrow(DecodeSource(bytes))));
}

std::optional<std::wstring> ShowDocumentSource(HWND window) {
  win::ComScope com;
  win::ComPtr<IDispatch> browser;
  if (GetBrowserFromWindow(window, browser) != S_OK || !browser) return std::nullopt;
  return ReadDocumentSource(browser.get());
}

std::optional<ElementPropertyRows> ReadElementAt(HWND window, POINT client) {
  win::ComScope com;
  win::ComPtr<IDispatch> browser;
  if (GetBrowserFromWindow(window, browser) != S_OK || !browser) return std::nullopt;
  win::ComPtr<IDispatch> document = DocumentOf(browser.get());
  if (!document) return std::nullopt;
  // The client coordinates go as two integer arguments, so this is a method call. No element at
  // the point gives no rows.
  win::ComPtr<IDispatch> element =
      ObjectMember(document.get(), L"elementFromPoint", {client.x, client.y});
  if (!element) return std::nullopt;
  IDispatch* e = element.get();
  win::ComPtr<IDispatch> style = ObjectMember(e, L"style");
  // Without a style object, its two rows stay empty. Each TextMember throws on a failed read, so
  // one property the element cannot give ends the whole call with an exception.
  ElementPropertyRows rows = {
      {L"innerHTML:", TextMember(e, L"innerHTML")},
      {L"outerHTML:", TextMember(e, L"outerHTML")},
      {L"Id:", TextMember(e, L"id")},
      {L"innerText:", TextMember(e, L"innerText")},
      {L"className:", TextMember(e, L"className")},
      {L"tagName:", TextMember(e, L"tagName")},
      {L"style.fontFamily:", style ? TextMember(style.get(), L"fontFamily") : L""},
      {L"tyle.font:", style ? TextMember(style.get(), L"font") : L""},
      {L"title", TextMember(e, L"title")},
      {L"toString", TextMember(e, L"toString", DISPATCH_METHOD)},
      {L"lang", TextMember(e, L"lang")},
  };
  // Joined as left,top,width,height, for example "10,20,300,40"; a value that does not convert
  // shows as 0.
  rows.emplace_back(L"Offsets", std::to_wstring(NumberMember(e, L"offsetLeft")) + L"," +
                                    std::to_wstring(NumberMember(e, L"offsetTop")) + L"," +
                                    std::to_wstring(NumberMember(e, L"offsetWidth")) + L"," +
                                    std::to_wstring(NumberMember(e, L"offsetHeight")));
  return rows;
}

}  // namespace quilbo::readers
