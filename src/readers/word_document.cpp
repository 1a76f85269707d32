/*
 * Finds the running word processor's automation object and asks it for its active document. It
 * then takes that document's data in the format registered as "Rich Text Format" and copies the
 * bytes out of the global memory block. A failure at each step gives either an empty result or one
 * marked Failed, as the header sets out.
 */
#include "readers/word_document.h"

#include <windows.h>

#include <objbase.h>
#include <oleauto.h>

#include <cstring>

#include "win/com.h"

namespace quilbo::readers {

namespace {

// The word processor's application interface.
constexpr GUID kWordApplication = {
    0x00020970, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Reads the ActiveDocument property by late binding. Any failure, or a result that is no object,
// gives an empty pointer.
win::ComPtr<IDispatch> ActiveDocument(IDispatch* application) {
  win::ComPtr<IDispatch> document;
  // GetIDsOfNames takes non-const strings, hence the writable copy.
  wchar_t name[] = L"ActiveDocument";
  LPOLESTR names[] = {name};
  DISPID id = 0;
  if (FAILED(application->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)))
    return document;
  DISPPARAMS none{};
  VARIANT result;
  VariantInit(&result);
  if (SUCCEEDED(application->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                                    &result, nullptr, nullptr)) &&
      (result.vt == VT_DISPATCH || result.vt == VT_UNKNOWN) && result.punkVal)
    result.punkVal->QueryInterface(IID_IDispatch, document.put_void());
  // Releases what the property returned; document holds its own reference from QueryInterface.
  VariantClear(&result);
  return document;
}

// The first format the object names "Rich Text Format"; an error while
// enumerating counts as no match.
bool FindRichText(IDataObject* data, FORMATETC& found) {
  win::ComPtr<IEnumFORMATETC> formats;
  if (FAILED(data->EnumFormatEtc(DATADIR_GET, formats.put())) || !formats) return false;
  FORMATETC format{};
  ULONG fetched = 0;
  // Formats are fetched one at a time; checking fetched guards against S_OK with nothing returned.
  while (formats->Next(1, &format, &fetched) == S_OK && fetched == 1) {
    wchar_t name[255] = {};
    // Standard formats have no registered name, so the call gives 0 for them and they never match.
    const int length = GetClipboardFormatNameW(format.cfFormat, name, 255);
    if (length > 0 && std::wstring(name, length) == L"Rich Text Format") {
      found = format;
      return true;
    }
    // The target-device block of each rejected format is freed here; the matched one is left for
    // the caller to free.
    if (format.ptd) CoTaskMemFree(format.ptd);
  }
  return false;
}

}  // namespace

WordRtf ReadWordRtf() {
  // COM stays initialised for the whole read, including ReadRtfFromWord.
  win::ComScope com;
  CLSID word{};
  win::ComPtr<IUnknown> running;
  if (FAILED(CLSIDFromProgID(L"Word.Application", &word)) ||
      FAILED(GetActiveObject(word, nullptr, running.put())) || !running)
    return {{}, true};
  return ReadRtfFromWord(running.get());
}

WordRtf ReadRtfFromWord(IUnknown* running) {
  win::ComPtr<IDispatch> application;
  // An object without the application interface gives an empty text, not a failure.
  if (FAILED(running->QueryInterface(kWordApplication, application.put_void())) || !application)
    return {};
  win::ComPtr<IDispatch> document = ActiveDocument(application.get());
  win::ComPtr<IDataObject> data;
  if (!document || FAILED(document->QueryInterface(IID_IDataObject, data.put_void())) || !data)
    return {{}, true};
  FORMATETC format{};
  // No rich-text format gives an empty text, not a failure.
  if (!FindRichText(data.get(), format)) return {};
  STGMEDIUM medium{};
  const HRESULT got = data->GetData(&format, &medium);
  // Freed whether or not GetData succeeded, so no path keeps it.
  if (format.ptd) CoTaskMemFree(format.ptd);
  if (FAILED(got)) return {{}, true};
  WordRtf result;
  if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
    if (const char* text = static_cast<const char*>(GlobalLock(medium.hGlobal))) {
      // Zero-terminated, but never beyond the block the object handed over.
      const size_t size = GlobalSize(medium.hGlobal);
      // strnlen stops at the first zero or at the block's size, whichever comes first.
      result.Rtf.assign(text, strnlen(text, size));
      GlobalUnlock(medium.hGlobal);
    }
  } else {
    // Data in any medium other than a global memory block counts as a failure.
    result.Failed = true;
  }
  ReleaseStgMedium(&medium);
  return result;
}

}  // namespace quilbo::readers
