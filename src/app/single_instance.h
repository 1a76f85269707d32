#pragma once
// One instance per logon session: the first start owns a named block holding
// its main thread's ID; a later start hands its parameters to the first
// instance's main window in a WM_COPYDATA message and ends.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quilbo {

inline constexpr wchar_t kInstanceBlockName[] = L"{0F1056F5-F771-4D1C-8A4C-M5AD241F492D}";

class THandledObject {
 public:
  THandledObject() = default;
  THandledObject(const THandledObject&) = delete;
  THandledObject& operator=(const THandledObject&) = delete;
  virtual ~THandledObject();
  HANDLE Handle() const { return FHandle; }

 protected:
  HANDLE FHandle = nullptr;
};

// A named block of memory shared between processes.
class TSharedMem : public THandledObject {
 public:
  // Throws std::runtime_error "Error creating shared memory <name> (<code>)".
  TSharedMem(const std::wstring& name, uint32_t size);
  ~TSharedMem() override;

  const std::wstring& Name() const { return FName; }
  uint32_t Size() const { return FSize; }
  bool Created() const { return FCreated; }
  void* Buffer() const { return FBuffer; }

 private:
  std::wstring FName;
  uint32_t FSize = 0;
  bool FCreated = false;
  void* FBuffer = nullptr;
};

using ParameterHandler = std::function<void(const std::wstring&)>;

// True when another instance owns the block (and has been handed this start's
// parameters when there are any). Call once, before any window exists.
bool AlreadyRunning(const std::wstring& name, const std::wstring& mainFormClass,
                    bool sendParameters, bool sessionLocal);
// The same with the parameters to hand over given instead of this process's own.
bool AlreadyRunning(const std::wstring& name, const std::wstring& mainFormClass,
                    bool sendParameters, bool sessionLocal,
                    const std::vector<std::wstring>& parameters);

// The parameters of this process, ParamStr(1) .. ParamStr(ParamCount).
std::vector<std::wstring> CommandLineParameters();

void ProcessCopyDataParameters(const COPYDATASTRUCT& data, const ParameterHandler& onParameter);
void ProcessCommandLineParameters(const ParameterHandler& onParameter);

}  // namespace quilbo
