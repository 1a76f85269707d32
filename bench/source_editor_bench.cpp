// The source editor with a text of about 5 MB: setting it, scrolling through
// it and typing into it, with and without colouring, side by side. Runs under
// Wine (make bench); prints medians in milliseconds.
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
  double Set, ScrollPage, JumpEnd, Type;
};

Figures Measure(HWND host, Highlighter highlighter, const std::wstring& text) {
  SourceEditor editor;
  RECT bounds{0, 0, 720, 560};
  editor.Create(host, bounds);
  editor.SetHighlighter(highlighter);
  Pump();
  Figures figures{};
  std::vector<double> set, page, jump, type;
  for (int run = 0; run < 3; ++run) {
    std::fprintf(stderr, "run %d set\n", run);
    set.push_back(Milliseconds([&] {
      editor.SetText(text);
      Pump();
    }));
    std::fprintf(stderr, "scroll %.0f\n", set.back());
    page.push_back(Milliseconds([&] {
                     for (int i = 0; i < 20; ++i) {
                       ::SendMessageW(editor.EditHandle(), WM_VSCROLL, SB_PAGEDOWN, 0);
                       Pump();
                     }
                   }) /
                   20);
    std::fprintf(stderr, "jump %.0f\n", page.back());
    jump.push_back(Milliseconds([&] {
      ::SendMessageW(editor.EditHandle(), WM_KEYDOWN, VK_END, 0);
      editor.GoToLineColumn(1 << 30, 1);
      Pump();
    }));
    editor.GoToLineColumn(1000, 3);
    std::fprintf(stderr, "type %.0f\n", jump.back());
    type.push_back(Milliseconds([&] {
                     for (wchar_t c : std::wstring(L"begin { x } end;")) {
                       ::SendMessageW(editor.EditHandle(), WM_CHAR, c, 0);
                       Pump();
                     }
                   }) /
                   16);
  }
  std::fprintf(stderr, ".");
  figures.Set = Median(set);
  figures.ScrollPage = Median(page);
  figures.JumpEnd = Median(jump);
  figures.Type = Median(type);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t bytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) << 10 : 5u << 20;
  const HWND host = ::CreateWindowExW(0, L"STATIC", L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                      0, 760, 620, nullptr, nullptr, nullptr, nullptr);
  const std::wstring text = PascalText(bytes);
  std::printf("text: %zu characters, %zu bytes as UTF-16\n", text.size(), text.size() * 2);
  {
    ::LoadLibraryW(L"Msftedit.dll");
    const HWND bare =
        ::CreateWindowExW(0, L"RICHEDIT50W", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL,
                          0, 0, 720, 560, host, nullptr, nullptr, nullptr);
    std::vector<double> bareSet;
    for (int run = 0; run < 3; ++run)
      bareSet.push_back(Milliseconds([&] {
        ::SetWindowTextW(bare, text.c_str());
        Pump();
      }));
    std::printf("bare rich edit, WM_SETTEXT: %.2f ms\n", Median(bareSet));
    ::DestroyWindow(bare);
  }
  const Figures plain = Measure(host, Highlighter::None, text);
  const Figures coloured = Measure(host, Highlighter::Pascal, text);
  std::printf("%-22s %12s %12s %8s\n", "median ms", "no colours", "Pascal", "ratio");
  auto row = [](const char* name, double a, double b) {
    std::printf("%-22s %12.2f %12.2f %8.2f\n", name, a, b, a > 0 ? b / a : 0.0);
  };
  row("set 5 MB text", plain.Set, coloured.Set);
  row("scroll one page", plain.ScrollPage, coloured.ScrollPage);
  row("jump to the end", plain.JumpEnd, coloured.JumpEnd);
  row("type one character", plain.Type, coloured.Type);
  ::DestroyWindow(host);
  return 0;
}
