// The source editor with a text of about 5 MB: setting it, scrolling through
// it and typing into it, with and without colouring, side by side. Runs under
// Wine (make bench); prints medians in milliseconds.
#include <richedit.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "win/source_editor.h"

namespace {

using quilbo::win::Highlighter;
using quilbo::win::SourceEditor;

double Milliseconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void Pump() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

std::wstring PascalText(size_t bytes) {
  const std::wstring block =
      L"procedure Work(const Value: Integer); { a comment }\r\n"
      L"var I: Integer; S: string;\r\n"
      L"begin\r\n"
      L"  for I := 0 to 10 do S := S + 'text' + IntToStr($1F + I); // trailing\r\n"
      L"  (* a comment\r\n"
      L"     over two lines *)\r\n"
      L"end;\r\n";
  std::wstring text;
  text.reserve(bytes / sizeof(wchar_t) + block.size());
  while (text.size() * sizeof(wchar_t) < bytes) text += block;
  return text;
}

struct Figures {
  double ScrollPage, JumpEnd, JumpStart, Type;
};

// Scrolling, jumping and typing in the loaded editor with the highlighter given.
Figures Measure(SourceEditor& editor, Highlighter highlighter) {
  editor.SetHighlighter(highlighter);
  editor.GoToLineColumn(1, 1);
  Pump();
  std::vector<double> page, type;
  for (int i = 0; i < 20; ++i)
    page.push_back(Milliseconds([&] {
      ::SendMessageW(editor.EditHandle(), WM_VSCROLL, SB_PAGEDOWN, 0);
      Pump();
    }));
  Figures figures{};
  figures.JumpEnd = Milliseconds([&] {
    editor.GoToLineColumn(1 << 30, 1);
    Pump();
  });
  figures.JumpStart = Milliseconds([&] {
    editor.GoToLineColumn(1, 1);
    Pump();
  });
  editor.GoToLineColumn(1000, 3);
  Pump();
  for (wchar_t c : std::wstring(L"begin { x } end;"))
    type.push_back(Milliseconds([&] {
      ::SendMessageW(editor.EditHandle(), WM_CHAR, c, 0);
      Pump();
    }));
  figures.ScrollPage = Median(page);
  figures.Type = Median(type);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  // bench_source_editor [KB] [bare]. Under Wine the rich-edit control's own
  // loading grows faster than the text; a smaller size shows the rest sooner.
  const size_t bytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) << 10 : 5u << 20;
  const HWND host = ::CreateWindowExW(0, L"STATIC", L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                      0, 760, 620, nullptr, nullptr, nullptr, nullptr);
  const std::wstring text = PascalText(bytes);
  std::printf("text: %zu characters, %zu bytes as UTF-16\n", text.size(), text.size() * 2);
  if (argc > 2 && std::string(argv[2]) == "bare") {
    // The least work: the bare control of the same library taking the same
    // text (a run of its own, as the control's loads slow down one another).
    ::LoadLibraryW(L"Msftedit.dll");
    const HWND bare =
        ::CreateWindowExW(0, L"RICHEDIT50W", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL,
                          0, 0, 720, 560, host, nullptr, nullptr, nullptr);
    ::SendMessageW(bare, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
    const double bareSet = Milliseconds([&] {
      ::SetWindowTextW(bare, text.c_str());
      Pump();
    });
    std::printf("bare rich-edit control, WM_SETTEXT: %.1f ms\n", bareSet);
    ::DestroyWindow(host);
    return 0;
  }
  SourceEditor editor;
  editor.Create(host, RECT{0, 0, 720, 560});
  editor.SetHighlighter(Highlighter::Pascal);
  const double set = Milliseconds([&] {
    editor.SetText(text);
    Pump();
  });
  std::printf("set the text (Pascal, colours on screen only): %.1f ms\n", set);
  const Figures plain = Measure(editor, Highlighter::None);
  const Figures coloured = Measure(editor, Highlighter::Pascal);
  std::printf("%-26s %12s %12s %8s\n", "ms (median where repeated)", "no colours", "Pascal",
              "ratio");
  auto row = [](const char* name, double a, double b) {
    std::printf("%-26s %12.2f %12.2f %8.2f\n", name, a, b, a > 0 ? b / a : 0.0);
  };
  row("scroll one page", plain.ScrollPage, coloured.ScrollPage);
  row("jump to the end", plain.JumpEnd, coloured.JumpEnd);
  row("jump to the start", plain.JumpStart, coloured.JumpStart);
  row("type one character", plain.Type, coloured.Type);
  ::DestroyWindow(host);
  return 0;
}
