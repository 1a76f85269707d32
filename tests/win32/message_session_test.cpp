// The message log's sessions seen from Quilbo's side: its own windows are
// never hooked, and a hook library that speaks another protocol refuses the
// session instead of writing records that would be misread.
#include <gtest/gtest.h>
#include <windows.h>

#include "messages/message_session.h"
#include "portable/hook_board.h"
#include "support/fixture_process.h"
#include "win/handles.h"

namespace quilbo::messages {
namespace {

TEST(MessageSession, RefusesOwnAndMissingWindows) {
  win::UniqueHwnd own(::CreateWindowExW(0, L"STATIC", L"own", WS_POPUP, 0, 0, 10, 10, nullptr,
                                        nullptr, nullptr, nullptr));
  ASSERT_TRUE(own);
  struct Case {
    HWND window;
    StartError error;
  } cases[] = {{own.get(), StartError::OwnWindow},
               {nullptr, StartError::NoWindow},
               {reinterpret_cast<HWND>(static_cast<uintptr_t>(0xFFFFFFF0)), StartError::NoWindow}};
  for (const Case& c : cases) {
    SessionOptions options;
    options.window = c.window;
    StartError error;
    DWORD systemError = 0;
    EXPECT_EQ(MessageSession::Start(options, error, systemError), nullptr);
    EXPECT_EQ(error, c.error);
  }
}

// The fixture's window, found by its class once it runs.
HWND StartFixture(win::UniqueHandle& process, DWORD& processId) {
  process = test::StartProgram(test::BinDir() + L"\\message_fixture.exe", L"", &processId);
  for (int i = 0; i < 200; ++i) {
    HWND found = nullptr;
    while ((found = ::FindWindowExW(nullptr, found, L"QuilboMessageFixture", nullptr))) {
      DWORD owner = 0;
      ::GetWindowThreadProcessId(found, &owner);
      if (owner == processId) return found;
    }
    ::Sleep(50);
  }
  return nullptr;
}

TEST(MessageSession, ALibraryOfAnotherProtocolRefusesAndSaysSo) {
  win::UniqueHandle process;
  DWORD processId = 0;
  HWND window = StartFixture(process, processId);
  ASSERT_TRUE(window);
  SessionOptions options;
  options.window = window;
  StartError error;
  DWORD systemError = 0;
  auto session = MessageSession::Start(options, error, systemError);
  ASSERT_TRUE(session) << static_cast<int>(error) << " " << systemError;

  // A later Quilbo announces a session of a newer protocol on the board.
  wchar_t name[hook::kObjectNameLength];
  hook::BoardName(processId, name);
  win::UniqueHandle mapping(::OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name));
  ASSERT_TRUE(mapping);
  win::UniqueMappedView view(
      ::MapViewOfFile(mapping.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
  auto* board = static_cast<hook::HookBoard*>(view.get());
  ASSERT_TRUE(board);
  for (int i = 0; i < 100 && board->attachedSession.load() == 0; ++i) ::Sleep(20);
  ASSERT_NE(board->attachedSession.load(), 0u) << "the library did not attach";
  board->version = hook::kHookProtocolVersion + 1;
  board->session.store(board->session.load() + 1);
  ::SendMessageTimeoutW(window, WM_APP + 2, 0, 0, SMTO_ABORTIFHUNG, 2000, nullptr);

  EndReason end = EndReason::Running;
  for (int i = 0; i < 100 && (end = session->Check()) == EndReason::Running; ++i) ::Sleep(20);
  EXPECT_EQ(end, EndReason::LibraryRefused);
  EXPECT_EQ(session->RefusedVersion(), hook::kHookProtocolVersion);
  // Nothing reached the session's ring after the switch.
  std::vector<MessageRecord> records;
  session->Read(records, 100000);
  for (const MessageRecord& r : records) EXPECT_NE(r.message, static_cast<uint32_t>(WM_APP + 2));

  session.reset();
  ::PostMessageW(window, WM_APP + 8, 0, 0);
  if (::WaitForSingleObject(process.get(), 5000) != WAIT_OBJECT_0)
    ::TerminateProcess(process.get(), 1);
}

}  // namespace
}  // namespace quilbo::messages
