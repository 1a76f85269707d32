/*
 * Lets only one instance run per shared name. The first start creates a four-byte named file
 * mapping and stores its thread ID there. A later start finds the mapping already made, looks on
 * that thread for a window of the main form's class, and hands its parameters over in one
 * WM_COPYDATA message. The mapping object stays in a global until the process ends, which keeps
 * the name alive for later starts. On the receiving side, ProcessCopyDataParameters unpacks that
 * message, and ProcessCommandLineParameters feeds the first instance its own parameters through
 * the same kind of handler.
 */
#include "app/single_instance.h"

#include <shellapi.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "core/system_facts.h"
#include "core/window_data.h"
#include "portable/parameter_message.h"
#include "win/unicode.h"

namespace quilbo {

namespace {

// Lives until the program ends, so the block outlasts every later start's look-up.
std::unique_ptr<TSharedMem> g_instanceBlock;

// Up to 11 searches with a one-second pause between them, so a later start waits about ten seconds
// for the first instance's window to appear.
constexpr int kSendAttempts = 11;
constexpr DWORD kRetryDelayMs = 1000;
// A hung first instance must not keep the second start alive for ever.
constexpr UINT kCopyDataTimeoutMs = 5000;

struct TEnumhelper {
  std::wstring ClassName;
  HWND Found = nullptr;
};

// Returning FALSE stops the enumeration at the first window whose class matches, ignoring case.
BOOL CALLBACK FindMainForm(HWND hwnd, LPARAM lParam) {
  auto* helper = reinterpret_cast<TEnumhelper*>(lParam);
  wchar_t className[128] = {};
  ::GetClassNameW(hwnd, className, 128);
  if (::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, className, -1,
                       helper->ClassName.c_str(), -1) == CSTR_EQUAL) {
    helper->Found = hwnd;
    return FALSE;
  }
  return TRUE;
}

void SendParametersToFirstInstance(DWORD firstThread, const std::wstring& mainFormClass,
                                   const std::vector<std::wstring>& parameters) {
  std::vector<std::string> utf8;
  for (const auto& p : parameters) utf8.push_back(win::Narrow(p));
  std::string text = BuildParameterText(utf8);

  for (int attempt = 0; attempt < kSendAttempts; ++attempt) {
    TEnumhelper helper{mainFormClass, nullptr};
    ::EnumThreadWindows(firstThread, &FindMainForm, reinterpret_cast<LPARAM>(&helper));
    if (helper.Found) {
      COPYDATASTRUCT data{};
      // dwData carries the parameter count for splitting on receipt, and cbData includes the
      // terminating zero.
      data.dwData = parameters.size();
      data.cbData = static_cast<DWORD>(text.size() + 1);
      data.lpData = text.data();
      ::SendMessageTimeoutW(helper.Found, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                            SMTO_ABORTIFHUNG, kCopyDataTimeoutMs, nullptr);
      // One send is made, whatever its result. Either way, the window is brought forward and
      // restored, and no further attempt follows.
      ForceForegroundWindow(helper.Found);
      ::ShowWindowAsync(helper.Found, SW_RESTORE);
      return;
    }
    if (attempt + 1 < kSendAttempts) ::Sleep(kRetryDelayMs);
  }
}

}  // namespace

THandledObject::~THandledObject() {
  if (FHandle) ::CloseHandle(FHandle);
}

TSharedMem::TSharedMem(const std::wstring& name, uint32_t size) : FName(name), FSize(size) {
  FHandle = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size,
                                 name.c_str());
  // Read straight after the create call: zero means a new mapping, while an existing mapping
  // leaves ERROR_ALREADY_EXISTS.
  FCreated = ::GetLastError() == 0;
  if (FHandle) FBuffer = ::MapViewOfFile(FHandle, FILE_MAP_WRITE, 0, 0, size);
  if (!FHandle || !FBuffer) {
    DWORD error = ::GetLastError();
    throw std::runtime_error("Error creating shared memory " + win::Narrow(name) + " (" +
                             std::to_string(error) + ")");
  }
}

TSharedMem::~TSharedMem() {
  if (FBuffer) ::UnmapViewOfFile(FBuffer);
}

std::vector<std::wstring> CommandLineParameters() {
  int argc = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  std::vector<std::wstring> parameters;
  if (!argv) return parameters;
  for (int i = 1; i < argc; ++i) parameters.emplace_back(argv[i]);
  ::LocalFree(argv);
  return parameters;
}

bool AlreadyRunning(const std::wstring& name, const std::wstring& mainFormClass,
                    bool sendParameters, bool sessionLocal) {
  return AlreadyRunning(name, mainFormClass, sendParameters, sessionLocal, CommandLineParameters());
}

bool AlreadyRunning(const std::wstring& name, const std::wstring& mainFormClass,
                    bool sendParameters, bool sessionLocal,
                    const std::vector<std::wstring>& parameters) {
  if (g_instanceBlock) throw std::logic_error("Do not call AlreadyRunning more than once!");

  std::wstring blockName = name;
  if (!sessionLocal) blockName = L"Global\\" + name;

  g_instanceBlock = std::make_unique<TSharedMem>(blockName, 4);
  auto* firstThread = static_cast<volatile uint32_t*>(g_instanceBlock->Buffer());
  if (g_instanceBlock->Created()) {
    *firstThread = ::GetCurrentThreadId();
    return false;
  }

  // Nothing is sent without a class, without parameters, or with sending turned off. The start
  // still counts as a second one.
  if (sendParameters && !mainFormClass.empty() && !parameters.empty())
    SendParametersToFirstInstance(*firstThread, mainFormClass, parameters);
  return true;
}

void ProcessCopyDataParameters(const COPYDATASTRUCT& data, const ParameterHandler& onParameter) {
  if (!onParameter) throw std::logic_error("OnParameter cannot be nil");
  // The block comes from another process: never read past cbData, whether or
  // not the sender put the terminating zero inside it.
  const char* bytes = static_cast<const char*>(data.lpData);
  size_t length = bytes ? ::strnlen(bytes, data.cbData) : 0;
  std::string text(bytes ? bytes : "", length);
  for (const auto& parameter : SplitParameterText(data.dwData, text))
    onParameter(win::Widen(parameter));
}

void ProcessCommandLineParameters(const ParameterHandler& onParameter) {
  if (!onParameter) throw std::logic_error("OnParameter cannot be nil");
  for (const auto& parameter : CommandLineParameters()) onParameter(parameter);
}

}  // namespace quilbo
