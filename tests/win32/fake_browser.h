/*
 * Stands in for a browser inside the test's own process: a top-level window of the browser's class
 * answers the registered WM_HTML_GETOBJECT message by handing out a FakePage's document through
 * LresultFromObject. Each object of the page is a FakeObject whose automation members are a table
 * from name to callback, so a reader's GetIDsOfNames and Invoke calls land in those callbacks. The
 * page links its objects so a reader can go from the document to its parent window, from that
 * window's service provider to the browser, and from the browser back to the document, and can ask
 * the document for the element at a point. CreateFakeBrowserWindow sets g_page, which the window
 * procedure reads on every request; while it is null the window answers like an ordinary one.
 */
#pragma once
// A browser of our own for the tests: a window of the browser's class in the
// test's process that answers WM_HTML_GETOBJECT with document, window,
// browser, element and style objects built from what the readers expect.
#include <windows.h>

#include <oaidl.h>
#include <ocidl.h>
#include <oleacc.h>
#include <servprov.h>

#include <functional>
#include <iterator>
#include <map>
#include <string>

namespace quilbo::test {

// QueryInterface answers this as another name for the IDispatch side, and the window procedure
// passes it to LresultFromObject as the interface the document is handed out under.
inline constexpr GUID kHtmlDocument2 = {
    0x332c4425, 0x26cb, 0x11d0, {0xb4, 0x83, 0x00, 0xc0, 0x4f, 0xd9, 0x01, 0x19}};
// Together with kWebBrowser2, this is the only service and interface pair that QueryService
// answers; any other pair gets E_NOINTERFACE and a null result.
inline constexpr GUID kWebBrowserApp = {
    0x0002df05, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr GUID kWebBrowser2 = {
    0xd30c1661, 0xcdaf, 0x11d0, {0x8a, 0x3e, 0x00, 0xc0, 0x4f, 0xc9, 0xe2, 0x6e}};

// An automation object whose members are a table of answers. It may also
// save a document source and provide the browser service.
class FakeObject : public IDispatch, public IPersistStreamInit, public IServiceProvider {
 public:
  using Member = std::function<void(DISPPARAMS*, VARIANT*)>;
  // The map is sorted by name. GetIDsOfNames hands out a member's 1-based position in that order
  // as its DISPID, and Invoke walks back to the same position, so the table must not change
  // between the two calls.
  std::map<std::wstring, Member> members;
  std::string source;            // saved by IPersistStreamInit when set
  IDispatch* browser = nullptr;  // served by IServiceProvider when set

  void Text(const std::wstring& name, const std::wstring& value) {
    members[name] = [value](DISPPARAMS*, VARIANT* result) {
      result->vt = VT_BSTR;
      result->bstrVal = SysAllocString(value.c_str());
    };
  }
  void Number(const std::wstring& name, long value) {
    members[name] = [value](DISPPARAMS*, VARIANT* result) {
      result->vt = VT_I4;
      result->lVal = value;
    };
  }
  void Object(const std::wstring& name, IDispatch* value) {
    members[name] = [value](DISPPARAMS*, VARIANT* result) {
      result->vt = VT_DISPATCH;
      result->pdispVal = value;
      value->AddRef();
    };
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    // The extra interfaces are offered only while their data is set: persistence needs a non-empty
    // source and the service provider needs a browser. In FakePage that means only the document
    // can be saved and only the window can serve the browser.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == kHtmlDocument2)
      *out = static_cast<IDispatch*>(this);
    else if ((iid == IID_IPersistStreamInit || iid == IID_IPersist) && !source.empty())
      *out = static_cast<IPersistStreamInit*>(this);
    else if (iid == IID_IServiceProvider && browser)
      *out = static_cast<IServiceProvider*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  // No count is kept. The objects live as long as the FakePage that holds them, and the numbers
  // returned here carry no meaning.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return *count = 0, S_OK; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID,
                                          DISPID* ids) override {
    // For members font and fontFamily the map puts font first, so font gets DISPID 1 and
    // fontFamily gets 2.
    int id = 1;
    for (const auto& entry : members) {
      if (entry.first == names[0]) return *ids = id, S_OK;
      ++id;
    }
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO*, UINT*) override {
    auto entry = members.begin();
    std::advance(entry, id - 1);
    // The result is cleared first; the member's callback then sets both its type and its value.
    VariantInit(result);
    entry->second(parameters, result);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetClassID(CLSID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Load(IStream*) override { return E_NOTIMPL; }
  // Writes the source's bytes as they are, with no terminator, and returns whatever result the
  // stream's Write gives.
  HRESULT STDMETHODCALLTYPE Save(IStream* stream, BOOL) override {
    ULONG written = 0;
    return stream->Write(source.data(), static_cast<ULONG>(source.size()), &written);
  }
  HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitNew() override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE QueryService(REFGUID service, REFIID iid, void** out) override {
    if (service != kWebBrowserApp || iid != kWebBrowser2) return *out = nullptr, E_NOINTERFACE;
    browser->AddRef();
    *out = browser;
    return S_OK;
  }
};

// The page: a link at the top left of its offset parent, 100 x 20 pixels.
struct FakePage {
  FakeObject document, window, browser, link, style;
  FakePage() {
    style.Text(L"fontFamily", L"Arial");
    style.Text(L"font", L"10pt Arial");
    link.Text(L"innerHTML", L"Home");
    link.Text(L"outerHTML", L"<A id=home class=nav title=Start href=\"http://example/\">Home</A>");
    link.Text(L"id", L"home");
    link.Text(L"innerText", L"Home");
    link.Text(L"className", L"nav");
    link.Text(L"tagName", L"A");
    link.Object(L"style", &style);
    link.Text(L"title", L"Start");
    link.Text(L"toString", L"http://example/");
    link.Text(L"lang", L"de");
    link.Number(L"offsetLeft", 0);
    link.Number(L"offsetTop", 0);
    link.Number(L"offsetWidth", 100);
    link.Number(L"offsetHeight", 20);
    // Only the point (30, 10) holds the link.
    document.members[L"elementFromPoint"] = [this](DISPPARAMS* parameters, VARIANT* result) {
      // Arguments arrive last first: y, then x.
      const long y = parameters->rgvarg[0].lVal;
      const long x = parameters->rgvarg[1].lVal;
      if (x == 30 && y == 10) {
        result->vt = VT_DISPATCH;
        result->pdispVal = &link;
      } else {
        result->vt = VT_NULL;
      }
    };
    document.Object(L"parentWindow", &window);
    document.source = "<html>\n\t<body>Home</body>\n</html>";
    // Only the window is given a browser, so it alone answers IServiceProvider. The browser's
    // Document member leads back to this same document.
    window.browser = &browser;
    browser.Object(L"Document", &document);
  }
};

// Holds a raw pointer that every WM_HTML_GETOBJECT reads. The page must outlive the window or be
// cleared first, as the menu test does before it destroys its browser window.
inline FakePage* g_page = nullptr;

inline LRESULT CALLBACK BrowserWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Registered on the first message that reaches the procedure. Every caller that registers this
  // name gets the same number, and that is how the readers' request is recognised.
  static const UINT getObject = RegisterWindowMessageW(L"WM_HTML_GETOBJECT");
  if (message == getObject && g_page)
    return LresultFromObject(kHtmlDocument2, wParam, static_cast<IDispatch*>(&g_page->document));
  return DefWindowProcW(window, message, wParam, lParam);
}

// Creates the browser window showing `page` (class "Internet Explorer_Server").
inline HWND CreateFakeBrowserWindow(FakePage& page, DWORD style, RECT place) {
  // On a second call the class already exists, so RegisterClassW fails and the existing class,
  // which has the same procedure, is used.
  WNDCLASSW browserClass{};
  browserClass.lpfnWndProc = BrowserWindowProc;
  browserClass.hInstance = GetModuleHandleW(nullptr);
  browserClass.lpszClassName = L"Internet Explorer_Server";
  RegisterClassW(&browserClass);
  // Set before creation so the window can answer while it is being made. A later call points every
  // window of this class at the newer page.
  g_page = &page;
  // The window is top-level with no parent, and the RECT's corners become its position and size:
  // {1050, 880, 1250, 980} gives a 200 x 100 window at (1050, 880).
  return CreateWindowExW(0, L"Internet Explorer_Server", L"", style, place.left, place.top,
                         place.right - place.left, place.bottom - place.top, nullptr, nullptr,
                         nullptr, nullptr);
}

}  // namespace quilbo::test
