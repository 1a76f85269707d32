#pragma once
// The main window's code generator (Ctrl+G): writes the script that finds the
// current window into the script editor, shows it in the viewer and runs it.
#include <windows.h>

#include <cstddef>
#include <functional>

namespace quilbo::script {

struct CodeGeneratorRequest {
  HWND mainWindow = nullptr;
  HWND currentHandle = nullptr;   // FCurrentHandle
  std::size_t treeNodeCount = 0;  // nodes in the main window's tree
  // Runs the main window's action again, for the editor's Regenerate.
  std::function<void()> regenerate;
};

void acCodeGeneratorExecute(const CodeGeneratorRequest& request);

}  // namespace quilbo::script
